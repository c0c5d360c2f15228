// The drop target that every program window registers: it hands the system's drag steps to the
// current drag pack (building one for data from another program), which finds the view under the
// mouse and talks to it.
#pragma once

#include <oleidl.h>

struct HWND__;
class UWindow;

class UDropTarget : public IDropTarget
{
public:
    explicit UDropTarget(UWindow* window) : count(1), window(window) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL where, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL where, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL where, DWORD* effect) override;

    UWindow* getWindow() const { return window; }

    // Registers a new drop target for the window's native window; false when the system refuses.
    static bool registerWindow(UWindow* window);
    static void revokeWindow(HWND__* handle);

private:
    ~UDropTarget() {}
    LONG count;
    UWindow* window;
};
