// Test helper for the Windows window under Wine: finds a top-level window by its window class and
// title, as Windows itself knows them (an X window shows neither the class nor what the program
// asked for), and closes it the way the title bar's close button does.
// Usage: pyrelite-window-probe.exe find CLASS TITLE   prints "WIDTHxHEIGHT" of its client area
//        pyrelite-window-probe.exe close CLASS TITLE  sends it the close command
// Exits 1 when there is no such window, 2 on a wrong command line.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring wide(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(result.size() - 1);  // the terminating zero
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 4 ? argv[1] : "";
    if (command != "find" && command != "close") {
        std::fprintf(stderr, "usage: pyrelite-window-probe.exe find|close CLASS TITLE\n");
        return 2;
    }
    const HWND window = FindWindowW(wide(argv[2]).c_str(), wide(argv[3]).c_str());
    if (!window) {
        std::fprintf(stderr, "no window of class '%s' titled '%s'\n", argv[2], argv[3]);
        return 1;
    }
    if (command == "find") {
        RECT client{};
        GetClientRect(window, &client);
        std::printf("%ldx%ld\n", client.right - client.left, client.bottom - client.top);
        return 0;
    }
    // What the close button and Alt+F4 send; the window procedure turns it into WM_CLOSE.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}
