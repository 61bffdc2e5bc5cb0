// File-name pieces and folders in the class library's manner, with "/" as the path delimiter.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

std::string ExtractFileName(const std::string& path);  // after the last "/"
std::string ExtractFilePath(const std::string& path);  // up to and including the last "/"
std::string ExtractFileDir(const std::string& path);   // without the trailing "/"
std::string ExtractFileExt(const std::string& path);   // ".xls", or "" without one
std::string ChangeFileExt(const std::string& path, const std::string& extension);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
bool DirectoryExists(const std::string& path);
// Makes the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// The folder for temporary files, ending in "/".
std::string GetTempDir();

// A file written under a temporary name in the target's folder and renamed over the target
// once complete, so that a reader never sees a fragment and a failure keeps the old file. An
// object not committed removes its temporary file. A target that is a symbolic link has the
// file it names replaced; the new file gets the old one's mode, or the one a new file would get.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string target) : target_(std::move(target)) {}
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Abandon(); }

    // Makes the temporary file; false (with the reason in Error) when it cannot be made, or
    // when the target exists and may not be written.
    bool Open();
    std::FILE* Stream() const { return stream_; }
    // The errno value of the last failure.
    int Error() const { return error_; }
    // Closes the file, forces it to the disk and renames it over the target; false (with the
    // reason in Error) when any of it failed, the temporary file then removed.
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Abandon();

private:
    std::string target_;
    std::string destination_;
    std::string temp_;
    std::FILE* stream_ = nullptr;
    int error_ = 0;
};
