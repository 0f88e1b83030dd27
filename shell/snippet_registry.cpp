/*
 * Holds the GLSL snippet texts and their dependency sets in one table, filled by the constructor
 * on the first call to Instance, at the latest when g_snippetsAtLoad is initialised. Looking up an
 * unknown id gives a shared empty value.
 */
#include "shell/snippet_registry.h"

#include "shaders/snippets.h"

SnippetRegistry& SnippetRegistry::Instance() {
    static SnippetRegistry registry;
    return registry;
}

SnippetRegistry::SnippetRegistry() {
    Register(kRandom, kRandomSnippetGLSL);
    Register(kMap, kMapSnippetGLSL);
    Register(kNoise, kNoiseSnippetGLSL);
    dependencies_[kNoise] = {};  // listed, with nothing it needs
}

// An empty set adds no entry; for an id registered before, it leaves the earlier dependencies in
// place while the text is replaced.
void SnippetRegistry::Register(int id, std::string text, std::set<int> dependencies) {
    texts_[id] = std::move(text);
    if (!dependencies.empty())
        dependencies_[id] = std::move(dependencies);
}

const std::string& SnippetRegistry::Text(int id) const {
    static const std::string kNone;
    auto found = texts_.find(id);
    return found == texts_.end() ? kNone : found->second;
}

const std::set<int>& SnippetRegistry::Dependencies(int id) const {
    static const std::set<int> kNone;
    auto found = dependencies_.find(id);
    return found == dependencies_.end() ? kNone : found->second;
}

// Filled at load, like every other registration of the plug-in.
namespace {
[[maybe_unused]] const SnippetRegistry& g_snippetsAtLoad = SnippetRegistry::Instance();
}
