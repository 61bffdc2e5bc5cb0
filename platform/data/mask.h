// TMask: the class library's file-name mask, as filters use it for "like": "*" any run of
// characters, "?" one character, "[abc]", "[a-z]" and "[!abc]" sets; the letters a to z match
// either case. Characters are UTF-8 characters, not bytes. An unclosed "[" raises EMaskException
// "'%s' is an invalid mask at (%d)".
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"

VELMO_DECLARE_EXCEPTION(EMaskException, Exception);

class TMask {
public:
    explicit TMask(std::string_view mask);
    bool Matches(std::string_view text) const;

private:
    std::u32string mask_;
};

// One-off matching: TMask(mask).Matches(text).
bool MatchesMask(std::string_view text, std::string_view mask);
