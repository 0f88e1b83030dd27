// The frei0r entry points of a filter library as a host sees them: loaded with dlopen and
// dlsym, and initialised once. The tests and the bench drive quor_vantor.so through it.
#pragma once

#include <string>
#include <type_traits>

#include "host/shared_library.h"

extern "C" {
#include <frei0r.h>
}

namespace qvfrei0r {

struct Frei0rApi {
    decltype(&f0r_init) init = nullptr;
    decltype(&f0r_deinit) deinit = nullptr;
    decltype(&f0r_get_plugin_info) pluginInfo = nullptr;
    decltype(&f0r_get_param_info) paramInfo = nullptr;
    decltype(&f0r_construct) construct = nullptr;
    decltype(&f0r_destruct) destruct = nullptr;
    decltype(&f0r_set_param_value) set = nullptr;
    decltype(&f0r_get_param_value) get = nullptr;
    decltype(&f0r_update) update = nullptr;
    bool ready = false;  // every entry point found and f0r_init answered 1
};

// Loads `path` and calls f0r_init; *error says what failed when the result is not ready.
inline Frei0rApi LoadFrei0r(const std::string& path, std::string* error) {
    Frei0rApi a;
    void* library = qvhost::OpenSharedLibrary(path, error);
    if (library == nullptr) return a;
    auto symbol = [&](const char* name, auto* slot) {
        *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(qvhost::SharedLibrarySymbol(library, name));
        return *slot != nullptr;
    };
    const bool found = symbol("f0r_init", &a.init) && symbol("f0r_deinit", &a.deinit) &&
                       symbol("f0r_get_plugin_info", &a.pluginInfo) &&
                       symbol("f0r_get_param_info", &a.paramInfo) && symbol("f0r_construct", &a.construct) &&
                       symbol("f0r_destruct", &a.destruct) && symbol("f0r_set_param_value", &a.set) &&
                       symbol("f0r_get_param_value", &a.get) && symbol("f0r_update", &a.update);
    if (!found) {
        *error = path + " lacks a frei0r entry point";
        return a;
    }
    a.ready = a.init() == 1;
    if (!a.ready) *error = "f0r_init failed";
    return a;
}

}  // namespace qvfrei0r
