// The instrument's editor: a child window in the host's parent that shows every parameter of the current
// program as a name and a bar (drawn with GDI); a click on a bar sets the parameter.
#include "standins/instrument/ZolInstrument.h"
#include "standins/instrument/ZolInstrumentEditorLayout.h"
#include "standins/instrument/ZolInstrumentState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zolinst {

namespace {

const char kEditorClass[] = "ZolInstrumentEditor";
int32_t gEditorClassUsers = 0;

// The instrument pointer travels in the window's user data. It is null until WM_NCCREATE has
// stored it, hence the tests of inst.
LRESULT CALLBACK editorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Instrument* inst = reinterpret_cast<Instrument*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message)
    {
    case WM_NCCREATE:
    {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        break;
    }
    // paintEditor fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without an instrument, because they validate the
        // window; otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(window, &ps);
        if (inst)
            inst->paintEditor(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (inst)
            inst->paintEditor(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    {
        RECT client;
        GetClientRect(window, &client);
        int32_t x = static_cast<int16_t>(LOWORD(lParam));
        int32_t y = static_cast<int16_t>(HIWORD(lParam));
        int32_t row = editorRowAt(y);
        if (inst && row >= 0 && row < inst->parameterCount())
        {
            // In a window 320 wide the bar spans 120 to 312, so a click at x 216 gives 96 / 192 =
            // 0.5. A click left of the bar, on the name, gives 0.
            inst->setParameterValue(row, editorValueAt(x, client.right));
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case WM_NCDESTROY:
        // Reached with editor still set when the window goes without closeEditor, for example
        // along with its parent; the instrument must not keep the dead handle.
        if (inst && inst->editorWindow() == window)
            inst->editorDestroyed();
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Takes one share of the window class, registering it for the first user. A true answer must be
// paired with releaseEditorClass; on failure the share is taken back here.
bool useEditorClass()
{
    if (gEditorClassUsers++ > 0)
        return true;
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = editorWindowProc;
    wc.hInstance = moduleInstance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kEditorClass;
    if (RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        return true;
    gEditorClassUsers--;
    return false;
}

void releaseEditorClass()
{
    if (gEditorClassUsers > 0 && --gEditorClassUsers == 0)
        UnregisterClassA(kEditorClass, moduleInstance());
}

} // namespace

bool Instrument::openEditor(HWND parent)
{
    if (editor)
        return true;
    // useEditorClass comes last so that a bad parent takes no share of the class.
    if (!parent || !IsWindow(parent) || !useEditorClass())
        return false;
    int32_t width = rect.right - rect.left;
    int32_t height = rect.bottom - rect.top;
    // Without a usable rectangle the size follows the rows: 5 parameters need 16 + 20 * 5 = 116
    // pixels.
    if (width <= 0 || height <= 0)
    {
        width = 320;
        height = 16 + 20 * std::max(record.parameterCount, 1);
    }
    editor = CreateWindowExA(0, kEditorClass, "Zol Test Synth", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                             nullptr, moduleInstance(), this);
    if (!editor)
    {
        releaseEditorClass();
        return false;
    }
    editorDirty = false;
    return true;
}

void Instrument::closeEditor()
{
    if (!editor)
        return;
    HWND window = editor;
    // Cleared before DestroyWindow, so the WM_NCDESTROY it sends no longer matches this window.
    // The class is released last, since it can't be unregistered while a window of it exists.
    editor = nullptr;
    DestroyWindow(window);
    releaseEditorClass();
}

void Instrument::paintEditor(HDC dc)
{
    // Comes before the brushes are created, so a fault at this point leaves none of them behind.
    checkFault("paint");
    HWND window = editor;
    RECT client = {0, 0, 320, 16 + 20 * record.parameterCount};
    if (window)
        GetClientRect(window, &client);

    HBRUSH background = CreateSolidBrush(kEditorBackground);
    HBRUSH track = CreateSolidBrush(kEditorTrack);
    HBRUSH bar = CreateSolidBrush(kEditorBar);
    FillRect(dc, &client, background);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(230, 230, 230));
    int32_t drawn = 0;
    for (int32_t i = 0; i < record.parameterCount; i++)
    {
        // Rows that start below the client area are left out; one that is partly visible is still
        // drawn.
        int32_t top = editorRowTop(i);
        if (top >= client.bottom)
            break;
        char text[64];
        std::snprintf(text, sizeof(text), "%s %.2f", parameterName(i).c_str(), (double)parameterValue(i));
        TextOutA(dc, kEditorMargin, top, text, static_cast<int>(std::strlen(text)));
        RECT trackRect = {kEditorBarLeft, top + 2, editorBarRight(client.right), top + kEditorRowHeight - 4};
        FillRect(dc, &trackRect, track);
        RECT barRect = trackRect;
        // At width 320 a value of 0.5 ends the bar at 120 + 96 = 216. A value of 0 ends it at its
        // left edge, and the test below skips the fill.
        barRect.right = editorBarEnd(parameterValue(i), client.right);
        if (barRect.right > barRect.left)
            FillRect(dc, &barRect, bar);
        drawn++;
    }
    DeleteObject(background);
    DeleteObject(track);
    DeleteObject(bar);
    editorDirty = false;

    ZolInstrumentLogEntry e = makeEntry(kZolLogPaint, instanceNumber);
    // Logs the rows really drawn, which is less than the parameter count when the window is too
    // short.
    e.value = drawn;
    appendLog(e);
}

} // namespace zolinst
