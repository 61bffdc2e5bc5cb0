// TMoneyEdit: the typed edit with a drop button (or F4) that opens a small calculator below
// or above the box; the calculator shows its work in the box's own text.
#pragma once

#include <QPointer>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "editctl/calculator_engine.h"
#include "editctl/typed_edit.h"

class QAbstractButton;
class TMoneyEdit;

using TExtraButtonClickEvent = std::function<void(TObject* Sender, int Index, long double& Value)>;

// The look of the calculator window.
struct TCalculatorLook {
    int ButtonWidth = 24;
    int ButtonHeight = 24;
    TColor ButtonColor = clSilver;
    TColor Color = clWhite;
    bool Flat = false;
    TFont Font;
    QPixmap ButtonBkg;
    void Assign(const TCalculatorLook& other);
};

// Captions of up to four extra buttons (a sixth column when any is set).
struct TExtraButtons {
    std::string Extra1, Extra2, Extra3, Extra4;
    void Assign(const TExtraButtons& other) { *this = other; }
    std::string Caption(int index) const;  // 1..4
};

// The drop button at the right end of the box.
class TDropCalculatorButton : public QToolButton {
public:
    explicit TDropCalculatorButton(TMoneyEdit* owner);
    TMoneyEdit* FocusControl() const { return owner_; }

private:
    TMoneyEdit* owner_;
};

// The calculator window: borderless, on top, closing itself when it loses the mouse or on
// Enter, Escape, Tab and F4.
class TTabForm : public QWidget {
public:
    TTabForm(TMoneyEdit* owner, QWidget* parent);
    // The button of a tag (0..22), or null when that extra button does not exist.
    QAbstractButton* Button(int tag) const {
        return tag >= 0 && tag < 23 ? buttons_[static_cast<size_t>(tag)] : nullptr;
    }
    void BuildCalculator();
    // The edit is going away: the window no longer reports to it.
    void DetachOwner() { owner_ = nullptr; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TMoneyEdit* owner_;
    std::array<QAbstractButton*, 23> buttons_{};
    int columns_ = 5;
};

class TMoneyEdit : public TTypedEdit {
public:
    explicit TMoneyEdit(TComponent* AOwner);
    ~TMoneyEdit() override;

    // The value of the text (thousands separators ignored); an empty text becomes "0" first.
    long double GetValue();
    void SetValue(long double value);

    void ShowCalculator();
    void CloseCalculator();
    bool CalculatorShowing() const { return !calculator_.isNull() && calculator_->isVisible(); }
    TTabForm* CalculatorWindow() const { return calculator_; }
    TDropCalculatorButton* DropButton() const { return dropButton_; }
    const editctl::CalculatorEngine& Calculator() const { return engine_; }

    std::string ButtonCaption() const { return buttonCaption_; }
    void SetButtonCaption(const std::string& caption);
    // The drop button's picture; none (the default) keeps the drop arrow.
    QPixmap ButtonGlyph() const { return buttonGlyph_; }
    void SetButtonGlyph(const QPixmap& glyph);
    std::string ButtonHint() const { return buttonHint_; }
    void SetButtonHint(const std::string& hint);
    TCalculatorLook& CalculatorLook() { return look_; }
    TExtraButtons& ExtraButtons() { return extraButtons_; }
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool enabled);

    TNotifyEvent OnClickBtn;
    TExtraButtonClickEvent OnExtraButtonClick;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    std::uint32_t GetVersionNr() const override { return 0x01010002; }
    // The drop button's click: opens the calculator, or closes an open one.
    virtual void BtnClick();
    // The form that holds the box, found by walking up its parents (none when it stands alone).
    virtual TForm* GetParentForm() const { return ParentForm(); }
    // Called before every calculator key or button; nothing here.
    virtual void CalcChange() {}

private:
    friend class TTabForm;
    friend class TDropCalculatorButton;
    class ResizeWatcher;
    void PlaceDropButton();
    // The edit font's height and a quarter of the smaller of it and the system font's height.
    int MinimumHeight() const;
    bool RaiseToMinimumHeight();
    void ShowButtonFace();
    void NumButtonClick(int tag);
    void CalculatorKey(int qtKey, char32_t ch);
    void CalculatorHidden();
    // A press outside the calculator over the drop button closed it: that click must not open
    // it again.
    bool OverDropButton(const QPoint& globalPos) const;

    TDropCalculatorButton* dropButton_ = nullptr;
    QPointer<TTabForm> calculator_;
    editctl::CalculatorEngine engine_;
    TCalculatorLook look_;
    TExtraButtons extraButtons_;
    std::string buttonCaption_;
    std::string buttonHint_;
    QPixmap buttonGlyph_;
    bool editorEnabled_ = true;
    bool closedOverButton_ = false;
};
