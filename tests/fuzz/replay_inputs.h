// What the corpus replay commands share: writing the hand-made seeds on request, and reading
// the inputs named on the command line (files, or every file of the directories given, in
// name order).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace qvfuzz {

using NamedInputs = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// `--write-seeds DIR`: writes each seed as DIR/seed-NAME and answers true; otherwise false.
inline bool WriteSeedsIfAsked(int argc, char** argv, const NamedInputs& seeds) {
    if (argc != 3 || std::string(argv[1]) != "--write-seeds") return false;
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(std::filesystem::path(argv[2]) / ("seed-" + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return true;
}

// Every input the arguments name, with its bytes, sorted by path.
inline NamedInputs ReadInputsNamed(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (!fs::is_directory(p)) {
            paths.push_back(p);
            continue;
        }
        for (const auto& entry : fs::directory_iterator(p))
            if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    NamedInputs inputs;
    for (const fs::path& p : paths) {
        std::ifstream in(p, std::ios::binary);
        inputs.emplace_back(p.string(),
                            std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
    return inputs;
}

// Runs each input through `run` (which answers its finding, empty for none) and prints every
// finding with its input's path; returns how many inputs had one.
template <typename Run>
int CountFindings(const NamedInputs& inputs, Run run) {
    int failed = 0;
    for (const auto& [path, bytes] : inputs) {
        const std::string finding = run(bytes.data(), bytes.size());
        if (finding.empty()) continue;
        std::fprintf(stderr, "%s: %s\n", path.c_str(), finding.c_str());
        ++failed;
    }
    return failed;
}

}  // namespace qvfuzz
