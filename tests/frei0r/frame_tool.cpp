// qv-frei0r-frames: what the host table (hosts_test.sh) needs besides the hosts.
//   qv-frei0r-frames sample DIR WIDTH HEIGHT FRAMES FPS
//       writes the keyed animated sample as DIR/0000.png ... (straight alpha, its key in alpha)
//   qv-frei0r-frames compare REFERENCE_DIR REFERENCE_PATTERN HOST_DIR HOST_PATTERN FRAMES TOLERANCE
//       compares frame n of both (printf patterns, e.g. frame_%04d.png) over RGBA; prints the
//       largest difference of each frame and exits 1 when one exceeds TOLERANCE or a frame is
//       missing or of another size.
//   qv-frei0r-frames differ A_DIR A_PATTERN B_DIR B_PATTERN FRAMES
//       exits 1 when frame n of B equals frame n of A for some n (a frame passed through), or
//       a frame is missing.
//   qv-frei0r-frames changing DIR PATTERN FRAMES
//       exits 1 when a frame equals the one before it (a clock standing still), or is missing.
//   qv-frei0r-frames alpha FILE X0 Y0 X1 Y1 MIN MAX
//       the mean alpha (0 to 1) over the box from (X0, Y0) to (X1, Y1), in fractions of the
//       picture's width and height from its top left; exits 1 when it is outside [MIN, MAX]
//       (where a keyer's output must hold a person, or nobody).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testhost/animated_sample.h"
#include "host/image.h"
#include "testhost/png_io.h"

namespace {

std::string Frame(const std::string& dir, const std::string& pattern, int n) {
    char name[256];
    std::snprintf(name, sizeof name, pattern.c_str(), n);
    return dir + "/" + name;
}

int Sample(char** argv) {
    const std::string dir = argv[0];
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    const double fps = std::atof(argv[4]);
    for (int n = 0; n < frames; ++n) {
        std::string error;
        if (!qvtesthost::WritePng(Frame(dir, "%04d.png", n), qvtesthost::MakeAnimatedSample(width, height, n, fps), &error)) {
            std::fprintf(stderr, "qv-frei0r-frames: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

int Compare(char** argv) {
    const int frames = std::atoi(argv[4]), tolerance = std::atoi(argv[5]);
    bool ok = true;
    for (int n = 0; n < frames; ++n) {
        qvhost::Image a, b;
        std::string error;
        const std::string pathA = Frame(argv[0], argv[1], n), pathB = Frame(argv[2], argv[3], n);
        if (!qvtesthost::ReadPng(pathA, &a, &error) || !qvtesthost::ReadPng(pathB, &b, &error)) {
            std::printf("frame %d: %s\n", n, error.c_str());
            ok = false;
            continue;
        }
        a = qvhost::ToFileLayout(a);
        b = qvhost::ToFileLayout(b);
        if (a.width != b.width || a.height != b.height) {
            std::printf("frame %d: %dx%d against %dx%d\n", n, a.width, a.height, b.width, b.height);
            ok = false;
            continue;
        }
        int largest = 0;
        long over = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            const int d = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
            largest = std::max(largest, d);
            over += d > tolerance;
        }
        std::printf("frame %d: largest difference %d, %ld values over %d\n", n, largest, over, tolerance);
        ok &= largest <= tolerance;
    }
    return ok ? 0 : 1;
}

// Frame n of (dirA, patternA) and (dirB, patternB): equal bytes, or -1 when one cannot be read
// or the sizes differ.
int Equal(const std::string& dirA, const std::string& patternA, int a, const std::string& dirB,
          const std::string& patternB, int b) {
    qvhost::Image x, y;
    std::string error;
    if (!qvtesthost::ReadPng(Frame(dirA, patternA, a), &x, &error) || !qvtesthost::ReadPng(Frame(dirB, patternB, b), &y, &error)) {
        std::printf("%s\n", error.c_str());
        return -1;
    }
    x = qvhost::ToFileLayout(x);
    y = qvhost::ToFileLayout(y);
    if (x.width != y.width || x.height != y.height) return -1;
    return x.rgba == y.rgba ? 1 : 0;
}

int Differ(char** argv) {
    const int frames = std::atoi(argv[4]);
    bool ok = true;
    for (int n = 0; n < frames; ++n) {
        const int equal = Equal(argv[0], argv[1], n, argv[2], argv[3], n);
        std::printf("frame %d: %s\n", n, equal == 0 ? "differs" : equal == 1 ? "EQUAL" : "unreadable or resized");
        ok &= equal == 0;
    }
    return ok ? 0 : 1;
}

int Changing(char** argv) {
    const int frames = std::atoi(argv[2]);
    bool ok = true;
    for (int n = 1; n < frames; ++n) {
        const int equal = Equal(argv[0], argv[1], n - 1, argv[0], argv[1], n);
        std::printf("frame %d: %s\n", n, equal == 0 ? "differs from the one before" : equal == 1 ? "EQUAL to the one before" : "unreadable or resized");
        ok &= equal == 0;
    }
    return ok ? 0 : 1;
}

int MeanAlpha(char** argv) {
    qvhost::Image image;
    std::string error;
    if (!qvtesthost::ReadPng(argv[0], &image, &error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    image = qvhost::ToFileLayout(image);
    const double x0 = std::atof(argv[1]), y0 = std::atof(argv[2]), x1 = std::atof(argv[3]), y1 = std::atof(argv[4]);
    const double low = std::atof(argv[5]), high = std::atof(argv[6]);
    const int left = std::clamp(static_cast<int>(x0 * image.width), 0, image.width);
    const int right = std::clamp(static_cast<int>(x1 * image.width), 0, image.width);
    const int top = std::clamp(static_cast<int>(y0 * image.height), 0, image.height);
    const int bottom = std::clamp(static_cast<int>(y1 * image.height), 0, image.height);
    if (right <= left || bottom <= top) {
        std::printf("the box (%g, %g)-(%g, %g) holds no pixel\n", x0, y0, x1, y1);
        return 1;
    }
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) sum += image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
    const double mean = sum / (255.0 * (right - left) * (bottom - top));
    const bool ok = mean >= low && mean <= high;
    std::printf("mean alpha %.3f over (%g, %g)-(%g, %g): %s [%g, %g]\n", mean, x0, y0, x1, y1, ok ? "within" : "OUTSIDE",
                low, high);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "sample" && argc == 7) return Sample(argv + 2);
    if (command == "compare" && argc == 8) return Compare(argv + 2);
    if (command == "differ" && argc == 7) return Differ(argv + 2);
    if (command == "changing" && argc == 5) return Changing(argv + 2);
    if (command == "alpha" && argc == 9) return MeanAlpha(argv + 2);
    std::fprintf(stderr,
                 "usage: qv-frei0r-frames sample DIR WIDTH HEIGHT FRAMES FPS\n"
                 "       qv-frei0r-frames compare REF_DIR REF_PATTERN HOST_DIR HOST_PATTERN FRAMES TOLERANCE\n"
                 "       qv-frei0r-frames differ A_DIR A_PATTERN B_DIR B_PATTERN FRAMES\n"
                 "       qv-frei0r-frames changing DIR PATTERN FRAMES\n"
                 "       qv-frei0r-frames alpha FILE X0 Y0 X1 Y1 MIN MAX\n");
    return 2;
}
