// TStrings, the class library's list of text lines with attached objects (Text, CommaText,
// name=value pairs), and TStringList, the list that stores them (sorting, duplicates, OnChange).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/component.h"

class TStream;
class TStrings;

// Writable element of Strings[i] / Objects[i] / Values[name]: reads as the value, assigns through
// the list (so sorted lists and change events behave).
class TStringsItem {
public:
    TStringsItem(TStrings* owner, int index) : owner_(owner), index_(index) {}
    operator std::string() const;
    std::string str() const { return *this; }
    TStringsItem& operator=(const std::string& value);
    TStringsItem& operator=(const char* value) { return *this = std::string(value); }
    TStringsItem& operator=(const TStringsItem& other) { return *this = other.str(); }
    friend bool operator==(const TStringsItem& a, std::string_view b) { return a.str() == b; }
    friend std::string operator+(const TStringsItem& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const TStringsItem& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const TStringsItem& b) { return a + b.str(); }

private:
    TStrings* owner_;
    int index_;
};

class TStringsValue {
public:
    TStringsValue(TStrings* owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    operator std::string() const;
    std::string str() const { return *this; }
    TStringsValue& operator=(const std::string& value);
    TStringsValue& operator=(const char* value) { return *this = std::string(value); }
    friend bool operator==(const TStringsValue& a, std::string_view b) { return a.str() == b; }

private:
    TStrings* owner_;
    std::string name_;
};

class TStringsObject {
public:
    TStringsObject(TStrings* owner, int index) : owner_(owner), index_(index) {}
    operator TObject*() const;
    TObject* operator->() const { return *this; }
    TStringsObject& operator=(TObject* object);

private:
    TStrings* owner_;
    int index_;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TObject {
public:
    TStrings() = default;
    ~TStrings() override = default;

    // ---- what a concrete list provides ----
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Put(int index, const std::string& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    // Name comparison for IndexOf/IndexOfName: locale order, case-blind by default.
    virtual int CompareStrings(const std::string& a, const std::string& b) const;

    // ---- built on the above ----
    virtual int Add(const std::string& s);
    int AddObject(const std::string& s, TObject* object);
    void Append(const std::string& s) { Add(s); }
    void InsertObject(int index, const std::string& s, TObject* object);
    void AddStrings(const TStrings& other);
    void AddStrings(const std::vector<std::string>& lines);
    void Assign(const TStrings& other);
    virtual int IndexOf(const std::string& s) const;
    int IndexOfName(const std::string& name) const;
    int IndexOfObject(const TObject* object) const;
    void Move(int from, int to);
    virtual void Exchange(int a, int b);
    bool Equals(const TStrings& other) const;

    // Lines joined with LineBreak after each; setting splits on CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view text);
    // Items separated by Delimiter, quoted with QuoteChar when they hold blanks, the delimiter or
    // the quote; reading splits at the delimiter and, unless StrictDelimiter, at blanks.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // DelimitedText with "," and '"'.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // name=value lines.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string GetValue(const std::string& name) const;
    // An empty value removes the line, as the class library does.
    void SetValue(const std::string& name, const std::string& value);
    TStringsValue Values(const std::string& name) { return TStringsValue(this, name); }
    std::string Values(const std::string& name) const { return GetValue(name); }

    std::string operator[](int index) const { return Get(index); }
    TStringsItem operator[](int index) { return TStringsItem(this, index); }
    // Strings[i] and Objects[i] as the class library writes them.
    struct StringsIndexer {
        TStrings* list;
        TStringsItem operator[](int index) const { return TStringsItem(list, index); }
    };
    struct ObjectsIndexer {
        TStrings* list;
        TStringsObject operator[](int index) const { return TStringsObject(list, index); }
    };
    const StringsIndexer Strings{this};
    const ObjectsIndexer Objects{this};

    // Change events are held back between BeginUpdate and the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Files are read as UTF-8 (a BOM is dropped); bytes that are not UTF-8 are read as latin5.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    std::vector<std::string> ToVector() const;

    std::string LineBreak = "\r\n";
    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';
    bool StrictDelimiter = false;

protected:
    virtual void SetUpdateState(bool updating) {}
    [[noreturn]] void Error(const std::string& message, int index) const;

private:
    std::string JoinDelimited(char delimiter, char quoteChar, bool strict) const;
    void SplitDelimited(std::string_view text, char delimiter, char quoteChar, bool strict);

    int updateCount_ = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : OwnsObjects(ownsObjects) {}
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    // Raises EStringListError "Operation not allowed on sorted list" when Sorted.
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;
    int IndexOf(const std::string& s) const override;
    void Exchange(int a, int b) override;
    int CompareStrings(const std::string& a, const std::string& b) const override;

    // Binary search in a sorted list: true when found; index is where it is or would go.
    bool Find(const std::string& s, int& index) const;
    virtual void Sort();
    void CustomSort(const std::function<int(TStringList&, int, int)>& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    // dupError raises EStringListError "String list does not allow duplicates" (sorted lists only).
    TDuplicates Duplicates = dupIgnore;
    // Deletes the attached objects when their lines go.
    bool OwnsObjects = false;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changed();
    void Changing();

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    void InsertItem(int index, const std::string& s, TObject* object);
    void CheckIndex(int index) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};
