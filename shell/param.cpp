/*
 * Builds the parameter objects behind the host's controls and keeps their current values. The
 * Create functions go through MakeParam and fix the host type, except Param's own, where the
 * caller chooses it. All classes share one stored float, which an option also translates into an
 * element index. Text and file parameters start that float at 0 and carry a string beside it; the
 * FFT parameter carries an array of bins, zeroed at first.
 */
#include "shell/param.h"

#include <cmath>

namespace ffglqs {
namespace {

// make_shared cannot reach protected constructors.
template <typename T, typename... Args>
std::shared_ptr<T> MakeParam(Args&&... args) {
    // A class derived from T may call its protected constructor. It adds no members, and the
    // pointer converts to shared_ptr<T> on return.
    struct Constructible : T {
        explicit Constructible(Args&&... a) : T(std::forward<Args>(a)...) {}
    };
    return std::make_shared<Constructible>(std::forward<Args>(args)...);
}

}  // namespace

Param::Param(std::string name, FFUInt32 type, float value)
    : value_(value), name_(std::move(name)), type_(type) {}

std::shared_ptr<Param> Param::Create(std::string name, FFUInt32 type, float value) {
    return MakeParam<Param>(std::move(name), std::move(type), std::move(value));
}

void Param::SetValue(float value) {
    value_ = value;
}

float Param::GetValue() const {
    return value_;
}

ParamRange::ParamRange(std::string name, float value, Range range)
    : Param(std::move(name), FF_TYPE_STANDARD, value), range_(range) {}

std::shared_ptr<ParamRange> ParamRange::Create(std::string name, float value, Range range) {
    return MakeParam<ParamRange>(std::move(name), std::move(value), std::move(range));
}

ParamOption::ParamOption(std::string name, std::vector<Element> elements, size_t defaultIndex)
    : Param(std::move(name), FF_TYPE_OPTION, 0.0f), elements_(std::move(elements)) {
    if (elements_.empty())
        elements_.push_back({});  // keeps "element 0" meaningful for every option
    // An index past the end leaves current_ at 0: with three elements, a default of 3 selects the
    // first.
    if (defaultIndex < elements_.size())
        current_ = defaultIndex;
    // The base was constructed with 0, so the float is brought into line with the chosen index
    // here.
    value_ = static_cast<float>(current_);
}

std::shared_ptr<ParamOption> ParamOption::Create(std::string name, std::vector<Element> elements,
                                                 size_t defaultIndex) {
    return MakeParam<ParamOption>(std::move(name), std::move(elements), std::move(defaultIndex));
}

void ParamOption::SetValue(float value) {
    // The integer part picks the element; anything that is not an element index (NaN included)
    // falls back to the first element.
    const float whole = std::trunc(value);
    // With three elements, 2.7 selects index 2, 3.0 falls back to 0, and -0.5 truncates to -0.0,
    // which passes and selects 0. The test has to precede the cast, because converting NaN or an
    // out-of-range float to size_t is undefined.
    if (std::isfinite(whole) && whole >= 0.0f && whole < static_cast<float>(elements_.size())) {
        // The fraction is kept: after 2.7, GetValue returns 2.7 while the index is 2.
        value_ = value;
        current_ = static_cast<size_t>(whole);
    } else {
        value_ = 0.0f;
        current_ = 0;
    }
}

float ParamOption::GetValue() const {
    return value_;
}

std::shared_ptr<ParamBool> ParamBool::Create(std::string name, bool value) {
    return MakeParam<ParamBool>(std::move(name), FFUInt32{FF_TYPE_BOOLEAN}, value ? 1.0f : 0.0f);
}

std::shared_ptr<ParamEvent> ParamEvent::Create(std::string name) {
    return MakeParam<ParamEvent>(std::move(name), FFUInt32{FF_TYPE_EVENT}, 0.0f);
}

std::shared_ptr<ParamTrigger> ParamTrigger::Create(std::string name) {
    return MakeParam<ParamTrigger>(std::move(name), FFUInt32{FF_TYPE_EVENT}, 0.0f);
}

ParamText::ParamText(std::string name, FFUInt32 type, std::string text)
    : Param(std::move(name), type, 0.0f), text_(std::move(text)) {}

std::shared_ptr<ParamText> ParamText::Create(std::string name, std::string text) {
    return MakeParam<ParamText>(std::move(name), FFUInt32{FF_TYPE_TEXT}, std::move(text));
}

std::shared_ptr<ParamFile> ParamFile::Create(std::string name, std::string path) {
    return MakeParam<ParamFile>(std::move(name), FFUInt32{FF_TYPE_FILE}, std::move(path));
}

ParamFFT::ParamFFT(std::string name, size_t binCount)
    : Param(std::move(name), FF_TYPE_BUFFER, 0.0f), bins_(binCount, 0.0f) {}

std::shared_ptr<ParamFFT> ParamFFT::Create(std::string name, size_t binCount) {
    return MakeParam<ParamFFT>(std::move(name), std::move(binCount));
}

}  // namespace ffglqs
