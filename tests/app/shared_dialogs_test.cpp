// The date picker, the date-range dialog with the report range protocol, and the number
// dialog.
#include <gtest/gtest.h>

#include "app/Takvim.h"
#include "app/ado_fat.h"
#include "app/frmac.h"
#include "app/deknoku.h"
#include "app/doktar.h"
#include "program/fat_main.h"
#include "tests/app/app_session.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

// One step case: the start date, the button to click, and the picked date and title expected
// afterwards.
struct StepCase {
    const char* start;
    const char* button;
    const char* expected;
    const char* title;
};

class DatePickerStep : public ::testing::TestWithParam<StepCase> {};

// A month or year step clamps the day to the target month's length: 31.01.2014 goes to 28.02.2014,
// and 31.03.2012 steps back to the leap day 29.02.2012.
TEST_P(DatePickerStep, KeepsTheDayInsideTheNewMonth) {
    apptest::EnsureProgramStarted();
    const StepCase& c = GetParam();
    BrDateForm->ShowDate(StrToDate(c.start));
    const std::string button = c.button;
    // Any button name other than the three named ones clicks ButOnYil, which is the PrevYear case.
    if (button == "NextMonth")
        BrDateForm->NextMonthBtn->Click();
    else if (button == "PrevMonth")
        BrDateForm->PrevMonthBtn->Click();
    else if (button == "NextYear")
        BrDateForm->BuySonYil->Click();
    else
        BrDateForm->ButOnYil->Click();
    EXPECT_EQ(DateToStr(BrDateForm->PickedDate()), c.expected);
    EXPECT_EQ(BrDateForm->TitleLabel->Caption(), c.title);
}

INSTANTIATE_TEST_SUITE_P(MonthAndYearSteps, DatePickerStep,
                         ::testing::Values(StepCase{"31.01.2014", "NextMonth", "28.02.2014", "Şubat, 2014"},
                                           StepCase{"31.03.2012", "PrevMonth", "29.02.2012", "Şubat, 2012"},
                                           StepCase{"31.12.2013", "NextMonth", "31.01.2014", "Ocak, 2014"},
                                           StepCase{"29.02.2012", "NextYear", "28.02.2013", "Şubat, 2013"},
                                           StepCase{"29.02.2012", "PrevYear", "28.02.2011", "Şubat, 2011"},
                                           StepCase{"15.08.2020", "PrevYear", "15.08.2019", "Ağustos, 2019"}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             // Builds names such as "NextMonthFrom31012014", with the dots erased.
                             std::string name = std::string(info.param.button) + "From" + info.param.start;
                             std::erase(name, '.');
                             return name;
                         });

// The box is written only on OK: a next-month step from 10.05.2014 stores 10.06.2014, and the same
// step followed by Cancel keeps it.
TEST(DatePicker, PickProtocolWritesOnOkOnly) {
    apptest::EnsureProgramStarted();
    TEdit box(nullptr);
    box.SetText("10.05.2014");
    {
        uitest::ModalDriver driver;
        driver.On<TBrDateForm>([](TBrDateForm& w) {
            EXPECT_EQ(DateToStr(w.PickedDate()), "10.05.2014");
            w.NextMonthBtn->Click();
            uitest::Press(*w.OkBtn);
        });
        PickDateInto(&box);
        EXPECT_EQ(driver.Shown(), std::vector<std::string>{"BrDateForm"});
    }
    EXPECT_EQ(box.Text(), "10.06.2014");
    {
        uitest::ModalDriver driver;
        driver.On<TBrDateForm>([](TBrDateForm& w) {
            w.NextMonthBtn->Click();
            uitest::Press(*w.CancelBtn);
        });
        PickDateInto(&box);
    }
    EXPECT_EQ(box.Text(), "10.06.2014");
    box.SetText("not a date");
    uitest::ModalDriver driver;
    // Text that is not a date throws before the picker is shown, so the driver records no window.
    EXPECT_THROW(PickDateInto(&box), EConvertError);
    EXPECT_TRUE(driver.Shown().empty());
}

// The dialog keeps its text between calls: the script enters 1207 only while the box is empty, and
// the second call finds 1207 already there.
TEST(NumberDialog, KeepsTheNumberBetweenUses) {
    apptest::EnsureProgramStarted();
    uitest::ModalDriver driver;
    driver.On<TEvrak_No>([](TEvrak_No& w) {
        if (w.Ev_No->Text().empty()) w.Ev_No->SetText("1207");
        uitest::Press(*w.ButOk);
    });
    EXPECT_EQ(AskDocumentNumber(), "1207");
    EXPECT_EQ(AskDocumentNumber(), "1207");
    uitest::ModalDriver cancelling;
    cancelling.On<TEvrak_No>([](TEvrak_No& w) { uitest::Press(*w.ButCan); });
    // Cancel returns "" while the box keeps 1207.
    EXPECT_EQ(AskDocumentNumber(), "");
    EXPECT_EQ(Evrak_No->Ev_No->Text(), "1207");
}

// The report range of "Fatura Raporu", driven against a logged-in firm.
class ReportRange : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::EnsureProgramStarted();
        // The range starts at the period's opening date; login is not what is tested here.
        Main->LoggedIn = 1;
        // The opening date used for the start of the range.
        DM->FirmDate = EncodeDate(2014, 3, 15);
    }
    void TearDown() override { Main->LoggedIn = 0; }
    // Half a day past midnight on 20.11.2014 makes "today" 20.11.2014 for the whole test.
    ScopedClock clock_{EncodeDate(2014, 11, 20) + 0.5};
};

TEST_F(ReportRange, OpensTheReportWithTheRangeFromOpeningDateToToday) {
    apptest::StandInWindow report("FatList", true);
    uitest::ModalDriver driver;
    std::string from;
    std::string to;
    driver.On<TDokTarih>([&](TDokTarih& w) {
        from = w.FromEdit->Text();
        to = w.ToEdit->Text();
        uitest::Press(*w.OkBtn);
    });
    // The range dialog opens first, with the opening date to today, and OK then opens the report,
    // whose two captions receive the range.
    Main->FaturaRaporu1->Click();
    EXPECT_EQ(from, "15.03.2014");
    EXPECT_EQ(to, "20.11.2014");
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"DokTarih", "FatList"}));
    EXPECT_EQ(report.Tar1->Caption(), "15.03.2014");
    EXPECT_EQ(report.Tar2->Caption(), "20.11.2014");
}

// Each case is refused on OK, with ModalResult left at mrNone, so the script then cancels and no
// report opens.
TEST_F(ReportRange, RefusedOrCancelledRangesOpenNoReport) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"21.11.2014", "20.11.2014", "\"ilk\" tarih \"Son\" tarihten büyük !"},
        {"", "20.11.2014", "  Geçersiz Tarih !"},
        {"01.01.2014", "", "  Geçersiz Tarih !"},
        {"32.01.2014", "20.11.2014", "  Geçersiz Tarih !"},
    };
    apptest::StandInWindow report("FatList", true);
    for (const Case& c : cases) {
        uitest::ScriptedMessageBoxes boxes;
        uitest::ModalDriver driver;
        TModalResult afterOk = -1;
        driver.On<TDokTarih>([&](TDokTarih& w) {
            w.FromEdit->SetText(c.from);
            w.ToEdit->SetText(c.to);
            // Click, not Press, so ModalResult can be read after the refusal.
            w.OkBtn->Click();
            afterOk = w.ModalResult();
            uitest::Press(*w.CancelBtn);
        });
        Main->FaturaRaporu1->Click();
        EXPECT_EQ(afterOk, mrNone) << c.from << "-" << c.to;
        ASSERT_EQ(boxes.Count(), 1) << c.from << "-" << c.to;
        EXPECT_EQ(boxes.Last().text, c.message);
        EXPECT_TRUE(boxes.Last().fromShowMessage);
        EXPECT_EQ(driver.Shown(), std::vector<std::string>{"DokTarih"});
    }
    // Equal dates are a range of one day.
    uitest::ModalDriver driver;
    driver.On<TDokTarih>([](TDokTarih& w) {
        w.FromEdit->SetText("20.11.2014");
        uitest::Press(*w.OkBtn);
    });
    Main->FaturaRaporu1->Click();
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"DokTarih", "FatList"}));
}

TEST(DatePicker, ADayPickedOnTheGridBecomesThePickedDate) {
    apptest::EnsureProgramStarted();
    BrDateForm->ShowDate(EncodeDate(2014, 5, 10));
    int col = 0;
    int row = 0;
    // Gives the column and row where 20 May 2014 sits in that month's grid.
    MonthGridCellOf(2014, 5, 20, col, row);
    ASSERT_TRUE(BrDateForm->Calendar1->SelectCell(col, row));
    EXPECT_EQ(BrDateForm->PickedDate(), EncodeDate(2014, 5, 20));
    EXPECT_EQ(BrDateForm->TitleLabel->Caption(), "Mayıs, 2014");
    // Row 0 holds the day names: nothing to pick there.
    EXPECT_FALSE(BrDateForm->Calendar1->SelectCell(col, 0));
    EXPECT_EQ(BrDateForm->PickedDate(), EncodeDate(2014, 5, 20));
}

// The close box gives mrCancel and skips validation, so the invalid start date raises no box.
TEST_F(ReportRange, TheCloseBoxCancelsWithoutChecking) {
    apptest::StandInWindow report("FatList", true);
    uitest::ScriptedMessageBoxes boxes;
    uitest::ModalDriver driver;
    driver.On<TDokTarih>([](TDokTarih& w) {
        w.FromEdit->SetText("not a date");
        uitest::CloseBox(w);
    });
    Main->FaturaRaporu1->Click();
    EXPECT_EQ(driver.Shown(), std::vector<std::string>{"DokTarih"});
    EXPECT_EQ(driver.Results(), std::vector<TModalResult>{mrCancel});
    EXPECT_EQ(boxes.Count(), 0);
}

namespace {

// A picker as start-up leaves it: made today and never moved since. Stands in for the
// program's one instance while it lives.
class PickerMadeToday {
public:
    // Swaps the program's picker pointer for a new picker and puts the old one back on
    // destruction. Copying is deleted so the old pointer is restored only once.
    PickerMadeToday() : saved_(BrDateForm), fresh_(std::make_unique<TBrDateForm>(nullptr)) {
        BrDateForm = fresh_.get();
    }
    ~PickerMadeToday() { BrDateForm = saved_; }
    PickerMadeToday(const PickerMadeToday&) = delete;
    PickerMadeToday& operator=(const PickerMadeToday&) = delete;

private:
    TBrDateForm* saved_;
    std::unique_ptr<TBrDateForm> fresh_;
};

}  // namespace

// Both boxes start on today, the day the picker was made on: its title must still follow.
TEST_F(ReportRange, ThePickerOpenedOnTodayFromSonOrFromYeniAcilisTitlesTodaysMonth) {
    // Both ways of opening the picker must title it with today's month, November 2014 under the
    // fixture's clock, and pick 20.11.2014.
    struct Case {
        const char* box;
        std::function<void(uitest::ModalDriver&)> open;
    };
    const Case cases[] = {
        {"Son of the range dialog",
         [](uitest::ModalDriver& driver) {
             driver.On<TDokTarih>([](TDokTarih& w) {
                 uitest::ClickControl(*w.PopupCalToBtn);
                 uitest::Press(*w.CancelBtn);
             });
             Main->FaturaRaporu1->Click();
         }},
        {"Tarih of Yeni Açılış",
         [](uitest::ModalDriver& driver) {
             driver.On<TFormAc>([](TFormAc& w) {
                 uitest::DoubleClickControl(*w.EdTar);
                 w.Close();
             });
             Main->YeniFirma1->Click();
         }},
    };
    for (const Case& c : cases) {
        // Each case gets a new picker, so the first case cannot leave the second a moved picker.
        PickerMadeToday picker;
        std::vector<std::string> titles;
        TDateTime shown = 0;
        uitest::ModalDriver driver;
        driver.On<TBrDateForm>([&](TBrDateForm& w) {
            titles.push_back(w.TitleLabel->Caption());
            shown = w.PickedDate();
            uitest::Press(*w.CancelBtn);
        });
        c.open(driver);
        EXPECT_EQ(titles, std::vector<std::string>{"Kasım, 2014"}) << c.box;
        EXPECT_EQ(shown, EncodeDate(2014, 11, 20)) << c.box;
    }
}
