// Writes what the display shows as a PNG file, run under Wine on the display of the program it shows:
//   screen_grab.exe FILE.png [--wait-for TITLE | --wait-child CLASS] [--timeout MS] [--settle MS]
// With --wait-for it first waits until a visible top-level window whose title begins with TITLE is there,
// with --wait-child until a visible top-level window has a child window of the class (exit code 2 when
// none comes within the time); then it waits the settle time (1000 ms by default) and until the screen
// stops changing (two pictures a second apart alike; at most 60 s more), so that a program still busy
// starting is shown once it has painted its windows. Exit code 1: the file could not be written.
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

// The screen's pixels as RGB rows; empty when they cannot be read.
std::vector<uint8_t> grabScreen(int& width, int& height)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<uint8_t> rgb;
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
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        rgb.resize(size_t(width) * size_t(height) * 3);
        const uint8_t* source = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            rgb[i * 3] = source[i * 4 + 2];
            rgb[i * 3 + 1] = source[i * 4 + 1];
            rgb[i * 3 + 2] = source[i * 4];
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rgb;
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
    int width = 0, height = 0;
    std::vector<uint8_t> picture = grabScreen(width, height);
    const DWORD stillSince = GetTickCount();
    while ((waitFor || waitChild) && !picture.empty() && GetTickCount() - stillSince < 60000) {
        Sleep(1000);
        std::vector<uint8_t> next = grabScreen(width, height);
        if (next == picture)
            break;
        picture.swap(next);
    }
    return !picture.empty() && pngfile::write(argv[1], width, height, picture) ? 0 : 1;
}
