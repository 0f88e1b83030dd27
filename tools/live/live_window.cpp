/*
 * Opens a GLFW window with a GL context, runs Dear ImGui on it and turns key presses into LiveKey
 * values. Presses arrive through OnKey while GLFW handles events, wait in keys_, and leave with
 * the next Poll. A frame with a panel runs BeginPanel, the panel's own code up to ImGui::Render,
 * EndPanel, then Present, with ReadWindow before Present when a screenshot is wanted. Open must
 * have succeeded before the other methods are used.
 */
#include "tools/live/live_window.h"

#define GLEW_NO_GLU
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "host/address_sanitizer.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"

namespace qvlive {
namespace {

// GLFW hands its error callback no user pointer, so the last message is kept here for Open to add
// to its own.
std::string g_glfwError;

void OnGlfwError(int code, const char* text) { g_glfwError = text ? text : "GLFW error " + std::to_string(code); }

}  // namespace

LiveWindow::~LiveWindow() {
    // The backends go before the window, since they still use it and its GL context to free what
    // they hold.
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
    }
    if (window_) glfwDestroyWindow(window_);
    if (!kAddressSanitizer) glfwTerminate();  // host/address_sanitizer.h says why not
}

bool LiveWindow::Open(int width, int height, const std::string& title, std::string* error) {
    // GLFW allows this before glfwInit, and it has to come first for a failed glfwInit to leave
    // its reason in g_glfwError.
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        *error = "cannot open a window (no display? run under xvfb-run for headless use): " + g_glfwError;
        return false;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window_) {
        *error = "cannot open an OpenGL 4.1 core window: " + g_glfwError;
        return false;
    }
    // Loading the GL functions and starting ImGui's OpenGL backend both need a current context.
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(0);  // the plug-in sets the pace, not the display
    if (!LoadGlFunctions(error)) return false;
    // OnKey is static and finds its LiveWindow through this pointer, so it is set before the
    // callback.
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, OnKey);  // ImGui's backend calls it on after its own

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the working directory
    ImGui::StyleColorsDark();
    // With true, the GLFW backend installs its own callbacks and chains to those already there.
    // OnKey therefore has to be set before this call; set after it, it would replace ImGui's key
    // handling.
    if (!ImGui_ImplGlfw_InitForOpenGL(window_, true) || !ImGui_ImplOpenGL3_Init("#version 410 core")) {
        *error = "cannot start the control panel (Dear ImGui)";
        return false;
    }
    imgui_ = true;
    return true;
}

void LiveWindow::OnKey(GLFWwindow* window, int key, int, int action, int) {
    // Repeats and releases are dropped, so a key held down counts once.
    if (action != GLFW_PRESS) return;
    // The context is tested first because GetIO needs one, and this callback is installed before
    // ImGui's context exists.
    if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput) return;  // typing a value into the panel
    auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
    switch (key) {
        case GLFW_KEY_SPACE: self->keys_.push_back(LiveKey::Pause); break;
        case GLFW_KEY_S: self->keys_.push_back(LiveKey::Save); break;
        case GLFW_KEY_F: self->keys_.push_back(LiveKey::Fullscreen); break;
        case GLFW_KEY_R: self->keys_.push_back(LiveKey::Reset); break;
        case GLFW_KEY_C: self->keys_.push_back(LiveKey::Retry); break;
        case GLFW_KEY_K: self->keys_.push_back(LiveKey::CheckView); break;
        case GLFW_KEY_Q:
        case GLFW_KEY_ESCAPE: self->keys_.push_back(LiveKey::Quit); break;
        default: break;
    }
}

bool LiveWindow::ShouldClose() const { return glfwWindowShouldClose(window_); }

std::vector<LiveKey> LiveWindow::Poll(double waitSeconds) {
    // The wait ends at the first event, so waitSeconds is an upper limit; zero or less takes what
    // is queued and returns at once.
    if (waitSeconds > 0) glfwWaitEventsTimeout(waitSeconds);
    else glfwPollEvents();
    std::vector<LiveKey> keys;
    // The swap leaves keys_ empty, so each press is handed out once.
    keys.swap(keys_);
    return keys;
}

// The windowed place and size are saved before the switch, as the way back needs them. With no
// monitor or video mode it returns early, leaving fullscreen_ matching the window.
void LiveWindow::ToggleFullscreen() {
    if (!fullscreen_) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) return;
        glfwGetWindowPos(window_, &savedX_, &savedY_);
        glfwGetWindowSize(window_, &savedWidth_, &savedHeight_);
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        glfwSetWindowMonitor(window_, nullptr, savedX_, savedY_, savedWidth_, savedHeight_, 0);
    }
    fullscreen_ = !fullscreen_;
}

void LiveWindow::FramebufferSize(int* width, int* height) const { glfwGetFramebufferSize(window_, width, height); }

// The backends go first: ImGui::NewFrame uses the display size, time and input that the GLFW
// backend sets.
void LiveWindow::BeginPanel() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

// The draw data is valid only after ImGui::Render and until the next NewFrame.
void LiveWindow::EndPanel() {
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Reads the back buffer, whose contents are undefined once Present has swapped it.
Image LiveWindow::ReadWindow() const {
    int w = 0, h = 0;
    FramebufferSize(&w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    Image image(w, h, Alpha::Straight, Origin::BottomLeft);
    image.rgba = ReadPixelsRGBA8(0, 0, w, h);
    // Bytes 3, 7, 11 and so on are alpha; blending leaves arbitrary values there that would make
    // the screenshot see-through.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return Converted(image, Alpha::Straight, Origin::TopLeft);
}

void LiveWindow::Present() { glfwSwapBuffers(window_); }

}  // namespace qvlive
