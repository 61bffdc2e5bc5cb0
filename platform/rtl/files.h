// File-name pieces and folders in the class library's manner, with "/" as the path delimiter.
#pragma once

#include <string>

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
