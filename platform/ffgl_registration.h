// The plug-in's identity and factory, registered once during static initialisation.
#pragma once

#include "platform/ffgl.h"

class CFFGLPlugin;

using FFGLPluginFactory = CFFGLPlugin* (*)();

struct FFGLPluginRegistration {
    PluginInfoStruct info;
    PluginExtendedInfoStruct extendedInfo;
    FFGLPluginFactory factory;
};

// Registers the plug-in (the last registration wins). Call from a static initialiser.
class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(FFGLPluginFactory factory, const char* uniqueId, const char* name,
                    FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 versionMajor,
                    FFUInt32 versionMinor, FFUInt32 pluginType, const char* description,
                    const char* about);
};

// Null until a plug-in registered itself.
const FFGLPluginRegistration* RegisteredPlugin();
