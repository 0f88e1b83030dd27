/*
 * Plays a byte string as a session with a frei0r filter and reports the first answer that breaks a
 * rule. The constructor records how many controls the filter has and their types. Run then wraps
 * the bytes in an Input cursor, and RunOperations constructs an instance, decodes one operation
 * after another and destructs at the end. The local lambdas share the instance, its size and
 * `expected`, a model of what the number controls must read back. A null instance after a refused
 * size is kept and still used, so the entry points are exercised with it too.
 */
#include "tests/fuzz/frei0r_driver.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace qvfuzz {
namespace {

// Side takes b % 16, so the table must keep sixteen entries. Seeds store positions in it, so
// reordering changes what they mean. The last three sides, and 0, are the ones a construct must
// refuse; 16385 is one above kLargestSide.
constexpr unsigned kSides[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 13, 15, 16, 16385, 0x7FFFFFFFu, 0xFFFFFFFFu};
constexpr unsigned kLargestSide = 16384;  // larger frames are refused
constexpr size_t kLongText = 64 * 1024;
constexpr size_t kLongestName = 255;

unsigned Side(uint8_t b) { return kSides[b % 16]; }

// Bytes from 24 up cycle through the far values by b % 4: 24 gives -1, 25 gives INT_MIN, 26 gives
// INT_MAX, 27 gives 1000, and 28 gives -1 again.
int Index(uint8_t b) {
    static constexpr int far[] = {-1, INT_MIN, INT_MAX, 1000};
    return b < 24 ? b : far[b % 4];
}

double DoubleFromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

double Extreme(uint8_t b) {
    static const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                                    -std::numeric_limits<double>::quiet_NaN(),
                                    DoubleFromBits(0x7FF0000000000001ull),  // signalling NaN
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    DBL_MAX, -DBL_MAX, 1e300, -1e300, 4.9e-324, -4.9e-324, DBL_MIN, -0.0, 0.0,
                                    1e-17, 0.25, 0.5, 0.5000000001, 0.75, 0.9999999999, 1.0, 1.0000000001, 2.0,
                                    -1.0, 1e9, 2147483648.0, -2147483649.0, 4294967296.0, 1e19};
    // The table has 29 entries, so byte 20 gives 1.0, byte 29 gives 0 and byte 61 gives 32 / 64 =
    // 0.5. Callers pass bytes below 128, which makes 98 / 64 the largest value of the tail.
    constexpr size_t n = sizeof values / sizeof values[0];
    return b < n ? values[b] : static_cast<double>(b - n) / 64.0;  // then 0 .. about 1.5
}

// A sentinel the filter must not overwrite when it refuses a call.
constexpr uint8_t kUntouched = 0xA5;

// True when all n bytes still hold the sentinel. The caller must have filled the same n bytes with
// kUntouched before the call under test.
bool Untouched(const void* p, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != kUntouched) return false;
    return true;
}

}  // namespace

// A cursor over the caller's bytes, which it does not own. Both readers check `left` before they
// touch `p`, and a failed read moves nothing.
struct Frei0rDriver::Input {
    const uint8_t* p;
    size_t left;

    bool Byte(uint8_t* b) {
        if (left == 0) return false;
        *b = *p++;
        --left;
        return true;
    }
    bool Double(double* d) {
        // With fewer than eight bytes left the cursor stays put, so after a number operation that
        // fails here the remaining bytes are read as further opcodes.
        if (left < 8) return false;
        uint64_t bits;
        // Copied rather than cast, because `p` can stand at any alignment.
        std::memcpy(&bits, p, 8);
        p += 8;
        left -= 8;
        *d = DoubleFromBits(bits);
        return true;
    }
};

// The count and types read here are the reference for every later run: they decide which indices
// are in range, which value type a control is sent, and what the plugin info operation compares
// against. These calls are not added to calls_.
Frei0rDriver::Frei0rDriver(const qvfrei0r::Frei0rApi& api, decltype(&f0r_update2) update2)
    : api_(api), update2_(update2) {
    f0r_plugin_info_t info{};
    api_.pluginInfo(&info);
    controls_ = info.num_params;
    for (int i = 0; i < controls_; ++i) {
        f0r_param_info_t p{};
        api_.paramInfo(&p, i);
        types_.push_back(p.type);
    }
}

std::string Frei0rDriver::Run(const uint8_t* data, size_t size) {
    Input in{data, size};
    return RunOperations(in);
}

std::string Frei0rDriver::RunOperations(Input& in) {
    std::string finding;
    // Keeps only the first failure, since later ones may follow from it. The call number comes
    // from calls_, which Run does not reset, so it counts over the driver's whole life and not
    // within one input.
    auto fail = [&](const std::string& what) {
        if (finding.empty()) finding = "call " + std::to_string(calls_) + ": " + what;
    };

    f0r_instance_t instance = nullptr;
    unsigned width = 0, height = 0;
    std::vector<double> expected;  // per control: the double it must read back
    int constructs = 0, frames = 0;
    double time = 0.0;

    auto construct = [&](uint8_t w, uint8_t h) {
        ++constructs;
        width = Side(w);
        height = Side(h);
        ++calls_;
        instance = api_.construct(width, height);
        // Only an accepted bad size is a finding. A null instance for a good size is not reported;
        // the operations that follow simply run against null.
        const bool refused = width == 0 || height == 0 || width > kLargestSide || height > kLargestSide;
        if (refused && instance != nullptr)
            fail("f0r_construct(" + std::to_string(width) + ", " + std::to_string(height) + ") was not refused");
        // The model starts from what the new instance itself reports. These first values are not
        // judged here; `check` tests their range when an operation reads the control.
        expected.assign(controls_, 0.0);
        for (int i = 0; instance != nullptr && i < controls_; ++i) {
            if (types_[i] != F0R_PARAM_DOUBLE) continue;
            ++calls_;
            api_.get(instance, &expected[i], i);
        }
    };
    auto destruct = [&] {
        ++calls_;
        api_.destruct(instance);  // a null instance too, as a host that never checked might
        instance = nullptr;
    };
    auto inRange = [&](int index) { return index >= 0 && index < controls_; };
    // Reads control `index` back and checks it.
    auto check = [&](int index) {
        if (instance == nullptr) return;
        if (!inRange(index)) {
            // Sixteen bytes leave room for a double or a char pointer, so a stray write of either
            // kind lands in the sentinel and is seen.
            uint8_t value[16];
            std::memset(value, kUntouched, sizeof value);
            ++calls_;
            api_.get(instance, value, index);
            if (!Untouched(value, sizeof value)) fail("f0r_get_param_value wrote at index " + std::to_string(index));
            return;
        }
        if (types_[index] == F0R_PARAM_DOUBLE) {
            // Starting at -1 makes a get that writes nothing fail the range test. The range is
            // written as a negated "inside" test because NaN compares false with everything and
            // would slip through v < 0 || v > 1.
            double v = -1.0;
            ++calls_;
            api_.get(instance, &v, index);
            if (!(v >= 0.0 && v <= 1.0) || v != expected[index])
                fail("control " + std::to_string(index) + " reads " + std::to_string(v) + ", expected " +
                     std::to_string(expected[index]));
        } else {
            // strnlen stops after 256 bytes, so a text with no terminator is reported as overlong
            // without scanning further. A text of exactly 255 bytes passes.
            const char* text = nullptr;
            ++calls_;
            api_.get(instance, &text, index);
            if (text == nullptr || strnlen(text, kLongestName + 1) > kLongestName)
                fail("control " + std::to_string(index) + " reads no name or an overlong one");
        }
    };

    uint8_t w = 0, h = 0;
    // An input of fewer than two bytes ends here, before any instance exists, so there is nothing
    // to destruct.
    if (!in.Byte(&w) || !in.Byte(&h)) return finding;
    construct(w, h);

    uint8_t op = 0;
    // A finding stops the loop at once. When a case breaks because Byte failed, the input is used
    // up and the next read ends the loop.
    while (finding.empty() && in.Byte(&op)) {
        uint8_t a = 0, b = 0;
        switch (op % 8) {
        case 0: {  // set number
            if (!in.Byte(&a) || !in.Byte(&b)) break;
            const int index = Index(a);
            double v = 0.0;
            if (b < 128)
                v = Extreme(b);
            else if (!in.Double(&v))
                break;
            // The arguments are already consumed at this point, so a skipped call does not shift
            // the decoding of later operations. Out-of-range indices are still sent.
            if (inRange(index) && types_[index] != F0R_PARAM_DOUBLE) break;  // a host sends each control its type
            ++calls_;
            api_.set(instance, &v, index);
            if (instance != nullptr && inRange(index) && !std::isnan(v))
                expected[index] = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
            check(index);
            break;
        }
        case 1: {  // set text
            uint8_t mode = 0, length = 0;
            if (!in.Byte(&a) || !in.Byte(&mode) || !in.Byte(&length)) break;
            const int index = Index(a);
            // The length byte is cut to what is left: a length of 200 with four bytes remaining
            // gives a text of four bytes.
            const size_t n = std::min<size_t>(length, in.left);
            std::string text(reinterpret_cast<const char*>(in.p), n);
            in.p += n;
            in.left -= n;
            if (inRange(index) && types_[index] != F0R_PARAM_STRING) break;
            const char* pointer = text.c_str();  // a terminated copy, as a host hands text over
            // Repeats whole copies until at least 64 KiB is reached, so "Motion" becomes 10923
            // copies, 65538 bytes. An empty text would never grow, hence the run of 'a' instead.
            // The pointer is taken again because `text` gets new contents.
            if (mode % 4 == 1) {
                std::string repeated;
                while (!text.empty() && repeated.size() < kLongText) repeated += text;
                text = repeated.empty() ? std::string(kLongText, 'a') : repeated;
                pointer = text.c_str();
            } else if (mode % 4 == 2) {
                pointer = nullptr;
            } else if (mode % 4 == 3 && instance != nullptr && inRange(index)) {
                const char* current = nullptr;
                ++calls_;
                api_.get(instance, &current, index);
                // Copied into a string before the set, so the comparison further down does not
                // depend on how long the filter's own pointer stays valid.
                std::string flipped = current ? current : "";
                for (size_t i = 0; i < flipped.size(); ++i) {
                    const unsigned char c = static_cast<unsigned char>(flipped[i]);
                    // Byte i % n of the text supplies bit i % 8 for character i. With the single
                    // byte 0x01, characters 0, 8, 16 and so on change case, turning "Warm" into
                    // "warm". With no bytes nothing is flipped.
                    const bool flip = n > 0 && (static_cast<uint8_t>(text[i % n]) >> (i % 8)) & 1;
                    if (flip) flipped[i] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
                }
                text = flipped;
                pointer = text.c_str();
            }
            ++calls_;
            api_.set(instance, &pointer, index);
            check(index);
            // The control must now read the name it was just sent, ignoring case. That fails a
            // filter that matches names by exact case and keeps or picks another one. Skipped when
            // `check` has already failed.
            if (mode % 4 == 3 && instance != nullptr && inRange(index) && finding.empty()) {
                const char* now = nullptr;
                ++calls_;
                api_.get(instance, &now, index);
                if (now == nullptr || strcasecmp(now, text.c_str()) != 0)
                    fail("control " + std::to_string(index) + " did not take \"" + text + "\" (its own name, case changed)");
            }
            break;
        }
        case 2: {  // param info
            if (!in.Byte(&a) || !in.Byte(&b)) break;
            const int index = Index(a);
            if (b & 1) {
                ++calls_;
                api_.paramInfo(nullptr, index);
                break;
            }
            f0r_param_info_t info;
            // The whole record is filled, padding included, so for a bad index a write to any part
            // of it shows.
            std::memset(&info, kUntouched, sizeof info);
            ++calls_;
            api_.paramInfo(&info, index);
            if (!inRange(index)) {
                if (!Untouched(&info, sizeof info)) fail("f0r_get_param_info wrote at index " + std::to_string(index));
            } else if (info.name == nullptr || *info.name == '\0' || info.explanation == nullptr ||
                       (info.type != F0R_PARAM_DOUBLE && info.type != F0R_PARAM_STRING)) {
                fail("f0r_get_param_info(" + std::to_string(index) + ") is incomplete");
            }
            break;
        }
        case 3:  // get value
            if (!in.Byte(&a)) break;
            check(Index(a));
            break;
        case 4: {  // update
            if (!in.Byte(&a) || !in.Byte(&b)) break;
            // The low three bits of the time byte choose the step and the upper five, 0 to 31,
            // scale or select within it. Stepping back with 5 gives 0.5 + 5 * 3.2 = 16.5 seconds.
            const uint8_t more = a >> 3;
            switch (a % 8) {
            case 0: time += 1.0 / 25.0; break;
            case 1: time += 40.0; break;
            case 2: time -= 0.5 + more * 3.2; break;
            // `time` lasts for the whole input, across reconstructions too. After a NaN the
            // relative steps stay NaN until one of the cases that assign a new time is drawn.
            case 3: time = std::numeric_limits<double>::quiet_NaN(); break;
            case 4: time = (more & 1 ? -1 : 1) * std::numeric_limits<double>::infinity(); break;
            case 5: {
                static const double huge[] = {1e300, -1e300, DBL_MAX, -DBL_MAX};
                time = huge[more % 4];
                break;
            }
            case 6:
                if (!in.Double(&time)) time = 0.0;
                break;
            default: break;
            }
            const bool withIn = b % 4 == 0 || b % 4 == 2, withOut = b % 4 < 2;
            std::vector<uint32_t> input, output;
            if (instance != nullptr) {
                // Leaves the whole operation, not just this block: the clock has moved but no
                // update is made. Frames with a null pointer do not count towards the limit.
                if (withIn && withOut && frames == kMaxFrames) break;
                input.resize(static_cast<size_t>(width) * height);
                output.resize(input.size());
                // A xorshift generator seeded from the two argument bytes, so the same input
                // always draws the same pixels. The bytes change only the low 16 bits of the seed,
                // which therefore cannot be zero, a state xorshift never leaves.
                uint32_t x = 0x9E3779B9u ^ (static_cast<uint32_t>(a) << 8) ^ b;
                for (uint32_t& p : input) {
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    p = x;
                }
                frames += withIn && withOut;
            }
            // Exactly width * height pixels each, so a read or write past either ends the run.
            const uint32_t* inFrame = withIn && !input.empty() ? input.data() : nullptr;
            // Without an instance both vectors are empty, so a null instance is updated with null
            // frames.
            uint32_t* outFrame = withOut && !output.empty() ? output.data() : nullptr;
            ++calls_;
            if ((b & 4) && update2_ != nullptr)
                update2_(instance, time, inFrame, nullptr, nullptr, outFrame);
            else
                api_.update(instance, time, inFrame, outFrame);
            break;
        }
        case 5:  // reconstruct
            // The size bytes are consumed even when the limit is reached, which keeps the decoding
            // in step. The frame count is not reset, so kMaxFrames holds for the whole input.
            if (!in.Byte(&w) || !in.Byte(&h) || constructs == kMaxConstructs) break;
            destruct();
            construct(w, h);
            break;
        case 6: {  // plugin info
            f0r_plugin_info_t info{};
            ++calls_;
            api_.pluginInfo(&info);
            if (info.num_params != controls_) fail("f0r_get_plugin_info changed its number of controls");
            for (int i = 0; i < controls_ && finding.empty(); ++i) {
                f0r_param_info_t p{};
                ++calls_;
                api_.paramInfo(&p, i);
                if (p.type != types_[i]) fail("control " + std::to_string(i) + " changed its type");
            }
            break;
        }
        default: {  // null value pointers
            if (!in.Byte(&a)) break;
            const int index = Index(a);
            calls_ += 2;
            api_.set(instance, nullptr, index);
            api_.get(instance, nullptr, index);
            // Null value pointers must leave the control as it was, so it is compared with the
            // unchanged model.
            check(index);
            break;
        }
        }
    }
    // Reached after a finding as well, so a failed check does not leave an instance behind.
    destruct();
    return finding;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Frei0rSeedInputs() {
    // kSides indices: 0 -> 0, 1 -> 1, 3 -> 3, 5 -> 5, 6 -> 7, 7 -> 8, 12 -> 16, 13 -> 16385, 15 -> 2^32 - 1.
    // Controls: 0 Palette, 1 Blur, 7 Motion Mode, 12 Debris, 15 Material, 17 Inertia, 18 Scope, 21 Render Scale.
    using Bytes = std::vector<uint8_t>;
    auto text = [](uint8_t index, uint8_t mode, const std::string& t) {
        // One byte at a time: GCC 12 at -O3 takes a bulk copy after the 4-byte start for an overflow.
        Bytes b{1, index, mode, static_cast<uint8_t>(t.size())};
        for (const char c : t) b.push_back(static_cast<uint8_t>(c));
        return b;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Bytes frame{4, 0, 0};
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("lifecycle", join({{12, 12}, frame, frame, frame}));
    seeds.emplace_back("refused-sizes", join({{0, 12}, {0, 1, 20}, frame, {3, 1}, {5, 13, 1}, frame, {5, 15, 15}}));
    Bytes numbers{7, 6};
    // Value bytes 0 to 28 cover the whole Extreme table, even ones going to control 12 and odd
    // ones to control 1.
    for (uint8_t v = 0; v < 29; ++v) numbers.insert(numbers.end(), {0, static_cast<uint8_t>(v % 2 ? 1 : 12), v});
    numbers.insert(numbers.end(), {0, 17, 200, 0x01, 0, 0, 0, 0, 0, 0xF8, 0x7F});  // a NaN with a payload
    numbers.insert(numbers.end(), {0, 24, 3, 0, 25, 16, 0, 30, 20, 3, 24, 3, 25});
    numbers.insert(numbers.end(), frame.begin(), frame.end());
    seeds.emplace_back("numbers", numbers);
    seeds.emplace_back("texts", join({{5, 3}, text(18, 0, "Person"), text(15, 3, "\x5a\xa5"), text(0, 0, ""),
                                      text(7, 1, "Motion"), text(21, 2, ""), text(15, 0, std::string("Spa\0rks", 7)),
                                      text(0, 0, "\xff\xfe\x80 Thermal \xc3"), text(26, 0, "Person"), frame,
                                      {1, 19, 0, 200, 'L', 'u', 'm', 'a'}}));
    // Full frames are the first, fifth and sixth updates, which reaches kMaxFrames. The last two
    // updates then only move the clock.
    seeds.emplace_back("times", join({{6, 5}, {4, 1, 0}, {4, 1, 1}, {4, 2 | (5 << 3), 2}, {4, 3, 3}, {4, 4 | 8, 4},
                                      {4, 5 | 16, 0}, {4, 6, 5, 0, 0, 0, 0, 0, 0, 0xF0, 0xFF}, {4, 7, 6},
                                      {4, 0, 0}, {4, 0, 0}}));
    seeds.emplace_back("queries", join({{3, 3}, {6}, {2, 0, 0}, {2, 21, 0}, {2, 22, 0}, {2, 24, 0}, {2, 25, 0},
                                        {2, 5, 1}, {3, 22}, {3, 26}, {7, 3}, {7, 0}, {7, 27}}));
    // Draws at 1 by 1, then again after a reconstruction at 1 by 8.
    seeds.emplace_back("one-pixel", join({{1, 1}, text(18, 0, "Person"), {0, 12, 20}, frame, {5, 1, 7}, frame}));
    return seeds;
}

}  // namespace qvfuzz
