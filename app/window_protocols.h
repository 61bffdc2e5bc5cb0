// How the main window hands values to windows of later subsystems without knowing their
// classes: a window that takes the inventory's period start implements this.
#pragma once

#include "platform/rtl/datetime.h"

class PeriodStartReceiver {
public:
    virtual void SetPeriodStart(TDateTime periodStart) = 0;

protected:
    ~PeriodStartReceiver() = default;
};
