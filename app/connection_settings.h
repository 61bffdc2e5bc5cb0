// The connection settings and the last login as the registry keeps them, with the built-in
// defaults that stand in for empty values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ConnectionSettings {
    std::string DbHost;
    std::string DbUser;
    std::string DbPassword;
    int DbPort = 0;
    std::string LastUserName;
    std::string LastDonem;
    std::string LastKodu;
};

// The per-user registry key and its values.
inline constexpr const char* kSettingsKey = "\\software\\tornelprg";
inline constexpr const char* kValueDbUser = "DBYetkili";
inline constexpr const char* kValueDbPassword = "DBSifre";
inline constexpr const char* kValueDbHost = "DBAdres";
inline constexpr const char* kValueDbPort = "DBTipi";
inline constexpr const char* kValueUserName = "UserName";
inline constexpr const char* kValueUserDonem = "UserDonem";
inline constexpr const char* kValueUserKodu = "UserKodu";

// What an empty value stands for. scripts/run.sh creates a local server with this account
// name and host, under a password of its own that it writes into the settings.
inline constexpr const char* kDefaultDbHost = "127.0.0.1";
inline constexpr const char* kDefaultDbUser = "velmo";
inline constexpr const char* kDefaultDbPassword = "mk38tv05";
inline constexpr int kDefaultDbPort = 3306;

// The stored port text: a decimal number (an optional sign, digits, surrounding blanks) is
// its value; empty, anything else, or a number out of int range reads as 3306.
int PortFromSetting(std::string_view text);

// The settings dialog's port box: ASCII digits only, at least one, fitting an int. Empty or
// non-numeric text gives no value, so the caller changes nothing.
std::optional<int> PortFromBox(std::string_view text);

// Reads the seven values from the registry into settings; empty values get the defaults
// above. When the key cannot be opened nothing is read. A registry error propagates as
// ERegistryException with the values read before it already in place.
void ReadConnectionSettings(ConnectionSettings& settings);

// Writes the seven values, in the registry's order, creating the key when missing.
void WriteConnectionSettings(const ConnectionSettings& settings);
