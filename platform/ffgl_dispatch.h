// The FFGL 2 dispatcher behind plugMain, reachable from tests without the export layer.
#pragma once

#include "platform/ffgl.h"

class CFFGLPlugin;

FFMixed DispatchPlugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
void StoreLogCallback(FFLogCallback callback);
FFLogCallback StoredLogCallback();

// The process-wide instance that answers parameter-definition queries; made on first need.
// Null when the factory fails or no plug-in is registered.
CFFGLPlugin* PrototypeInstance();
void DestroyPrototypeInstance();
bool HasPrototypeInstance();
