/*
 * Answers OLE's drag calls for one window. DragEnter finds or makes the current drag pack,
 * DragOver moves it and chooses the effect to show, and DragLeave or Drop ends the drag. The state
 * of the drag lives in the current UDragPack, which each step looks up anew; the target itself
 * holds just its window and a reference count.
 */
#include "ui/platform/input/UDropTarget.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>
#include <ole2.h>

namespace {

int32 modifierBits(DWORD keyState)
{
    return ((keyState & MK_SHIFT) ? UController::kShift : 0) | ((keyState & MK_ALT) ? UController::kAlt : 0) |
           ((keyState & MK_CONTROL) ? UController::kCtrl : 0);
}

// The answer limited to the effects the source allows.
void answerEffect(DWORD* effect, DWORD wanted)
{
    // The value comes in as the effects the source allows: with COPY (1) alone allowed, a wanted
    // MOVE (2) leaves 0, no drop.
    if (effect)
        *effect &= wanted;
}

} // namespace

HRESULT STDMETHODCALLTYPE UDropTarget::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE UDropTarget::AddRef() { return ULONG(InterlockedIncrement(&count)); }

ULONG STDMETHODCALLTYPE UDropTarget::Release()
{
    // Kept in a local, since the member is gone once the object has deleted itself.
    LONG left = InterlockedDecrement(&count);
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT STDMETHODCALLTYPE UDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL where, DWORD* effect)
{
    UDragPack* pack = UDragPack::getCurrent();
    if (pack && pack->hasFlag(UDragPack::kFromOutside)) {
        pack->leave(); // a drag from outside whose leave never came: this is a new drag
        pack = UDragPack::getCurrent();
    }
    if (pack)
        pack->incRef();
    else
        pack = new UDragPack(data);
    // The later steps reach the pack through getCurrent alone, so one that is not current is given
    // back here.
    if (UDragPack::getCurrent() != pack) {
        pack->decRef();
        return S_FALSE;
    }
    pack->enter(window, data);
    return DragOver(keyState, where, effect);
}

HRESULT STDMETHODCALLTYPE UDropTarget::DragOver(DWORD keyState, POINTL where, DWORD* effect)
{
    UDragPack* pack = UDragPack::getCurrent();
    if (!pack)
        return E_UNEXPECTED;
    int32 bits = modifierBits(keyState);
    pack->moveTo(UPoint(where.x, where.y), bits);
    DWORD wanted = DROPEFFECT_COPY;
    // A target view that has not accepted gets no drop; an accepted drag of the program's own is
    // copy or move as isCopy decides; the rest stays COPY.
    if (pack->getTargetView() && !pack->hasFlag(UDragPack::kAccepted)) {
        wanted = DROPEFFECT_NONE;
    } else if (pack->getTargetView() && !pack->hasFlag(UDragPack::kFromOutside)) {
        bool copy = pack->isCopy(bits);
        wanted = copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
        pack->noteStep(bits, copy);
    }
    answerEffect(effect, wanted);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE UDropTarget::DragLeave()
{
    UDragPack* pack = UDragPack::getCurrent();
    if (!pack)
        return E_UNEXPECTED;
    pack->leave();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE UDropTarget::Drop(IDataObject*, DWORD, POINTL where, DWORD* effect)
{
    UDragPack* pack = UDragPack::getCurrent();
    DWORD result = DROPEFFECT_NONE;
    if (pack) {
        switch (pack->drop(UPoint(where.x, where.y))) {
        case UDragPack::kMoved:
            result = DROPEFFECT_MOVE;
            break;
        case UDragPack::kCopied:
            result = DROPEFFECT_COPY;
            break;
        default:
            break;
        }
    }
    if (effect)
        *effect = result;
    // OLE sends no DragLeave after a Drop, so the pack is left here, after drop() has used it.
    DragLeave();
    return S_OK;
}

bool UDropTarget::registerWindow(UWindow* window)
{
    HWND handle = window ? window->getWindowHandle() : nullptr;
    if (!handle)
        return false;
    UDropTarget* target = new UDropTarget(window);
    bool registered = RegisterDragDrop(handle, target) == S_OK;
    // A successful registration holds its own reference, so this gives up the creator's; after a
    // failure it is the last one and deletes the target.
    target->Release();
    return registered;
}

void UDropTarget::revokeWindow(HWND__* handle)
{
    if (handle)
        RevokeDragDrop(handle);
}
