// Loading a plug-in library and finding its exports: dlopen/dlsym on Linux,
// LoadLibrary/GetProcAddress on Windows.
#pragma once

#include <string>

namespace qvhost {

// Opens the library at `path` with every symbol resolved now. Null on failure (reason in *error).
void* OpenSharedLibrary(const std::string& path, std::string* error);
// Address of the exported symbol, or null.
void* SharedLibrarySymbol(void* library, const char* name);
void CloseSharedLibrary(void* library);

}  // namespace qvhost
