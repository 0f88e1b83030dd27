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

void* OpenSharedLibrary(const std::string& path, std::string* error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
