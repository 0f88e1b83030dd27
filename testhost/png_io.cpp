/*
 * Converts between PNG files and RGBA8 pictures with libpng. Reading sets up transforms that bring
 * each accepted colour type to four 8-bit channels, then decodes into a local buffer that is moved
 * to *image at the end; writing first converts the picture to the file layout. libpng reports
 * errors by jumping back to the setjmp in each function, where its structs are freed and the kept
 * message is passed on. The objects with destructors are therefore created before setjmp or after
 * the last libpng call.
 */
#include "testhost/png_io.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qvtesthost {
namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Callers may pass null when they do not want the text.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// libpng reports errors through a callback that longjmps; keep the message.
struct PngErrors {
    std::string message;
};

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first because it may not outlive the handler.
void OnPngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    if (errors) errors->message = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

// Replaces the default handler, which would print to standard error.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        SetError(error, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    unsigned char signature[8] = {};
    // These 8 bytes are now consumed from the file, which is why png_set_sig_bytes(png, 8) has to
    // follow before the header is read.
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        SetError(error, path + " is not a PNG file");
        return false;
    }
    PngErrors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
    if (!png) {
        SetError(error, "png_create_read_struct failed");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Everything that must survive a longjmp lives outside the setjmp scope.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    // Returns 0 on the direct call and nonzero when OnPngError jumps here. If info is null, setjmp
    // is not reached and the same cleanup runs.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        SetError(error, "cannot read " + path + ": " + (errors.message.empty() ? "libpng failure" : errors.message));
        return false;
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds opaque alpha only if the file has neither an alpha channel nor a tRNS chunk. An RGB
    // pixel 10, 20, 30 becomes 10, 20, 30, 255, while a palette with tRNS already got its alpha
    // above.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run all the passes of an interlaced file.
    png_set_interlace_handling(png);
    // Applies the transforms to info, so the row size read next is that of the output: 2560 bytes
    // for a width of 640.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        SetError(error, "cannot convert " + path + " to RGBA8");
        return false;
    }
    pixels.resize(static_cast<size_t>(width) * height * 4);
    rows.resize(height);
    // The row pointers point into pixels, which must not be resized from here on.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    // The moved pixels fit this picture because the transforms gave four bytes per pixel, in file
    // order from the top.
    Image out(static_cast<int>(width), static_cast<int>(height), Alpha::Straight, Origin::TopLeft);
    out.rgba = std::move(pixels);
    *image = std::move(out);
    return true;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        SetError(error, "cannot write " + path + ": empty or malformed image");
        return false;
    }
    const Image file = ToFileLayout(image);
    FilePtr out(std::fopen(path.c_str(), "wb"));
    if (!out) {
        SetError(error, "cannot create " + path + ": " + std::strerror(errno));
        return false;
    }
    PngErrors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
    if (!png) {
        SetError(error, "png_create_write_struct failed");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Sized before setjmp so that an error jump does not skip its destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(file.height));
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        SetError(error, "cannot write " + path + ": " + (errors.message.empty() ? "libpng failure" : errors.message));
        return false;
    }
    png_init_io(png, out.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(file.width), static_cast<png_uint_32>(file.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // libpng takes non-const rows. With no write transforms set, the pixels are only read.
    for (int y = 0; y < file.height; ++y) rows[y] = const_cast<png_bytep>(file.At(0, y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushed here because the FilePtr deleter ignores the result of fclose, and a full disk might
    // go unnoticed.
    if (std::fflush(out.get()) != 0 || std::ferror(out.get())) {
        SetError(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace qvtesthost
