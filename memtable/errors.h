// The memory table's exception family; every message is a fixed English text. The family
// are dataset errors, as every component error of the framework: a table's OnPostError and
// OnDeleteError see them, and a caller catching EDatabaseError catches them.
#pragma once

#include <exception>
#include <functional>

#include "platform/rtl/exceptions.h"

VELMO_DECLARE_EXCEPTION(EMemTableError, EDatabaseError);
VELMO_DECLARE_EXCEPTION(EMemTableFatalError, EMemTableError);
VELMO_DECLARE_EXCEPTION(EMemTableInvalidRecord, EMemTableError);
VELMO_DECLARE_EXCEPTION(EMemTableIndexError, EMemTableError);
VELMO_DECLARE_EXCEPTION(EMemTableDupKey, EMemTableIndexError);
VELMO_DECLARE_EXCEPTION(EMemTableFilterError, EMemTableError);
VELMO_DECLARE_EXCEPTION(EMemTableLocaleError, EMemTableError);
VELMO_DECLARE_EXCEPTION(EMemTableInvalidLocale, EMemTableLocaleError);

// Where the engine reports a failure it cannot raise (one inside a destructor). The program
// sets the application's handler; by default the message goes to the standard error.
using TwynExceptionHandler = std::function<void(const std::exception& e)>;
void SetMemTableExceptionHandler(TwynExceptionHandler handler);
void HandleMemTableException(const std::exception& e);

inline constexpr const char* kMsgDuplicateKey = "Duplicate index value. Operation aborted.";
inline constexpr const char* kMsgInvalidRecord = "Invalid record ";
inline constexpr const char* kMsgInvalidLocale = "Invalid locale.";
inline constexpr const char* kMsgNeedOneField = "There must be at least one field";
inline constexpr const char* kMsgNoCurrentRecord = "No current record.";
