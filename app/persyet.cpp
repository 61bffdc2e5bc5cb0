// The users window: the boxes follow the current user; save and delete go to kvrto at once.
#include "app/persyet.h"

#include <algorithm>

#include "app/ado_fat.h"
#include "app/user_rights.h"
#include "platform/ui/dialogs.h"

TPYetki* PYetki = nullptr;

namespace {

constexpr const char* kWarningCaption = "D i k k a t  !";
constexpr const char* kDeleteQuestion = "Mevcut Personel Kayıdı SİLİNECEK ?";

}  // namespace

TPYetki::TPYetki(TComponent* AOwner) : TForm(AOwner) { CreateLayout(); }

// UserTip comes first, so string position 0 is the user type that IsAdministrator reads.
std::array<TRadioGroup*, 10> TPYetki::RightGroups() const {
    return {UserTip, Alislar, Imalat, Satis, Dekontlar, StokPlan, Fihrist, Hesapplani, Kurlar, Fatura};
}

std::string TPYetki::ChosenUserWorks() const {
    std::string works;
    for (const TRadioGroup* group : RightGroups())
        works += static_cast<char>('0' + std::max(0, group->ItemIndex()));
    return works + "000000";
}

void TPYetki::FormShow(TObject*) {
    // Busy is cleared before opening, so scroll events fill the boxes again even if a save once
    // left it set.
    Busy = 0;
    ZTPer->Open();
}

void TPYetki::FormClose(TObject*, TCloseAction&) {
    // A pending edit or insert is dropped rather than left on the table when the window closes.
    if (ZTPer->Active()) ZTPer->Cancel();
    ZTPer->Close();
}

void TPYetki::ZTPerAfterScroll(TDataSet*) {
    // During a save, Refresh, Append and Post move the row; this gate keeps the boxes holding what
    // is being saved.
    if (Busy == 0) ShowUserRights();
}

// After a delete, the boxes show the row that became current, whatever Busy holds.
void TPYetki::ZTPerAfterDelete(TDataSet*) { CopyRowIntoBoxes(); }

void TPYetki::ShowUserRights() {
    // The check is repeated here so that callers other than AfterScroll also respect a running
    // save.
    if (Busy == 1) return;
    CopyRowIntoBoxes();
}

void TPYetki::CopyRowIntoBoxes() {
    EditPer->SetText(ZTPerUser_Name->AsString());
    EditSif->SetText(ZTPerUser_Pass->AsString());
    MusKodu->SetText(ZTPerUser_Account->AsString());
    // A string written by other means may be short or hold other characters: such positions
    // leave their group as it was.
    const std::string works = ZTPerUser_Works->AsString();
    const auto groups = RightGroups();
    for (size_t p = 0; p < groups.size() && p < works.size(); ++p) {
        // Only '0' to '3' are taken, because each group has four items. For example, "31x" sets
        // UserTip to 3 and Alislar to 1, and leaves Imalat and the rest as they were.
        if (works[p] >= '0' && works[p] <= '3') groups[p]->SetItemIndex(works[p] - '0');
    }
}

void TPYetki::ButKayitClick(TObject*) {
    if (EndsInBlank(EditPer->Text())) {
        MessageBox(kUserNameEndsInBlankText, kWarningCaption, MB_OK);
        return;
    }
    if (EndsInBlank(EditSif->Text())) {
        MessageBox(kPasswordEndsInBlankText, kWarningCaption, MB_OK);
        return;
    }
    // The string is built before Busy is set and before any row moves, from the boxes as the user
    // left them.
    const std::string works = ChosenUserWorks();
    Busy = 1;
    try {
        ZTPer->Refresh();
        // The refreshed current row alone decides the choice: a name equal to EditPer edits that
        // row, and anything else appends a new one.
        if (!ZTPer->IsEmpty() && ZTPerUser_Name->AsString() == EditPer->Text()) {
            if (MessageBox("Mevcut kayıt değiştirilecek mi ?", kWarningCaption, MB_YESNO) != IDYES) {
                // A declined change writes nothing and lets the boxes follow the grid again.
                Busy = 0;
                return;
            }
            ZTPer->Edit();
        } else {
            ZTPer->Append();
        }
        ZTPerUser_Name->SetAsString(EditPer->Text());
        ZTPerUser_Pass->SetAsString(EditSif->Text());
        ZTPerUser_Works->SetAsString(works);
        ZTPerUser_Account->SetAsString(MusKodu->Text());
        ZTPer->Post();
    } catch (...) {
        // A refused save leaves no pending row behind and lets the boxes follow the grid
        // again; the error itself is shown by the application's handler.
        if (ZTPer->Active()) ZTPer->Cancel();
        Busy = 0;
        throw;
    }
    Busy = 0;
    // After the save, the boxes are filled again from whatever row is current once the table is
    // refreshed.
    ZTPer->Refresh();
    ShowUserRights();
}

bool TPYetki::AnotherAdministratorExists() {
    const std::string current = ZTPerUser_Name->AsString();
    // DM's shared read-only query is used, so any SQL it held before is replaced; it is closed on
    // both ends.
    TDbReadOnlyQuery* q = DM->ZRQ;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add("SELECT User_Name, User_Works FROM kvrto");
    q->Open();
    bool found = false;
    // The loop stops at the first other administrator. The current user's own row is skipped by
    // name, so a lone administrator finds nothing.
    for (q->First(); !q->Eof() && !found; q->Next()) {
        found = q->FieldByName("User_Name")->AsString() != current &&
                IsAdministrator(q->FieldByName("User_Works")->AsString());
    }
    q->Close();
    return found;
}

void TPYetki::ButSilClick(TObject*) {
    ZTPer->Refresh();
    if (UserTip->ItemIndex() <= 1) {
        MessageBox(kDeleteQuestion, kWarningCaption, MB_OK);
        return;
    }
    // Nothing is deleted unless the current row's name equals the name in the box.
    if (ZTPer->IsEmpty() || ZTPerUser_Name->AsString() != EditPer->Text()) return;
    // Without an administrator nobody could manage the users of this database any more.
    if (IsAdministrator(ZTPerUser_Works->AsString()) && !AnotherAdministratorExists()) {
        MessageBox("Son yönetici kaydı silinemez !", kWarningCaption, MB_OK);
        return;
    }
    if (MessageBox(kDeleteQuestion, kWarningCaption, MB_YESNO) != IDYES) return;
    ZTPer->Delete();
}

// Switches between '*' and 0, where 0 shows the password in clear.
void TPYetki::Label3DblClick(TObject*) { EditSif->SetPasswordChar(EditSif->PasswordChar() == U'*' ? 0 : U'*'); }
