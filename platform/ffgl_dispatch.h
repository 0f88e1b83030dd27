// The FFGL 2 dispatcher behind plugMain, reachable from tests without the export layer.
#pragma once

#include <shared_mutex>

#include "platform/ffgl.h"

class CFFGLPlugin;

FFMixed DispatchPlugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
void StoreLogCallback(FFLogCallback callback);
FFLogCallback StoredLogCallback();

// The process-wide instance that answers parameter-definition queries, made on first need.
// A PrototypeAccess keeps it alive while a query reads it (a shared lock: queries of several
// threads run side by side; code 2 waits for them). Get() is null when the factory fails or
// no plug-in is registered.
class PrototypeAccess {
public:
    PrototypeAccess();
    CFFGLPlugin* Get() const { return prototype_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    CFFGLPlugin* prototype_ = nullptr;
};
void DestroyPrototypeInstance();
bool HasPrototypeInstance();
