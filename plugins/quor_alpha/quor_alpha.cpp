// Quor Alpha's registration: the plug-in's identity for the host.
#include "keyer/alpha_plugin.h"
#include "platform/ffgl_registration.h"

#if !defined(QV_VERSION_MAJOR) || !defined(QV_VERSION_MINOR)
#error "QV_VERSION_MAJOR and QV_VERSION_MINOR come from the project version in CMakeLists.txt"
#endif

namespace {

CFFGLPlugin* CreateQuorAlpha() {
    return new QuorAlphaPlugin();
}

// Constructing this namespace-scope object is what registers the plug-in, during static
// initialisation and with no call from elsewhere. A second registration linked into the same
// library would compete with it, since the last one wins.
const CFFGLPluginInfo g_registration(CreateQuorAlpha, "QALF", "Quor Alpha", 2, 1, QV_VERSION_MAJOR, QV_VERSION_MINOR,
                                     FF_EFFECT, "Keys the people in the picture into its alpha",
                                     "Person network: MediaPipe Selfie Segmentation, Apache-2.0");

}  // namespace
