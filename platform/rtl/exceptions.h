// The exception family the whole program raises and catches, in the class library's shape:
// every error carries its user-visible text in Message; EAbort is the silent one.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    // The text shown to the user; handlers may rewrite it before re-raising.
    std::string Message;
    int HelpContext = 0;
};

// Declares an exception class that only differs from its parent by its type.
#define VELMO_DECLARE_EXCEPTION(Name, Parent)                              \
    class Name : public Parent {                                           \
    public:                                                                \
        Name() = default;                                                  \
        explicit Name(std::string message) : Parent(std::move(message)) {} \
    }

VELMO_DECLARE_EXCEPTION(EConvertError, Exception);
// A Variant that cannot become the asked type; it is a conversion error, so code that
// guards text-to-number conversions with EConvertError catches it too.
VELMO_DECLARE_EXCEPTION(EVariantError, EConvertError);
VELMO_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
VELMO_DECLARE_EXCEPTION(ERangeError, Exception);
VELMO_DECLARE_EXCEPTION(EIntOverflow, Exception);
VELMO_DECLARE_EXCEPTION(EMathError, Exception);
VELMO_DECLARE_EXCEPTION(EZeroDivide, EMathError);
VELMO_DECLARE_EXCEPTION(EInvalidOp, EMathError);
VELMO_DECLARE_EXCEPTION(EOverflow, EMathError);
VELMO_DECLARE_EXCEPTION(EDatabaseError, Exception);
VELMO_DECLARE_EXCEPTION(EInvalidOperation, Exception);
VELMO_DECLARE_EXCEPTION(EListError, Exception);
VELMO_DECLARE_EXCEPTION(EStringListError, EListError);
VELMO_DECLARE_EXCEPTION(EComponentError, Exception);
VELMO_DECLARE_EXCEPTION(EStreamError, Exception);
VELMO_DECLARE_EXCEPTION(EReadError, EStreamError);
VELMO_DECLARE_EXCEPTION(EWriteError, EStreamError);
VELMO_DECLARE_EXCEPTION(EFOpenError, EStreamError);
VELMO_DECLARE_EXCEPTION(EFCreateError, EStreamError);
VELMO_DECLARE_EXCEPTION(EInOutError, Exception);
VELMO_DECLARE_EXCEPTION(EIniFileException, Exception);
VELMO_DECLARE_EXCEPTION(ERegistryException, Exception);

// The silent exception: unwinds the current operation, and the application's handler
// shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(std::string message) : Exception(std::move(message)) {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }
