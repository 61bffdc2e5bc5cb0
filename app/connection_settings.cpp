// Reading and writing the connection settings and the last login in the per-user registry.
#include "app/connection_settings.h"

#include <charconv>

#include "platform/rtl/registry.h"

namespace {

// Only spaces and tabs are trimmed. A trailing newline stays, which makes ParseInt fail and the
// caller fall back to its default.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// from_chars takes a leading minus but not a plus, so a plus is stripped here. "+-5" is refused
// because otherwise the stripped text would parse as -5. So "+80" gives 80 and "-1" gives -1.
std::optional<int> ParseInt(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An "end" short of the text rejects trailing characters, as in "12a". A range error rejects
    // values past int, such as "99999999999". The empty test covers a lone "+".
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

}  // namespace

// For example, " 3307 " gives 3307, and "abc" or an empty value gives kDefaultDbPort.
int PortFromSetting(std::string_view text) { return ParseInt(TrimBlanks(text)).value_or(kDefaultDbPort); }

// Signs and blanks are refused before parsing, so "+80" gives no value here although
// PortFromSetting would take it. Empty text passes the loop and fails in ParseInt.
std::optional<int> PortFromBox(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return ParseInt(text);
}

void ReadConnectionSettings(ConnectionSettings& settings) {
    TRegistry registry;
    registry.RootKey = HKEY_CURRENT_USER;
    // Passing true creates the key when it is missing. If opening fails, settings keep whatever
    // the caller put in them.
    if (!registry.OpenKey(kSettingsKey, true)) return;
    settings.DbUser = registry.ReadString(kValueDbUser);
    if (settings.DbUser.empty()) settings.DbUser = kDefaultDbUser;
    settings.DbPassword = registry.ReadString(kValueDbPassword);
    if (settings.DbPassword.empty()) settings.DbPassword = kDefaultDbPassword;
    settings.DbHost = registry.ReadString(kValueDbHost);
    if (settings.DbHost.empty()) settings.DbHost = kDefaultDbHost;
    settings.DbPort = PortFromSetting(registry.ReadString(kValueDbPort));
    // The three last-login values have no defaults and may stay empty.
    settings.LastUserName = registry.ReadString(kValueUserName);
    settings.LastDonem = registry.ReadString(kValueUserDonem);
    settings.LastKodu = registry.ReadString(kValueUserKodu);
    registry.CloseKey();
}

void WriteConnectionSettings(const ConnectionSettings& settings) {
    TRegistry registry;
    registry.RootKey = HKEY_CURRENT_USER;
    if (!registry.OpenKey(kSettingsKey, true)) return;
    registry.WriteString(kValueDbUser, settings.DbUser);
    registry.WriteString(kValueDbPassword, settings.DbPassword);
    registry.WriteString(kValueDbHost, settings.DbHost);
    // The port is stored as decimal text, the form PortFromSetting reads back.
    registry.WriteString(kValueDbPort, std::to_string(settings.DbPort));
    registry.WriteString(kValueUserName, settings.LastUserName);
    registry.WriteString(kValueUserDonem, settings.LastDonem);
    registry.WriteString(kValueUserKodu, settings.LastKodu);
    registry.CloseKey();
}
