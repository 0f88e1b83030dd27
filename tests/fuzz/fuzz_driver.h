// Turns bytes into a sequence of plugMain calls against the built plug-in, the way a
// hostile or just careless host would make them, and reports the first call after which the
// host's GL context is not in the state the plug-in received it in (testhost/gl_state_contract.h:
// bindings, viewport, capabilities, pending GL errors), or after which the plug-in leaves GL
// objects behind once every instance of the input is gone. Used by the libFuzzer harness and
// by the corpus replay that runs in the ordinary test suite.
//
// Input format: a sequence of 10-byte calls; a trailing partial call is ignored.
//
//   byte 0  code    below 64: that function code (every FFGL code and the gaps between
//                   them); 64..239: the codes a host uses most, kBusyCodes[(b - 64) % 14];
//                   240..255: invented codes far outside the table (256, 1000, 2^31, 2^32-1)
//   byte 1  handle  b % 8: 0 null; 1..4 instance slot b-1 of this input (live, or stale
//                   after its code 19; a slot never filled passes null); 5 an invented
//                   pointer (a harness variable); 6 an odd invented address; 7 the newest
//                   live instance of this input (null when there is none)
//   byte 2  flags   bit 0: pass a null record for codes that take one; bits 1..7 per code
//   bytes 3..9      a0..a6: arguments, each picking from a table of interesting values of
//                   the kind the code needs: Index(b), Float(b), Size(b) (fuzz_driver.cpp)
//
// Per code: 8 {Index(a0), Float(a1)}; 17 see RunFrame; 18 viewport {0, 0, Size(a0),
// Size(a1)} into the first free slot (skipped when all four are live); 20 Float(a0) or,
// with bit 1, a double from a table of extremes; 23 viewport {Size(a2), Size(a3), Size(a0),
// Size(a1)}; 35/36/48 {Index(a0), Index(a1)}; 37 {Index(a0), Index(a1), Float(a2)};
// 38 {Float(a0), Float(a1)}; 39 two strings (null, empty, short, 300 chars); 41 range
// record of Index(a0); 42 thumbnail record; 46 events record with a0 % 17 slots (bit 1: null
// slot pointer); 50/51 string record of Index(a0) with a heap buffer of exactly a1 % 40
// bytes (bit 1: null buffer); every other code the value Index(a0).
//
// Every input starts with the prototype present (code 34) and ends by de-instantiating the
// instances it made; each of those calls is checked like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvfuzz {

struct DriverOptions {
    std::string pluginPath;
    // Under Mesa's no-op driver (GALLIUM_NOOP=1) draws cost nothing, so viewports up to
    // 16384 are passed as given. On llvmpipe they are taken modulo 257 so that no input
    // shades megapixels; record and instantiation sizes stay as odd as ever (16384
    // included). The no-op driver leaks its resources, so sanitized runs render.
    bool bigViewports = false;
    // Count live GL objects after every input.
    bool checkObjects = true;
};

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Creates the headless context, loads the plug-in, makes the host textures and keeps one
    // instance alive for the whole run (as a host with other clips does; it also keeps the
    // shared programs compiled between inputs). False with a reason on failure.
    bool Setup(const DriverOptions& options, std::string* error);

    // Runs one input. Empty when every call kept the contract, else what went wrong, with
    // the calls made so far.
    std::string Run(const uint8_t* data, size_t size);

    uint64_t Calls() const;  // plugMain calls made so far, over all inputs

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Encoder for the seeds: one call of the format above.
struct Call {
    uint8_t code = 0, handle = 7, flags = 0;
    uint8_t a[7] = {0, 0, 0, 0, 0, 0, 0};
};
std::vector<uint8_t> Encode(const std::vector<Call>& calls);

// The hand-written seeds (name, bytes) that tests/fuzz/corpus was made from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> SeedInputs();

}  // namespace qvfuzz
