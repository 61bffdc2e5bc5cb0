// Byte streams in the class library's shape: TStream with Read/Write/Seek, Position and Size,
// the raising ReadBuffer/WriteBuffer; TMemoryStream, TStringStream and TFileStream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/component.h"

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
public:
    // Return the number of bytes actually moved (0 at the end; never negative).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position; a position before the start raises EStreamError.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size);

    // Move exactly count bytes or raise EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from source's position (0: all of source, from its start).
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

    // Convenience for text and bytes.
    void WriteString(const std::string& bytes) { WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())); }
    std::string ReadAll();  // from the position to the end
};

class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    void Clear();
    // The bytes; valid until the next write or size change.
    const char* Memory() const { return data_.data(); }
    char* Memory() { return data_.data(); }
    const std::vector<char>& Bytes() const { return data_; }
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target) const;
    // Raise EFOpenError / EFCreateError naming the file.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<char> data_;
    std::int64_t position_ = 0;
};

// A memory stream over a std::string.
class TStringStream : public TMemoryStream {
public:
    TStringStream() = default;
    explicit TStringStream(const std::string& data);
    std::string DataString() const;
};

// File open modes: one access mode, optionally or'ed with a share mode (kept for the call sites,
// not enforced on Linux).
constexpr unsigned fmCreate = 0xFF00;
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyRead = 0x0030;
constexpr unsigned fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
public:
    // fmCreate makes or empties the file (EFCreateError "Cannot create file "<name>". <reason>");
    // the open modes need an existing file (EFOpenError "Cannot open file "<name>". <reason>").
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

bool FileExists(const std::string& fileName);
bool DeleteFile(const std::string& fileName);
// Writes bytes to a temporary file beside the target and renames it over the target, so that a
// reader never sees half a file. Raises EFCreateError when that fails.
void WriteFileAtomically(const std::string& fileName, const std::string& bytes);
// The whole file; raises EFOpenError.
std::string ReadWholeFile(const std::string& fileName);
