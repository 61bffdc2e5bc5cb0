// A sample window built the way every window of the program is: the class with its named
// components and handlers (here), the layout that creates them (sample_form_layout.cpp) and
// the handlers (sample_form.cpp). The tests drive it as a user would.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/calendar.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

// A small modal dialog in the shape of a date-range dialog: two edits, OK and Vazgeç; OK is
// refused (the dialog stays open) while the first edit is empty.
class TSampleDialog : public TForm {
public:
    explicit TSampleDialog(TComponent* AOwner);

    TLabel* Label1;
    TEdit* FromEdit;
    TEdit* ToEdit;
    TButton* OkBtn;
    TButton* CancelBtn;

    void OkBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    int closeCount = 0;

private:
    void CreateLayout();
};

// A window carrying one of every control kind, for the event tests and the screenshots.
class TSampleForm : public TForm {
public:
    explicit TSampleForm(TComponent* AOwner);

    TMainMenu* MMenu;
    TMenuItem* AnaMenu;
    TMenuItem* Fihrist1;
    TMenuItem* Separator1;
    TMenuItem* Son1;
    TPanel* Panel1;
    TBitBtn* ButFatGir;
    TSpeedButton* SpeedButton1;
    TLabel* ComPanel;
    TLabel* Label1;
    TEdit* Edit1;
    TEdit* Edit2;
    TMaskEdit* MaskEdit1;
    TMemo* Bilgi;
    TCheckBox* CheckBox1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioGroup* RadioGroup1;
    TComboBox* ComboBox1;
    TGroupBox* GroupBox1;
    TBevel* Bevel1;
    TImage* Image1;
    TDateTimePicker* DateTimePicker1;
    TCCalendar* Calendar1;
    TButton* But_Sec;
    TBitBtn* BitBtnOk;
    TBitBtn* BitBtnCancel;
    TStatusBar* StatusLine;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void ShowHint(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, char32_t& Key);
    void Edit1Change(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void RadioGroup1Click(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void But_SecClick(TObject* Sender);
    void Fihrist1Click(TObject* Sender);
    void Son1Click(TObject* Sender);

    // What the handlers saw, for the tests.
    std::vector<std::string> log;
    int createCount = 0;
    int showCount = 0;

private:
    void CreateLayout();
};
