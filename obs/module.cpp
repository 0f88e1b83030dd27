// The OBS module quor-vantor: the FFGL plug-ins found beside it as OBS filters.
#include <obs-module.h>

#include <string>

#include "obs/plugin_filter.h"

OBS_DECLARE_MODULE()

namespace {

// Static objects, because OBS holds pointers to them as type data for as long as the filters are
// registered.
qvobs::PluginFilter quorVantor;
qvobs::PluginFilter quorAlpha;

// "/opt/obs/module.so" gives "/opt/obs"; a missing path or one without a slash gives ".".
std::string ModuleFolder() {
    const char* binary = obs_get_module_binary_path(obs_current_module());
    std::string path = binary ? binary : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

MODULE_EXPORT const char* obs_module_name(void) { return "Quor Vantor"; }

MODULE_EXPORT const char* obs_module_description(void) {
    return "Quor Vantor (thermal-camera look) and Quor Alpha (person keyer) as video filters";
}

bool obs_module_load(void) {
    const std::string folder = ModuleFolder();
    const bool vantor = qvobs::RegisterPluginFilter(&quorVantor, qvobs::kQuorVantorFilter, folder);
    qvobs::RegisterPluginFilter(&quorAlpha, qvobs::kQuorAlphaFilter, folder);
    // Quor Vantor alone decides the result: the module loads without Quor Alpha.
    return vantor;
}

void obs_module_unload(void) {
    quorAlpha.plugin.Unload();
    quorVantor.plugin.Unload();
}
