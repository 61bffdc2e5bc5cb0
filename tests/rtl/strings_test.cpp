// TStringList: lines, Text and CommaText forms, name=value pairs, sorting and change events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace {

TEST(StringListTest, AddInsertDeleteAndIndexing) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    TStringList list;
    EXPECT_EQ(list.Add("bir"), 0);
    EXPECT_EQ(list.Add("üç"), 1);
    list.Insert(1, "iki");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], "iki");
    // Strings[i], like operator[], yields something that converts to std::string and can be
    // assigned through.
    EXPECT_EQ(std::string(list.Strings[2]), "üç");
    list.Strings[0] = "BİR";
    EXPECT_EQ(list.Get(0), "BİR");
    list[2] = "ÜÇ";
    EXPECT_TRUE(list.Strings[2] == "ÜÇ");
    EXPECT_EQ(list.IndexOf("iki"), 1);
    EXPECT_EQ(list.IndexOf("İKİ"), 1);  // case-blind, with Turkish letters
    EXPECT_EQ(list.IndexOf("yok"), -1);
    list.Delete(0);
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"iki", "ÜÇ"}));
    try {
        list.Get(5);
        ADD_FAILURE();
    } catch (const EStringListError& e) {
        // The message carries the offending index.
        EXPECT_EQ(e.Message, "List index out of bounds (5)");
    }
    EXPECT_THROW(list.Delete(-1), EStringListError);
    // Insert accepts an index up to Count; 3 is past the two lines left.
    EXPECT_THROW(list.Insert(3, "x"), EStringListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

struct TextCase {
    const char* text;
    std::vector<std::string> lines;
};

class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, SplitsOnAnyLineBreak) {
    TStringList list;
    list.SetText(GetParam().text);
    EXPECT_EQ(list.ToVector(), GetParam().lines);
}

// The cases cover CRLF, LF and CR breaks: a trailing break adds no empty line, a lone break is one
// empty line, and blank lines inside are kept.
INSTANTIATE_TEST_SUITE_P(Texts, TextTest,
                         ::testing::Values(TextCase{"a\r\nb\r\n", {"a", "b"}}, TextCase{"a\nb", {"a", "b"}},
                                           TextCase{"a\rb\r", {"a", "b"}}, TextCase{"", {}}, TextCase{"\n", {""}},
                                           TextCase{"a\n\nb", {"a", "", "b"}}, TextCase{"a\r\n\r\n", {"a", ""}}));

TEST(StringListTest, TextJoinsWithTheLineBreakAfterEachLine) {
    TStringList list;
    list.AddStrings(std::vector<std::string>{"a", "b"});
    // Text puts LineBreak after every line, the last included, which the Text cases show reads
    // back to the same lines.
    EXPECT_EQ(list.Text(), "a\r\nb\r\n");
    // The default LineBreak is CRLF, and assigning one changes only how Text joins.
    list.LineBreak = "\n";
    EXPECT_EQ(list.Text(), "a\nb\n");
}

struct CommaCase {
    std::vector<std::string> items;
    const char* text;
};

class CommaTextTest : public ::testing::TestWithParam<CommaCase> {};

TEST_P(CommaTextTest, WritesAndReadsBack) {
    TStringList list;
    list.AddStrings(GetParam().items);
    EXPECT_EQ(list.CommaText(), GetParam().text);
    TStringList back;
    back.SetCommaText(GetParam().text);
    EXPECT_EQ(back.ToVector(), GetParam().items);
}

// Items holding a blank, comma or quote are quoted with inner quotes doubled; a lone empty item is
// written as "" so it reads back as one item, while an empty list is empty text.
INSTANTIATE_TEST_SUITE_P(Items, CommaTextTest,
                         ::testing::Values(CommaCase{{"a", "b", "c"}, "a,b,c"}, CommaCase{{"a b", "c"}, "\"a b\",c"},
                                           CommaCase{{"x,y", "say \"hi\""}, "\"x,y\",\"say \"\"hi\"\"\""},
                                           CommaCase{{"Şeker", "Çay"}, "Şeker,Çay"}, CommaCase{{""}, "\"\""},
                                           CommaCase{{}, ""}, CommaCase{{"a", "", "b"}, "a,,b"}));

TEST(CommaTextTest, ReadingSplitsAtBlanksAndKeepsATrailingEmptyItem) {
    TStringList list;
    // Unquoted blanks split items like commas, blanks around a comma are dropped, and a trailing
    // comma gives an empty last item.
    list.SetCommaText("a b, c ,");
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"a", "b", "c", ""}));
    // An unclosed quote runs to the end of the text and keeps the comma inside.
    list.SetCommaText("  \"unclosed, quote");
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"unclosed, quote"}));
    list.Delimiter = ';';
    // With StrictDelimiter only the delimiter splits, so "a b" stays one item and is written back
    // without quotes.
    list.StrictDelimiter = true;
    list.SetDelimitedText("a b;c");
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"a b", "c"}));
    EXPECT_EQ(list.DelimitedText(), "a b;c");
}

TEST(CommaTextTest, IgnoresTheListsOwnDelimiterAndLeavesItAlone) {
    TStringList list;
    list.Delimiter = ';';
    list.QuoteChar = '\'';
    list.AddStrings(std::vector<std::string>{"a b", "c;d"});
    const TStringList& view = list;
    // CommaText always uses a comma and double quotes whatever Delimiter and QuoteChar hold, even
    // through a const reference.
    EXPECT_EQ(view.CommaText(), "\"a b\",c;d");
    // DelimitedText uses the list's own delimiter and quote, quoting "c;d" because it holds the
    // delimiter and "a b" because of the blank.
    EXPECT_EQ(view.DelimitedText(), "'a b';'c;d'");
    EXPECT_EQ(list.Delimiter, ';');
    // SetCommaText, like CommaText, leaves Delimiter and QuoteChar as they were.
    list.SetCommaText("x,y");
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(list.QuoteChar, '\'');
}

TEST(ValuesTest, NameValuePairs) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    TStringList list;
    list.SetText("DBAdres=127.0.0.1\nDBTipi=3306\nnoequals\nBoş=");
    EXPECT_EQ(list.GetValue("DBAdres"), "127.0.0.1");
    // Values is looked up case-blind and returns an assignable proxy, used at 425.
    EXPECT_EQ(std::string(list.Values("dbtipi")), "3306");
    EXPECT_EQ(list.GetValue("yok"), "");
    EXPECT_EQ(list.Names(1), "DBTipi");
    // A line with no '=' has an empty name.
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(1), "3306");
    EXPECT_EQ(list.IndexOfName("DBTİPİ"), 1);  // Turkish case: the capital of i is İ
    EXPECT_EQ(list.IndexOfName("dbtipi"), 1);
    list.Values("DBTipi") = "3307";
    EXPECT_EQ(list[1], "DBTipi=3307");
    list.Values("Yeni") = "değer";
    EXPECT_EQ(list[list.Count() - 1], "Yeni=değer");
    // Assigning an empty value removes the whole line instead of leaving "DBAdres=".
    list.Values("DBAdres") = "";
    EXPECT_EQ(list.IndexOfName("DBAdres"), -1);
    EXPECT_EQ(list.GetValue("x=y"), "");
}

TEST(SortedListTest, KeepsTurkishOrderAndHandlesDuplicates) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"Dere", "Çelik", "Cam", "çelik", "Ağaç"})
        list.Add(s);
    // Case-blind comparison makes "çelik" a duplicate of "Çelik", and the default dupIgnore drops
    // it; Ç sorts after C and before D.
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Ağaç", "Cam", "Çelik", "Dere"}));  // dupIgnore, case-blind
    int index;
    EXPECT_TRUE(list.Find("ÇELİK", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find("Bal", index));
    // On a miss Find sets index to the insertion point: "Bal" belongs between "Ağaç" and "Cam", at
    // 1.
    EXPECT_EQ(index, 1);
    // A sorted list refuses insertion at a chosen position.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    list.Duplicates = dupError;
    try {
        list.Add("cam");
        ADD_FAILURE();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message, "String list does not allow duplicates");
    }
    list.Duplicates = dupAccept;
    list.Add("cam");
    EXPECT_EQ(list.Count(), 5);
    list.SetCaseSensitive(true);
    // Once case-sensitive, "CAM" matches neither "Cam" nor "cam".
    EXPECT_EQ(list.IndexOf("CAM"), -1);
}

TEST(SortedListTest, CustomSortAndExchange) {
    TStringList list;
    list.AddStrings(std::vector<std::string>{"10", "9", "100"});
    // The comparator returns a three-way sign; comparing numbers puts 9 before 10, which text
    // order would not.
    list.CustomSort([](TStringList& l, int a, int b) { return std::stoi(l[a]) - std::stoi(l[b]); });
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"9", "10", "100"}));
    list.Exchange(0, 2);
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"100", "10", "9"}));
    // Move takes the item out of 0 and inserts it at 2: [100, 10, 9] becomes [10, 9, 100].
    list.Move(0, 2);
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"10", "9", "100"}));
}

// Counts live instances through a shared integer, so a test can see when a list deletes the
// objects it owns.
class Counted : public TObject {
public:
    explicit Counted(int& live) : live_(live) { ++live_; }
    ~Counted() override { --live_; }

private:
    int& live_;
};

TEST(StringListTest, ObjectsTravelWithTheirLinesAndOwnedOnesAreDeleted) {
    int live = 0;
    {
        // The true argument makes the list own its objects, as the live count shows below.
        TStringList list(true);
        list.AddObject("a", new Counted(live));
        list.AddObject("b", new Counted(live));
        EXPECT_EQ(live, 2);
        TObject* b = list.Objects[1];
        EXPECT_EQ(list.IndexOfObject(b), 1);
        list.Exchange(0, 1);
        EXPECT_EQ(static_cast<TObject*>(list.Objects[0]), b);
        // Deleting a line of an owning list deletes its object.
        list.Delete(0);
        EXPECT_EQ(live, 1);
        // Replacing an object deletes the old one, so the count stays at 1 after the new one adds
        // itself.
        list.Objects[0] = new Counted(live);
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(StringListTest, ChangeEventsAreHeldDuringUpdates) {
    TStringList list;
    int changes = 0, changing = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.OnChanging = [&](TObject*) { ++changing; };
    list.Add("a");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changing, 1);
    // Updates nest: no OnChange fires until the outermost EndUpdate, and then only once for all
    // the changes held.
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    // SetText is a single change however many lines it adds.
    list.SetText("x\ny");
    EXPECT_EQ(changes, 3);
}

TEST(StringListTest, FilesRoundTripAndLatin5FilesAreRead) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("velmo_rtl_strings_test_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    TStringList list;
    list.AddStrings(std::vector<std::string>{"Şeker", "Çay"});
    list.SaveToFile(path);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.ToVector(), list.ToVector());
    {
        // Raw single-byte text, not valid UTF-8, replaces the file; the same LoadFromFile call
        // must turn it into the UTF-8 lines checked below.
        TFileStream file(path, fmCreate);
        file.WriteString(
            "\xDE"
            "eker\r\n\xC7"
            "ay");  // latin5 bytes from an old Windows file
    }
    back.LoadFromFile(path);
    EXPECT_EQ(back.ToVector(), (std::vector<std::string>{"Şeker", "Çay"}));
    std::remove(path.c_str());
    // Once the file is gone, loading raises instead of leaving an empty list.
    EXPECT_THROW(back.LoadFromFile(path), EFOpenError);
}

TEST(StringListTest, AssignCopiesLinesAndSettings) {
    TStringList a;
    a.Delimiter = ';';
    a.AddStrings(std::vector<std::string>{"x", "y"});
    TStringList b;
    b.Add("old");
    // Assign drops the existing "old" line and also copies settings such as Delimiter.
    b.Assign(a);
    EXPECT_EQ(b.ToVector(), a.ToVector());
    EXPECT_EQ(b.Delimiter, ';');
    EXPECT_TRUE(b.Equals(a));
}

}  // namespace
