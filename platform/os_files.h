// File-system, environment and local-time services of the diagnostics. Paths are UTF-8; on
// Windows they reach the file system as UTF-16.
#pragma once

#include <string>

namespace platform {

// Separator the diagnostics put between folder names.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Value of an environment variable, or null when it is not set.
const char* EnvironmentValue(const char* name);

// The user's Documents folder, looked up once per process; empty when there is none.
// Windows asks the shell; elsewhere DocumentsFolderFrom the environment.
const std::string& DocumentsFolder();

// XDG_DOCUMENTS_DIR when it is an absolute path, else HOME + "/Documents", else empty.
std::string DocumentsFolderFrom(const char* xdgDocumentsDir, const char* home);

#if defined(_WIN32)
// UTF-8 to UTF-16; text that is not valid UTF-8 is read in the ANSI code page instead.
std::wstring Utf8ToWide(const std::string& text);
#endif

// True when something (file or folder) exists at path.
bool PathExists(const std::string& path);

// Opens path for appending (binary, no newline translation), writes text, closes it at once.
// False when the file cannot be opened; nothing is created but the file itself.
bool AppendToFile(const std::string& path, const std::string& text);

// The local date and time as "YYYY-MM-DD hh:mm:ss".
std::string LocalTimeText();

}  // namespace platform
