// Memory, string and file streams.
#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/rtl/exceptions.h"

namespace {

// Must be called right after the failing call, before anything else can change errno.
std::string Reason() { return std::strerror(errno); }

}  // namespace

std::int64_t TStream::Size() {
    // Works for any seekable stream by seeking to the end and back, which leaves the position
    // unchanged; the end offset is the size.
    const std::int64_t here = Seek(0, soCurrent);
    const std::int64_t end = Seek(0, soEnd);
    Seek(here, soBeginning);
    return end;
}

// Streams that cannot be resized keep this default.
void TStream::SetSize(std::int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // A zero count moves nothing and succeeds; a short Read, such as one at the end of the stream,
    // raises.
    if (count < 0 || (count > 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count < 0 || (count > 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // Zero means the whole source: it is rewound and its full size copied. Otherwise copying
    // starts at the source's current position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // Copies in 64 KiB pieces. A source shorter than count raises EReadError from ReadBuffer after
    // the earlier pieces have already been written.
    std::vector<char> chunk(64 * 1024);
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

std::string TStream::ReadAll() {
    std::string out;
    char chunk[8192];
    while (true) {
        const std::int64_t n = Read(chunk, sizeof chunk);
        // Stops at the first empty or failed read.
        if (n <= 0) break;
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    const std::int64_t size = Size();
    // At or past the end, including after a seek beyond it, a read gives 0.
    if (count <= 0 || position_ >= size) return 0;
    const std::int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = position_ + count;
    // Growth reaches the write's end: at position 10 in a 4-byte stream, a 2-byte write resizes
    // the buffer to 12 bytes.
    if (end > Size()) data_.resize(static_cast<size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // soEnd counts from the current size, so Seek(0, soEnd) returns the size.
    std::int64_t base = origin == soBeginning ? 0 : (origin == soCurrent ? position_ : Size());
    const std::int64_t target = base + offset;
    if (target < 0) throw EStreamError("Invalid stream position");
    // Past the end is allowed; a later write fills the gap with zeros.
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<size_t>(size));
    // Shrinking pulls the position back to the new end; growing leaves the position where it was.
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    // Replaces the contents with all of source, whatever the source's position was, and rewinds
    // this stream.
    source.SetPosition(0);
    const std::int64_t size = source.Size();
    data_.assign(static_cast<size_t>(size), '\0');
    if (size > 0) source.ReadBuffer(data_.data(), size);
    position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
    // Writes all bytes at the target's position; this stream's own position is neither used nor
    // moved.
    if (!data_.empty()) target.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    // Goes through ReadWholeFile, so a missing file raises EFOpenError and the old contents stay.
    const std::string bytes = ReadWholeFile(fileName);
    data_.assign(bytes.begin(), bytes.end());
    position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    // fmCreate empties an existing file first; the descriptor is closed when file goes out of
    // scope.
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

TStringStream::TStringStream(const std::string& data) {
    // Rewound after filling so that reads start at the first byte.
    WriteString(data);
    SetPosition(0);
}

std::string TStringStream::DataString() const { return std::string(Bytes().begin(), Bytes().end()); }

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName) {
    // fmCreate fills the whole high byte, so the share flags, 0x10 to 0x40, never match it and are
    // otherwise ignored.
    if ((mode & 0xFF00) == fmCreate) {
        fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + Reason());
        return;
    }
    const unsigned access = mode & 0x3;
    // Only the low two bits select access; the unused value 3 opens the file read-only.
    const int flags = access == fmOpenWrite ? O_WRONLY : (access == fmOpenReadWrite ? O_RDWR : O_RDONLY);
    fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC);
    if (fd_ >= 0) {
        struct stat info {};
        // On Linux a directory opens without error in read-only mode, so it is rejected here with
        // EISDIR to give a readable reason.
        if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            errno = EISDIR;
        }
    }
    if (fd_ < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + Reason());
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        const ssize_t n = ::read(fd_, out + total, static_cast<size_t>(count - total));
        // Interrupted calls are retried. End of file or an error ends the loop with the bytes read
        // so far, which ReadBuffer turns into an error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t total = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        const ssize_t n = ::write(fd_, in + total, static_cast<size_t>(count - total));
        // Same loop as Read: a partial count is returned, not raised.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == soBeginning ? SEEK_SET : (origin == soCurrent ? SEEK_CUR : SEEK_END);
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    // A failing lseek, for example one with a negative target, raises.
    if (result < 0) throw EStreamError("Invalid stream position");
    return result;
}

void TFileStream::SetSize(std::int64_t size) {
    if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw EStreamError("Stream size cannot be changed");
    // Clamps the position after shrinking, as TMemoryStream does.
    if (Position() > size) SetPosition(size);
}

bool FileExists(const std::string& fileName) {
    struct stat info {};
    // A directory counts as not existing.
    return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

void WriteFileAtomically(const std::string& fileName, const std::string& bytes) {
    // The process id keeps different processes from sharing one temporary file. Keeping it in the
    // same directory keeps the rename within one filesystem.
    const std::string temporary = fileName + ".tmp." + std::to_string(::getpid());
    // Mode 0600, which the renamed file keeps.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + Reason());
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // fsync runs before the rename so that the new contents are on disk before the name points to
    // them.
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    // errno is captured before close can change it.
    const std::string failure = ok ? "" : Reason();
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), fileName.c_str()) != 0) {
        // Whichever call failed supplies the reason, and the temporary file is removed before
        // raising.
        const std::string why = ok ? Reason() : failure;
        ::unlink(temporary.c_str());
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + why);
    }
}

std::string ReadWholeFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    // A fresh stream starts at position 0, so ReadAll returns the whole file.
    return file.ReadAll();
}
