// INI files: reading, writing, sections, and keeping what a person wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/streams.h"

namespace {

// The fixture gives each test its own INI path in the temp directory. The name is built from the
// process id and the test name, so tests never share a file.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("velmo_rtl_ini_" + std::to_string(::getpid()) + "_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini"))
                    .string();
        // Removes any file left by an earlier run, so each test starts with no file; TearDown
        // removes it again.
        std::remove(path_.c_str());
    }
    void TearDown() override { std::remove(path_.c_str()); }
    std::string path_;
};

// The writes happen in a scope, so that object is gone before the second one reads the file.
// Lookups ignore case: "genel" and "FIRMA" find what was written as "Genel" and "Firma". The file
// holds the bool as 1, the float with the Turkish comma, and date serial 41698 as 28.02.2014.
TEST_F(IniFileTest, ValuesOfEveryKindRoundTripThroughTheFile) {
    ScopedFormatSettings tr(TurkishFormatSettings());
    {
        TIniFile ini(path_);
        ini.WriteString("Genel", "Firma", "Çağrı Ltd.");
        ini.WriteInteger("Genel", "Sayı", -42);
        ini.WriteBool("Genel", "Açık", true);
        ini.WriteFloat("Oran", "Kdv", 18.5);
        ini.WriteDate("Oran", "Tarih", 41698);
    }
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("genel", "FIRMA", ""), "Çağrı Ltd.");
    EXPECT_EQ(ini.ReadInteger("Genel", "Sayı", 0), -42);
    EXPECT_TRUE(ini.ReadBool("Genel", "Açık", false));
    EXPECT_EQ(ini.ReadFloat("Oran", "Kdv", 0), 18.5);
    EXPECT_EQ(ini.ReadDate("Oran", "Tarih", 0), 41698);
    EXPECT_EQ(ReadWholeFile(path_),
              "[Genel]\nFirma=Çağrı Ltd.\nSayı=-42\nAçık=1\n[Oran]\nKdv=18,5\nTarih=28.02.2014\n");
}

// A missing key, a missing section or a missing file gives the default, and so does a value that
// is not a number. An empty value reads as "" and still counts as existing.
TEST_F(IniFileTest, MissingAndMalformedValuesGiveTheDefault) {
    WriteFileAtomically(path_, "[A]\nNum=abc\nEmpty=\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("A", "Yok", "def"), "def");
    EXPECT_EQ(ini.ReadString("A", "Empty", "def"), "");
    EXPECT_EQ(ini.ReadInteger("A", "Num", 7), 7);
    EXPECT_EQ(ini.ReadFloat("A", "Num", 1.5), 1.5);
    EXPECT_EQ(ini.ReadString("NoSection", "x", "d"), "d");
    EXPECT_TRUE(ini.ValueExists("A", "Empty"));
    EXPECT_FALSE(ini.ValueExists("A", "Yok"));
    TIniFile missing(path_ + ".none");
    EXPECT_EQ(missing.ReadInteger("A", "Num", 3), 3);
}

// Rewriting changes CRLF endings to LF and drops the blanks around "=". The comment and the blank
// line stay. The new key goes at the end of its own section, before the blank line.
TEST_F(IniFileTest, CommentsBlankLinesAndOrderSurviveARewrite) {
    WriteFileAtomically(path_, "; ayarlar\r\n[Server]\r\nHost = 127.0.0.1\r\n\r\n[Other]\r\nx=1\r\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("Server", "Host", ""), "127.0.0.1");
    ini.WriteString("Server", "Port", "3307");
    EXPECT_EQ(ReadWholeFile(path_), "; ayarlar\n[Server]\nHost=127.0.0.1\nPort=3307\n\n[Other]\nx=1\n");
}

// ReadSections, ReadSection and ReadSectionValues each fill the same list, replacing what it held
// before. Sections and keys keep the order they were written in. DeleteKey and EraseSection reach
// the file at once.
TEST_F(IniFileTest, SectionsNamesAndErasing) {
    TIniFile ini(path_);
    ini.WriteString("B", "k1", "v1");
    ini.WriteString("B", "k2", "v2");
    ini.WriteString("C", "k", "v");
    TStringList names;
    ini.ReadSections(names);
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"B", "C"}));
    ini.ReadSection("B", names);
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"k1", "k2"}));
    ini.ReadSectionValues("B", names);
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"k1=v1", "k2=v2"}));
    ini.DeleteKey("B", "k1");
    ini.EraseSection("C");
    EXPECT_FALSE(ini.SectionExists("C"));
    EXPECT_EQ(ReadWholeFile(path_), "[B]\nk2=v2\n");
}

// TMemIniFile keeps its writes in memory, and the file appears only after UpdateFile.
TEST_F(IniFileTest, MemIniFileWritesOnlyOnUpdateFile) {
    TMemIniFile ini(path_);
    ini.WriteString("S", "a", "1");
    EXPECT_FALSE(FileExists(path_));
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(path_), "[S]\na=1\n");
}

// Each CR and LF in a value becomes a space, so "\r\n" turns into two spaces and no [Hack] section
// is created.
TEST_F(IniFileTest, LineBreaksInAValueCannotSplitTheEntry) {
    TIniFile ini(path_);
    ini.WriteString("S", "a", "x\r\n[Hack]\r\nb=2");
    EXPECT_FALSE(ini.SectionExists("Hack"));
    EXPECT_EQ(ini.ReadString("S", "a", ""), "x  [Hack]  b=2");
}

// A path in a missing directory still reads, giving the default, but writing to it raises
// EIniFileException.
TEST_F(IniFileTest, UnwritableFileRaisesTheIniError) {
    TIniFile ini("/nonexistent-dir/settings.ini");
    EXPECT_EQ(ini.ReadString("S", "a", "d"), "d");
    EXPECT_THROW(ini.WriteString("S", "a", "1"), EIniFileException);
}

}  // namespace
