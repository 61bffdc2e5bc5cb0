// The fixture of the tests that drive the sample window: a fresh window, shown and active,
// with the handlers' log emptied of what showing it wrote.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/ui/input.h"
#include "tests/ui/sample_form.h"

class SampleFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TSampleForm>(nullptr);
        uitest::ShowActive(*form);
        form->log.clear();
    }
    std::unique_ptr<TSampleForm> form;
};
