// Writes what the display shows as a PNG file, run under Wine on the display of the program it shows:
//   screen_grab.exe FILE.png [--wait-for TITLE | --wait-child CLASS] [--timeout MS] [--settle MS]
// With --wait-for it first waits until a visible top-level window whose title begins with TITLE is there,
// with --wait-child until a visible top-level window has a child window of the class (exit code 2 when
// none comes within the time); then it waits the settle time (1000 ms by default) for the windows to
// paint. Exit code 1: the file could not be written.
#include "tools/screengrab/PngFile.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Search {
    const char* prefix;     // title prefix, or null
    const char* childClass; // class of a child window, or null
    HWND found;
};

BOOL CALLBACK findWindow(HWND window, LPARAM data)
{
    Search* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window))
        return TRUE;
    bool match = false;
    if (search->prefix) {
        char title[256] = "";
        GetWindowTextA(window, title, sizeof title);
        match = std::strncmp(title, search->prefix, std::strlen(search->prefix)) == 0;
    } else if (search->childClass) {
        match = FindWindowExA(window, nullptr, search->childClass, nullptr) != nullptr;
    }
    if (match) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

bool grabScreen(const std::string& path)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
        const uint8_t* source = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            rgb[i * 3] = source[i * 4 + 2];
            rgb[i * 3 + 1] = source[i * 4 + 1];
            rgb[i * 3 + 2] = source[i * 4];
        }
        ok = pngfile::write(path, width, height, rgb);
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const char* waitFor = nullptr;
    const char* waitChild = nullptr;
    DWORD timeout = 120000;
    DWORD settle = 1000;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--wait-for"))
            waitFor = argv[i + 1];
        else if (!std::strcmp(argv[i], "--wait-child"))
            waitChild = argv[i + 1];
        else if (!std::strcmp(argv[i], "--timeout"))
            timeout = DWORD(std::atol(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--settle"))
            settle = DWORD(std::atol(argv[i + 1]));
    }
    if (waitFor || waitChild) {
        const DWORD start = GetTickCount();
        for (;;) {
            Search search = {waitFor, waitFor ? nullptr : waitChild, nullptr};
            EnumWindows(&findWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found)
                break;
            if (GetTickCount() - start > timeout)
                return 2;
            Sleep(200);
        }
        Sleep(settle);
    }
    return grabScreen(argv[1]) ? 0 : 1;
}
