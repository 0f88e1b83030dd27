// Pictures as PAM files (netpbm P7, RGB_ALPHA, 8 bits, top row first). No library needed,
// so the Windows test host can write what the Linux side reads. The alpha convention is
// kept as is and named in a header comment, so premultiplied frames compare byte for byte.
#pragma once

#include <string>

#include "host/image.h"

namespace qvtesthost {

using namespace qvhost;

bool WritePam(const std::string& path, const Image& image, std::string* error);
bool ReadPam(const std::string& path, Image* image, std::string* error);

}  // namespace qvtesthost
