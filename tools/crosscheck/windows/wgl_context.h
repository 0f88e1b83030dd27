// A hidden window with an OpenGL 4.1 core-profile context made through
// wglCreateContextAttribsARB, as a Windows VJ host has one; GL entry points loaded with GLEW.
#pragma once

#include <string>

namespace qvhost {

class WglContext {
public:
    WglContext() = default;
    ~WglContext();  // releases and deletes the context, destroys the window
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    // Creates the window and the context and makes it current. False on failure (reason in *error).
    bool Create(std::string* error);
    void* Handle() const { return context_; }  // the HGLRC
    std::string Describe() const;              // GL_VERSION and GL_RENDERER

private:
    void* window_ = nullptr;  // HWND
    void* dc_ = nullptr;      // HDC
    void* context_ = nullptr; // HGLRC
};

}  // namespace qvhost
