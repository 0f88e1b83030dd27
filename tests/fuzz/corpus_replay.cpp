// Runs fuzz inputs (files, or every file in the directories given) through the same driver
// as the fuzzer, without libFuzzer: the seed corpus and every crash input kept as a
// regression seed run in the ordinary test suite this way.
//
//   corpus_replay tests/fuzz/corpus            replay, exit 1 on the first finding
//   corpus_replay --write-seeds tests/fuzz/corpus    (re)write the hand-made seeds
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/fuzz_environment.h"
#include "tests/fuzz/replay_inputs.h"

int main(int argc, char** argv) {
    if (qvfuzz::WriteSeedsIfAsked(argc, argv, qvfuzz::SeedInputs())) return 0;
    const qvfuzz::NamedInputs inputs = qvfuzz::ReadInputsNamed(argc, argv);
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
    const int failed = qvfuzz::CountFindings(inputs, [&](const uint8_t* data, size_t size) { return driver.Run(data, size); });
    std::printf("corpus_replay: %zu inputs, %llu plugMain calls, %d with findings\n", inputs.size(),
                static_cast<unsigned long long>(driver.Calls()), failed);
    return failed == 0 ? 0 : 1;
}
