// The login dialog: user name, password, optional new password, period and company code.
#pragma once

#include <string>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TKimlikGir : public TForm {
public:
    explicit TKimlikGir(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TEdit* EditAd = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EditPas1 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EditPas2 = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* EDonem = nullptr;
    TLabel* Label5 = nullptr;
    TEdit* EKodu = nullptr;
    TBitBtn* ButOk = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    // Focus on the name, or on the password when the name of the last login is there.
    void FormShow(TObject* Sender);
    // The code box lower-cases by Turkish rules; a capital I must still give a dotted i,
    // as the new-database window names the database.
    void EKoduKeyPress(TObject* Sender, char32_t& Key);
    // Why the new password as typed cannot be stored, or "" when it can: a character the
    // server cannot hold (one latin5 lacks, or a NUL), named with the box's label, or a blank at
    // its end. The login refuses such a password with this text before anything changes.
    std::string NewPasswordRefusal() const;

private:
    void CreateLayout();
};

extern TKimlikGir* KimlikGir;
