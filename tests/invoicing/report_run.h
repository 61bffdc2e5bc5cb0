// Opening a report as the user does: the menu entry, the range typed into the range dialog,
// then a script for the report window while it is shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/doktar.h"
#include "tests/support/ui/input.h"
#include "tests/support/ui/modal_driver.h"

namespace invtest {

template <class Report>
void RunRangeReport(const std::function<void()>& menuClick, const std::string& from, const std::string& to,
                    const std::function<void(Report&)>& user) {
    uitest::ModalDriver driver;
    std::string name;
    driver.On<TDokTarih>([&](TDokTarih& w) {
        w.FromEdit->SetText(from);
        w.ToEdit->SetText(to);
        uitest::Press(*w.OkBtn);
    });
    driver.On<Report>([&](Report& w) {
        name = w.Name;
        user(w);
    });
    menuClick();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(driver.Shown(), (std::vector<std::string>{"DokTarih", name}));
}

}  // namespace invtest
