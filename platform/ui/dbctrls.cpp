// Data-aware controls: each keeps a FieldDataLink and moves text between field and widget.
#include "platform/ui/dbctrls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"

// ---------------------------------------------------------------- FieldDataLink

void FieldDataLink::SetFieldName(const std::string& name) {
    // Storing the name and resolving it at once means Field stays null while the link is inactive
    // or the name is empty, until ActiveChanged or LayoutChanged run UpdateField again.
    fieldName_ = name;
    UpdateField();
}

void FieldDataLink::UpdateField() {
    // Field and Modified are reset before OnDataChange, so the control refills from the newly
    // resolved field and drops any text the user had typed for the old one.
    field_ = nullptr;
    if (Active() && !fieldName_.empty()) field_ = DataSet()->FindField(fieldName_);
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

// Discards the user's pending change. Modified is cleared first, so a later UpdateData writes
// nothing, and OnDataChange puts the field's value back into the control.
void FieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

// All three must hold: the link's own ReadOnly is off, the field name resolved to a field, and
// that field accepts changes.
bool FieldDataLink::CanModify() const { return !ReadOnly && field_ && field_->CanModify(); }

// Puts the dataset into edit for a change the user is making. It returns true when the dataset is
// already editing or Edit succeeds, and false when CanModify refuses. userEditing_ is set only
// around Edit, so RecordChanged ignores the notifications Edit raises and the control keeps the
// key or text being entered. It is cleared on both the normal and the exception path, so a failed
// Edit does not leave later refreshes muted.
bool FieldDataLink::EditForUser() {
    if (!CanModify()) return false;
    if (Editing()) return true;
    userEditing_ = true;
    bool editing = false;
    try {
        editing = Edit();
    } catch (...) {
        userEditing_ = false;
        throw;
    }
    userEditing_ = false;
    return editing;
}

void FieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange();
}

void FieldDataLink::LayoutChanged() { UpdateField(); }

void FieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange();
}

// A null field means the whole record changed. Otherwise only a change to this link's own field
// refreshes the control, and either case throws away unwritten typing.
void FieldDataLink::RecordChanged(TField* field) {
    if (userEditing_) return;
    if (field == nullptr || field == field_) {
        modified_ = false;
        if (OnDataChange) OnDataChange();
    }
}

// The control writes into the field only when the user changed something. Modified is cleared even
// when nothing was written, so the same edit is never written twice.
void FieldDataLink::UpdateData() {
    if (modified_ && field_ && OnUpdateData) OnUpdateData();
    modified_ = false;
}

void FieldDataLink::FocusControl(TField** field) {
    // When the dataset asks for this link's field and the control can take the focus, *field is
    // set to null first. This marks the request as handled, and then the control is focused.
    if (field && *field && *field == field_) {
        if (auto* control = dynamic_cast<TWinControl*>(control_); control && control->CanFocus()) {
            *field = nullptr;
            control->SetFocus();
        }
    }
}

namespace {
// Typing a character that changes the text needs the dataset in edit first.
bool TypingKey(char32_t key) { return key >= 32 || key == U'\b' || key == 22 || key == 24; }
}  // namespace

// ---------------------------------------------------------------- TDBEdit

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomEdit(AOwner), link_(this) {
    link_.VisualControl = true;
    // Each data change redraws from the field. The write-back goes through the field's SetText, so
    // the field's own text conversion applies.
    link_.OnDataChange = [this] { ShowField(); };
    link_.OnUpdateData = [this] {
        if (TField* f = link_.Field()) f->SetText(Text());
    };
    // A change the user makes otherwise than by a key (a drop, the context menu's or the
    // selection's paste) needs the dataset in edit as typing does; when it cannot be, the
    // change is taken back. Else the text would wait for a write its exit could never make.
    // Qt tells of the user's edit before it reports the change itself (Change, below).
    QObject::connect(LineEdit(), &QLineEdit::textEdited, LineEdit(), [this](const QString&) {
        // This handler runs before Change. When there is a field and edit cannot be obtained,
        // changeRefused_ makes that Change call Reset instead of marking the link modified.
        // Without a field, or while already editing, nothing is flagged.
        GuardedCall([this] {
            if (!link_.Field() || link_.Editing() || link_.EditForUser()) return;
            changeRefused_ = true;
        });
    });
}

// Detaching from the data source keeps the dataset from notifying a destroyed control.
TDBEdit::~TDBEdit() { link_.SetDataSource(nullptr); }

void TDBEdit::SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
void TDBEdit::SetDataField(const std::string& name) { link_.SetFieldName(name); }

// Three flags are kept in step: the stored one, the link's (so EditForUser refuses), and the
// widget's (so typing is blocked).
void TDBEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    link_.ReadOnly = readOnly;
    TCustomEdit::SetReadOnly(readOnly);
}

void TDBEdit::ShowField() {
    // showing_ tells Change that the SetText and SetMaxLength calls below come from the program,
    // so the link is not marked modified.
    showing_ = true;
    TField* f = link_.Field();
    if (f) {
        // A string field limits typing to its size; program writes are never cut.
        if (f->DataType() == ftString || f->DataType() == ftWideString || f->DataType() == ftFixedChar)
            SetMaxLength(f->Size());
        else
            SetMaxLength(0);
        SetAlignment(f->Alignment);
        // While focused the control shows the editable Text, otherwise DisplayText. DoEnter and
        // DoExit switch between the two.
        SetText(Focused() ? f->Text() : f->DisplayText());
    } else {
        SetText("");
    }
    showing_ = false;
}

void TDBEdit::Change() {
    // The user's edit was refused in the textEdited handler. Reset writes the field's value back,
    // and the user's OnChange is not fired for the discarded text.
    if (changeRefused_) {
        changeRefused_ = false;
        link_.Reset();
        return;
    }
    if (!showing_) link_.SetModified();
    TCustomEdit::Change();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    // The base runs first, so the user's OnKeyDown can cancel the key before edit is requested.
    // Delete and Shift+Insert change the text without producing a KeyPress character, so they too
    // need edit, and the key is dropped when edit is refused.
    if ((Key == VK_DELETE || (Key == VK_INSERT && Shift.count(ssShift))) && !link_.EditForUser()) Key = 0;
}

void TDBEdit::KeyPress(char32_t& Key) {
    TCustomEdit::KeyPress(Key);
    if (Key == 0) return;
    TField* f = link_.Field();
    // A printable character the field rejects is dropped before any edit is requested, so a bad
    // key never puts the dataset into edit.
    if (Key >= 32 && f && !f->IsValidChar(Key)) {
        Key = 0;
        return;
    }
    if (Key == 27) {
        // Escape takes back what was typed into this field.
        if (link_.Modified()) {
            link_.Reset();
            SelectAll();
            Key = 0;
        }
        return;
    }
    // If the dataset refuses edit, a text-changing key is dropped, so the text never drifts from a
    // field that cannot be written.
    if (TypingKey(Key) && !link_.EditForUser()) Key = 0;
}

void TDBEdit::DoEnter() {
    // Pending typing is left alone. Otherwise the display form shown while unfocused is swapped
    // for the editable Text.
    if (TField* f = link_.Field(); f && !link_.Modified()) {
        showing_ = true;
        SetText(f->Text());
        showing_ = false;
    }
    TCustomEdit::DoEnter();
}

void TDBEdit::DoExit() {
    try {
        // UpdateRecord makes the link call UpdateData, which writes pending text through
        // OnUpdateData. If the write raises, the text is selected and the focus set back before
        // rethrowing, and the focus routing then keeps the focus here.
        link_.UpdateRecord();
    } catch (...) {
        SelectAll();
        SetFocus();
        throw;
    }
    // After a successful write, the display form of the value is shown again.
    if (TField* f = link_.Field(); f && !link_.Modified()) {
        showing_ = true;
        SetText(f->DisplayText());
        showing_ = false;
    }
    TCustomEdit::DoExit();
}

// ---------------------------------------------------------------- TDBText

TDBText::TDBText(TComponent* AOwner) : TLabel(AOwner), link_(this) {
    link_.VisualControl = true;
    // The label's size stays as placed, whatever the field's text length.
    SetAutoSize(false);
    // It shows a field's value, in which "&" is a character.
    SetShowAccelChar(false);
    // The caption follows DisplayText and is empty when no field is resolved.
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        SetCaption(f ? f->DisplayText() : std::string());
    };
}
TDBText::~TDBText() { link_.SetDataSource(nullptr); }
void TDBText::SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
void TDBText::SetDataField(const std::string& name) { link_.SetFieldName(name); }

// ---------------------------------------------------------------- TDBMemo

TDBMemo::TDBMemo(TComponent* AOwner) : TMemo(AOwner), link_(this) {
    link_.VisualControl = true;
    link_.OnDataChange = [this] {
        showing_ = true;
        TField* f = link_.Field();
        // The memo shows AsString, not Text, and the write below uses SetAsString to match.
        SetText(f ? f->AsString() : std::string());
        showing_ = false;
    };
    link_.OnUpdateData = [this] {
        if (TField* f = link_.Field()) {
            std::string text = Text();
            // Lines end in "\n" each; the field holds them joined, without the last break.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            f->SetAsString(text);
        }
    };
    OnChange = nullptr;
}
TDBMemo::~TDBMemo() { link_.SetDataSource(nullptr); }
void TDBMemo::SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
void TDBMemo::SetDataField(const std::string& name) { link_.SetFieldName(name); }

void TDBMemo::KeyPress(char32_t& Key) {
    TMemo::KeyPress(Key);
    // The link is marked modified here, on the key itself, once edit is granted. A refused key is
    // dropped.
    if (Key && TypingKey(Key)) {
        if (!link_.EditForUser())
            Key = 0;
        else
            link_.SetModified();
    }
}

void TDBMemo::DoExit() {
    // An exception from the write leaves DoExit, so the focus routing keeps the focus on the memo.
    link_.UpdateRecord();
    TMemo::DoExit();
}

// ---------------------------------------------------------------- TDBComboBox

TDBComboBox::TDBComboBox(TComponent* AOwner) : TComboBox(AOwner), link_(this) {
    link_.VisualControl = true;
    link_.OnDataChange = [this] {
        showing_ = true;
        TField* f = link_.Field();
        // Text is used on both sides, so the field's text conversion applies to the value shown
        // and to the value written.
        SetText(f ? f->Text() : std::string());
        showing_ = false;
    };
    link_.OnUpdateData = [this] {
        if (TField* f = link_.Field()) f->SetText(Text());
    };
}
TDBComboBox::~TDBComboBox() { link_.SetDataSource(nullptr); }
void TDBComboBox::SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
void TDBComboBox::SetDataField(const std::string& name) { link_.SetFieldName(name); }

void TDBComboBox::Change() {
    // A change by the user needs edit. When edit is refused, Reset restores the field's value and
    // the user's OnChange is not fired.
    if (!showing_) {
        if (link_.EditForUser()) {
            link_.SetModified();
            // A pick from the list is a whole value: write it at once, as the class library.
            if (Style() == csDropDownList) link_.UpdateRecord();
        } else {
            link_.Reset();
            return;
        }
    }
    TComboBox::Change();
}

void TDBComboBox::KeyPress(char32_t& Key) {
    TComboBox::KeyPress(Key);
    // As in TDBEdit, a text-changing key is dropped when the dataset cannot be put into edit.
    if (Key && TypingKey(Key) && !link_.EditForUser()) Key = 0;
}

void TDBComboBox::DoExit() {
    // Pending typing in an editable combo box is written when the focus leaves.
    link_.UpdateRecord();
    TComboBox::DoExit();
}

// ---------------------------------------------------------------- TDBCheckBox

namespace {
// Splits the list on ';' and compares each item without regard to case. For example, the value
// "yes" against "Y;Yes" checks "Y" and then "Yes", and the second matches.
bool MatchesOneOf(const std::string& value, const std::string& list) {
    size_t start = 0;
    while (true) {
        size_t end = list.find(';', start);
        std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (SameText(item, value)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}
// The first item is what gets written. For example, "Y;Yes" gives "Y", and a list without ';'
// gives the whole string.
std::string FirstOf(const std::string& list) { return list.substr(0, list.find(';')); }
}  // namespace

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCheckBox(AOwner), link_(this) {
    link_.VisualControl = true;
    link_.OnDataChange = [this] {
        showing_ = true;
        TField* f = link_.Field();
        TCheckBoxState state = cbUnchecked;
        if (f && !f->IsNull()) {
            // Boolean fields are compared as "True" or "False", and other fields by their Text. A
            // value found in neither list shows as grayed.
            std::string text = f->DataType() == ftBoolean ? (f->AsBoolean() ? "True" : "False") : f->Text();
            if (MatchesOneOf(text, ValueChecked))
                state = cbChecked;
            else if (!MatchesOneOf(text, ValueUnchecked))
                state = cbGrayed;
        } else if (f) {
            // A null field shows grayed only when AllowGrayed, otherwise unchecked.
            state = AllowGrayed() ? cbGrayed : cbUnchecked;
        }
        SetState(state);
        showing_ = false;
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        if (!f) return;
        // Grayed writes null. A boolean field is set directly, and any other field gets the first
        // entry of the matching list.
        if (State() == cbGrayed)
            f->Clear();
        else if (f->DataType() == ftBoolean)
            f->SetAsBoolean(Checked());
        else
            f->SetText(Checked() ? FirstOf(ValueChecked) : FirstOf(ValueUnchecked));
    };
}
TDBCheckBox::~TDBCheckBox() { link_.SetDataSource(nullptr); }
void TDBCheckBox::SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
void TDBCheckBox::SetDataField(const std::string& name) { link_.SetFieldName(name); }

void TDBCheckBox::Click() {
    // A user click on a bound box needs edit first. If edit is refused the box does not toggle at
    // all. Otherwise the new state is written at once, with no wait for exit.
    if (!showing_ && link_.Field()) {
        if (!link_.EditForUser()) return;
        TCheckBox::Click();
        link_.SetModified();
        link_.UpdateRecord();
        return;
    }
    TCheckBox::Click();
}

// ---------------------------------------------------------------- TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner) : TRadioGroup(AOwner), link_(this) {
    link_.VisualControl = true;
    link_.OnDataChange = [this] {
        showing_ = true;
        TField* f = link_.Field();
        int index = -1;
        if (f)
            for (int i = 0; i < Items().Count(); ++i)
                if (ValueOf(i) == f->Text()) {
                    index = i;
                    break;
                }
        SetItemIndex(index);
        showing_ = false;
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        if (!f) return;
        // With no selection the field is cleared to null.
        if (ItemIndex() >= 0)
            f->SetText(ValueOf(ItemIndex()));
        else
            f->Clear();
    };
}
TDBRadioGroup::~TDBRadioGroup() { link_.SetDataSource(nullptr); }
void TDBRadioGroup::SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
void TDBRadioGroup::SetDataField(const std::string& name) { link_.SetFieldName(name); }

std::string TDBRadioGroup::ValueOf(int index) const {
    // The values list entry is used when present and non-empty, otherwise the item's caption. For
    // example, with Items {"Male","Female"} and values {"M",""}, ValueOf(0) is "M" and ValueOf(1)
    // is "Female". An index outside Items gives "".
    if (index >= 0 && index < values_.Count() && !values_[index].empty()) return values_[index];
    return index >= 0 && index < Items().Count() ? Items()[index] : std::string();
}

void TDBRadioGroup::ItemIndexChanged() {
    // A selection the program makes while showing, or one made with no field, is not written.
    if (showing_ || !link_.Field()) return;
    if (link_.EditForUser()) {
        link_.SetModified();
        link_.UpdateRecord();
    } else {
        // The dataset refuses the change: show the field's value again.
        link_.Reset();
    }
}

// ---------------------------------------------------------------- TDBNavigator

namespace {
// buttons_ is filled in this order and later indexed by each button's enum value, so the two
// orders must match.
constexpr TNavigateBtn kAllButtons[] = {nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                        nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};

QIcon NavigatorIcon(TNavigateBtn b) {
    QStyle* s = QApplication::style();
    switch (b) {
        case nbFirst: return s->standardIcon(QStyle::SP_MediaSkipBackward);
        case nbPrior: return s->standardIcon(QStyle::SP_MediaSeekBackward);
        case nbNext: return s->standardIcon(QStyle::SP_MediaSeekForward);
        case nbLast: return s->standardIcon(QStyle::SP_MediaSkipForward);
        case nbInsert: return s->standardIcon(QStyle::SP_FileDialogNewFolder);
        case nbDelete: return s->standardIcon(QStyle::SP_TrashIcon);
        case nbEdit: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
        case nbPost: return s->standardIcon(QStyle::SP_DialogApplyButton);
        case nbCancel: return s->standardIcon(QStyle::SP_DialogCancelButton);
        case nbRefresh: return s->standardIcon(QStyle::SP_BrowserReload);
    }
    return QIcon();
}
}  // namespace

TDBNavigator::TDBNavigator(TComponent* AOwner) : TWinControl(AOwner), link_(this) {
    auto* w = new QWidget;
    w->resize(240, 25);
    for (TNavigateBtn b : kAllButtons) {
        auto* button = new QToolButton(w);
        button->setIcon(NavigatorIcon(b));
        button->setFocusPolicy(Qt::NoFocus);
        // Each click goes through GuardedCall, so an exception from the action or from
        // BeforeAction is shown and the event loop continues.
        QObject::connect(button, &QToolButton::clicked, button, [this, b] { GuardedCall([this, b] { BtnClick(b); }); });
        buttons_.push_back(button);
    }
    AttachWidget(w);
    // With no tab stop and NoFocus buttons, clicking the navigator leaves the focus on the data
    // control being edited.
    SetTabStop(false);
    // Tooltips are matched to buttons by position. Buttons past the end of the hint list get an
    // empty tooltip.
    hints_.OnChange = [this] {
        for (size_t i = 0; i < buttons_.size(); ++i)
            buttons_[i]->setToolTip(i < static_cast<size_t>(hints_.Count()) ? ToQString(hints_[static_cast<int>(i)])
                                                                            : QString());
    };
    // Default hints, one per button in the order of kAllButtons.
    hints_.Assign({"İlk kayıt", "Önceki kayıt", "Sonraki kayıt", "Son kayıt", "Kayıt ekle", "Kayıt sil", "Kayıt düzelt",
                   "Kaydet", "Vazgeç", "Yenile"});
    PlaceButtons();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() { link_.SetDataSource(nullptr); }

void TDBNavigator::SetDataSource(TDataSource* source) {
    link_.SetDataSource(source);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(const TButtonSet& buttons) {
    visible_ = buttons;
    PlaceButtons();
}

void TDBNavigator::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    PlaceButtons();
}

void TDBNavigator::PlaceButtons() {
    int count = static_cast<int>(visible_.size());
    if (count == 0) return;
    // The width is shared equally among the visible buttons. For example, 240 pixels and 7 buttons
    // give 34 each, and 2 pixels stay empty at the right. An empty set returns early and leaves
    // each button as it was.
    int width = Width() / count, x = 0;
    for (TNavigateBtn b : kAllButtons) {
        QToolButton* button = buttons_[static_cast<size_t>(b)];
        bool shown = visible_.count(b) > 0;
        button->setVisible(shown);
        if (!shown) continue;
        button->setGeometry(x, 0, width, Height());
        x += width;
    }
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn b) const {
    TDataSet* ds = link_.DataSet();
    // Without an active link and a dataset, every button is disabled.
    if (!link_.Active() || !ds) return false;
    bool editing = link_.Editing();
    bool canModify = ds->CanModify();
    bool upEnable = !ds->Bof();
    bool downEnable = !ds->Eof();
    switch (b) {
        case nbFirst:
        case nbPrior: return upEnable;
        case nbNext:
        case nbLast: return downEnable;
        case nbInsert: return canModify;
        case nbDelete: return canModify && !ds->IsEmpty();
        case nbEdit: return canModify && !editing;
        case nbPost:
        case nbCancel: return canModify && editing;
        // Refresh stays enabled whenever the link is active, whatever the position or editing
        // state.
        case nbRefresh: return true;
    }
    return false;
}

void TDBNavigator::UpdateButtons() {
    for (TNavigateBtn b : kAllButtons)
        buttons_[static_cast<size_t>(b)]->setEnabled(ButtonEnabled(b));
}

void TDBNavigator::BtnClick(TNavigateBtn b) {
    TDataSet* ds = link_.DataSet();
    // The state is recomputed here instead of trusting the widget's enabled flag, and hidden
    // buttons are ignored.
    if (!ds || !visible_.count(b) || !ButtonEnabled(b)) return;
    if (BeforeAction) BeforeAction(this, b);
    switch (b) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        case nbDelete:
            // With ConfirmDelete on, the record is deleted only when the user answers OK.
            if (!ConfirmDelete || ::MessageBox("Kayıt silinsin mi?", "Onay", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                ds->Delete();
            break;
    }
    // The buttons are re-enabled for the new position or state before the user's OnClick runs.
    UpdateButtons();
    if (OnClick) OnClick(this, b);
}
