// Quor Vantor's entry in the plug-in registry: linked into each library that carries the
// effect (QuorVantor.so/.dll, the frei0r filter quor_vantor, the tests that drive it in
// process), so that the core library registers no plug-in by itself.
#include "effects/imag_vantor.h"
#include "platform/ffgl_registration.h"

// The plug-in version comes from the CMake project version.
#if !defined(QV_VERSION_MAJOR) || !defined(QV_VERSION_MINOR)
#error "QV_VERSION_MAJOR and QV_VERSION_MINOR come from the project version in CMakeLists.txt"
#endif

namespace {

CFFGLPlugin* CreateVantor() {
    return new IMAG_Vantor();
}

const CFFGLPluginInfo g_registration(CreateVantor, "QVN7", "Quor Vantor", 2, 1, QV_VERSION_MAJOR, QV_VERSION_MINOR, FF_EFFECT, "", "");

}  // namespace
