#include "ui/views/display/UCustomImage.h"

#include "core/containers/CmArray.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIDescription.h"

#include <cstring>

namespace {

const char* const kPathKey = "Path";

} // namespace

UScaledBitmapCache::UScaledBitmapCache(UBitmap* source) : source(source), scaledSize(0, 0) {}

void UScaledBitmapCache::setSource(UBitmap* newSource)
{
    source = newSource;
    scaled = nullptr;
}

UBitmap* UScaledBitmapCache::getScaled(const UPoint& wanted)
{
    if (scaled && scaledSize == wanted)
        return scaled.get();
    scaledSize = wanted;
    scaled = nullptr;
    if (!source)
        return nullptr;
    if (source->getWidth() == wanted.h && source->getHeight() == wanted.v) {
        scaled = source;
        return scaled.get();
    }
    auto copy = CmRef<UDIBitmap>::adopt(new UDIBitmap(wanted, 24));
    if (!copy->getBits())
        return nullptr;
    URect from, to;
    source->getBounds(from);
    copy->getBounds(to);
    copy->copyFromBitmap(source.get(), from, to, 0);
    scaled = copy.get();
    return scaled.get();
}

UCustomImage::UCustomImage(const URect& frame, UBitmap* bitmap, int32 style, const char* name)
    : UImage(frame, bitmap), name(name ? name : ""), style(style),
      picture(CmRef<UScaledBitmapCache>::adopt(new UScaledBitmapCache(bitmap)))
{
}

UCustomImage::UCustomImage(const UCustomImage& other)
    : UImage(other), UIWizardListener(), name(other.name), style(other.style), picturePath(other.picturePath),
      picture(other.picture)
{
}

UCustomImage::~UCustomImage() {}

FNPath* UCustomImage::acceptedPath(UDragPack* pack)
{
    if (!pack)
        return nullptr;
    for (int32 i = 0; i < pack->getCount(); ++i) {
        auto path = CmRef<CmObject>::adopt(pack->getItemAs(i, "FNPath"));
        if (!path)
            continue;
        FNPath* file = static_cast<FNPath*>(path.get());
        CmArray types;
        types.setOwnership(CmContainer::kOwnsElements);
        UDIBitmap::getImporterTypes(&types, false);
        for (int32 t = 0; t < types.getCount(); ++t)
            if (file->getFileType().matches(*static_cast<FFileType*>(types.at(t)))) {
                file->incRef();
                return file;
            }
        return nullptr;
    }
    return nullptr;
}

bool UCustomImage::loadPicture(FNPath* path)
{
    if (!path)
        return false;
    auto read = CmRef<UDIBitmap>::adopt(new UDIBitmap(static_cast<FPath*>(path), 24));
    if (!read->getBits())
        return false;
    picture->setSource(read.get());
    picture->getScaled(picture->getScaledSize());
    picturePath = path;
    return true;
}

bool UCustomImage::acceptsDrag(const UPoint& where, UDragPack* pack)
{
    if (UWindow* window = getWindow()) {
        UPoint at(where);
        UPoint offset(0, 0);
        getWindowOffset(offset);
        at.h += offset.h;
        at.v += offset.v;
        UView* under = window->findViewAt(at, true);
        if (under && under != this && !under->isTypeOf("UImage") && !under->isTypeOf("UFrame"))
            return false;
    }
    auto path = CmRef<FNPath>::adopt(acceptedPath(pack));
    return path != nullptr;
}

bool UCustomImage::onDragOver(const UPoint&, UDragPack*) { return true; }

int32 UCustomImage::onDrop(const UPoint&, UDragPack* pack)
{
    auto path = CmRef<FNPath>::adopt(acceptedPath(pack));
    if (!path)
        return 0;
    if (loadPicture(path.get()))
        invalidate();
    return 2;
}

bool UCustomImage::drawBackground(const URect& updateRect)
{
    UDrawPort port(this);
    const URect& local = getSize();
    if (style & kScale) {
        UBitmap* scaled = picture->getScaled(UPoint(local.getWidth(), local.getHeight()));
        URect area(local);
        if (scaled && area.bound(updateRect))
            port.drawBitmapRect(scaled, area, area, getDrawMode());
    } else if (UBitmap* source = picture->getSource()) {
        URect area(0, 0, source->getWidth(), source->getHeight());
        if (area.bound(updateRect))
            port.drawBitmapRect(source, area, area, getDrawMode());
    }
    return true;
}

bool UCustomImage::attached(UView* parent)
{
    bool result = UImage::attached(parent);
    if (name.isEmpty()) {
        name = "UCustomImage";
        CmCString skinName;
        UIWizard* wizard = UIWizard::peekInstance();
        if (wizard && wizard->peekDescription() && wizard->peekDescription()->getInfo("Skin-Name", skinName) &&
            !skinName.isEmpty()) {
            name.append("\\");
            name.append(skinName.text());
        }
        for (UView* up = getParent(); up; up = up->getParent())
            if (std::strcmp(up->getClassName(), "UBaseView") == 0) {
                const CmCString& templateName = static_cast<UBaseView*>(up)->getTemplateName();
                if (!templateName.isEmpty()) {
                    name.append("\\");
                    name.append(templateName.text());
                }
                break;
            }
    }
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(name.text(), 0, false))
            if (CmObject* stored = group->readObject(kPathKey, "FNPath"))
                (void)loadPicture(static_cast<FNPath*>(stored)); // a picture that does not load: none shows
    return result;
}

bool UCustomImage::removed(UView* parent)
{
    FDefaultPool* pool = FDefaultPool::instance();
    if (picturePath && pool && !name.isEmpty()) {
        CmObject* copy = picturePath->clone();
        if (!pool->setObject(name.text(), kPathKey, copy, 0))
            copy->decRef();
    }
    return UImage::removed(parent);
}

void UCustomImage::descriptionChanged()
{
    FDefaultPool* pool = FDefaultPool::instance();
    if (pool && !name.isEmpty())
        pool->setObject(name.text(), kPathKey, nullptr, 0);
    picturePath = nullptr;
    if (picture->getSource() != getBitmap()) {
        picture->setSource(getBitmap());
        invalidate();
        if (UWindow* window = getWindow())
            window->redraw(true);
    }
}
