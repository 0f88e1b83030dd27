// The OpenGL 4.1 core context one filter instance owns. It is current only inside the
// instance's calls: Scope makes it current and, when it ends, puts back whatever context the
// calling thread had (an editor's or a player's own), or none, so any thread may call next and
// the host's drawing is never disturbed. One Scope at a time per context (calls on one
// instance never overlap).
// Linux: a headless EGL context (filter_context_egl.cpp); Windows: a WGL context on a hidden
// window (filter_context_wgl.cpp).
#pragma once

#include <memory>
#include <string>

namespace qvfrei0r {

class FilterContext {
public:
    // Null, with one line in *error saying what is missing, when no OpenGL 4.1 core context
    // can be made.
    static std::unique_ptr<FilterContext> Create(std::string* error);
    virtual ~FilterContext() = default;

    class Scope {
    public:
        Scope(FilterContext& context, std::string* error) : context_(context) {
            current_ = context_.Enter(error);
        }
        ~Scope() { context_.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool Current() const { return current_; }

    private:
        FilterContext& context_;
        bool current_ = false;
    };

protected:
    // Remembers the calling thread's current context and makes this one current.
    virtual bool Enter(std::string* error) = 0;
    // Puts back what Enter found (also after a failed Enter).
    virtual void Leave() = 0;
};

}  // namespace qvfrei0r
