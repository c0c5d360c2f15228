// Writes what the display shows as a PNG file, run under Wine on the display of the program it shows:
//   screen_grab.exe FILE.png [--wait-for TITLE] [--timeout MS]
// With --wait-for it first waits until a visible top-level window whose title begins with TITLE is there
// (exit code 2 when none comes within the time). Exit code 1: the file could not be written.
#include "tools/screengrab/PngFile.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Search {
    const char* prefix;
    HWND found;
};

BOOL CALLBACK findWindow(HWND window, LPARAM data)
{
    Search* search = reinterpret_cast<Search*>(data);
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    if (IsWindowVisible(window) && std::strncmp(title, search->prefix, std::strlen(search->prefix)) == 0) {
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
    DWORD timeout = 120000;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--wait-for"))
            waitFor = argv[i + 1];
        else if (!std::strcmp(argv[i], "--timeout"))
            timeout = DWORD(std::atol(argv[i + 1]));
    }
    if (waitFor) {
        const DWORD start = GetTickCount();
        for (;;) {
            Search search = {waitFor, nullptr};
            EnumWindows(&findWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found)
                break;
            if (GetTickCount() - start > timeout)
                return 2;
            Sleep(200);
        }
        // Let the window finish painting.
        Sleep(1000);
    }
    return grabScreen(argv[1]) ? 0 : 1;
}
