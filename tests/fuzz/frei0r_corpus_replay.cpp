// Runs frei0r fuzz inputs (files, or every file of the directories given) through the same
// driver as frei0r_fuzzer, without libFuzzer: the seeds and every kept crash input run in the
// ordinary test suite this way.
//
//   frei0r_corpus_replay tests/fuzz/frei0r-corpus          replay, exit 1 on any finding
//   frei0r_corpus_replay --write-seeds tests/fuzz/frei0r-corpus    (re)write the seeds
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/frei0r_environment.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        for (const auto& [name, bytes] : qvfuzz::Frei0rSeedInputs()) {
            std::ofstream out(fs::path(argv[2]) / ("seed-" + name), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return 0;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& entry : fs::directory_iterator(p))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "frei0r_corpus_replay: no inputs\n");
        return 2;
    }
    std::string error;
    static qvfuzz::Frei0rDriver* driver = qvfuzz::LoadFrei0rDriver(QV_FREI0R_PATH, &error);  // kept until exit
    if (driver == nullptr) {
        std::fprintf(stderr, "frei0r_corpus_replay: cannot load the filter: %s\n", error.c_str());
        return 2;
    }
    int failed = 0;
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string finding = driver->Run(bytes.data(), bytes.size());
        if (!finding.empty()) {
            std::fprintf(stderr, "%s: %s\n", p.string().c_str(), finding.c_str());
            ++failed;
        }
    }
    std::printf("frei0r_corpus_replay: %zu inputs, %llu frei0r calls, %d with findings\n", inputs.size(),
                static_cast<unsigned long long>(driver->Calls()), failed);
    return failed == 0 ? 0 : 1;
}
