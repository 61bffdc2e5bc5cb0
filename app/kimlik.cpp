// The login dialog's handlers.
#include "app/kimlik.h"

#include "app/dbaccess/sql_literals.h"
#include "app/firm_code.h"
#include "app/user_rights.h"

TKimlikGir* KimlikGir = nullptr;

TKimlikGir::TKimlikGir(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

void TKimlikGir::FormShow(TObject*) {
    if (EditAd->Text().empty())
        EditAd->SetFocus();
    else
        EditPas1->SetFocus();
}

void TKimlikGir::EKoduKeyPress(TObject*, char32_t& Key) { Key = FilterLoginCodeKey(Key); }

// The password is checked as typed, with no trimming.
std::string TKimlikGir::NewPasswordRefusal() const {
    const std::string password = EditPas2->Text();
    // Label3's caption names the new-password box in the refusal text.
    std::string refusal = velmo::db::UnstorableTextRefusal(Label3->Caption(), password);
    // The unstorable-character test wins: the trailing blank is checked only when that test found
    // nothing, so a single reason is given.
    if (refusal.empty() && EndsInBlank(password)) refusal = kPasswordEndsInBlankText;
    return refusal;
}
