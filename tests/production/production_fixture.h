// The firm the production tests share: products of every type and a short history of HM01
// (an opening line, a purchase, a sale), written through the program's own tables; the number
// dialog and the product picker answered by script; an unexpected message box fails the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/deknoku.h"
#include "invoicing/urunplan.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace prodtest {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

inline const char* const kWarning = "D i k k a t  !";

class ProductionFirm : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES "
            "('HM01','Hammadde',      'KG',0,18,10,'TL'),"
            "('YM01','Yarı Mamul',    'AD',1,18,15,'TL'),"
            "('MM01','Mamul',         'AD',2,18,20,'TL'),"
            "('TM01','Ticari',        'AD',3,8,30,'TL'),"
            "('HZ01','Hizmet',        'SA',4,18,40,'TL'),"
            "('HM02','Hakediş',       'AD',5,18,50,'TL')");
        Movement("HM01", "2014-01-01", 0, "", 0, 10, 5);
        Movement("HM01", "2014-01-10", 2, "A-1", 1, 10, 7);
        Movement("HM01", "2014-01-15", 5, "S-1", 1, 5, 9);
        StartWindows();
        driver_->On<TEvrak_No>([this](TEvrak_No& d) {
            d.Ev_No->SetText(evNo_);
            uitest::Press(evOk_ ? *d.ButOk : *d.ButCan);
        });
        driver_->On<TUrunPlan>([this](TUrunPlan& p) {
            p.Edit1->SetText("");
            uitest::TypeText(*p.Edit1, product_);
            uitest::Press(*p.ButDevir);
        });
    }

    // One kvrtm line as a save leaves it (Dvz TL, DvKur 1, no discount).
    void Movement(const std::string& cins, const std::string& date, int ftp, const std::string& fatNo, int sr,
                  double miktar, double fiyat) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%.4f,%.6f", miktar, fiyat);
        link_->Exec("INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,DvKur) VALUES ('" + cins +
                    "','" + date + "'," + std::to_string(ftp) + ",'" + fatNo + "'," + std::to_string(sr) + ",0,'TL'," +
                    numbers + ",'F',0,1)");
    }

    std::string evNo_;
    bool evOk_ = true;
    std::string product_;
};

}  // namespace prodtest
