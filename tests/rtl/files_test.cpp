// File-name pieces and folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rtl/files.h"

namespace {

struct PathCase {
    const char* path;
    const char* name;
    const char* dir;
    const char* ext;
    const char* asXls;
};

class FilePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FilePathTest, SplitsThePath) {
    const PathCase& c = GetParam();
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileDir(c.path), c.dir);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ChangeFileExt(c.path, ".xls"), c.asXls);
}

// A trailing slash gives an empty name and drops out of the folder, so ".xls" is simply appended.
// A dot inside a folder name is not an extension, and only the last of several extensions is
// replaced.
INSTANTIATE_TEST_SUITE_P(
    Paths, FilePathTest,
    ::testing::Values(PathCase{"/home/u/rapor.html", "rapor.html", "/home/u", ".html", "/home/u/rapor.xls"},
                      PathCase{"rapor", "rapor", "", "", "rapor.xls"},
                      PathCase{"/a.b/c", "c", "/a.b", "", "/a.b/c.xls"}, PathCase{"/x/", "", "/x", "", "/x/.xls"},
                      PathCase{"fatura.tar.gz", "fatura.tar.gz", "", ".gz", "fatura.tar.xls"}));

TEST(FoldersTest, ForceDirectoriesMakesTheWholeChain) {
    // The process id in the name keeps parallel runs apart. The folder is removed before and after
    // the test.
    const std::string base = GetTempDir() + "velmo_rtl_files_test_" + std::to_string(::getpid());
    std::filesystem::remove_all(base);
    EXPECT_FALSE(DirectoryExists(base));
    EXPECT_TRUE(ForceDirectories(base + "/a/b"));
    EXPECT_TRUE(DirectoryExists(base + "/a/b"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(base), base + "/");
    // Both trailing slashes are removed, not just one.
    EXPECT_EQ(ExcludeTrailingPathDelimiter(base + "//"), base);
    EXPECT_FALSE(ForceDirectories(""));
    std::filesystem::remove_all(base);
}

}  // namespace
