// Turns bytes into the calls a frei0r host (or an editor's project file read by one) makes on
// the filter's entry points, and checks the filter's answers. Used by the libFuzzer harness
// (frei0r_fuzzer.cpp) and by the corpus replay in the ordinary test suite.
//
// Input format (a short input simply stops; every input ends with f0r_destruct):
//   bytes 0, 1   width and height of f0r_construct: Side(b) = kSides[b % 16], sides 0 to 16
//                (0 and the odd ones included) and refused ones (16385, 2^31 - 1, 2^32 - 1)
//   then operations, each an opcode byte (b % 8) and its arguments:
//   0 set number   index byte, value byte v: v < 128 a double from a table of extremes
//                  (NaN, signalling NaN, ±inf, ±huge, denormal, 0..1 and around), else the
//                  next 8 bytes as a double (any bit pattern)
//   1 set text     index byte, mode byte m, length byte n, then n bytes of text (fewer when
//                  the input ends). m % 4: 0 the bytes as they are (copied into a buffer with
//                  a terminator, as a host copies text; NUL bytes inside cut it); 1 the bytes
//                  repeated to 64 KiB; 2 a null char*; 3 the control's current text with the
//                  case of letters flipped where the bytes' bits say
//   2 param info   index byte, flag byte: bit 0 a null info pointer
//   3 get value    index byte
//   4 update       time byte t, frame byte f. t % 8: 0 the next frame in seconds (+1/25),
//                  1 in milliseconds (+40), 2 backwards by 0.5 to 100 s, 3 NaN, 4 ±infinity,
//                  5 huge (±1e300, ±DBL_MAX), 6 the next 8 bytes as a double, 7 the same
//                  time again. f % 4: 0 both frames, 1 null input, 2 null output, 3 both null;
//                  f & 4: through f0r_update2. At most kMaxFrames frames with both pointers
//                  set are drawn per input (llvmpipe is slow); later ones are skipped.
//   5 reconstruct  two size bytes: f0r_destruct, then f0r_construct (at most twice per input)
//   6 plugin info  f0r_get_plugin_info, then every control's f0r_get_param_info
//   7 null value   index byte: f0r_set_param_value with a null param pointer
// Index(b): b < 24 as is (22 controls and just past them), else -1, INT_MIN, INT_MAX, 1000.
//
// Checked after each call (a violation is a finding): a double control reads back what was set,
// clamped to [0, 1] (NaN leaves it as it was); every double read is within [0, 1]; a text
// read is a terminated string of at most 255 bytes; out-of-range indices and a refused size
// leave the caller's memory untouched; param info of a control names it, explains it and has
// a frei0r type. Address and undefined-behaviour sanitizers and the leak check catch the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frei0r/frei0r_library.h"

namespace qvfuzz {

class Frei0rDriver {
public:
    static constexpr int kMaxFrames = 3;
    static constexpr int kMaxConstructs = 3;  // the first and two reconstructions

    // `update2` may be null (then f & 4 uses f0r_update).
    Frei0rDriver(const qvfrei0r::Frei0rApi& api, decltype(&f0r_update2) update2);

    // Runs one input; empty when every check held, else what failed.
    std::string Run(const uint8_t* data, size_t size);

    uint64_t Calls() const { return calls_; }

private:
    struct Input;
    std::string RunOperations(Input& in);

    qvfrei0r::Frei0rApi api_;
    decltype(&f0r_update2) update2_;
    int controls_ = 0;
    std::vector<int> types_;  // per control: F0R_PARAM_DOUBLE or F0R_PARAM_STRING
    uint64_t calls_ = 0;
};

// The hand-written seeds (name, bytes) that tests/fuzz/frei0r-corpus was made from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Frei0rSeedInputs();

}  // namespace qvfuzz
