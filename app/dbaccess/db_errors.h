// The errors of the database access layer: a refused statement or connect carries the
// server's (or the client's) error number beside its "SQL Error: " message.
#pragma once

#include <string>

#include "platform/rtl/exceptions.h"

class EDbSqlError : public EDatabaseError {
public:
    EDbSqlError(std::string message, unsigned errorCode) : EDatabaseError(std::move(message)), ErrorCode(errorCode) {}
    // The server's or the client library's error number (1062 for a duplicate key).
    unsigned ErrorCode = 0;
};
