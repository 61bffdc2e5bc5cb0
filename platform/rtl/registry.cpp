// The registry as an INI file: sections "<ROOT>\<key path>", values written as
// name="text" or name=dword:0000000c, the file rewritten atomically on every change.
#include "platform/rtl/registry.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// Serializes every load-modify-save of the file within the process; std::mutex is not recursive,
// so methods that call KeyExists or ValueExists do so before taking it.
std::mutex fileMutex;

// Any root other than the three named here, HKEY_CURRENT_USER included, gets the HKEY_CURRENT_USER
// section prefix.
const char* RootName(HKEY root) {
    switch (root) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS: return "HKEY_USERS";
        default: return "HKEY_CURRENT_USER";
    }
}

// Writes a backslash, x and two lowercase hex digits: '=' (0x3d) becomes \x3d. Unescape reverses
// this.
std::string Hex2(unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF];
}

// Value names may hold any character; those the INI syntax gives a meaning are escaped.
std::string EncodeName(const std::string& name) {
    // The empty name is the key's default value and is stored as @, which is why a literal '@'
    // inside a name is escaped below.
    if (name.empty()) return "@";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Only a blank at the first or last position is escaped, so " a " is written as \x20a\x20
        // while inner blanks stay as they are.
        const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == name.size());
        if (c < 0x20 || c == '=' || c == '\\' || c == '"' || c == '[' || c == ']' || c == ';' || c == '#' || c == '@' ||
            edgeBlank)
            out += Hex2(c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Used inside the quotes of string values, so only control characters, the backslash and the quote
// are escaped; '=' and ';' stay literal there.
std::string EscapeText(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '\\' || c == '"')
            out += Hex2(c);
        else
            out += ch;
    }
    return out;
}

// Accepts either case, so digits in upper case still parse; -1 marks a character that is not hex.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the \xHH escapes (and \\ and \" written by hand); stops at an unescaped quote when
// `quoted`.
std::string Unescape(const std::string& text, size_t start, bool quoted) {
    std::string out;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        // Text after the closing quote is ignored; with no closing quote, the rest of the line is
        // taken.
        if (quoted && c == '"') break;
        if (c == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x' && HexValue(text[i + 2]) >= 0 &&
            HexValue(text[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 3;
        } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out += text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

// text is filled for the two string types and number for rdInteger; rdBinary carries neither.
struct TypedValue {
    TRegDataType type = rdUnknown;
    std::string text;
    std::uint32_t number = 0;
};

TypedValue DecodeValue(const std::string& raw) {
    TypedValue v;
    if (!raw.empty() && raw[0] == '"') {
        v.type = rdString;
        v.text = Unescape(raw, 1, true);
    } else if (raw.rfind("expand:\"", 0) == 0) {
        v.type = rdExpandString;
        // Offset 8 is just past expand: and the opening quote.
        v.text = Unescape(raw, 8, true);
    } else if (raw.rfind("dword:", 0) == 0) {
        std::uint64_t n = 0;
        // One to eight hex digits after the six-character prefix: dword:0000000c is 14 characters
        // and gives 12, dword:c also gives 12, and nine digits or none make the value rdUnknown.
        bool ok = raw.size() > 6 && raw.size() <= 14;
        for (size_t i = 6; ok && i < raw.size(); ++i) {
            const int h = HexValue(raw[i]);
            ok = h >= 0;
            n = n * 16 + static_cast<std::uint64_t>(h < 0 ? 0 : h);
        }
        v.type = ok ? rdInteger : rdUnknown;
        // With at most eight digits n fits in 32 bits, so the cast loses nothing.
        v.number = static_cast<std::uint32_t>(n);
    } else if (raw.rfind("hex:", 0) == 0) {
        // Binary data is recognised only by its prefix; its bytes are not decoded.
        v.type = rdBinary;
    } else {
        // Typed in by hand without quotes: plain text.
        v.type = rdString;
        v.text = Unescape(raw, 0, false);
    }
    return v;
}

IniDocument LoadRegistry() {
    IniDocument doc;
    // A file that does not exist yet reads as an empty document, so every key and value counts as
    // missing rather than raising an error.
    const std::string path = RegistryFilePath();
    std::string text;
    try {
        if (FileExists(path)) text = ReadWholeFile(path);
    } catch (const EStreamError& e) {
        throw ERegistryException(e.Message);
    }
    doc.Parse(text);
    return doc;
}

void SaveRegistry(const IniDocument& doc) {
    const std::filesystem::path path(RegistryFilePath());
    std::error_code ignored;
    // Errors are ignored here; if the directory still cannot be made, WriteFileAtomically fails
    // and raises.
    std::filesystem::create_directories(path.parent_path(), ignored);
    WriteFileAtomically(path.string(), doc.Render());
}

std::string NormalizePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

}  // namespace

std::string RegistryFilePath() {
    // Read on every call, so changing XDG_CONFIG_HOME or HOME between calls moves the file; with
    // neither set, the file goes under ./.config.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/velmo-fatura/registry.ini";
}

std::string TRegistry::ResolvePath(const std::string& key) const {
    // Relative paths are joined to the open key, so with Software open, App resolves to
    // Software\App; an absolute path loses its leading backslash in NormalizePath.
    if (!key.empty() && key[0] == '\\') return NormalizePath(key);
    if (open_ && !currentPath_.empty()) return NormalizePath(currentPath_ + "\\" + key);
    return NormalizePath(key);
}

std::string TRegistry::Section(const std::string& path) const {
    // Sections are named root then path, as in HKEY_CURRENT_USER\Software\App; the empty path is
    // the root's own section.
    std::string section = RootName(RootKey);
    if (!path.empty()) section += "\\" + path;
    return section;
}

bool TRegistry::KeyExists(const std::string& key) {
    const std::string path = ResolvePath(key);
    // The empty path is the root itself, which always exists.
    if (path.empty()) return true;
    std::lock_guard lock(fileMutex);
    const IniDocument doc = LoadRegistry();
    const std::string section = Section(path);
    if (doc.SectionExists(section)) return true;
    // A key exists when a key below it does.
    for (const auto& name : doc.Sections())
        if (name.size() > section.size() && name[section.size()] == '\\' &&
            SameText(name.substr(0, section.size()), section))
            return true;
    return false;
}

bool TRegistry::CreateKey(const std::string& key) {
    const std::string path = ResolvePath(key);
    // Called before taking the lock, because KeyExists takes fileMutex itself.
    if (KeyExists(key)) return true;
    std::lock_guard lock(fileMutex);
    IniDocument doc = LoadRegistry();
    // A section with no entries marks the key; writing a value and deleting it keeps it.
    doc.Set(Section(path), "@", "\"\"");
    doc.DeleteKey(Section(path), "@");
    try {
        // A save that raises EStreamError is reported as false; any other exception propagates.
        SaveRegistry(doc);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const std::string path = ResolvePath(key);
    // A missing key is created only with canCreate. On failure, any key that was already open
    // stays open, because CloseKey runs only after this check.
    if (!KeyExists(key)) {
        if (!canCreate || !CreateKey(key)) return false;
    }
    CloseKey();
    // path was resolved against the old current key before CloseKey cleared it, so relative opens
    // nest.
    currentPath_ = path;
    open_ = true;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    if (!OpenKey(key, false)) return false;
    // Set after OpenKey, which always clears readOnly_; WriteRaw and DeleteValue then refuse this
    // key.
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey() {
    open_ = false;
    readOnly_ = false;
    currentPath_.clear();
}

bool TRegistry::DeleteKey(const std::string& key) {
    const std::string path = ResolvePath(key);
    // The root cannot be deleted. KeyExists runs before the lock for the same reason as in
    // CreateKey.
    if (path.empty() || !KeyExists(key)) return false;
    std::lock_guard lock(fileMutex);
    IniDocument doc = LoadRegistry();
    const std::string section = Section(path);
    // Removes the key's own section and every descendant section, using the same
    // backslash-boundary rule as KeyExists.
    for (const auto& name : doc.Sections())
        if (SameText(name, section) || (name.size() > section.size() && name[section.size()] == '\\' &&
                                        SameText(name.substr(0, section.size()), section)))
            doc.EraseSection(name);
    try {
        SaveRegistry(doc);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TRegistry::RawValue(const std::string& name, std::string& raw) {
    // Values are read only from the open key. The file is reloaded on every call, so changes made
    // by other writers are seen.
    if (!open_) return false;
    std::lock_guard lock(fileMutex);
    const IniDocument doc = LoadRegistry();
    // Looked up under the encoded name, so the empty name finds the default value stored as @.
    const std::string* value = doc.Find(Section(currentPath_), EncodeName(name));
    if (!value) return false;
    raw = *value;
    return true;
}

void TRegistry::WriteRaw(const std::string& name, const std::string& raw) {
    // A closed or read-only key raises the same message as a failed save.
    if (!open_ || readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
    std::lock_guard lock(fileMutex);
    IniDocument doc = LoadRegistry();
    doc.Set(Section(currentPath_), EncodeName(name), raw);
    try {
        SaveRegistry(doc);
    } catch (const EStreamError&) {
        throw ERegistryException("Failed to set data for '" + name + "'");
    }
}

bool TRegistry::ValueExists(const std::string& name) {
    std::string raw;
    return RawValue(name, raw);
}

bool TRegistry::DeleteValue(const std::string& name) {
    // ValueExists takes fileMutex itself, so it runs before the lock below; a missing value gives
    // false without rewriting the file.
    if (!open_ || readOnly_ || !ValueExists(name)) return false;
    std::lock_guard lock(fileMutex);
    IniDocument doc = LoadRegistry();
    doc.DeleteKey(Section(currentPath_), EncodeName(name));
    try {
        SaveRegistry(doc);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
    std::string raw;
    // A missing value and an unreadable one, such as a malformed dword, both give rdUnknown.
    return RawValue(name, raw) ? DecodeValue(raw).type : rdUnknown;
}

void TRegistry::GetValueNames(TStrings& names) {
    names.Clear();
    if (!open_) return;
    std::lock_guard lock(fileMutex);
    const IniDocument doc = LoadRegistry();
    for (const auto& encoded : doc.Names(Section(currentPath_)))
        names.Add(encoded == "@" ? std::string() : Unescape(encoded, 0, false));
}

void TRegistry::GetKeyNames(TStrings& names) {
    names.Clear();
    std::lock_guard lock(fileMutex);
    const IniDocument doc = LoadRegistry();
    // With no key open, the children of the root are listed.
    const std::string section = Section(open_ ? currentPath_ : "");
    for (const auto& name : doc.Sections()) {
        // Skips the section itself, unrelated sections, and a name that adds only a bare
        // backslash; the child is the first path element after the prefix.
        if (name.size() <= section.size() + 1 || name[section.size()] != '\\' ||
            !SameText(name.substr(0, section.size()), section))
            continue;
        std::string child = name.substr(section.size() + 1);
        child = child.substr(0, child.find('\\'));
        // Deeper sections share a child: under ...\A, both ...\A\B and ...\A\B\C give B, which is
        // added once.
        if (names.IndexOf(child) < 0) names.Add(child);
    }
}

std::string TRegistry::ReadString(const std::string& name) {
    std::string raw;
    // A missing value reads as empty rather than raising, unlike in ReadInteger.
    if (!RawValue(name, raw)) return {};
    const TypedValue v = DecodeValue(raw);
    if (v.type != rdString && v.type != rdExpandString)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return v.text;
}

int TRegistry::ReadInteger(const std::string& name) {
    std::string raw;
    if (!RawValue(name, raw)) throw ERegistryException("Failed to get data for '" + name + "'");
    const TypedValue v = DecodeValue(raw);
    if (v.type != rdInteger) throw ERegistryException("Invalid data type for '" + name + "'");
    // The 32-bit value is reinterpreted, so ffffffff reads back as -1, matching WriteInteger.
    return static_cast<int>(v.number);
}

// Any nonzero dword reads as true.
bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    // Always quoted, so DecodeValue reads it back as rdString even when the text itself looks like
    // dword:...
    WriteRaw(name, "\"" + EscapeText(value) + "\"");
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    WriteRaw(name, "expand:\"" + EscapeText(value) + "\"");
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto n = static_cast<std::uint32_t>(value);
    // Always eight lowercase digits, with negatives in two's complement: 12 gives dword:0000000c
    // and -1 gives dword:ffffffff.
    std::string digits(8, '0');
    for (int i = 7; i >= 0; --i, n >>= 4)
        digits[static_cast<size_t>(i)] = kHex[n & 0xF];
    WriteRaw(name, "dword:" + digits);
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }
