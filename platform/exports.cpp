// The two symbols a host looks up; everything else in the library is hidden.
#include "platform/ffgl.h"
#include "platform/ffgl_dispatch.h"

extern "C" {

FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID) {
    // No exception may cross into the host (an allocation failure, say): it gets FF_FAIL.
    try {
        return DispatchPlugMain(functionCode, inputValue, instanceID);
    } catch (...) {
        return FFMixedFromUInt(FF_FAIL);
    }
}

FF_EXPORT void FF_CALL SetLogCallback(FFLogCallback callback) {
    StoreLogCallback(callback);
}

}
