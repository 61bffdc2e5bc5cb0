// Data-aware controls on a TDataSource: edit, text label, memo, combo box, check box, radio
// group and the navigator. Each follows its field through a FieldDataLink: it shows the
// current record's value, puts the dataset into edit when the user changes it, and writes
// its pending text into the field before the dataset posts (and when the focus leaves it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/datasource.h"
#include "platform/ui/stdctrls.h"

class TField;
class QToolButton;

// The link of a control that edits one field.
class FieldDataLink : public TDataLink {
public:
    explicit FieldDataLink(TComponent* control) : control_(control) {}
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    // The bound field while the dataset is open, else null.
    TField* Field() const { return field_; }
    // True when the control holds text not yet written to the field.
    bool Modified() const { return modified_; }
    void SetModified() { modified_ = true; }
    void Reset();
    // Puts the dataset into edit for a change the user is making; false when it cannot. The
    // control keeps what the user is changing: the record change this causes is not shown.
    bool EditForUser();
    bool CanModify() const;

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;
    void FocusControl(TField** field) override;

private:
    void UpdateField();
    TComponent* control_;
    std::string fieldName_;
    TField* field_ = nullptr;
    bool modified_ = false;
    bool userEditing_ = false;
};

class TDBEdit : public TCustomEdit {
public:
    explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(const std::string& name);
    TField* Field() const { return link_.Field(); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

protected:
    void KeyPress(char32_t& Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void Change() override;

private:
    void ShowField();
    FieldDataLink link_;
    bool readOnly_ = false;
    bool showing_ = false;
    // The user changed the text while the dataset could not go into edit.
    bool changeRefused_ = false;
};

class TDBText : public TLabel {
public:
    explicit TDBText(TComponent* AOwner);
    ~TDBText() override;
    void SetDataSource(TDataSource* source);
    void SetDataField(const std::string& name);
    TField* Field() const { return link_.Field(); }

private:
    FieldDataLink link_;
};

class TDBMemo : public TMemo {
public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;
    void SetDataSource(TDataSource* source);
    void SetDataField(const std::string& name);
    TField* Field() const { return link_.Field(); }

protected:
    void KeyPress(char32_t& Key) override;
    void DoExit() override;

private:
    FieldDataLink link_;
    bool showing_ = false;
};

class TDBComboBox : public TComboBox {
public:
    explicit TDBComboBox(TComponent* AOwner);
    ~TDBComboBox() override;
    void SetDataSource(TDataSource* source);
    void SetDataField(const std::string& name);
    TField* Field() const { return link_.Field(); }

protected:
    void Change() override;
    void KeyPress(char32_t& Key) override;
    void DoExit() override;

private:
    FieldDataLink link_;
    bool showing_ = false;
};

class TDBCheckBox : public TCheckBox {
public:
    explicit TDBCheckBox(TComponent* AOwner);
    ~TDBCheckBox() override;
    void SetDataSource(TDataSource* source);
    void SetDataField(const std::string& name);
    TField* Field() const { return link_.Field(); }
    // The field texts that mean checked and unchecked ("True"/"False" by default); several
    // may be given separated by ";", the first is written.
    std::string ValueChecked = "True";
    std::string ValueUnchecked = "False";

protected:
    void Click() override;

private:
    FieldDataLink link_;
    bool showing_ = false;
};

class TDBRadioGroup : public TRadioGroup {
public:
    explicit TDBRadioGroup(TComponent* AOwner);
    ~TDBRadioGroup() override;
    void SetDataSource(TDataSource* source);
    void SetDataField(const std::string& name);
    TField* Field() const { return link_.Field(); }
    // The field value of each item; without one the item's caption is the value.
    ItemList& Values() { return values_; }

protected:
    void ItemIndexChanged() override;

private:
    std::string ValueOf(int index) const;
    FieldDataLink link_;
    ItemList values_;
    bool showing_ = false;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TButtonSet = std::set<TNavigateBtn>;
using TNavClickEvent = std::function<void(TObject* Sender, TNavigateBtn Button)>;

class TDBNavigator : public TWinControl {
public:
    explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    TButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(const TButtonSet& buttons);
    // One hint per button, in button order (first .. refresh).
    ItemList& Hints() { return hints_; }
    // Delete asks "Kayıt silinsin mi?" first (OK/Cancel).
    bool ConfirmDelete = true;
    // Acts as a click on the button (when it is visible and enabled).
    void BtnClick(TNavigateBtn button);
    bool ButtonEnabled(TNavigateBtn button) const;
    void SetBounds(int left, int top, int width, int height) override;

    TNavClickEvent BeforeAction;
    TNavClickEvent OnClick;

private:
    class NavLink : public TDataLink {
    public:
        explicit NavLink(TDBNavigator* nav) : nav_(nav) {}

    protected:
        void ActiveChanged() override { nav_->UpdateButtons(); }
        void EditingChanged() override { nav_->UpdateButtons(); }
        void DataSetChanged() override { nav_->UpdateButtons(); }

    private:
        TDBNavigator* nav_;
    };
    void UpdateButtons();
    void PlaceButtons();
    NavLink link_;
    TButtonSet visible_{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
    ItemList hints_;
    std::vector<QToolButton*> buttons_;
};
