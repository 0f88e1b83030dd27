// qv-live's window: GLFW with an OpenGL 4.1 core context (GL entry points through GLEW, as
// the rest of the host uses them), Dear ImGui on top through its GLFW and OpenGL 3 backends,
// the keys the tool answers, fullscreen, and the window read back for screenshots.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"

struct GLFWwindow;

namespace qvlive {

using namespace qvhost;

enum class LiveKey { Pause, Save, Fullscreen, Reset, Retry, CheckView, Quit };

class LiveWindow {
public:
    LiveWindow() = default;
    ~LiveWindow();  // ImGui and the window gone, GLFW terminated
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Opens the window, makes its context current and loads GL; false with a message.
    bool Open(int width, int height, const std::string& title, std::string* error);
    bool ShouldClose() const;
    // Takes the events (waiting up to `waitSeconds` for one); returns the keys pressed since
    // the last call (not those typed into the panel).
    std::vector<LiveKey> Poll(double waitSeconds = 0);
    void ToggleFullscreen();
    void FramebufferSize(int* width, int* height) const;

    void BeginPanel();  // a new ImGui frame
    void EndPanel();    // ImGui's draw into the window (ImGui::Render is called by the panel)
    // The window as drawn so far (before Present), opaque, top row first.
    Image ReadWindow() const;
    void Present();

private:
    GLFWwindow* window_ = nullptr;
    bool imgui_ = false;
    bool fullscreen_ = false;
    int savedX_ = 0, savedY_ = 0, savedWidth_ = 0, savedHeight_ = 0;
    std::vector<LiveKey> keys_;

    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
};

}  // namespace qvlive
