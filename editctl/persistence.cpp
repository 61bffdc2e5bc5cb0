// The typed edit's saved text and lookup history, in an INI file or the settings store.
#include "editctl/persistence.h"

#include <filesystem>
#include <memory>

#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"

namespace editctl {

namespace {

// A stored value equal to this fallback cannot be told apart from a missing entry, so
// LoadPersistedText treats both as nothing saved.
constexpr const char* kMissing = "@";

// One face over the two stores: section-and-name values.
class Store {
public:
    // Both stores answer the fallback for a name they do not hold, which lets the callers stay the
    // same for either location.
    virtual ~Store() = default;
    virtual std::string Read(const std::string& name, const std::string& fallback) = 0;
    virtual void Write(const std::string& name, const std::string& value) = 0;
};

class IniStore : public Store {
public:
    // The section is fixed when the store is built, so every read and write of one store goes to
    // the same INI section.
    IniStore(const std::string& path, std::string section) : ini_(path), section_(std::move(section)) {}
    std::string Read(const std::string& name, const std::string& fallback) override {
        return ini_.ReadString(section_, name, fallback);
    }
    void Write(const std::string& name, const std::string& value) override { ini_.WriteString(section_, name, value); }

private:
    TIniFile ini_;
    std::string section_;
};

class RegistryStore : public Store {
public:
    RegistryStore(const std::string& key, const std::string& section, bool create) {
        std::string path = key;
        // The section becomes a sub-key, joined by a single backslash unless the key is empty or
        // already ends in one: key "A" and section "B" give "A\B", and key "" with section "B"
        // gives "B".
        if (!section.empty()) path += (path.empty() || path.back() == '\\' ? "" : "\\") + section;
        // The path is given a leading backslash when it lacks one: "A\B" becomes "\A\B", and an
        // empty key and section give "\".
        if (path.empty() || path[0] != '\\') path.insert(path.begin(), '\\');
        // Only a store opened for writing may create the key, so loading never creates one; when
        // the key cannot be opened, open_ stays false.
        open_ = create ? registry_.OpenKey(path, true) : registry_.OpenKeyReadOnly(path);
    }
    std::string Read(const std::string& name, const std::string& fallback) override {
        // A key that did not open, or a missing value, both answer the fallback, so the caller
        // sees the same thing as an absent entry.
        if (!open_ || !registry_.ValueExists(name)) return fallback;
        return registry_.ReadString(name);
    }
    void Write(const std::string& name, const std::string& value) override {
        // With the key not open the write is dropped without any report.
        if (open_) registry_.WriteString(name, value);
    }

private:
    TRegistry registry_;
    bool open_ = false;
};

// Only plRegistry uses the settings store; every other location is treated as an INI file at
// PersistenceIniPath.
std::unique_ptr<Store> OpenStore(const TPersistence& persistence, bool forWriting) {
    if (persistence.Location == plRegistry)
        return std::make_unique<RegistryStore>(persistence.Key, persistence.Section, forWriting);
    const std::string path = PersistenceIniPath(persistence);
    if (forWriting) {
        std::error_code ignored;
        // The folder of the INI file is created before writing, and the error code is dropped, so
        // a folder that cannot be made does not throw here.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    return std::make_unique<IniStore>(path, persistence.Section);
}

// History is read and written only when a lookup is given, it is enabled, and history is on.
bool HistoryKept(const TLookupSettings* lookup) { return lookup && lookup->Enabled && lookup->History; }

}  // namespace

std::string PersistenceIniPath(const TPersistence& persistence) {
    // The program's configuration folder holds the settings store; its INI files go beside it.
    const std::filesystem::path folder = std::filesystem::path(RegistryFilePath()).parent_path();
    // An empty Key means the default INI file in the configuration folder.
    if (persistence.Key.empty()) return (folder / "velmo-fatura.INI").string();
    const std::filesystem::path key(persistence.Key);
    // An absolute Key is used as it stands; a relative one is joined to the folder, so "sub/x.ini"
    // becomes folder/sub/x.ini.
    return key.is_absolute() ? key.string() : (folder / key).string();
}

std::optional<std::string> LoadPersistedText(const TPersistence& persistence, const std::string& name,
                                             TLookupSettings* lookup) {
    // The store is opened for reading, so a load creates no key and no folder.
    auto store = OpenStore(persistence, false);
    if (HistoryKept(lookup)) {
        int count = 0;
        try {
            // A count that is not a number reads as 0, because stoi's invalid_argument and
            // out_of_range both derive from std::exception. "12abc" reads as 12, and a negative
            // count loops zero times.
            count = std::stoi(store->Read("LOOKUPCOUNT", "0"));
        } catch (const std::exception&) {
            count = 0;
        }
        for (int n = 1; n <= count; ++n) {
            const std::string value = store->Read("LOOKUPVAL" + std::to_string(n), "");
            // Empty entries are skipped in each list on its own, and entries are appended to what
            // the lists already hold, so the two lists can end up with different lengths.
            if (!value.empty()) lookup->ValueList.push_back(value);
            const std::string display = store->Read("LOOKUPDISPL" + std::to_string(n), "");
            if (!display.empty()) lookup->DisplayList.push_back(display);
        }
    }
    // The history is read before the text, so the lookup lists are filled even when no text was
    // saved.
    std::string text = store->Read(name, kMissing);
    if (text == kMissing) return std::nullopt;
    return text;
}

void SavePersistedText(const TPersistence& persistence, const std::string& name, const std::string& windowText,
                       const TLookupSettings* lookup) {
    auto store = OpenStore(persistence, true);
    store->Write(name, windowText);
    // With history off, only the window text is written.
    if (!HistoryKept(lookup)) return;
    // The count comes from DisplayList alone. A value entry is written only where ValueList has
    // one at that index; any LOOKUPVALn already in the store for the other indexes is neither
    // rewritten nor removed.
    store->Write("LOOKUPCOUNT", std::to_string(lookup->DisplayList.size()));
    for (size_t i = 0; i < lookup->DisplayList.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        store->Write("LOOKUPDISPL" + n, lookup->DisplayList[i]);
        if (i < lookup->ValueList.size()) store->Write("LOOKUPVAL" + n, lookup->ValueList[i]);
    }
}

}  // namespace editctl
