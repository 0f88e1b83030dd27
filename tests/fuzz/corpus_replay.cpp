// Runs fuzz inputs (files, or every file in the directories given) through the same driver
// as the fuzzer, without libFuzzer: the seed corpus and every crash input kept as a
// regression seed run in the ordinary test suite this way.
//
//   corpus_replay tests/fuzz/corpus            replay, exit 1 on the first finding
//   corpus_replay --write-seeds tests/fuzz/corpus    (re)write the hand-made seeds
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/fuzz_environment.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        for (const auto& [name, bytes] : qvfuzz::SeedInputs()) {
            std::ofstream out(fs::path(argv[2]) / ("seed-" + name), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return 0;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& entry : fs::directory_iterator(p)) {
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            }
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "corpus_replay: no inputs\n");
        return 2;
    }
    // Kept until exit like the fuzzer's: the GL driver stays loaded, so the leak check at exit
    // still knows which library allocated what (tests/sanitizers/lsan.supp).
    static qvfuzz::Driver* kept = new qvfuzz::Driver;
    qvfuzz::Driver& driver = *kept;
    std::string error;
    if (!driver.Setup(qvfuzz::OptionsFromEnvironment(QV_PLUGIN_PATH), &error)) {
        std::fprintf(stderr, "corpus_replay: set-up failed: %s\n", error.c_str());
        return 2;
    }
    int failed = 0;
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string finding = driver.Run(bytes.data(), bytes.size());
        if (!finding.empty()) {
            std::fprintf(stderr, "%s: %s\n", p.string().c_str(), finding.c_str());
            ++failed;
        }
    }
    std::printf("corpus_replay: %zu inputs, %llu plugMain calls, %d with findings\n", inputs.size(),
                static_cast<unsigned long long>(driver.Calls()), failed);
    return failed == 0 ? 0 : 1;
}
