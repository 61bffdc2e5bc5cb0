// File-name pieces and folders.
#include "platform/rtl/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Index of the first character after the last '/', or 0 when there is none; every name function
// below splits at this point.
size_t NameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileDir(const std::string& path) {
    std::string dir = ExtractFilePath(path);
    // A lone "/" is kept, so "/a" gives "/" while "/usr/lib/x" gives "/usr/lib".
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string ExtractFileExt(const std::string& path) {
    const size_t start = NameStart(path);
    const size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "dir.d/file" has no extension, and "a.tar.gz" gives
    // ".gz".
    return dot == std::string::npos || dot < start ? std::string() : path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const size_t start = NameStart(path);
    const size_t dot = path.rfind('.');
    // Without an extension the new one is appended to the whole path.
    const std::string stem = dot == std::string::npos || dot < start ? path : path.substr(0, dot);
    return stem + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    std::string out = path;
    // Strips repeated delimiters but keeps one character, so "///" gives "/".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ignored;
    // Errors are ignored here; the result comes only from checking that the folder exists
    // afterwards.
    std::filesystem::create_directories(path, ignored);
    return DirectoryExists(path);
}

std::string GetTempDir() {
    std::error_code error;
    const std::string dir = std::filesystem::temp_directory_path(error).string();
    // "/tmp" is used when the standard library cannot give a folder or gives an empty one.
    return IncludeTrailingPathDelimiter(error || dir.empty() ? "/tmp" : dir);
}

// ---- ReplacingFile ----

bool ReplacingFile::Open() {
    namespace fs = std::filesystem;
    // A link is followed, as writing through it would: the file it names is replaced.
    std::error_code ec;
    if (fs::is_symlink(target_, ec)) {
        const fs::path real = fs::canonical(target_, ec);
        // When the link cannot be resolved, destination_ stays empty and the target itself is
        // used.
        if (!ec) destination_ = real.string();
    }
    if (destination_.empty()) destination_ = target_;
    // A file the user may not write stays as it is, as it would when written in place.
    if (access(destination_.c_str(), F_OK) == 0 && access(destination_.c_str(), W_OK) != 0) {
        error_ = errno;
        return false;
    }
    const fs::path dest(destination_);
    // The temporary name is kept within the length any name of the folder may have.
    const std::string name = dest.filename().string().substr(0, 200);
    // The temporary file sits in the destination's own folder, so the rename in Commit moves it
    // within one file system; the leading dot hides it from plain listings.
    std::string pattern = (dest.parent_path() / ("." + name + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    temp_ = pattern;
    // mkstemp makes the file private; the new file gets the old one's mode, or the one a new
    // file would get.
    struct stat old {};
    mode_t mode = 0;
    if (stat(destination_.c_str(), &old) == 0) {
        // 07777 keeps the permission bits along with the set-user, set-group and sticky bits.
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        error_ = errno;
        close(fd);
        // The descriptor is already closed and stream_ is null, so Abandon only removes the
        // temporary file.
        Abandon();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit() {
    // stream_ is cleared first so that Abandon, called on failure or from the destructor, does not
    // close the file a second time.
    std::FILE* f = std::exchange(stream_, nullptr);
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (!ok) error_ = errno;
    // error_ keeps the errno of the first failure; a later fclose failure does not replace it.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error_ = errno;
    }
    if (ok && std::rename(temp_.c_str(), destination_.c_str()) != 0) {
        ok = false;
        error_ = errno;
    }
    if (!ok) {
        Abandon();
        return false;
    }
    // Clearing temp_ keeps the destructor's Abandon from unlinking the name, which now belongs to
    // the destination.
    temp_.clear();
    return true;
}

void ReplacingFile::Abandon() {
    if (stream_) std::fclose(std::exchange(stream_, nullptr));
    // std::exchange empties temp_ as it passes the name on, so a second call removes nothing.
    if (!temp_.empty()) unlink(std::exchange(temp_, std::string()).c_str());
}
