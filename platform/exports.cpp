// The two symbols a host looks up; everything else in the library is hidden.
#include "platform/ffgl.h"
#include "platform/ffgl_dispatch.h"

extern "C" {

FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID) {
    return DispatchPlugMain(functionCode, inputValue, instanceID);
}

FF_EXPORT void FF_CALL SetLogCallback(FFLogCallback callback) {
    StoreLogCallback(callback);
}

}
