// Process-wide table of GLSL snippets an effect can include by id, with their dependencies.
#pragma once

#include <map>
#include <set>
#include <string>

class SnippetRegistry {
public:
    enum Id { kRandom = 0, kMap = 1, kNoise = 2 };

    static SnippetRegistry& Instance();

    void Register(int id, std::string text, std::set<int> dependencies = {});
    // Empty for an unknown id.
    const std::string& Text(int id) const;
    const std::set<int>& Dependencies(int id) const;

private:
    SnippetRegistry();

    std::map<int, std::string> texts_;
    std::map<int, std::set<int>> dependencies_;
};
