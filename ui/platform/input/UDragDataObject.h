// The OLE objects of a drag: the drop source that tells the system's drag loop when to drop or cancel,
// the data object that offers an internal drag to other programs as a file list and as text, and the
// enumerator of its formats. Each is a COM object with a count of its own.
#pragma once

#include <objidl.h>
#include <oleidl.h>

#include <vector>

class UDragPack;

class UDropSource : public IDropSource
{
public:
    UDropSource() : count(1) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // Escape cancels; neither the left nor the right button down drops.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    ~UDropSource() {}
    LONG count;
};

class UDragDataObject : public IDataObject
{
public:
    // Holds the pack without a reference; the pack clears it when it goes.
    explicit UDragDataObject(UDragPack* pack) : count(1), pack(pack) {}

    void forgetPack() { pack = nullptr; }
    UDragPack* getPack() const { return pack; }
    // The formats the pack's items can be rendered in: CF_TEXT for an item the converters write as text,
    // CF_HDROP for a native path.
    void collectFormats(std::vector<CLIPFORMAT>& formats) const;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

private:
    ~UDragDataObject() {}
    HGLOBAL renderFileList() const;
    HGLOBAL renderText() const;

    LONG count;
    UDragPack* pack;
};

class UFormatEnumerator : public IEnumFORMATETC
{
public:
    // Holds the data object (with a reference) and the list of its formats.
    UFormatEnumerator(UDragDataObject* data, const std::vector<CLIPFORMAT>& formats, ULONG position);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, FORMATETC* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG steps) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    ~UFormatEnumerator();
    LONG count;
    UDragDataObject* data;
    std::vector<CLIPFORMAT> formats;
    ULONG position;
};
