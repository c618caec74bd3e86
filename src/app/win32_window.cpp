// The window on Windows: a Win32 window of the class "PyreliteWindowClass", per-monitor DPI aware,
// a Direct3D 11 device with a swap chain presenting with vertical sync, and the library's Win32 and
// Direct3D 11 back ends.
#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <backends/imgui_impl_dx11.h>
#include <backends/imgui_impl_win32.h>

#include "app/d3d11_preview_texture.h"
#include "app/resize_request.h"
#include "app/window_backend.h"
#include "app/window_placement.h"
#include "platform/windows/wide_text.h"

// The back end's message handler; its header leaves the declaration to the program, so that the
// header need not include <windows.h>.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace pyrelite {

namespace {

// Resource numbers of the icon groups in pyrelite.rc: the large icon and the small one.
constexpr int large_icon_resource = 107;
constexpr int small_icon_resource = 108;

constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;

// The background grey of the interface, so that a frame not yet covered by it shows the same colour.
constexpr float clear_grey = 0.051f;

std::string hresult_text(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// 1.0 at 96 DPI, computed as the single-precision product the style and fonts are scaled by.
float scale_of_dpi(UINT dpi) { return static_cast<float>(dpi) * (1.0f / 96.0f); }

template <typename T>
void release(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// The Direct3D 11 objects of the window.
struct GraphicsState {
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    IDXGISwapChain* swap_chain = nullptr;
    ID3D11RenderTargetView* render_target_view = nullptr;  // back buffer 0; made again after every resize
};

// A view of the swap chain's back buffer, or null when there is none (drawing is then skipped).
ID3D11RenderTargetView* create_render_target(const GraphicsState& graphics) {
    ID3D11Texture2D* back_buffer = nullptr;
    if (FAILED(graphics.swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back_buffer))) ||
        !back_buffer) {
        return nullptr;
    }
    ID3D11RenderTargetView* view = nullptr;
    if (FAILED(graphics.device->CreateRenderTargetView(back_buffer, nullptr, &view))) view = nullptr;
    back_buffer->Release();
    return view;
}

// A device of feature level 11.0 with a double-buffered swap chain for `window`. A machine whose
// graphics driver offers no such device (a server or a virtual machine without a GPU driver) gets
// Windows' software rasteriser, WARP: the window then costs processor time, which the frame pacing
// keeps small, but it opens. Returns the failure of the last attempt.
HRESULT create_device(HWND window, GraphicsState& graphics) {
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc.Width = 0;  // the client area's size
    desc.BufferDesc.Height = 0;
    desc.BufferDesc.RefreshRate.Numerator = 60;
    desc.BufferDesc.RefreshRate.Denominator = 1;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    const D3D_FEATURE_LEVEL wanted_level = D3D_FEATURE_LEVEL_11_0;
    HRESULT result = E_FAIL;
    for (const D3D_DRIVER_TYPE driver : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
        D3D_FEATURE_LEVEL level{};
        result = D3D11CreateDeviceAndSwapChain(nullptr, driver, nullptr, 0, &wanted_level, 1, D3D11_SDK_VERSION, &desc,
                                               &graphics.swap_chain, &graphics.device, &level, &graphics.context);
        if (SUCCEEDED(result)) return result;
        release(graphics.swap_chain);
        release(graphics.context);
        release(graphics.device);
    }
    return result;
}

// What Windows draws around the client area (title bar, borders) for a window of this style at `dpi`.
FrameExtents frame_extents(UINT dpi) {
    RECT rect{0, 0, 0, 0};
    if (!AdjustWindowRectExForDpi(&rect, window_style, FALSE, 0, dpi)) return {};
    return FrameExtents{-rect.left, -rect.top, rect.right, rect.bottom};
}

// The usable area of the monitor (without the task bar), or the whole desktop if it cannot be told.
ScreenRect work_area_of(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcWork;
        return ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    return ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The window's outer rectangle for a client area of `client` with `frame` around it.
RECT outer_rect(const WindowRect& client, const FrameExtents& frame) {
    return RECT{client.x - frame.left, client.y - frame.top, client.x + client.width + frame.right,
                client.y + client.height + frame.bottom};
}

class Win32Window final : public PlatformWindow {
public:
    Win32Window(HINSTANCE instance, std::wstring class_name, int design_width, int design_height)
        : instance_(instance),
          class_name_(std::move(class_name)),
          design_width_(design_width),
          design_height_(design_height) {}

    ~Win32Window() override {
        release_graphics();
        if (window_) {
            // From here on the window procedure handles messages without this object.
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
        UnregisterClassW(class_name_.c_str(), instance_);
    }

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, sized and centred for the primary monitor's scale, then the device.
    // Returns an empty text, or why there is no window.
    std::string open(const std::wstring& title) {
        // Hidden, on the primary monitor, so that its DPI is that monitor's; placed once it is known.
        window_ = CreateWindowExW(0, class_name_.c_str(), title.c_str(), window_style, 0, 0, design_width_,
                                  design_height_, nullptr, nullptr, instance_, nullptr);
        if (!window_) return "cannot create the window (error " + std::to_string(GetLastError()) + ")";
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        const UINT dpi = GetDpiForWindow(window_);
        const FrameExtents frame = frame_extents(dpi);
        const WindowRect client = place_window(work_area_of(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY)),
                                               design_width_, design_height_, scale_of_dpi(dpi), frame);
        move_to(outer_rect(client, frame));

        const HRESULT result = create_device(window_, graphics_);
        if (FAILED(result)) return "no Direct3D 11 device of feature level 11.0 (error " + hresult_text(result) + ")";
        graphics_.render_target_view = create_render_target(graphics_);
        preview_.attach(graphics_.device, graphics_.context);
        return {};
    }

    float content_scale() const override { return scale_of_dpi(GetDpiForWindow(window_)); }

    bool take_scale_change() override {
        const bool changed = scale_changed_;
        scale_changed_ = false;
        return changed;
    }

    // Sized for `scale` on the monitor it is on, where it stands now as far as that monitor's usable
    // area allows.
    void fit_to_scale(float scale) override {
        RECT now{};
        GetWindowRect(window_, &now);
        fit_at(scale, GetDpiForWindow(window_), now);
    }

    void show() override {
        // The show command of the program's start (normal, minimised, maximised), as the desktop asks.
        ShowWindow(window_, SW_SHOWDEFAULT);
        UpdateWindow(window_);
    }

    void init_backends() override {
        ImGui_ImplWin32_Init(window_);
        ImGui_ImplDX11_Init(graphics_.device, graphics_.context);
    }

    void shutdown_backends() override {
        ImGui_ImplDX11_Shutdown();
        ImGui_ImplWin32_Shutdown();
    }

    // The library's Win32 back end keeps only whether a button or key is down now, not the presses
    // in between: a press and its release handled before the same frame would make no click (a
    // quick click, or any click on a slow frame). So after a button or key message the messages
    // behind it wait in the queue until a frame has seen it.
    void poll_events() override {
        if (held_for_frame_) return;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) window_gone_ = true;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (is_button_or_key(message.message)) {
                held_for_frame_ = true;
                return;
            }
        }
    }

    void wait_events(double seconds) override {
        if (!(seconds > 0.0)) return;
        if (held_for_frame_) {
            // Messages are waiting but must not be handled yet: a plain sleep until the frame,
            // which input makes due within a fraction of a second.
            Sleep(static_cast<DWORD>(std::ceil(std::min(seconds, 0.1) * 1000.0)));
            return;
        }
        const DWORD milliseconds =
            std::isinf(seconds) ? INFINITE : static_cast<DWORD>(std::ceil(std::min(seconds, 86400.0) * 1000.0));
        // Returns as soon as a message is waiting, even one that arrived before this call.
        MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    bool take_input_seen() override {
        const bool seen = input_seen_;
        input_seen_ = false;
        return seen;
    }

    bool close_requested() const override { return close_requested_ || window_gone_; }

    void keep_open() override { close_requested_ = false; }

    void apply_pending_resize() override {
        const auto size = resize_.take();
        if (!size || !graphics_.swap_chain) return;
        // The back buffers can change size only while no view of them exists.
        release(graphics_.render_target_view);
        graphics_.swap_chain->ResizeBuffers(0, static_cast<UINT>(size->width), static_cast<UINT>(size->height),
                                            DXGI_FORMAT_UNKNOWN, 0);
        graphics_.render_target_view = create_render_target(graphics_);
    }

    void begin_frame() override {
        held_for_frame_ = false;
        ImGui_ImplDX11_NewFrame();
        ImGui_ImplWin32_NewFrame();
    }

    void fonts_changed() override {
        // Makes the device objects again, the font texture among them, from the fonts now in the atlas.
        ImGui_ImplDX11_CreateDeviceObjects();
    }

    void render(ImDrawData* draw_data) override {
        if (!graphics_.render_target_view) return;  // no back buffer to draw into after a failed resize
        graphics_.context->OMSetRenderTargets(1, &graphics_.render_target_view, nullptr);
        const float colour[4] = {clear_grey, clear_grey, clear_grey, 1.0f};
        graphics_.context->ClearRenderTargetView(graphics_.render_target_view, colour);
        ImGui_ImplDX11_RenderDrawData(draw_data);
    }

    void present() override {
        // Waits for one vertical blank where the display is paced; occluded or not, the result is ignored.
        if (graphics_.swap_chain) graphics_.swap_chain->Present(1, 0);
    }

    PreviewTexture& preview_texture() override { return preview_; }

    void release_graphics() override {
        // Views before what they view, the swap chain before the device it was made with.
        release(graphics_.render_target_view);
        preview_.release();
        preview_.attach(nullptr, nullptr);
        release(graphics_.swap_chain);
        release(graphics_.context);
        release(graphics_.device);
    }

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (ImGui::GetCurrentContext() && ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam)) return 1;
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return DefWindowProcW(window, message, wparam, lparam);
        return self->handle(message, wparam, lparam);
    }

private:
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        if (is_input(message)) input_seen_ = true;
        switch (message) {
            case WM_SIZE:
                // The buffers follow at the start of the next frame, to the last size reported by then.
                resize_.note(LOWORD(lparam), HIWORD(lparam), wparam == SIZE_MINIMIZED);
                return 0;
            case WM_SYSCOMMAND:
                // Alt, F10 and Alt+Space would put the window into menu mode; it has no menu.
                if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
                break;
            case WM_CLOSE:
                // Not destroyed here: the shell asks first during a run, and otherwise ends the frame
                // loop and shuts down in order, destroying the window last.
                close_requested_ = true;
                return 0;
            case WM_DPICHANGED: {
                // Moved to a monitor of another scale: the window takes the size of the interface at
                // the new scale where Windows suggests (under the pointer while it is dragged); the
                // shell rebuilds the fonts and the style for it in the next frame.
                const UINT dpi = HIWORD(wparam);
                fit_at(scale_of_dpi(dpi), dpi, *reinterpret_cast<const RECT*>(lparam));
                scale_changed_ = true;
                return 0;
            }
            case WM_DESTROY:
                // Only this object destroys the window, after clearing its pointer; anything else
                // destroying it ends the program.
                PostQuitMessage(0);
                return 0;
            default:
                break;
        }
        return DefWindowProcW(window_, message, wparam, lparam);
    }

    static bool is_button_or_key(UINT message) {
        return (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) ||
               (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK) ||
               (message >= WM_KEYDOWN && message <= WM_SYSKEYUP && message != WM_CHAR && message != WM_DEADCHAR &&
                message != WM_SYSCHAR && message != WM_SYSDEADCHAR);
    }

    // Messages after which the window should be drawn again soon: the user's input, and anything
    // that changes or uncovers what is shown.
    static bool is_input(UINT message) {
        return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
               (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_MOUSELEAVE ||
               message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_SIZE || message == WM_PAINT ||
               message == WM_DPICHANGED || message == WM_CLOSE || message == WM_ACTIVATE;
    }

    // Sizes the window for the interface at `scale` on the monitor under `where`, keeping its top
    // left corner at `where`'s unless that would put part of it outside the monitor's usable area.
    void fit_at(float scale, UINT dpi, const RECT& where) {
        const ScreenRect work = work_area_of(MonitorFromRect(&where, MONITOR_DEFAULTTONEAREST));
        const FrameExtents frame = frame_extents(dpi);
        const RECT fitted = outer_rect(place_window(work, design_width_, design_height_, scale, frame), frame);
        const int width = fitted.right - fitted.left;
        const int height = fitted.bottom - fitted.top;
        const int x = std::clamp(static_cast<int>(where.left), work.x, std::max(work.x, work.x + work.width - width));
        const int y = std::clamp(static_cast<int>(where.top), work.y, std::max(work.y, work.y + work.height - height));
        move_to(RECT{x, y, x + width, y + height});
    }

    void move_to(const RECT& rect) {
        SetWindowPos(window_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HINSTANCE instance_;
    std::wstring class_name_;
    int design_width_;
    int design_height_;
    HWND window_ = nullptr;
    GraphicsState graphics_;
    D3D11PreviewTexture preview_;
    ResizeRequest resize_;
    bool input_seen_ = true;  // the first frame is due at once
    bool close_requested_ = false;  // WM_CLOSE: the user's request, which the shell may withdraw
    bool window_gone_ = false;      // WM_QUIT: the window was destroyed, and the program must end
    bool scale_changed_ = false;
    bool held_for_frame_ = false;  // a button or key message was handled; the next waits for a frame
};

// The class's icons, from the executable's resources, at the sizes the primary monitor's DPI asks.
HICON load_icon(HINSTANCE instance, int resource, int width_metric, int height_metric) {
    const UINT dpi = GetDpiForSystem();
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                         GetSystemMetricsForDpi(width_metric, dpi),
                                         GetSystemMetricsForDpi(height_metric, dpi), LR_DEFAULTCOLOR));
}

}  // namespace

OpenedWindow open_desktop_window(const WantedWindow& wanted) {
    // The manifest asks for this too; the call covers a program started without it. A process
    // already made aware by the manifest refuses a second setting, which is fine.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring class_name = wide_from_utf8(wanted.class_name);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = Win32Window::window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = load_icon(instance, large_icon_resource, SM_CXICON, SM_CYICON);
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow, IDC_ARROW
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = class_name.c_str();
    window_class.hIconSm = load_icon(instance, small_icon_resource, SM_CXSMICON, SM_CYSMICON);
    RegisterClassExW(&window_class);  // a class left registered by an earlier window is just as good

    auto window = std::make_unique<Win32Window>(instance, class_name, wanted.width, wanted.height);
    const std::string error = window->open(wide_from_utf8(wanted.title));
    if (!error.empty()) return OpenedWindow{nullptr, error};
    return OpenedWindow{std::move(window), {}};
}

FontFiles find_interface_fonts() {
    FontFiles files;
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &folder))) {
        CoTaskMemFree(folder);
        return files;
    }
    const std::filesystem::path fonts(folder);
    CoTaskMemFree(folder);
    // The interface's faces first, then faces of the same kind that every Windows has had for long.
    auto first_existing = [&fonts](std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) {
            std::error_code error;
            const std::filesystem::path file = fonts / name;
            if (std::filesystem::is_regular_file(file, error)) return utf8_from_wide(file.wstring());
        }
        return std::string();
    };
    files.sans = first_existing({L"segoeui.ttf", L"tahoma.ttf", L"arial.ttf"});
    files.mono = first_existing({L"consola.ttf", L"lucon.ttf", L"cour.ttf"});
    return files;
}

const char* const window_requirements = "Direct3D 11";

void tell_user(const std::string& text, Message kind) {
    // A program started from the desktop has no standard streams; one started from a console, or
    // by a script with its output redirected, has.
    const HANDLE stream = GetStdHandle(kind == Message::error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (stream && stream != INVALID_HANDLE_VALUE) {
        (kind == Message::error ? std::cerr : std::cout) << text << std::flush;
        return;
    }
    MessageBoxW(nullptr, wide_from_utf8(text).c_str(), L"Pyrelite", MB_OK | (kind == Message::error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace pyrelite
