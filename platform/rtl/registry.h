// TRegistry over an INI file at $XDG_CONFIG_HOME/velmo-fatura/registry.ini (or
// $HOME/.config/...): one section per root and key path, values typed as the registry keeps them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/component.h"
#include "platform/rtl/strings.h"

using HKEY = std::uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The file the registry lives in, from the environment at the time of the call.
std::string RegistryFilePath();

class TRegistry : public TObject {
public:
    TRegistry() = default;
    ~TRegistry() override { CloseKey(); }

    HKEY RootKey = HKEY_CURRENT_USER;

    // A path beginning with "\" starts at the root, otherwise at the open key. False when the key
    // does not exist and may not be created; keys are matched without regard to case.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key);
    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);
    const std::string& CurrentPath() const { return currentPath_; }
    bool HasCurrentKey() const { return open_; }

    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);
    TRegDataType GetDataType(const std::string& name);
    void GetValueNames(TStrings& names);
    void GetKeyNames(TStrings& names);

    // A missing value reads as "". A value of another type raises ERegistryException
    // "Invalid data type for '<name>'".
    std::string ReadString(const std::string& name);
    // A missing value raises ERegistryException "Failed to get data for '<name>'".
    int ReadInteger(const std::string& name);
    bool ReadBool(const std::string& name);
    // Writes go to the file at once; a failure raises "Failed to set data for '<name>'".
    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);

private:
    std::string Section(const std::string& path) const;
    std::string ResolvePath(const std::string& key) const;
    bool RawValue(const std::string& name, std::string& raw);
    void WriteRaw(const std::string& name, const std::string& raw);

    bool open_ = false;
    bool readOnly_ = false;
    std::string currentPath_;
};
