/*
 * Stores pictures as PAM files with a fixed text header followed by raw RGBA bytes, and reads them
 * back. WritePam turns the rows top first but leaves the alpha convention alone, recording it in a
 * comment line that ReadPam looks for. Both report failure through the return value and an
 * optional error text, and ReadPam changes *image only on success.
 */
#include "testhost/pam_io.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace qvtesthost {
namespace {

// The reader compares the whole line with this text. A file without it is taken as straight alpha.
constexpr const char* kPremultipliedTag = "# alpha premultiplied";

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// One header line without its newline; false at the end of the file or on an absurd line.
bool ReadLine(FILE* f, std::string* line) {
    line->clear();
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') return true;
        // Tested before appending, so 257 characters still pass and the next one fails. This stops
        // a binary file without newlines from being read in whole.
        if (line->size() > 256) return false;
        *line += static_cast<char>(c);
    }
    // A last line without a newline counts as failure, so an ENDHDR at the very end of a file is
    // not accepted.
    return false;
}

}  // namespace

bool WritePam(const std::string& path, const Image& image, std::string* error) {
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        SetError(error, "cannot write an empty or inconsistent picture to " + path);
        return false;
    }
    const Image top = Converted(image, image.alpha, Origin::TopLeft);
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        SetError(error, "cannot open " + path + " for writing");
        return false;
    }
    std::fprintf(f.get(), "P7\n%s\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 image.alpha == Alpha::Premultiplied ? kPremultipliedTag : "# alpha straight", image.width,
                 image.height);
    const bool ok = std::fwrite(top.rgba.data(), 1, top.rgba.size(), f.get()) == top.rgba.size();
    // release() keeps the deleter from closing the file twice. The result of fclose matters
    // because buffered bytes may reach the disk only then.
    if (std::fclose(f.release()) != 0 || !ok) {
        SetError(error, "cannot write " + path);
        return false;
    }
    return true;
}

bool ReadPam(const std::string& path, Image* image, std::string* error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        SetError(error, "cannot open " + path);
        return false;
    }
    std::string line;
    if (!ReadLine(f.get(), &line) || line != "P7") {
        SetError(error, path + " is not a PAM file");
        return false;
    }
    int width = 0, height = 0, depth = 0, maxval = 0;
    bool premultiplied = false, rgbAlpha = false, ended = false;
    while (!ended && ReadLine(f.get(), &line)) {
        // 31 characters and the terminating zero, matching the %31s below.
        char word[32] = {};
        int value = 0;
        if (line == kPremultipliedTag) {
            premultiplied = true;
        } else if (line == "ENDHDR") {
            ended = true;
        } else if (line == "TUPLTYPE RGB_ALPHA") {
            rgbAlpha = true;
        } else if (std::sscanf(line.c_str(), "%31s %d", word, &value) == 2) {
            if (!std::strcmp(word, "WIDTH")) width = value;
            if (!std::strcmp(word, "HEIGHT")) height = value;
            if (!std::strcmp(word, "DEPTH")) depth = value;
            if (!std::strcmp(word, "MAXVAL")) maxval = value;
        }
    }
    // The limit keeps a bad header from asking for more than 16384 x 16384 x 4 bytes, which is 1
    // GiB.
    if (!ended || !rgbAlpha || depth != 4 || maxval != 255 || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384) {
        SetError(error, path + ": not an 8-bit RGB_ALPHA PAM picture of a sane size");
        return false;
    }
    Image out(width, height, premultiplied ? Alpha::Premultiplied : Alpha::Straight, Origin::TopLeft);
    // ReadLine consumed the newline after ENDHDR, so the next byte is the first pixel.
    if (std::fread(out.rgba.data(), 1, out.rgba.size(), f.get()) != out.rgba.size()) {
        SetError(error, path + ": picture data cut short");
        return false;
    }
    *image = std::move(out);
    return true;
}

}  // namespace qvtesthost
