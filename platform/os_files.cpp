/*
 * Gives the diagnostics their access to folders, files, environment variables and local time. On
 * Windows, paths arrive as UTF-8 and pass through Utf8ToWide before the wide file calls; elsewhere
 * the bytes go to the system unchanged. DocumentsFolder caches its first answer, while the other
 * functions ask the system again on each call. Failures come back as null, empty or false, not as
 * exceptions of their own.
 */
#include "platform/os_files.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <sys/stat.h>
#endif

namespace platform {
namespace {

#if defined(_WIN32)
std::string WideToUtf8(const wchar_t* text) {
    // With length -1 the count includes the terminator: "Docs" gives 5. A result of 1 is therefore
    // empty text, and 0 is a failed conversion.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    // The buffer needs room for the terminator that the second call writes; the resize then drops
    // it, so that text appended later does not follow an embedded zero.
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], bytes, nullptr, nullptr);
    result.resize(static_cast<size_t>(bytes - 1));  // without the terminator
    return result;
}

// The personal Documents folder from the shell. shell32 is looked up at run time so that the
// plug-in does not depend on it at load.
std::string QueryDocumentsFolder() {
    using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    constexpr int kPersonalFolder = 5;
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell)
        return {};
    auto query = reinterpret_cast<GetFolderPathW>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
    if (!query)
        return {};
    // SHGetFolderPathW takes no buffer size and expects room for MAX_PATH characters, which is
    // 260, so this array must not shrink.
    wchar_t path[260] = {};
    if (query(nullptr, kPersonalFolder, nullptr, 0, path) != S_OK)
        return {};
    return WideToUtf8(path);
}
#endif

}  // namespace

// The pointer refers to the environment's own storage: do not free it, and copy the text if the
// environment may change while it is needed.
const char* EnvironmentValue(const char* name) {
    return std::getenv(name);
}

std::string DocumentsFolderFrom(const char* xdgDocumentsDir, const char* home) {
    // A relative value is passed over, since it would depend on the host's working directory. With
    // "docs" and a HOME of "/home/me" the result is "/home/me/Documents".
    if (xdgDocumentsDir && xdgDocumentsDir[0] == '/')
        return xdgDocumentsDir;
    // An empty HOME counts as unset; otherwise the result would be "/Documents" at the file-system
    // root.
    if (home && home[0] != '\0')
        return std::string(home) + "/Documents";
    return {};
}

const std::string& DocumentsFolder() {
#if defined(_WIN32)
    // Initialised once, even if several threads arrive together. An empty result is cached too,
    // and later changes to the folder are not noticed.
    static const std::string folder = QueryDocumentsFolder();
#else
    static const std::string folder = DocumentsFolderFrom(std::getenv("XDG_DOCUMENTS_DIR"), std::getenv("HOME"));
#endif
    return folder;
}

#if defined(_WIN32)
std::wstring Utf8ToWide(const std::string& text) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered before
    // the call.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    // This flag makes malformed UTF-8 fail instead of being replaced by substitute characters;
    // that failure is what triggers the ANSI attempt below.
    DWORD flags = MB_ERR_INVALID_CHARS;
    int characters = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (characters <= 0) {
        // The code page and flags are changed together because the final conversion reuses them;
        // it must run with the same settings as the call that measured the length.
        codePage = CP_ACP;
        flags = 0;
        characters = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
        if (characters <= 0)
            return {};
    }
    // The source length was passed explicitly, so the count holds no terminator and nothing has to
    // be cut off afterwards.
    std::wstring result(static_cast<size_t>(characters), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, &result[0], characters);
    return result;
}
#endif

bool PathExists(const std::string& path) {
#if defined(_WIN32)
    struct _stat64 info;
    // Any failure counts as absent, including a path that may not be inspected.
    return _wstat64(Utf8ToWide(path).c_str(), &info) == 0;
#else
    struct stat info;
    return stat(path.c_str(), &info) == 0;
#endif
}

bool AppendToFile(const std::string& path, const std::string& text) {
#if defined(_WIN32)
    // Append mode creates a missing file but not missing folders, so the parent folder has to
    // exist already.
    FILE* file = _wfopen(Utf8ToWide(path).c_str(), L"ab");
#else
    FILE* file = std::fopen(path.c_str(), "ab");
#endif
    if (!file)
        return false;
    // The fixed "%s" keeps percent signs in the text from being read as format directives. Output
    // stops at the first zero character, as c_str() is read as a C string.
    std::fprintf(file, "%s", text.c_str());
    std::fclose(file);
    return true;
}

std::string LocalTimeText() {
    // The formatted time takes 19 characters plus a terminator, so 32 is enough. The zero fill
    // makes the result an empty string when the local time cannot be determined.
    char text[32] = {};
#if defined(_WIN32)
    const __time64_t now = _time64(nullptr);
    // The result points to storage owned by the C runtime and reused by later time calls on this
    // thread, so it is formatted at once and not kept.
    const struct tm* local = _localtime64(&now);
    if (local)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
#else
    const std::time_t now = std::time(nullptr);
    struct tm local;
    // localtime_r fills the caller's own struct, so concurrent calls do not overwrite each other's
    // result.
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
#endif
    return text;
}

}  // namespace platform
