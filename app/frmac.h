// The new firm-period window: creates the database of a new company and period with its
// nineteen tables and the rows it starts with, logging every step.
#pragma once

#include <string>
#include <vector>

#include "app/dbaccess/datasets.h"
#include "platform/ui/forms.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/stdctrls.h"

class TFormAc : public TForm {
public:
    explicit TFormAc(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TEdit* EdKod = nullptr;
    TLabel* Label2 = nullptr;
    TMaskEdit* EdDonem = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EdTar = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* EdAdi = nullptr;
    TLabel* Label5 = nullptr;
    TEdit* EdYon = nullptr;
    TLabel* Label6 = nullptr;
    TEdit* EdSif = nullptr;
    TLabel* Label7 = nullptr;
    TComboBox* EdTkus = nullptr;
    TLabel* Label8 = nullptr;
    TComboBox* EdMkus = nullptr;
    TRadioGroup* DvzSec = nullptr;
    TBitBtn* ButAc = nullptr;
    TMemo* Bilgi = nullptr;
    TDbQuery* DataAc = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButAcClick(TObject* Sender);
    void EdKodKeyPress(TObject* Sender, char32_t& Key);
    void EdTarDblClick(TObject* Sender);

    // 0 when it created the database, 1 when the database existed already.
    int CreateFirmDatabase();
    // The tables in their fixed order with the rows a new database starts with; a failing
    // step is logged and stops the run, keeping what was made before it.
    void CreateFirmTables();

private:
    void CreateLayout();
    void Log(const std::string& line);
    void SetStatement(const std::vector<std::string>& lines);
    void RunTableStep(const std::string& table, const std::string& stockCurrency);

    std::string savedDatabase_;  // the connection's database when the window was shown
    std::string newDatabase_;
    int stop_ = 0;  // 1 once the database existed or a step failed
};

extern TFormAc* FormAc;
