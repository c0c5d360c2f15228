/*
 * Lets other programs read an internal drag through OLE, and steers the system's drag loop from
 * the mouse buttons and the Escape key. A consumer lists the formats through the enumerator or
 * goes straight to GetData, which renders the pack's items anew on each call into a global memory
 * block that the receiver then owns. The data object may outlive the pack: once forgetPack has
 * run, it offers no formats and renders nothing. Enumerators work on a snapshot of the format list
 * and keep the data object alive. Each object starts with a count of one that belongs to its
 * creator, and its private destructor leaves Release as the way to end it.
 */
#include "ui/platform/input/UDragDataObject.h"

#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/convert/UConverter.h"
#include "platform/convert/UTextFilter.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UDragPack.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// Shared by the three QueryInterface methods. Callers name the interface as the template argument,
// so the stored pointer has that interface's type. A successful answer carries a new reference
// that the asker must release; a refused one clears the output, as COM requires.
template <class Interface> HRESULT answerInterface(Interface* self, REFIID wanted, REFIID own, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(wanted, IID_IUnknown) || IsEqualIID(wanted, own)) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Both collectFormats and renderText use this test, so CF_TEXT is listed exactly when renderText
// has an item to try. The export itself may still fail.
bool writesAsText(CmObject* item)
{
    return UConverter::instance()->canExport(item, &UTextFilter::getTextFileType());
}

// Returns a new movable block owned by the caller, or null on failure. The size must not be zero,
// because an empty movable block cannot be locked; both callers rule that out beforehand.
HGLOBAL globalCopy(const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    return block;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// UDropSource
//------------------------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE UDropSource::QueryInterface(REFIID iid, void** object)
{
    return answerInterface<IDropSource>(this, iid, IID_IDropSource, object);
}

ULONG STDMETHODCALLTYPE UDropSource::AddRef() { return ULONG(InterlockedIncrement(&count)); }

ULONG STDMETHODCALLTYPE UDropSource::Release()
{
    // The new count is kept in a local because the member can no longer be read after `delete
    // this`.
    LONG left = InterlockedDecrement(&count);
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT STDMETHODCALLTYPE UDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    // Other key bits are masked out: Shift with the left button is 4 | 1 = 5, and 5 & 3 leaves 1,
    // so the drag goes on; Shift alone leaves 0 and drops. Escape is tested first and so wins over
    // a release in the same step.
    if (!(keyState & (MK_LBUTTON | MK_RBUTTON)))
        return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE UDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

//------------------------------------------------------------------------------------------------------------
// UDragDataObject
//------------------------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE UDragDataObject::QueryInterface(REFIID iid, void** object)
{
    return answerInterface<IDataObject>(this, iid, IID_IDataObject, object);
}

ULONG STDMETHODCALLTYPE UDragDataObject::AddRef() { return ULONG(InterlockedIncrement(&count)); }

ULONG STDMETHODCALLTYPE UDragDataObject::Release()
{
    LONG left = InterlockedDecrement(&count);
    if (left == 0)
        delete this;
    return ULONG(left);
}

// Scans the whole pack and lists a format once, however many items support it, with text ahead of
// files. A string that exports as text plus two paths gives CF_TEXT, CF_HDROP.
void UDragDataObject::collectFormats(std::vector<CLIPFORMAT>& formats) const
{
    formats.clear();
    if (!pack)
        return;
    bool text = false, files = false;
    for (int32 i = 0; i < pack->getCount(); ++i) {
        CmObject* item = pack->getItem(i);
        text = text || writesAsText(item);
        files = files || item->isTypeOf("FNPath");
    }
    if (text)
        formats.push_back(CF_TEXT);
    if (files)
        formats.push_back(CF_HDROP);
}

// Builds a DROPFILES header followed by the names, each ended by a zero, and one more zero that
// closes the list. Items that are not paths are skipped. For C:\a and C:\b that is 20 + 5 + 5 + 1
// = 31 bytes.
HGLOBAL UDragDataObject::renderFileList() const
{
    std::string list;
    for (int32 i = 0; pack && i < pack->getCount(); ++i) {
        FNPath* path = static_cast<FNPath*>(pack->getItem(i, "FNPath"));
        if (!path)
            continue;
        list.append(path->getFullPathText().getText());
        list.push_back('\0');
    }
    if (list.empty())
        return nullptr;
    list.push_back('\0');
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header;
    std::memset(&header, 0, sizeof header);
    // The offset from the start of the block to the first name; fWide is FALSE because the names
    // are appended as 8-bit characters.
    header.pFiles = sizeof(DROPFILES);
    header.fNC = FALSE;
    header.fWide = FALSE;
    std::memcpy(&block[0], &header, sizeof header);
    block += list;
    return globalCopy(block.data(), block.size());
}

// Renders just the first item that the converters can write as text. If that export fails or comes
// out empty, the result is null and later items are not tried.
HGLOBAL UDragDataObject::renderText() const
{
    for (int32 i = 0; pack && i < pack->getCount(); ++i) {
        CmObject* item = pack->getItem(i);
        if (!writesAsText(item))
            continue;
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        stream->setFileType(UTextFilter::getTextFileType());
        if (!UConverter::instance()->exportObject(item, stream.get()) || stream->getSize() <= 0)
            return nullptr;
        return globalCopy(stream->getData(), size_t(stream->getSize()));
    }
    return nullptr;
}

HRESULT STDMETHODCALLTYPE UDragDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    HGLOBAL block = nullptr;
    if (format->cfFormat == CF_HDROP)
        block = renderFileList();
    else if (format->cfFormat == CF_TEXT)
        block = renderText();
    // Covers an unsupported format, a pack that is gone and a rendering that gave nothing.
    if (!block)
        return E_UNEXPECTED;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // With no release object set, the receiver frees the block itself through ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE UDragDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

// Judges by the format alone and does not look at the pack, so GetData can still fail for a format
// accepted here.
HRESULT STDMETHODCALLTYPE UDragDataObject::QueryGetData(FORMATETC* format)
{
    if (format && (format->cfFormat == CF_TEXT || format->cfFormat == CF_HDROP))
        return S_OK;
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE UDragDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE UDragDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE UDragDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** out)
{
    if (!out)
        return E_INVALIDARG;
    std::vector<CLIPFORMAT> formats;
    collectFormats(formats);
    *out = new (std::nothrow) UFormatEnumerator(this, formats, 0);
    return *out ? S_OK : STG_E_UNKNOWN;
}

HRESULT STDMETHODCALLTYPE UDragDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE UDragDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE UDragDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

//------------------------------------------------------------------------------------------------------------
// UFormatEnumerator
//------------------------------------------------------------------------------------------------------------

UFormatEnumerator::UFormatEnumerator(UDragDataObject* data, const std::vector<CLIPFORMAT>& formats, ULONG position)
    : count(1), data(data), formats(formats), position(position)
{
    // Balanced by the Release in the destructor; it keeps the data object valid for Clone even
    // after the consumer has let go of it.
    data->AddRef();
}

UFormatEnumerator::~UFormatEnumerator() { data->Release(); }

HRESULT STDMETHODCALLTYPE UFormatEnumerator::QueryInterface(REFIID iid, void** object)
{
    return answerInterface<IEnumFORMATETC>(this, iid, IID_IEnumFORMATETC, object);
}

ULONG STDMETHODCALLTYPE UFormatEnumerator::AddRef() { return ULONG(InterlockedIncrement(&count)); }

ULONG STDMETHODCALLTYPE UFormatEnumerator::Release()
{
    LONG left = InterlockedDecrement(&count);
    if (left == 0)
        delete this;
    return ULONG(left);
}

// Hands out as many entries as remain and answers S_FALSE when that is fewer than wanted. With two
// formats, Next(3) from the start fills 2 and gives S_FALSE. A null array copies nothing.
HRESULT STDMETHODCALLTYPE UFormatEnumerator::Next(ULONG wanted, FORMATETC* out, ULONG* fetched)
{
    ULONG done = 0;
    while (out && done < wanted && position < formats.size()) {
        FORMATETC& entry = out[done++];
        entry.cfFormat = formats[position++];
        entry.ptd = nullptr;
        entry.dwAspect = DVASPECT_CONTENT;
        entry.lindex = -1;
        entry.tymed = TYMED_HGLOBAL;
    }
    if (fetched)
        *fetched = done;
    return done == wanted ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE UFormatEnumerator::Skip(ULONG steps)
{
    // Cannot wrap, since position never passes the size. Comparing steps with the remainder also
    // avoids an overflowing sum: with two formats at position 1, Skip(2) finds 1 left, moves to
    // the end and answers S_FALSE.
    ULONG left = ULONG(formats.size()) - position;
    if (steps > left) {
        position = ULONG(formats.size());
        return S_FALSE;
    }
    position += steps;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE UFormatEnumerator::Reset()
{
    position = 0;
    return S_OK;
}

// The copy starts at the current position and then advances on its own, with its own reference to
// the data object.
HRESULT STDMETHODCALLTYPE UFormatEnumerator::Clone(IEnumFORMATETC** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) UFormatEnumerator(data, formats, position);
    return *out ? S_OK : E_OUTOFMEMORY;
}
