// Memory and file streams: positions, sizes, short reads and file errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace {

// The process id in the name keeps test runs that overlap from sharing a file.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string();
}

TEST(MemoryStreamTest, WriteSeekReadAndGrow) {
    TMemoryStream s;
    s.WriteString("abcdef");
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Position(), 6);
    s.SetPosition(2);
    char buffer[4] = {};
    EXPECT_EQ(s.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_EQ(s.Read(buffer, 4), 1);
    EXPECT_EQ(s.Read(buffer, 4), 0);
    // Seek returns the new position; soEnd counts from Size, so -2 from 6 gives 4.
    EXPECT_EQ(s.Seek(-2, soEnd), 4);
    EXPECT_EQ(s.Seek(1, soCurrent), 5);
    // Seeking before the start, 5 - 10 = -5, raises instead of clamping to zero.
    EXPECT_THROW(s.Seek(-10, soCurrent), EStreamError);
    // Writing past the end grows the stream and fills the gap with zero bytes.
    s.SetPosition(8);
    s.WriteString("Z");
    EXPECT_EQ(s.Size(), 9);
    // The explicit length 9 keeps the embedded NULs in the expected string.
    EXPECT_EQ(std::string(s.Memory(), 9), std::string("abcdef\0\0Z", 9));
    // Shrinking below the current position pulls the position back to the new size.
    s.SetSize(3);
    EXPECT_EQ(s.Position(), 3);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
}

TEST(MemoryStreamTest, ReadBufferRaisesOnShortReads) {
    TStringStream s("abc");
    char buffer[8];
    s.ReadBuffer(buffer, 2);
    try {
        // ReadBuffer demands the full count: one byte is left after the first two, so asking for
        // two more raises.
        s.ReadBuffer(buffer, 2);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message, "Stream read error");
    }
    EXPECT_THROW(s.ReadBuffer(buffer, -1), EReadError);
    s.ReadBuffer(buffer, 0);  // nothing asked, nothing wrong
}

TEST(MemoryStreamTest, CopyFromAndStringData) {
    TStringStream source("Çağrı");
    TMemoryStream target;
    // A count of 0 copies the whole source from its start: "Çağrı" is 8 bytes in UTF-8.
    EXPECT_EQ(target.CopyFrom(source, 0), 8);
    target.SetPosition(0);
    EXPECT_EQ(target.ReadAll(), "Çağrı");
    // Counts are in bytes: from byte 2, three bytes are "a" plus the two bytes of "ğ".
    source.SetPosition(2);
    TStringStream part;
    part.CopyFrom(source, 3);
    EXPECT_EQ(part.DataString(), "ağ");
    // The source now has 3 bytes left, so asking for 100 raises rather than copying a short run.
    EXPECT_THROW(part.CopyFrom(source, 100), EReadError);
}

TEST(FileStreamTest, CreateWriteReopenAndReadBack) {
    const std::string path = TempPath("velmo_rtl_stream_test.bin");
    {
        TFileStream f(path, fmCreate);
        f.WriteString("hello");
        EXPECT_EQ(f.Size(), 5);
    }
    {
        // The scoped blocks close each stream before the next one opens the same path.
        TFileStream f(path, fmOpenReadWrite | fmShareDenyWrite);
        f.Seek(0, soEnd);
        f.WriteString(" world");
        f.SetPosition(0);
        EXPECT_EQ(f.ReadAll(), "hello world");
        // SetSize truncates the file on disk, which LoadFromFile then sees as four bytes.
        f.SetSize(4);
        EXPECT_EQ(f.Size(), 4);
    }
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(std::string(m.Memory(), 4), "hell");
    m.SaveToFile(path + ".copy");
    EXPECT_EQ(ReadWholeFile(path + ".copy"), "hell");
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(DeleteFile(path));
    EXPECT_TRUE(DeleteFile(path + ".copy"));
    EXPECT_FALSE(FileExists(path));
}

TEST(FileStreamTest, MissingFilesAndDirectoriesRaiseNamedErrors) {
    const std::string missing = TempPath("velmo_rtl_no_such_file.bin");
    try {
        TFileStream f(missing, fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        // rfind(…, 0) == 0 is a prefix check: the message starts with the quoted path and ". ",
        // and the rest is not pinned down.
        EXPECT_EQ(e.Message.rfind("Cannot open file \"" + missing + "\". ", 0), 0u) << e.Message;
    }
    // A directory cannot be opened as a file stream and fails with the same error class.
    EXPECT_THROW(TFileStream(std::filesystem::temp_directory_path().string(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream("/nonexistent-dir/x.bin", fmCreate), EFCreateError);
    EXPECT_THROW(WriteFileAtomically("/nonexistent-dir/x.bin", "x"), EFCreateError);
}

TEST(FileStreamTest, AtomicWriteReplacesTheWholeFile) {
    const std::string path = TempPath("velmo_rtl_atomic_test.txt");
    // The shorter second write checks that no tail of the longer first version survives.
    WriteFileAtomically(path, "first version, longer");
    WriteFileAtomically(path, "second");
    EXPECT_EQ(ReadWholeFile(path), "second");
    std::remove(path.c_str());
}

}  // namespace
