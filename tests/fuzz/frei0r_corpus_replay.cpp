// Runs frei0r fuzz inputs (files, or every file of the directories given) through the same
// driver as frei0r_fuzzer, without libFuzzer: the seeds and every kept crash input run in the
// ordinary test suite this way.
//
//   frei0r_corpus_replay tests/fuzz/frei0r-corpus          replay, exit 1 on any finding
//   frei0r_corpus_replay --write-seeds tests/fuzz/frei0r-corpus    (re)write the seeds
#include <cstdio>
#include <string>

#include "tests/fuzz/frei0r_environment.h"
#include "tests/fuzz/replay_inputs.h"

int main(int argc, char** argv) {
    if (qvfuzz::WriteSeedsIfAsked(argc, argv, qvfuzz::Frei0rSeedInputs())) return 0;
    const qvfuzz::NamedInputs inputs = qvfuzz::ReadInputsNamed(argc, argv);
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
    const int failed = qvfuzz::CountFindings(inputs, [&](const uint8_t* data, size_t size) { return driver->Run(data, size); });
    std::printf("frei0r_corpus_replay: %zu inputs, %llu frei0r calls, %d with findings\n", inputs.size(),
                static_cast<unsigned long long>(driver->Calls()), failed);
    return failed == 0 ? 0 : 1;
}
