// The registry over its INI file: the settings key as the login stores it, types and paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/streams.h"

namespace {

// Each test gets a new temporary folder as XDG_CONFIG_HOME, so the registry file is written there
// and no test sees another's values; TearDown puts the environment back.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array;
        // a null result stops the test before the environment is touched.
        char pattern[] = "/tmp/velmo-rtl-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // An unset variable and an empty one differ, so whether it existed is kept apart from its
        // text.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        // Restore the old value, or unset it if there was none, so later tests run under the
        // original environment.
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(RegistryTest, SettingsKeyIsCreatedWrittenAndReadBack) {
    // The file path follows XDG_CONFIG_HOME, with velmo-fatura/registry.ini under it.
    EXPECT_EQ(RegistryFilePath(), dir_ + "/velmo-fatura/registry.ini");
    {
        TRegistry reg;
        reg.RootKey = HKEY_CURRENT_USER;
        // With create false, OpenKey refuses a key that does not exist yet; with true it makes it.
        EXPECT_FALSE(reg.OpenKey("\\software\\tornelprg", false));
        ASSERT_TRUE(reg.OpenKey("\\software\\tornelprg", true));
        // A missing value reads as an empty string here, while ReadInteger raises for one.
        EXPECT_EQ(reg.ReadString("DBYetkili"), "");  // missing reads as empty
        EXPECT_FALSE(reg.ValueExists("DBYetkili"));
        reg.WriteString("DBYetkili", "velmo");
        // Equals sign, quote, backslash, semicolon and trailing space must all survive the round
        // trip through the file unchanged.
        reg.WriteString("DBSifre", "p=a\"ss\\w;rd ");
        reg.WriteString("DBTipi", "3307");
        reg.WriteString("UserName", "Çağrı");
        reg.CloseKey();
    }
    TRegistry reg;
    // The key is found although the case of the path differs from the one it was written with.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\TornelPrg", false));
    EXPECT_TRUE(reg.ValueExists("DBYetkili"));
    EXPECT_EQ(reg.ReadString("DBYetkili"), "velmo");
    EXPECT_EQ(reg.ReadString("DBSifre"), "p=a\"ss\\w;rd ");
    EXPECT_EQ(reg.ReadString("DBTipi"), "3307");
    EXPECT_EQ(reg.ReadString("UserName"), "Çağrı");
    // 42 characters cover the 39-character section header with its newline, then the start of
    // DBYetkili, the first value written.
    EXPECT_EQ(ReadWholeFile(RegistryFilePath()).substr(0, 42), "[HKEY_CURRENT_USER\\software\\tornelprg]\nDBY");
}

TEST_F(RegistryTest, ValuesOfAnotherTypeRaiseTheRegistryError) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\software\\tornelprg", true));
    reg.WriteInteger("DBTipi", 3306);
    EXPECT_EQ(reg.ReadInteger("DBTipi"), 3306);
    EXPECT_EQ(reg.GetDataType("DBTipi"), rdInteger);
    try {
        // A value stored as an integer is refused as a string with this exact message.
        reg.ReadString("DBTipi");
        ADD_FAILURE();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Invalid data type for 'DBTipi'");
    }
    try {
        reg.ReadInteger("Yok");
        ADD_FAILURE();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Failed to get data for 'Yok'");
    }
    reg.WriteInteger("Negative", -2);
    EXPECT_EQ(reg.ReadInteger("Negative"), -2);
    reg.WriteBool("Flag", true);
    EXPECT_TRUE(reg.ReadBool("Flag"));
}

TEST_F(RegistryTest, RelativePathsSubkeysAndDeletion) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\software", true));
    // A path with no leading backslash opens below the current key; CurrentPath has no leading
    // backslash.
    ASSERT_TRUE(reg.OpenKey("velmo\\ayarlar", true));
    EXPECT_EQ(reg.CurrentPath(), "software\\velmo\\ayarlar");
    // The empty name is the key's default value, and GetValueNames lists it first.
    reg.WriteString("", "default value");
    reg.WriteString("x", "1");
    TStringList names;
    reg.GetValueNames(names);
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"", "x"}));
    EXPECT_TRUE(reg.DeleteValue("x"));
    EXPECT_FALSE(reg.ValueExists("x"));
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists("\\software\\velmo"));
    ASSERT_TRUE(reg.OpenKey("\\software", false));
    reg.GetKeyNames(names);
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"velmo"}));
    // Deleting velmo also takes its subkey ayarlar with it.
    EXPECT_TRUE(reg.DeleteKey("velmo"));
    EXPECT_FALSE(reg.KeyExists("\\software\\velmo\\ayarlar"));
}

TEST_F(RegistryTest, ReadOnlyKeysAndClosedKeysRefuseWrites) {
    TRegistry setup;
    ASSERT_TRUE(setup.OpenKey("\\k", true));
    setup.WriteString("a", "1");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\k"));
    EXPECT_EQ(reg.ReadString("a"), "1");
    EXPECT_THROW(reg.WriteString("a", "2"), ERegistryException);
    reg.CloseKey();
    // Once closed, reads give empty text and writes raise the set-data error.
    EXPECT_EQ(reg.ReadString("a"), "");
    try {
        reg.WriteString("a", "2");
        ADD_FAILURE();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Failed to set data for 'a'");
    }
}

TEST_F(RegistryTest, HandEditedPlainValuesReadAsText) {
    std::filesystem::create_directories(dir_ + "/velmo-fatura");
    // A plain name=value line, as a hand edit would leave it, reads back as text.
    WriteFileAtomically(RegistryFilePath(), "[HKEY_CURRENT_USER\\software\\tornelprg]\nDBAdres=10.0.0.5\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\software\\tornelprg", false));
    EXPECT_EQ(reg.ReadString("DBAdres"), "10.0.0.5");
    // Keys belong to their root, so the same path under another root is not found.
    reg.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(reg.KeyExists("\\software\\tornelprg"));
}

TEST_F(RegistryTest, HomeIsTheFallbackFolder) {
    // Without XDG_CONFIG_HOME the file falls back to HOME/.config.
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(RegistryFilePath(), std::string(home) + "/.config/velmo-fatura/registry.ini");
}

}  // namespace
