// Handlers of the sample windows.
#include "tests/ui/sample_form.h"

#include "platform/rtl/exceptions.h"

TSampleDialog::TSampleDialog(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// OkBtn carries mrOk, which sets the dialog's result on click. This handler takes it back with
// mrNone, after a message, only when FromEdit is empty, so any non-empty text, even "x", is
// accepted.
void TSampleDialog::OkBtnClick(TObject*) {
    if (FromEdit->Text().empty()) {
        ShowMessage("  Geçersiz Tarih !");
        SetModalResult(mrNone);
        return;
    }
}

// Counts OnClose calls; the tests read it to tell a real close from a refusal.
void TSampleDialog::FormClose(TObject*, TCloseAction&) { ++closeCount; }

TSampleForm::TSampleForm(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// Routes Application's hint changes to ShowHint, which copies the current hint into the status
// bar's simple text.
void TSampleForm::FormCreate(TObject*) {
    ++createCount;
    Application->OnHint = [this](TObject* s) { ShowHint(s); };
}

void TSampleForm::FormShow(TObject*) { ++showCount; }

void TSampleForm::ShowHint(TObject*) { StatusLine->SetSimpleText(Application->Hint()); }

// For example, '.' becomes ',' and 'a' is set to 0, while '7' and ',' pass unchanged. Codes below
// 32, such as backspace, are left alone.
void TSampleForm::Edit1KeyPress(TObject*, char32_t& Key) {
    // Digits only, and a comma for a dot, as the number boxes of the windows do.
    if (Key == U'.')
        Key = U',';
    else if (Key >= 32 && !(Key >= U'0' && Key <= U'9') && Key != U',')
        Key = 0;
}

void TSampleForm::Edit1Change(TObject*) { log.push_back("Edit1Change:" + Edit1->Text()); }

void TSampleForm::CheckBox1Click(TObject*) {
    log.push_back(std::string("CheckBox1Click:") + (CheckBox1->Checked() ? "1" : "0"));
}

void TSampleForm::RadioGroup1Click(TObject*) {
    log.push_back("RadioGroup1Click:" + std::to_string(RadioGroup1->ItemIndex()));
}

void TSampleForm::ComboBox1Change(TObject*) { log.push_back("ComboBox1Change:" + ComboBox1->Text()); }

// Logs first and then throws, so a test can see the handler ran even though it fails.
void TSampleForm::But_SecClick(TObject*) {
    log.push_back("But_SecClick");
    throw Exception("Bağlantı kurulamadı");
}

void TSampleForm::Fihrist1Click(TObject*) { log.push_back("Fihrist1Click"); }

void TSampleForm::Son1Click(TObject*) { Close(); }
