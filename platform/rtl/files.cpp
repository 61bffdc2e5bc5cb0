// File-name pieces and folders.
#include "platform/rtl/files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

size_t NameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileDir(const std::string& path) {
    std::string dir = ExtractFilePath(path);
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string ExtractFileExt(const std::string& path) {
    const size_t start = NameStart(path);
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < start ? std::string() : path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const size_t start = NameStart(path);
    const size_t dot = path.rfind('.');
    const std::string stem = dot == std::string::npos || dot < start ? path : path.substr(0, dot);
    return stem + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    std::string out = path;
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
    std::filesystem::create_directories(path, ignored);
    return DirectoryExists(path);
}

std::string GetTempDir() {
    std::error_code error;
    const std::string dir = std::filesystem::temp_directory_path(error).string();
    return IncludeTrailingPathDelimiter(error || dir.empty() ? "/tmp" : dir);
}
