// The window on Linux desktops: GLFW for the window, its events and its content scale, an OpenGL
// 3.3 core context with double buffering and vertical sync, and the library's GLFW and OpenGL 3
// back ends. The window opens hidden, centred on the primary monitor, with its GL context current
// on the calling thread; it fails without a display, without a window or without an OpenGL 3.3 core
// context, and says which.
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "app/gl_preview_texture.h"
#include "app/icon_image.h"
#include "app/resize_request.h"
#include "app/software_renderer.h"
#include "app/window_backend.h"
#include "app/window_placement.h"

namespace pyrelite {

namespace {

// GLFW reports errors through a callback without a user pointer; the last one is kept here so that a
// failed start can say what went wrong. Only the interface thread calls GLFW.
struct GlfwError {
    int code = 0;
    std::string description;
};
GlfwError last_glfw_error;

void remember_glfw_error(int code, const char* description) {
    last_glfw_error = GlfwError{code, description ? description : ""};
}

// GLFW's text for the last error, without the trailing blank it leaves after an empty display name.
std::string describe_last_error() {
    std::string text = last_glfw_error.description;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? std::string("unknown reason") : text;
}

// The background grey of the interface, so that a frame not yet covered by it shows the same colour.
constexpr float clear_grey = 0.051f;

// Window managers pick the size they need; a large and a small image cover title bars and task lists.
constexpr std::array<int, 2> icon_sizes{32, 16};

// The monitor that holds the centre of the window, or the primary one.
GLFWmonitor* monitor_of(GLFWwindow* window) {
    int x = 0, y = 0, width = 0, height = 0;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &width, &height);
    const int centre_x = x + width / 2, centre_y = y + height / 2;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        int mx = 0, my = 0;
        glfwGetMonitorPos(monitors[i], &mx, &my);
        if (mode && centre_x >= mx && centre_x < mx + mode->width && centre_y >= my && centre_y < my + mode->height) {
            return monitors[i];
        }
    }
    return glfwGetPrimaryMonitor();
}

// The window's place on `monitor`'s usable area at `scale`, allowing for the frame the window manager
// draws around it (known once the window exists; none before).
WindowRect placement_on(GLFWmonitor* monitor, GLFWwindow* window, int design_width, int design_height, float scale) {
    ScreenRect work;
    glfwGetMonitorWorkarea(monitor, &work.x, &work.y, &work.width, &work.height);
    if (work.width <= 0 || work.height <= 0) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        glfwGetMonitorPos(monitor, &work.x, &work.y);
        work.width = mode ? mode->width : design_width;
        work.height = mode ? mode->height : design_height;
    }
    FrameExtents frame;
    if (window) glfwGetWindowFrameSize(window, &frame.left, &frame.top, &frame.right, &frame.bottom);
    return place_window(work, design_width, design_height, scale, frame);
}

float monitor_scale(GLFWmonitor* monitor) {
    float x = 1.0f, y = 1.0f;
    if (monitor) glfwGetMonitorContentScale(monitor, &x, &y);
    return x > 0.0f ? x : 1.0f;
}

class GlfwWindow final : public PlatformWindow {
public:
    GlfwWindow(GLFWwindow* window, int design_width, int design_height)
        : window_(window), design_width_(design_width), design_height_(design_height) {
        glfwSetWindowUserPointer(window_, this);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        software_renderer_ = renderer && is_software_renderer(renderer);
        int width = 0, height = 0;
        glfwGetFramebufferSize(window_, &width, &height);
        surface_ = SurfaceSize{width, height};
        install_callbacks();
    }

    ~GlfwWindow() override {
        glfwDestroyWindow(window_);
        glfwTerminate();
    }

    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    float content_scale() const override {
        float x = 1.0f, y = 1.0f;
        glfwGetWindowContentScale(window_, &x, &y);
        return x > 0.0f ? x : 1.0f;
    }

    void show() override { glfwShowWindow(window_); }

    void init_backends() override {
        // Installed after ours, the platform back end's callbacks forward each event to ours.
        ImGui_ImplGlfw_InitForOpenGL(window_, true);
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }

    void shutdown_backends() override {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
    }

    void poll_events() override { glfwPollEvents(); }

    void wait_events(double seconds) override {
        if (std::isinf(seconds)) {
            glfwWaitEvents();
        } else if (seconds > 0.0) {
            glfwWaitEventsTimeout(seconds);
        }
    }

    bool take_scale_change() override {
        const bool changed = scale_changed_;
        scale_changed_ = false;
        return changed;
    }

    void fit_to_scale(float scale) override {
        GLFWmonitor* monitor = monitor_of(window_);
        if (!monitor) return;
        const WindowRect rect = placement_on(monitor, window_, design_width_, design_height_, scale);
        glfwSetWindowSize(window_, rect.width, rect.height);
        glfwSetWindowPos(window_, rect.x, rect.y);
    }

    void fonts_changed() override {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }

    bool take_input_seen() override {
        const bool seen = input_seen_;
        input_seen_ = false;
        return seen;
    }

    bool close_requested() const override { return glfwWindowShouldClose(window_) != 0; }

    void keep_open() override { glfwSetWindowShouldClose(window_, GLFW_FALSE); }

    void apply_pending_resize() override {
        // The default framebuffer follows the window by itself; what follows the request is the
        // area drawn into.
        if (const auto size = resize_.take()) surface_ = *size;
    }

    void begin_frame() override {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        if (software_renderer_) sample_font_atlas_unfiltered();
    }

    void render(ImDrawData* draw_data) override {
        glViewport(0, 0, surface_.width, surface_.height);
        glClearColor(clear_grey, clear_grey, clear_grey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(draw_data);
    }

    void present() override { glfwSwapBuffers(window_); }

    PreviewTexture& preview_texture() override { return preview_; }

    void release_graphics() override { preview_.release(); }

private:
    static GlfwWindow& of(GLFWwindow* window) { return *static_cast<GlfwWindow*>(glfwGetWindowUserPointer(window)); }

    static void note_input(GLFWwindow* window) { of(window).input_seen_ = true; }

    // The back end creates the font atlas texture with bilinear filtering. Text and shapes are laid
    // out on whole pixels, and nearly every pixel of the window samples that texture (plain fills
    // read its white texel), so on a software renderer sampling it unfiltered looks the same and
    // takes about a third less processor time per frame.
    void sample_font_atlas_unfiltered() {
        const auto texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(ImGui::GetIO().Fonts->TexID));
        if (texture == 0 || texture == unfiltered_font_texture_) return;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        unfiltered_font_texture_ = texture;
    }

    void install_callbacks() {
        glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
            GlfwWindow& self = of(w);
            self.resize_.note(width, height, glfwGetWindowAttrib(w, GLFW_ICONIFIED) != 0);
            self.input_seen_ = true;
        });
        // Anything the user does, and any need to redraw, asks for a prompt frame.
        glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { note_input(w); });
        glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int) { note_input(w); });
        glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double, double) { note_input(w); });
        glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int) { note_input(w); });
        glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int) { note_input(w); });
        glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int, int, int) { note_input(w); });
        glfwSetScrollCallback(window_, [](GLFWwindow* w, double, double) { note_input(w); });
        glfwSetKeyCallback(window_, [](GLFWwindow* w, int, int, int, int) { note_input(w); });
        glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int) { note_input(w); });
        glfwSetWindowCloseCallback(window_, [](GLFWwindow* w) { note_input(w); });
        // Moved to a monitor of another scale, or the desktop's scale changed.
        glfwSetWindowContentScaleCallback(window_, [](GLFWwindow* w, float, float) {
            of(w).scale_changed_ = true;
            note_input(w);
        });
    }

    GLFWwindow* window_;
    int design_width_;
    int design_height_;
    bool scale_changed_ = false;
    ResizeRequest resize_;
    SurfaceSize surface_;
    bool input_seen_ = true;  // the first frame is due at once
    GlPreviewTexture preview_;
    bool software_renderer_ = false;
    GLuint unfiltered_font_texture_ = 0;
};

void set_icon(GLFWwindow* window) {
    std::array<IconImage, icon_sizes.size()> icons;
    std::array<GLFWimage, icon_sizes.size()> images{};
    for (std::size_t i = 0; i < icon_sizes.size(); ++i) {
        icons[i] = draw_icon(icon_sizes[i]);
        images[i] = GLFWimage{icons[i].size, icons[i].size, icons[i].rgba.data()};
    }
    glfwSetWindowIcon(window, static_cast<int>(images.size()), images.data());  // GLFW copies the pixels
}

}  // namespace

OpenedWindow open_desktop_window(const WantedWindow& wanted) {
    glfwSetErrorCallback(remember_glfw_error);
    if (!glfwInit()) return OpenedWindow{nullptr, "no display: " + describe_last_error()};

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    // The interface is flat: no depth or stencil buffer to allocate.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    // Hidden until it stands at its final place, and sized by this program in physical pixels.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, wanted.class_name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "pyrelite");

    // Sized for the interface scale of the primary monitor, where it opens.
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const WindowRect first_guess = monitor ? placement_on(monitor, nullptr, wanted.width, wanted.height, monitor_scale(monitor))
                                           : WindowRect{0, 0, wanted.width, wanted.height};
    last_glfw_error = {};
    GLFWwindow* window = glfwCreateWindow(first_guess.width, first_guess.height, wanted.title.c_str(), nullptr, nullptr);
    if (!window) {
        const bool no_context =
            last_glfw_error.code == GLFW_VERSION_UNAVAILABLE || last_glfw_error.code == GLFW_API_UNAVAILABLE ||
            last_glfw_error.code == GLFW_FORMAT_UNAVAILABLE;
        std::string error = (no_context ? "no OpenGL 3.3 core context: " : "cannot create the window: ") +
                            describe_last_error();
        glfwTerminate();
        return OpenedWindow{nullptr, error};
    }

    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    if (monitor) {
        // Now that the window exists, the window manager can tell the size of its frame.
        const WindowRect rect = placement_on(monitor, window, wanted.width, wanted.height, monitor_scale(monitor));
        glfwSetWindowSize(window, rect.width, rect.height);
        glfwSetWindowPos(window, rect.x, rect.y);
    }
    set_icon(window);
    return OpenedWindow{std::make_unique<GlfwWindow>(window, wanted.width, wanted.height), {}};
}

const char* const window_requirements = "a display and OpenGL 3.3";

void tell_user(const std::string& text, Message kind) {
    (kind == Message::error ? std::cerr : std::cout) << text << std::flush;
}

}  // namespace pyrelite
