// The firm every stock window test starts from: products (HM01 with an opening, a purchase and
// a sale; codes for the filters; a foreign purchase), a driver for the modal windows and a
// message-box script that fails the test on any box it did not expect.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace stocktest {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A window's text at `points` (the desktop's default font too) for a test's length; 0 leaves
// the window at the font it was laid out for.
class ScopedWindowFont {
public:
    ScopedWindowFont(TForm& window, int points)
        : window_(window), savedHeight_(window.Font().Height()), savedDesktop_(QApplication::font()) {
        if (points <= 0) return;
        QFont desktop("DejaVu Sans");
        desktop.setPointSize(points);
        QApplication::setFont(desktop);
        window_.Font().SetSize(points);
    }
    ~ScopedWindowFont() {
        window_.Font().SetHeight(savedHeight_);
        QApplication::setFont(savedDesktop_);
    }
    ScopedWindowFont(const ScopedWindowFont&) = delete;
    ScopedWindowFont& operator=(const ScopedWindowFont&) = delete;

private:
    TForm& window_;
    int savedHeight_;
    QFont savedDesktop_;
};

class StockTest : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        link_->Exec("INSERT INTO kvrtf(ADI,KARTON) VALUES ('Çelik Ticaret','120.01'),('ABC LTD','320.01')");
        link_->Exec(
            "INSERT INTO kvrtl(Kodu,Adi,Simge,HesTipi,KDV,Fiyat,Lira) VALUES "
            "('HM01','Hammadde','KG',0,18,10,'TL'),('AB','Ab ürün','AD',3,18,1,'TL'),"
            "('AB9','Ab dokuz','AD',3,18,1,'TL'),('AC','Ac ürün','AD',3,18,1,'TL'),"
            "('A','A ürün','AD',3,18,1,'TL'),('FX01','İthal','AD',3,18,1,'USD')");
        link_->Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk,K,DvKur) VALUES "
            "('HM01','2014-01-01',0,'',0,0,'TL',10,5,NULL,0,'1',1),"
            "('HM01','2014-01-10',2,'A-1',1,18,'TL',10,7,'320.01',0,'0',1),"
            "('HM01','2014-01-15',5,'S-1',1,18,'TL',5,12,'120.01',0,'0',1)");
        link_->Exec(
            "INSERT INTO kvrtn(Fatura,Ftp,Tarih,Firma,Dvz,DvKur,Referans) VALUES "
            "('A-1',2,'2014-01-10','320.01','TL',1,''),('S-1',5,'2014-01-15','120.01','TL',1,'R-9')");
        StartWindows();
    }

    // Shows a window of class W through `open` (a main-window entry) and runs the user's
    // steps in it, then closes it with its close box.
    template <class W, class Open, class User>
    void Run(Open&& open, User&& user) {
        driver_->On<W>([&](W& w) {
            user(w);
            uitest::CloseBox(w);
        });
        open();
    }
};

}  // namespace stocktest
