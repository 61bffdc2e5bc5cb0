// The product card: enters one product of kvrtl at a time (insert or update by its code) and
// can set one VAT rate on every product.
#pragma once

#include <string>

#include "app/dbaccess/datasets.h"
#include "editctl/typed_edit.h"
#include "platform/data/field.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TUrunler : public TForm {
public:
    explicit TUrunler(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TTypedEdit* GrupKod = nullptr;
    TLabel* Label2 = nullptr;
    TTypedEdit* GrupAdi = nullptr;
    TLabel* Label3 = nullptr;
    TTypedEdit* Firma = nullptr;
    TLabel* Label5 = nullptr;
    TComboBox* Birim = nullptr;
    TLabel* Label6 = nullptr;
    TComboBox* Takip = nullptr;
    TLabel* Label7 = nullptr;
    TTypedEdit* Kdv = nullptr;
    TLabel* Label8 = nullptr;
    TComboBox* Doviz = nullptr;
    TLabel* Label9 = nullptr;
    TTypedEdit* Fiyat = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TTypedEdit* Detay1 = nullptr;
    TTypedEdit* Detay2 = nullptr;
    TTypedEdit* Detay3 = nullptr;
    TLabel* Label4 = nullptr;
    TBitBtn* ButKay = nullptr;
    TBitBtn* ButCancel = nullptr;
    TButton* TumKdvler = nullptr;

    TDbReadOnlyQuery* TableU = nullptr;
    TStringField* TableUKodu = nullptr;
    TStringField* TableUAdi = nullptr;
    TStringField* TableUSimge = nullptr;
    TIntegerField* TableUHesTipi = nullptr;
    TFloatField* TableUKDV = nullptr;
    TFloatField* TableUFiyat = nullptr;
    TStringField* TableULira = nullptr;
    TIntegerField* TableULtipi = nullptr;
    TStringField* TableURsm = nullptr;
    TStringField* TableUFirma = nullptr;
    TStringField* TableUDetay1 = nullptr;
    TStringField* TableUDetay2 = nullptr;
    TStringField* TableUDetay3 = nullptr;
    TDbQuery* TKay = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void GrupKodExit(TObject* Sender);
    void ButKayClick(TObject* Sender);
    void TumKdvlerClick(TObject* Sender);

private:
    void CreateLayout();
    // Runs the lookup of the code box's product; leaves TableU open on its row (or none).
    void OpenProductOfCodeBox();
    void LoadBoxesFromProduct();
    void ClearProductBoxes();
    // Text spliced between single quotes of a statement, escaped on the open link.
    std::string Escaped(const std::string& text) const;
    void RunStatement(const std::string& sql);
    // False (after telling the user) when the VAT box holds a rate the tables cannot keep.
    bool VatRateAcceptable();
    bool BoxesFitTheirColumns();
};

extern TUrunler* Urunler;

// A number as the product statements write it: two fixed decimals, "." as the separator
// (18 -> "18.00", 12,5 -> "12.50"), whatever the locale.
std::string ProductNumberText(double value);
