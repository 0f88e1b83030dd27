#include "host/shared_library.h"

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include <dlfcn.h>
#endif

namespace qvhost {

#if defined(_WIN32)

void* OpenSharedLibrary(const std::string& path, std::string* error) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr && error) {
        *error = "LoadLibrary(" + path + ") failed: Windows error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(library);
}

void* SharedLibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseSharedLibrary(void* library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

#else

// Under AddressSanitizer the plug-in (and the GL libraries it pulled in) stays mapped after
// Unload, so that a leak report at exit can name its frames instead of "unknown module".
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepMapped = RTLD_NODELETE;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif
#else
constexpr int kKeepMapped = 0;
#endif

void* OpenSharedLibrary(const std::string& path, std::string* error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kKeepMapped);
    if (library == nullptr && error) {
        const char* why = dlerror();
        *error = "dlopen(" + path + ") failed: " + (why ? why : "unknown reason");
    }
    return library;
}

void* SharedLibrarySymbol(void* library, const char* name) {
    dlerror();
    return dlsym(library, name);
}

void CloseSharedLibrary(void* library) {
    if (library) dlclose(library);
}

#endif

}  // namespace qvhost
