// "Evrak Bilgisi", the type and number dialog of the invoice window, shown again: it starts at
// the number box with the last number selected, so that the number typed replaces it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "tests/app/logged_in_firm.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace {

class NumberDialog : public apptest::LoggedInFirmTest {
protected:
    void SetUp() override {
        LoggedInFirmTest::SetUp();
        if (HasFatalFailure()) return;
        StartWindows();
    }
};

TEST_F(NumberDialog, ShownAgainStartsAtTheNumberWithTheLastOneSelected) {
    struct Start {
        std::string focus, selected;
    };
    std::vector<Start> starts;
    std::vector<std::string> numbers;
    driver_->On<TEv_Sec>([&](TEv_Sec& d) {
        uitest::ShowActive(d);
        QWidget* focus = QApplication::focusWidget();
        starts.push_back({d.ActiveControl() ? d.ActiveControl()->Name : "<none>", d.Ev_No->SelText()});
        // The user types where the focus is, then clicks "Tamam".
        if (focus) QTest::keyClicks(focus, starts.size() == 1 ? "A-1" : "B-2");
        d.ButOk->SetFocus();
        uitest::Flush();
        uitest::Press(*d.ButOk);
    });
    driver_->On<TFatGir>([&](TFatGir& w) {
        for (int i = 0; i < 2; ++i) {
            uitest::DoubleClickControl(*w.LabFTN);
            numbers.push_back(w.Ev_Nosu->Text());
        }
        uitest::CloseBox(w);
    });
    Main->ButFatGir->Click();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].focus, "Ev_No");
    EXPECT_EQ(starts[1].focus, "Ev_No");
    EXPECT_EQ(starts[1].selected, "A-1");
    EXPECT_EQ(numbers, (std::vector<std::string>{"A-1", "B-2"}));
}

}  // namespace
