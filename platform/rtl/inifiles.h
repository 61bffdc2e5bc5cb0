// INI files: [section] and name=value lines, names matched without regard to case. TMemIniFile
// keeps changes until UpdateFile; TIniFile writes each change to the file at once.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/strings.h"

// The parsed contents of an INI text, in file order; comments and blank lines are kept so that
// rewriting a file keeps what a person wrote into it.
class IniDocument {
public:
    void Parse(const std::string& text);
    std::string Render() const;

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& name) const;
    // nullptr when missing.
    const std::string* Find(const std::string& section, const std::string& name) const;
    void Set(const std::string& section, const std::string& name, const std::string& value);
    void DeleteKey(const std::string& section, const std::string& name);
    void EraseSection(const std::string& section);
    std::vector<std::string> Sections() const;
    std::vector<std::string> Names(const std::string& section) const;
    void Clear() { sections_.clear(); }

private:
    struct Line {
        std::string name;   // empty for a comment or blank line
        std::string value;  // or the whole raw line for a comment
        bool isEntry = false;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    Section* FindSection(const std::string& name);
    const Section* FindSection(const std::string& name) const;
    std::vector<Section> sections_;  // a nameless first section holds lines before any header
};

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }

    // Missing values give the default; numbers that do not convert too.
    std::string ReadString(const std::string& section, const std::string& name, const std::string& fallback);
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    int ReadInteger(const std::string& section, const std::string& name, int fallback);
    void WriteInteger(const std::string& section, const std::string& name, int value);
    // "0" is false, any other number true.
    bool ReadBool(const std::string& section, const std::string& name, bool fallback);
    void WriteBool(const std::string& section, const std::string& name, bool value);
    double ReadFloat(const std::string& section, const std::string& name, double fallback);
    void WriteFloat(const std::string& section, const std::string& name, double value);
    TDateTime ReadDate(const std::string& section, const std::string& name, TDateTime fallback);
    void WriteDate(const std::string& section, const std::string& name, TDateTime value);
    TDateTime ReadDateTime(const std::string& section, const std::string& name, TDateTime fallback);
    void WriteDateTime(const std::string& section, const std::string& name, TDateTime value);

    bool SectionExists(const std::string& section);
    bool ValueExists(const std::string& section, const std::string& name);
    void ReadSection(const std::string& section, TStrings& names);
    void ReadSections(TStrings& sections);
    void ReadSectionValues(const std::string& section, TStrings& lines);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& name);
    // Writes pending changes to the file (atomically); raises EIniFileException when it cannot.
    virtual void UpdateFile();

protected:
    void Load();
    // Called before every read or write: TIniFile reads the file again, as other programs may
    // have changed it since.
    virtual void BeforeAccess() {}
    virtual void Modified() = 0;
    IniDocument document_;
    bool loaded_ = false;

private:
    std::string fileName_;
};

class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const std::string& fileName);
    // The whole contents as lines, and replacing them.
    void GetStrings(TStrings& lines);
    void SetStrings(const TStrings& lines);

protected:
    void Modified() override {}
};

class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const std::string& fileName);

protected:
    void BeforeAccess() override { Load(); }
    void Modified() override { UpdateFile(); }
};
