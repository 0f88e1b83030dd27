// qv-segment as the MediaPipe comparison runs it: a PNG of the model's size in, a binary 16-bit
// PGM out (P5, maxval 65535, top row first) whose values are the network's mask (checked
// against the CPU reference on the photo, so the rows' order and the scaling are checked too);
// a picture of another size, an unknown model and a missing file are refused with a message.
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "segmentation/person_network.h"
#include "tests/segmentation/network_reference.h"
#include "tests/segmentation/photo_fixture.h"

namespace {

// A file of the running test's own (ctest runs the cases in parallel processes).
std::string OwnFile(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return std::string(QV_TEST_OUTPUT_DIR) + "/" + name + suffix;
}

// Runs the tool with `args`; its exit status, standard error in *messages.
int RunTool(const std::string& args, std::string* messages) {
    const std::string log = OwnFile(".log");
    const int status = std::system((std::string(QV_SEGMENT_PATH) + " " + args + " 2> " + log).c_str());
    std::ifstream in(log);
    messages->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The values of a P5 file of maxval 65535 in [0, 1]; false when it is not exactly that.
bool ReadPgm16(const std::string& path, int* width, int* height, std::vector<float>* values) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> *width >> *height >> maxval;
    if (magic != "P5" || maxval != 65535 || in.get() != '\n')
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(*width) * *height * 2);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()) || in.peek() != EOF)
        return false;
    values->resize(bytes.size() / 2);
    for (size_t i = 0; i < values->size(); ++i)
        (*values)[i] = static_cast<float>(bytes[2 * i] << 8 | bytes[2 * i + 1]) / 65535.0f;
    return true;
}

struct ToolCase {
    const char* model;  // the --model value, "" for the default
    segmentation::NetworkModel network;
    int rows;           // of the photo, from its middle
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << (*c.model ? c.model : "default model"); }

class SegmentTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(SegmentTool, WritesTheMaskAsA16BitPgm) {
    const ToolCase& c = GetParam();
    const qvhost::Image& photo = segtest::Astronaut();
    const int dy = (256 - c.rows) / 2;
    qvhost::Image picture(256, c.rows, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
    std::copy(photo.rgba.begin() + static_cast<std::ptrdiff_t>(dy) * 256 * 4,
              photo.rgba.begin() + static_cast<std::ptrdiff_t>(dy + c.rows) * 256 * 4, picture.rgba.begin());
    const std::string png = OwnFile(".png"), pgm = OwnFile(".pgm");
    std::string error, messages;
    ASSERT_TRUE(qvtesthost::WritePng(png, picture, &error)) << error;
    std::remove(pgm.c_str());
    const std::string model = *c.model ? std::string("--model ") + c.model + " " : "";
    ASSERT_EQ(RunTool(model + png + " " + pgm, &messages), 0) << messages;

    int width = 0, height = 0;
    std::vector<float> mask;
    ASSERT_TRUE(ReadPgm16(pgm, &width, &height, &mask));
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, c.rows);
    const segmentation::PersonNetwork network(c.network);
    const auto reference = segtest::RunReference(network.Graph(), segtest::ReferenceInput(photo, 256, c.rows, 0, dy));
    const segtest::MaskDifference d = segtest::Compare(mask, reference[static_cast<size_t>(network.Graph().outputTensor)]);
    // The float passes' differences (tests/segmentation/person_network_test.cpp) and the
    // rounding to 16 bits.
    EXPECT_LE(d.largest, 1e-4);
    EXPECT_LE(d.mean, 2e-5);
    EXPECT_GE(d.iou, 0.995);
}

INSTANTIATE_TEST_SUITE_P(Models, SegmentTool,
                         ::testing::Values(ToolCase{"", segmentation::NetworkModel::Square, 256},
                                           ToolCase{"landscape", segmentation::NetworkModel::Landscape, 144}),
                         [](const ::testing::TestParamInfo<ToolCase>& param) {
                             return std::string(param.param.rows == 256 ? "Square" : "Landscape");
                         });

struct RefusedCase {
    const char* what;
    const char* args;  // {png}: a 256 x 256 picture
    int status;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class SegmentToolRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SegmentToolRefuses, WithAMessage) {
    const RefusedCase& c = GetParam();
    const std::string png = OwnFile(".png"), pgm = OwnFile(".pgm");
    std::string error, messages;
    ASSERT_TRUE(qvtesthost::WritePng(png, segtest::Astronaut(), &error)) << error;
    std::remove(pgm.c_str());
    std::string args = c.args;
    const size_t at = args.find("{png}");
    if (at != std::string::npos)
        args.replace(at, 5, png);
    EXPECT_EQ(RunTool(args + " " + pgm, &messages), c.status) << c.what;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
    EXPECT_FALSE(std::ifstream(pgm).good()) << c.what << ": an output was written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentToolRefuses,
    ::testing::Values(RefusedCase{"a square picture for the landscape model", "--model landscape {png}", 1,
                                  "the picture is 256x256; this model takes 256x144"},
                      RefusedCase{"an unknown model", "--model portrait {png}", 2, "unknown model"},
                      RefusedCase{"a missing file", "/nonexistent/picture.png", 1, "/nonexistent/picture.png"},
                      RefusedCase{"no output named", "", 2, "usage"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

}  // namespace
