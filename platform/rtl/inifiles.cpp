// INI text parsing and rendering, and the INI file classes over it.
#include "platform/rtl/inifiles.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

// ---- IniDocument ----

void IniDocument::Parse(const std::string& text) {
    // Any earlier contents are dropped. Index 0 is always the nameless section for lines before
    // the first header, and FindSection, Sections and EraseSection start at 1 to skip it.
    sections_.clear();
    sections_.push_back(Section{});
    size_t start = 0;
    // "<=" makes one last pass read the text after the final break. For "a=1\n" that pass sees an
    // empty line at start 5 > size 4, which the else branch drops, so Render's trailing newline
    // does not add a blank line on each round trip. Empty text leaves only the empty nameless
    // section.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(start, end - start);
        // "\r\n" counts as one break, while a lone "\r" or "\n" each end a line. So "a\r\nb" gives
        // the lines a and b, with no blank line between them.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
        const std::string line = Trim(raw);
        // The header test works on the trimmed line, so "[ Main ]" names the section "Main". "[]"
        // gives a section with an empty name. A repeated header opens a second section of the same
        // name.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections_.push_back(Section{Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const size_t at = line.find('=');
        // An entry needs a non-empty name before its first '='. So "a=b=c" is name "a", value
        // "b=c". Lines "=x", ";a=1" and "#a=1" are kept as raw text. Trim leaves the name
        // right-trimmed and the value left-trimmed.
        if (!line.empty() && line[0] != ';' && line[0] != '#' && at != std::string::npos && at > 0) {
            sections_.back().lines.push_back(Line{TrimRight(line.substr(0, at)), TrimLeft(line.substr(at + 1)), true});
        } else if (!(line.empty() && start > text.size())) {
            // Non-entries keep the untrimmed raw text, so Render writes comments and blank lines
            // back unchanged. Header lines are not kept raw: they are rebuilt as "[name]".
            sections_.back().lines.push_back(Line{"", raw, false});
        }
    }
}

std::string IniDocument::Render() const {
    std::string out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& section = sections_[i];
        // The nameless first section gets no header. Every later section does, even one with an
        // empty name. Each line ends in "\n", so a file read with "\r\n" is written back with
        // "\n".
        if (i > 0 || !section.name.empty()) out += "[" + section.name + "]\n";
        for (const Line& line : section.lines)
            out += line.isEntry ? line.name + "=" + line.value + "\n" : line.value + "\n";
    }
    return out;
}

// Names match by SameText. The search starts at 1 so the nameless block cannot be found, not even
// by "". With duplicate headers the first one wins.
IniDocument::Section* IniDocument::FindSection(const std::string& name) {
    for (size_t i = 1; i < sections_.size(); ++i)
        if (SameText(sections_[i].name, name)) return &sections_[i];
    return nullptr;
}

const IniDocument::Section* IniDocument::FindSection(const std::string& name) const {
    // The cast only shares the search code; nothing is changed through it.
    return const_cast<IniDocument*>(this)->FindSection(name);
}

bool IniDocument::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

// The pointer leads into sections_, so any Set, Parse, DeleteKey or EraseSection may leave it
// dangling. ReadString copies it at once.
const std::string* IniDocument::Find(const std::string& section, const std::string& name) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    for (const Line& line : s->lines)
        if (line.isEntry && SameText(line.name, name)) return &line.value;
    return nullptr;
}

bool IniDocument::ValueExists(const std::string& section, const std::string& name) const {
    return Find(section, name) != nullptr;
}

void IniDocument::Set(const std::string& section, const std::string& name, const std::string& value) {
    // After Clear() the vector is empty. Putting the nameless block back keeps a new named section
    // off index 0, where every lookup would skip it.
    if (sections_.empty()) sections_.push_back(Section{});
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Line& line : s->lines) {
        // An existing entry is changed in place and keeps its position and the case of its name.
        if (line.isEntry && SameText(line.name, name)) {
            line.value = value;
            return;
        }
    }
    // After the last entry, so that trailing blank lines stay between the sections.
    auto at = s->lines.end();
    // Only trailing blank non-entries are stepped over; comments are not. Lines [a=1, "", ""]
    // become [a=1, b=2, "", ""].
    while (at != s->lines.begin() && !(at - 1)->isEntry && Trim((at - 1)->value).empty())
        --at;
    s->lines.insert(at, Line{name, value, true});
}

void IniDocument::DeleteKey(const std::string& section, const std::string& name) {
    Section* s = FindSection(section);
    if (!s) return;
    // This removes every entry whose name matches without regard to case, not only the first one
    // that Find sees.
    std::erase_if(s->lines, [&](const Line& line) { return line.isEntry && SameText(line.name, name); });
}

void IniDocument::EraseSection(const std::string& section) {
    // Only the first section of that name is erased. A later duplicate stays and then becomes the
    // one that lookups find.
    for (size_t i = 1; i < sections_.size(); ++i) {
        if (SameText(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> out;
    for (size_t i = 1; i < sections_.size(); ++i)
        out.push_back(sections_[i].name);
    return out;
}

std::vector<std::string> IniDocument::Names(const std::string& section) const {
    std::vector<std::string> out;
    // An unknown section gives an empty list.
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (line.isEntry) out.push_back(line.name);
    return out;
}

// ---- TCustomIniFile ----

void TCustomIniFile::Load() {
    std::string text;
    try {
        // A missing file leaves the text empty, so Parse yields a document with no entries.
        if (FileExists(fileName_)) text = ReadWholeFile(fileName_);
    } catch (const EStreamError&) {
        text.clear();  // an unreadable file reads as empty, as a missing one
    }
    // A UTF-8 byte-order mark is removed and Render does not write it back. Text that is not valid
    // UTF-8 is converted with Latin5ToUtf8 before parsing.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    else if (!IsValidUtf8(text))
        text = Latin5ToUtf8(text);
    document_.Parse(text);
    loaded_ = true;
}

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& name,
                                       const std::string& fallback) {
    // For TIniFile this rereads and reparses the whole file, so every call sees the file as it is
    // on disk now.
    BeforeAccess();
    const std::string* value = document_.Find(section, name);
    return value ? *value : fallback;
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    BeforeAccess();
    // Line breaks would split the entry; they become blanks.
    std::string flat = value;
    for (char& c : flat)
        if (c == '\r' || c == '\n') c = ' ';
    document_.Set(section, name, flat);
    // TIniFile rewrites the whole file here; TMemIniFile waits for UpdateFile.
    Modified();
}

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& name, int fallback) {
    // A missing value reads as "", which fails conversion and gives the fallback, as "abc" does.
    // "$1F" and "0x10" are read as hex.
    return StrToIntDef(ReadString(section, name, ""), fallback);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& name, int value) {
    WriteString(section, name, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& name, bool fallback) {
    // Only numbers count: "0" is false and "5" is true, but "yes" or "True" give the fallback.
    return ReadInteger(section, name, fallback ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& name, bool value) {
    WriteString(section, name, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& name, double fallback) {
    // Reading and writing both use the current FormatSettings. A value "1,5" written under Turkish
    // settings reads as the fallback under a locale whose decimal separator is '.'.
    return StrToFloatDef(ReadString(section, name, ""), fallback);
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& name, double value) {
    WriteString(section, name, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDate(const std::string& section, const std::string& name, TDateTime fallback) {
    return StrToDateDef(ReadString(section, name, ""), fallback);
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& name, TDateTime value) {
    WriteString(section, name, DateToStr(value));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& name, TDateTime fallback) {
    TDateTime value;
    // value is read only when the conversion succeeds.
    return TryStrToDateTime(ReadString(section, name, ""), value) ? value : fallback;
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& name, TDateTime value) {
    WriteString(section, name, DateTimeToStr(value));
}

bool TCustomIniFile::SectionExists(const std::string& section) {
    BeforeAccess();
    return document_.SectionExists(section);
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& name) {
    BeforeAccess();
    return document_.ValueExists(section, name);
}

void TCustomIniFile::ReadSection(const std::string& section, TStrings& names) {
    BeforeAccess();
    names.BeginUpdate();
    // The list is cleared even when the section does not exist.
    names.Clear();
    for (const auto& name : document_.Names(section))
        names.Add(name);
    names.EndUpdate();
}

void TCustomIniFile::ReadSections(TStrings& sections) {
    BeforeAccess();
    sections.BeginUpdate();
    sections.Clear();
    for (const auto& name : document_.Sections())
        sections.Add(name);
    sections.EndUpdate();
}

void TCustomIniFile::ReadSectionValues(const std::string& section, TStrings& lines) {
    BeforeAccess();
    lines.BeginUpdate();
    lines.Clear();
    for (const auto& name : document_.Names(section))
        lines.Add(name + "=" + *document_.Find(section, name));
    lines.EndUpdate();
}

void TCustomIniFile::EraseSection(const std::string& section) {
    BeforeAccess();
    document_.EraseSection(section);
    // This is called even when no section matched, so TIniFile rewrites the file anyway.
    Modified();
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& name) {
    BeforeAccess();
    document_.DeleteKey(section, name);
    Modified();
}

void TCustomIniFile::UpdateFile() {
    try {
        // The whole document is rendered each time. A stream error is raised again as
        // EIniFileException with the same message; other exceptions pass through.
        WriteFileAtomically(fileName_, document_.Render());
    } catch (const EStreamError& e) {
        throw EIniFileException(e.Message);
    }
}

// ---- TMemIniFile, TIniFile ----

TMemIniFile::TMemIniFile(const std::string& fileName) : TCustomIniFile(fileName) { Load(); }

void TMemIniFile::GetStrings(TStrings& lines) { lines.SetText(document_.Render()); }

// The new lines replace everything, comments included. Modified is not called, so nothing reaches
// the file until UpdateFile.
void TMemIniFile::SetStrings(const TStrings& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Get(i) + "\n";
    document_.Parse(text);
}

// The file is loaded here and again before each access through BeforeAccess.
TIniFile::TIniFile(const std::string& fileName) : TCustomIniFile(fileName) { Load(); }
