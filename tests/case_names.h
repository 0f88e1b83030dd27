// Readable labels of parameterised test cases turned into the names gtest accepts.
#pragma once

#include <cctype>
#include <string>

namespace qvtest {

// Every character that is not a letter or a digit becomes '_'.
inline std::string CaseName(std::string label) {
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return label;
}

// Test-name generator for parameterised cases whose parameter has a `label`.
struct LabelName {
    template <typename Info>
    std::string operator()(const Info& param) const {
        return CaseName(param.param.label);
    }
};

}  // namespace qvtest
