// The importer registry of DIB bitmaps, loading through it and saving.
#include "core/containers/CmAssociation.h"
#include "core/containers/CmDictionary.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"
#include "ui/platform/bitmaps/UBitmapFileHandler.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UGraphicFileHandler.h"
#include "ui/platform/dialogs/UFileSelector.h"
#include "ui/platform/dialogs/UStandardDialog.h"
#include "ui/views/display/UImagePreview.h"

#include <windows.h>

namespace {

CmDictionary*& importerRegistry()
{
    static CmDictionary* registry = nullptr;
    return registry;
}

// Made on first use with the BMP handler in it.
CmDictionary& importers()
{
    CmDictionary*& registry = importerRegistry();
    if (!registry) {
        registry = new CmDictionary();
        registry->setOwnership(1);
    }
    // Called on each lookup and not just when the registry is made here, because registerImporter
    // may have made it first, without the BMP handler in it.
    registerBitmapFileHandler();
    return *registry;
}

// Falls back to the handler stored under the default importer type; the answer is null when that
// is not registered either.
UGraphicFileHandler* handlerFor(const FFileType& type)
{
    UGraphicFileHandler* handler = UDIBitmap::findImporter(type);
    return handler ? handler : UDIBitmap::findImporter(*UDIBitmap::getDefaultImporterType());
}

} // namespace

bool UDIBitmap::registerImporter(const FFileType& type, UGraphicFileHandler* handler)
{
    // Makes the dictionary itself instead of calling importers(), which would call
    // registerBitmapFileHandler and could loop back here. The ownership setting must match the one
    // there, since whichever runs first makes the registry.
    if (!importerRegistry()) {
        importerRegistry() = new CmDictionary();
        importerRegistry()->setOwnership(1);
    }
    auto key = new FFileType(type);
    // On failure both the key copy and the handler are released, so after a false the caller may
    // use the handler only if it holds another reference.
    if (!handler || !importerRegistry()->insert(key, handler)) {
        key->decRef();
        if (handler)
            handler->decRef();
        return false;
    }
    return true;
}

UGraphicFileHandler* UDIBitmap::findImporter(const FFileType& type)
{
    // No reference is added for the caller: the registry keeps the handler, so the pointer must
    // not be used after releaseImporters.
    return static_cast<UGraphicFileHandler*>(importers().lookup(&type));
}

FFileType* UDIBitmap::getDefaultImporterType()
{
    // One shared object, made on first use and kept; callers must not release it.
    static FFileType* type = new FFileType("Meta Bitmap Importer", "****", "*", "*", "image/***");
    return type;
}

void UDIBitmap::getImporterTypes(CmContainer* out, bool onlyWriters)
{
    if (!out)
        return;
    CmIterator* it = importers().newIterator();
    while (!it->done()) {
        auto entry = static_cast<CmAssociation*>(it->next());
        auto type = static_cast<FFileType*>(entry->getKey());
        auto handler = static_cast<UGraphicFileHandler*>(entry->getValue());
        if (type->isEqual(getDefaultImporterType()) || (onlyWriters && !handler->canWrite()))
            continue;
        // The keys belong to the registry, so the container gets a copy of its own, which is
        // released here if the container refuses it.
        auto copy = new FFileType(*type);
        if (!out->add(copy))
            copy->decRef();
    }
    delete it;
}

// The BMP registration is reset along with the registry, so that the next importers() call can put
// that handler into the new dictionary.
void UDIBitmap::releaseImporters()
{
    if (importerRegistry())
        importerRegistry()->decRef();
    importerRegistry() = nullptr;
    resetBitmapFileHandlerRegistration();
}

void UDIBitmap::loadFromStream(FStream* stream, int32 options)
{
    if (!stream)
        return;
    // The type found in the first bytes; the stream stays where it was.
    importers();
    int64 position = stream->tell();
    const FFileType* detected = detectFileType(stream);
    stream->seek(position, 0);
    // The type is stored on the stream because handlerFor looks there next; an undetected type
    // becomes the default one, which leads to the fallback handler. Without any handler the bitmap
    // stays 1 x 1 with no pixels.
    stream->setFileType(detected ? *detected : *getDefaultImporterType());
    if (UGraphicFileHandler* handler = handlerFor(stream->getFileType()))
        handler->read(this, stream, options, nullptr, 0);
}

// The handler is chosen by the file type of the path, not by the content as for streams. Each
// early return leaves a 1 x 1 bitmap without pixels.
UDIBitmap::UDIBitmap(FPath* file, int32 options) : UBitmap(UPoint(1, 1)), alpha(-1), pixels(nullptr), header(nullptr)
{
    if (!file)
        return;
    UGraphicFileHandler* handler = handlerFor(file->getFileType());
    if (!handler)
        return;
    FStream* stream = FNFileSystem::instance()->openStream(file, kStreamRead | kStreamShareRead, nullptr);
    if (!stream)
        return;
    handler->read(this, stream, options, nullptr, 0);
    stream->decRef();
}

UDIBitmap::UDIBitmap(FStream* stream, int32 options)
    : UBitmap(UPoint(1, 1)), alpha(-1), pixels(nullptr), header(nullptr)
{
    loadFromStream(stream, options);
}

UDIBitmap::UDIBitmap(int32 resourceId, HINSTANCE module, int32 options)
    : UBitmap(UPoint(1, 1)), alpha(255), pixels(nullptr), header(nullptr)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(10));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD length = found ? SizeofResource(module, found) : 0;
    // The stream takes an int32 length, so a larger resource is refused; one that is not found
    // gives no data and length 0.
    if (!data || length == 0 || length > 0x7FFFFFFF)
        return;
    auto stream = new FMemoryStream(data, int32(length));
    loadFromStream(stream, options);
    stream->decRef();
}

bool UDIBitmap::saveToStream(FStream* stream, bool interactive, int32 options)
{
    if (!stream)
        return false;
    UGraphicFileHandler* handler = findImporter(stream->getFileType());
    // Saving falls back to the BMP handler, not to the default importer type that loading falls
    // back to.
    if (!handler)
        handler = findImporter(getBitmapFileType());
    if (!handler)
        return false;
    if (interactive) {
        if (UView* optionsView = handler->getOptionsView()) {
            // The dialog runs before the handler writes, so cancelling leaves the stream's content
            // alone.
            if (!UStandardDialog::run(optionsView, 0, true, CmTranslation::translate("Image Options")))
                return false;
        }
    }
    if (handler->write(this, stream, options))
        return true;
    const char* text = handler->getErrorText();
    if (interactive && text && *text)
        UAlert::show(text);
    return false;
}

bool UDIBitmap::saveToFile(FPath* path, bool interactive, int32 options)
{
    if (!path)
        return false;
    // A whole new file replaces the target; a refused or failed write leaves it as it was.
    return FFileReplacement::write(path, [&](FStream& stream) {
        // saveToStream picks the handler by the stream's type, so the type has to be set first.
        stream.setFileType(path->getFileType());
        return saveToStream(&stream, interactive, options);
    });
}

namespace {

// The chosen path of a selector that ran (a reference for the caller), null when cancelled.
FPath* chosenPath(UFileSelector& selector)
{
    if (selector.run() < 1)
        return nullptr;
    FPath* path = selector.getPath(0);
    // The selector is released when the dialog method returns, so the path needs a reference of
    // its own to outlive it.
    if (path)
        path->addRef();
    return path;
}

} // namespace

FPath* UDIBitmap::openImageFileDialog(UWindow* owner, bool withPreview)
{
    auto types = CmRef<CmLinkedList>::adopt(new CmLinkedList());
    types->setOwnership(1);
    getImporterTypes(types.get(), false);
    // The index one past the last type selects "all types": with 5 types the entries are 0 to 4
    // and 5 is passed.
    auto selector = CmRef<UFileSelector>::adopt(
        new UFileSelector(UFileSelector::kFileOpen, nullptr, types.get(), types->getCount(), nullptr));
    selector->setOwnerWindow(owner);
    if (withPreview) {
        auto preview = CmRef<UImagePreview>::adopt(new UImagePreview());
        selector->setAddedView(preview.get());
    }
    return chosenPath(*selector);
}

FPath* UDIBitmap::saveImageFileDialog(UWindow* owner, FPath* initialPath, int32 flags)
{
    auto types = CmRef<CmLinkedList>::adopt(new CmLinkedList());
    types->setOwnership(1);
    getImporterTypes(types.get(), true);
    // The index counts within the filtered list, so it is searched after the types are collected;
    // without a BMP entry it stays at the first type.
    int32 bitmapIndex = 0;
    for (int32 i = 0; i < types->getCount(); ++i)
        if (static_cast<FFileType*>(types->at(i))->isEqual(&getBitmapFileType()))
            bitmapIndex = i;
    auto selector = CmRef<UFileSelector>::adopt(
        new UFileSelector(UFileSelector::kFileSave, nullptr, types.get(), bitmapIndex, nullptr));
    selector->setOwnerWindow(owner);
    if (cmCast<FNPath>(initialPath))
        selector->setInitialPath(initialPath);
    selector->options = flags;
    return chosenPath(*selector);
}
