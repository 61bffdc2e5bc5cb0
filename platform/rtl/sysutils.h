// The runtime layer in one include, for units that use a bit of everything.
#pragma once

#include "platform/rtl/component.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text.h"
#include "platform/rtl/variant.h"
