// Host-visible controls of an effect. Each object holds its current value; the plug-in sends it
// every frame to the main program as a uniform with the parameter's exact name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ffgl.h"

namespace ffglqs {

class Param {
public:
    static std::shared_ptr<Param> Create(std::string name, FFUInt32 type = FF_TYPE_STANDARD, float value = 0.0f);
    virtual ~Param() = default;

    virtual void SetValue(float value);
    virtual float GetValue() const;

    const std::string& GetName() const { return name_; }
    FFUInt32 GetType() const { return type_; }

protected:
    Param(std::string name, FFUInt32 type, float value);

    float value_;

private:
    std::string name_;
    FFUInt32 type_;
};

// A float control: values are stored and sent unchanged, the range is only a hint to the host.
class ParamRange : public Param {
public:
    struct Range {
        float min = 0.0f;
        float max = 1.0f;
    };
    static std::shared_ptr<ParamRange> Create(std::string name, float value, Range range);

    const Range& GetRange() const { return range_; }

protected:
    ParamRange(std::string name, float value, Range range);

private:
    Range range_;
};

// A list of named choices; the value is the index of the chosen element as a float.
class ParamOption : public Param {
public:
    struct Element {
        std::string name;
        float value = 0.0f;
    };
    static std::shared_ptr<ParamOption> Create(std::string name, std::vector<Element> elements,
                                               size_t defaultIndex = 0);

    void SetValue(float value) override;
    float GetValue() const override;

    const std::vector<Element>& GetElements() const { return elements_; }
    size_t GetCurrentElementIndex() const { return current_; }
    const std::string& GetCurrentElementName() const { return elements_[current_].name; }
    float GetCurrentElementValue() const { return elements_[current_].value; }

protected:
    ParamOption(std::string name, std::vector<Element> elements, size_t defaultIndex);

private:
    std::vector<Element> elements_;
    size_t current_ = 0;
};

class ParamBool : public Param {
public:
    static std::shared_ptr<ParamBool> Create(std::string name, bool value = false);

protected:
    using Param::Param;
};

class ParamEvent : public Param {
public:
    static std::shared_ptr<ParamEvent> Create(std::string name);

protected:
    using Param::Param;
};

// An event that falls back to 0 after every frame.
class ParamTrigger : public ParamEvent {
public:
    static std::shared_ptr<ParamTrigger> Create(std::string name);
    void Reset() { value_ = 0.0f; }

protected:
    using ParamEvent::ParamEvent;
};

class ParamText : public Param {
public:
    static std::shared_ptr<ParamText> Create(std::string name, std::string text = "");
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& GetText() const { return text_; }

protected:
    ParamText(std::string name, FFUInt32 type, std::string text);

private:
    std::string text_;
};

class ParamFile : public ParamText {
public:
    static std::shared_ptr<ParamFile> Create(std::string name, std::string path = "");

protected:
    using ParamText::ParamText;
};

// Audio spectrum bins handed over by the host; no uniform of its own.
class ParamFFT : public Param {
public:
    static std::shared_ptr<ParamFFT> Create(std::string name, size_t binCount);
    std::vector<float>& Bins() { return bins_; }
    const std::vector<float>& Bins() const { return bins_; }

protected:
    ParamFFT(std::string name, size_t binCount);

private:
    std::vector<float> bins_;
};

}  // namespace ffglqs
