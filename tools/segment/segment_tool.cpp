// qv-segment: the person network once on a picture, its mask out.
//
//   qv-segment [--model square|landscape] INPUT.png OUTPUT.pgm
//
// INPUT.png must be the model's input size (square: 256x256; landscape: 256 wide, 144 high); the
// whole picture is what the network sees, its colour taken as it is (alpha premultiplied). The
// mask, at the same size, is written as a binary 16-bit PGM (P5, maxval 65535, top row first):
// the probability that each pixel shows a person.
#include <cstdio>
#include <string>

#include "testhost/png_io.h"
#include "tools/segment/segment_run.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: qv-segment [--model square|landscape] INPUT.png OUTPUT.pgm\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    segmentation::NetworkModel model = segmentation::NetworkModel::Square;
    std::string paths[2];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--model") {
            if (i + 1 >= argc)
                return Usage();
            const std::string name = argv[++i];
            if (name == "square")
                model = segmentation::NetworkModel::Square;
            else if (name == "landscape")
                model = segmentation::NetworkModel::Landscape;
            else {
                std::fprintf(stderr, "qv-segment: unknown model \"%s\" (square or landscape)\n", name.c_str());
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (count < 2 && !(arg.size() > 1 && arg[0] == '-')) {
            paths[count++] = arg;
        } else {
            return Usage();
        }
    }
    if (count != 2)
        return Usage();

    qvhost::Image picture;
    std::string error;
    if (!qvtesthost::ReadPng(paths[0], &picture, &error)) {
        std::fprintf(stderr, "qv-segment: %s\n", error.c_str());
        return 1;
    }
    std::vector<float> mask;
    if (!qvsegment::SegmentPicture(picture, model, &mask, &error) ||
        !qvsegment::WritePgm16(paths[1], picture.width, picture.height, mask, &error)) {
        std::fprintf(stderr, "qv-segment: %s: %s\n", paths[0].c_str(), error.c_str());
        return 1;
    }
    return 0;
}
