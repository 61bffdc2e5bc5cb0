// The errors of the database access layer: a refused statement or connect carries the
// server's (or the client's) error number beside its "SQL Error: " message.
#pragma once

#include <string>

#include "platform/rtl/exceptions.h"

class EDbSqlError : public EDatabaseError {
public:
    // `advice`, when given, follows the words on a line of its own in Message.
    EDbSqlError(std::string message, unsigned errorCode, const std::string& advice = {})
        : EDatabaseError(advice.empty() ? message : message + "\n" + advice),
          ErrorCode(errorCode),
          Reason(std::move(message)) {}
    // The server's or the client library's error number (1062 for a duplicate key).
    unsigned ErrorCode = 0;
    // The server's or the client's own words ("SQL Error: ..."), without the advice.
    std::string Reason;
};

// What follows the client's words when the link dropped under a statement that was not run again:
// what happened and what to do, for a user who cannot read the client's English.
inline constexpr const char* kLostLinkAdvice =
    "Sunucu bağlantısı koptu; işlem yapılamamış olabilir. Bağlantı bir sonraki işlemde yeniden kurulacak: "
    "işlemi yeniden deneyin !";
// The same when the link that dropped could not be opened again.
inline constexpr const char* kReconnectFailedAdvice =
    "Sunucu bağlantısı koptu ve yeniden kurulamadı. Sunucunun çalıştığını ve ağ bağlantısını denetleyip "
    "işlemi yeniden deneyin !";

// The words of an error without the advice the layer added (its Message otherwise).
inline std::string ReasonOf(const Exception& e) {
    const auto* sql = dynamic_cast<const EDbSqlError*>(&e);
    return sql ? sql->Reason : e.Message;
}
