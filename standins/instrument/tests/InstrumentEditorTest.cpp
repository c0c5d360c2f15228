// The editor: its rectangle (13), the child window in the host's parent (14, 15), idle (19) and the
// parameters it draws with GDI.
#include "standins/instrument/ZolInstrumentEditorLayout.h"
#include "standins/instrument/tests/InstrumentTestSupport.h"

#include <cstring>

namespace instrument_test {
namespace {

// A hidden-from-the-user top-level window that stands for the host's editor window.
class ParentWindow
{
public:
    ParentWindow()
    {
        // STATIC is a class Windows provides, so nothing has to be registered first.
        handle = CreateWindowExA(0, "STATIC", "Editor host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        if (handle)
            ShowWindow(handle, SW_SHOWNOACTIVATE);
    }
    // Destroying a window destroys its children too; CloseAndEffectCloseDestroyTheChild uses this
    // to take an editor away without a close request.
    ~ParentWindow()
    {
        if (handle)
            DestroyWindow(handle);
    }
    HWND handle;
};

// Renders a window's client area through WM_PRINTCLIENT into a 32-bit DIB and reads its pixels.
class Snapshot
{
public:
    Snapshot(HWND window, int32_t w, int32_t h) : width(w), height(h)
    {
        BITMAPINFO bi;
        std::memset(&bi, 0, sizeof(bi));
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so row 0 is the top line and pixel() can
        // index with y * width. At 32 bits per pixel the rows need no padding.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        // SendMessage returns after the window has drawn, so the pixels show the state at this
        // moment, whatever repaints are pending.
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // GDI may batch drawing calls; without the flush the bits could be read before they are
        // written.
        GdiFlush();
    }
    ~Snapshot()
    {
        // The old bitmap goes back first, since a bitmap cannot be deleted while it is selected
        // into a device context.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // As a COLORREF (0x00BBGGRR).
    uint32_t pixel(int32_t x, int32_t y) const
    {
        // The top byte is unused in this format, so it is masked off before comparing.
        uint32_t p = bits[y * width + x] & 0x00FFFFFFu;
        // The bitmap holds red above blue and a COLORREF the reverse, so the outer bytes change
        // places: 0x112233 becomes 0x332211.
        return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }

private:
    int32_t width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    // Points into memory owned by the bitmap, so it is valid only until the destructor deletes
    // that.
    uint32_t* bits = nullptr;
};

class InstrumentEditor : public InstrumentFixture
{
};

TEST_F(InstrumentEditor, RectangleFollowsTheParametersOrTheSwitches)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    ZolRect* rect = nullptr;
    EXPECT_EQ(dispatch(e, kZolOpEditorGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    // Five rows of 20 pixels and 16 more give 116, so the height grows with the parameter count.
    EXPECT_EQ(rect->bottom, 16 + 20 * 5);
    EXPECT_EQ(rect->right, 320);

    configure("editor.width=500; editor.height=90");
    EXPECT_EQ(dispatch(e, kZolOpEditorGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->bottom, 90);
    EXPECT_EQ(rect->right, 500);

    configure("editor=0");
    // Cleared so that a pointer still null afterwards shows that the refused request wrote
    // nothing.
    rect = nullptr;
    EXPECT_EQ(dispatch(e, kZolOpEditorGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(dispatch(e, kZolOpEditorGetRect, 0, 0, nullptr), 0);
}

TEST_F(InstrumentEditor, OpensAChildWindowThatDrawsEveryParameter)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    ParentWindow parent;
    ASSERT_NE(parent.handle, nullptr);
    ZolRect* rect = nullptr;
    dispatch(e, kZolOpEditorGetRect, 0, 0, &rect);
    hook()->clearLog();
    TestHost::reset();

    EXPECT_EQ(dispatch(e, kZolOpEditorOpen, 0, 0, parent.handle), 1);
    // The state holds the window handle as a plain integer; 0 means that no editor is open.
    HWND child = reinterpret_cast<HWND>(static_cast<uintptr_t>(state(e).editorWindow));
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), parent.handle);
    EXPECT_NE(GetWindowLongA(child, GWL_STYLE) & WS_CHILD, 0);
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 116);
    // Opening twice keeps the one window.
    EXPECT_EQ(dispatch(e, kZolOpEditorOpen, 0, 0, parent.handle), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<uintptr_t>(state(e).editorWindow)), child);
    // The editor asks for idle calls when it opens.
    std::vector<HostCall> idle = TestHost::calls(kZolHostNeedsIdle);
    // The second open kept the window but asked the host again, hence two calls.
    ASSERT_EQ(idle.size(), 2u);
    EXPECT_EQ(idle[0].effect, e);

    // No idle call is needed before the snapshot, because the window draws afresh for it.
    e->setParameter(e, 2, 0.25f);
    Snapshot shot(child, 320, 116);
    // The starting values of program 0, with parameter 2 as just set. All lie strictly between 0
    // and 1, so every row has both a filled and an empty part to probe.
    const float values[5] = {0.75f, 0.5f, 0.25f, 0.125f, 0.5f};
    for (int32_t row = 0; row < 5; row++)
    {
        SCOPED_TRACE(row);
        int32_t y = zolinst::editorRowTop(row) + zolinst::kEditorRowHeight / 2;
        int32_t end = zolinst::editorBarEnd(values[row], 320);
        EXPECT_EQ(shot.pixel(zolinst::kEditorBarLeft, y), zolinst::kEditorBar);
        // The bar end is exclusive: the pixel before it is still filled and the one at it is
        // already track. The right edge of the track is checked in the same way.
        EXPECT_EQ(shot.pixel(end - 1, y), zolinst::kEditorBar);
        EXPECT_EQ(shot.pixel(end, y), zolinst::kEditorTrack);
        EXPECT_EQ(shot.pixel(zolinst::editorBarRight(320) - 1, y), zolinst::kEditorTrack);
        EXPECT_EQ(shot.pixel(zolinst::editorBarRight(320), y), zolinst::kEditorBackground);
        EXPECT_EQ(shot.pixel(zolinst::kEditorBarLeft - 1, zolinst::editorRowTop(row)), zolinst::kEditorBackground);
    }
    std::vector<ZolInstrumentLogEntry> paints = entriesOf(log(), kZolLogPaint);
    ASSERT_FALSE(paints.empty());
    // The paint entry gives 5 as its value, the same as the number of parameters.
    EXPECT_EQ(paints.back().value, 5);
}

TEST_F(InstrumentEditor, ClickSetsAParameterAndIdleRepaintsChanges)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    ParentWindow parent;
    ZolRect* rect = nullptr;
    dispatch(e, kZolOpEditorGetRect, 0, 0, &rect);
    ASSERT_EQ(dispatch(e, kZolOpEditorOpen, 0, 0, parent.handle), 1);
    HWND child = reinterpret_cast<HWND>(static_cast<uintptr_t>(state(e).editorWindow));
    UpdateWindow(child);

    // A click on the attack bar a quarter of the way along.
    int32_t width = zolinst::editorBarRight(320) - zolinst::kEditorBarLeft;
    // Integer division: if the layout changes to a bar width that 4 does not divide, x falls short
    // of the exact quarter and the check for 0.25 may fail.
    int32_t x = zolinst::kEditorBarLeft + width / 4;
    int32_t y = zolinst::editorRowTop(2) + 5;
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(e->getParameter(e, 2), 0.25f);
    // Outside every row: nothing changes.
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 2));
    EXPECT_EQ(e->getParameter(e, 0), 0.75f);

    // A change from outside is drawn on the next editor idle.
    UpdateWindow(child);
    hook()->clearLog();
    e->setParameter(e, 3, 1.0f);
    dispatch(e, kZolOpEditorIdle);
    // Idle only marks the window for repainting if something changed; this forces the paint at
    // once, so the test needs no message loop.
    UpdateWindow(child);
    EXPECT_EQ(entriesOf(log(), kZolLogPaint).size(), 1u);
    EXPECT_EQ(state(e).editorIdleCalls, 1);
    // Nothing changed: idle draws nothing.
    hook()->clearLog();
    dispatch(e, kZolOpEditorIdle);
    UpdateWindow(child);
    EXPECT_EQ(entriesOf(log(), kZolLogPaint).size(), 0u);
}

TEST_F(InstrumentEditor, CloseAndEffectCloseDestroyTheChild)
{
    ZolEffect* e = create();
    ASSERT_NE(e, nullptr);
    ParentWindow parent;
    // Without a parent the request answers 0 and no window is made.
    EXPECT_EQ(dispatch(e, kZolOpEditorOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(state(e).editorWindow, 0u);

    ASSERT_EQ(dispatch(e, kZolOpEditorOpen, 0, 0, parent.handle), 1);
    HWND child = reinterpret_cast<HWND>(static_cast<uintptr_t>(state(e).editorWindow));
    dispatch(e, kZolOpEditorClose);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(state(e).editorWindow, 0u);
    dispatch(e, kZolOpEditorClose);  // harmless when closed

    // Opening again after a close must work, and this time the effect's own close has to remove
    // the window.
    ASSERT_EQ(dispatch(e, kZolOpEditorOpen, 0, 0, parent.handle), 1);
    child = reinterpret_cast<HWND>(static_cast<uintptr_t>(state(e).editorWindow));
    dispatch(e, kZolOpClose);
    EXPECT_FALSE(IsWindow(child));
    made.clear();

    // A parent that goes away takes the child with it; the instrument forgets it.
    ZolEffect* f = create();
    ASSERT_NE(f, nullptr);
    {
        // The inner scope ends the parent's life before the check; no close request reaches the
        // effect.
        ParentWindow shortLived;
        ASSERT_EQ(dispatch(f, kZolOpEditorOpen, 0, 0, shortLived.handle), 1);
    }
    EXPECT_EQ(state(f).editorWindow, 0u);
}

TEST(InstrumentEditorUnload, UnloadingTheModuleTakesItsEditorWindowsAlong)
{
    ParentWindow parent;
    // The second round shows that the module can be loaded and its editor opened again after an
    // unload, with the same parent still alive.
    for (int32_t round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        LoadedModule m = loadModule("ZolInstrumentEntryUpper.dll");
        ASSERT_NE(m.hook, nullptr);
        ZolEffect* e = m.entry("MAIN")(TestHost::callback);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->dispatcher(e, kZolOpEditorOpen, 0, 0, parent.handle, 0.0f), 1);
        ZolInstrumentState s;
        ASSERT_EQ(m.hook->getState(e, &s), 1);
        HWND child = reinterpret_cast<HWND>(static_cast<uintptr_t>(s.editorWindow));
        UpdateWindow(child);
        EXPECT_TRUE(IsWindow(child));
        // The editor is deliberately still open here. Its window procedure lives in the module, so
        // a window that outlived the unload would call code that is gone. From here on neither e
        // nor the hook may be touched.
        FreeLibrary(m.handle);
        EXPECT_FALSE(IsWindow(child));
        WNDCLASSA wc;
        // The freed handle serves only as a lookup key: the window class registered under it must
        // be gone as well.
        EXPECT_FALSE(GetClassInfoA(m.handle, "ZolInstrumentEditor", &wc));
    }
}

} // namespace
} // namespace instrument_test
