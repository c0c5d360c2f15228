/*
 * Turns a Windows icon into a bitmap that can also draw itself as an icon. The constructors get a
 * handle from the system, a file or the caller and pass it to takeIcon, which settles the size,
 * paints the keyed picture and keeps a copy of the handle. Drawing uses that copy, and falls back
 * to the picture for the grey modes or when there is no icon or device context.
 */
#include "ui/platform/bitmaps/UIconBitmap.h"

#include "platform/files/FNPath.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/URect.h"

#include <windows.h>
#include <shellapi.h>

HICON UIconBitmap::loadStandard(int32 index, const UPoint& wanted)
{
    LPCSTR name = index == kQuestion      ? IDI_QUESTION
                  : index == kExclamation ? IDI_EXCLAMATION
                  : index == kAsterisk    ? IDI_ASTERISK
                                          : nullptr;
    if (!name)
        return nullptr;
    // LR_DEFAULTSIZE takes the system's icon size where the wanted size is 0, and LR_SHARED leaves
    // the handle with the system. That is why the constructors for standard icons do not destroy
    // it, while those for files do.
    return static_cast<HICON>(
        LoadImageA(nullptr, name, IMAGE_ICON, wanted.h, wanted.v, LR_SHARED | LR_DEFAULTSIZE));
}

HICON UIconBitmap::extract(FPath* file, int32 index)
{
    char path[MAX_PATH + 1] = {};
    if (file) {
        if (!file->isTypeOf("FNPath"))
            return nullptr;
        static_cast<FNPath*>(file)->getNativePath(path);
    } else {
        GetModuleFileNameA(UController::getInstanceHandle(), path, MAX_PATH);
    }
    if (!*path)
        return nullptr;
    // Starts null because ExtractIconExA can return a nonzero value without delivering an icon;
    // the result is then still null.
    HICON large = nullptr;
    if (ExtractIconExA(path, index, &large, nullptr, 1) == 0)
        return nullptr;
    return large;
}

void UIconBitmap::takeIcon(HICON found, bool sized)
{
    if (!sized && found) {
        ICONINFO info = {};
        if (GetIconInfo(found, &info)) {
            BITMAP picture = {};
            HBITMAP measured = info.hbmColor ? info.hbmColor : info.hbmMask;
            // An icon without colour bitmap keeps two masks stacked in one bitmap, so a 32 x 64
            // mask means a 32 x 32 icon.
            if (measured && GetObjectA(measured, sizeof(picture), &picture))
                size.set(picture.bmWidth, info.hbmColor ? picture.bmHeight : picture.bmHeight / 2);
            // GetIconInfo creates both bitmaps for its caller, so they are deleted here whether or
            // not they could be measured.
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
        }
    }
    // Needs the final size, so it comes after the measuring. The picture is filled with the key
    // colour before the icon is painted: whatever the icon leaves uncovered stays transparent, and
    // without an icon the whole picture does.
    createHandle();
    if (handle) {
        setTransparentColor(UColor(UColor::kGreen));
        UOffscreen offscreen(this);
        offscreen.setBrush(UBrush(UColor(UColor::kGreen)));
        offscreen.fillRect(URect(0, 0, size.h, size.v));
        if (found && offscreen.getDC())
            DrawIconEx(offscreen.getDC(), 0, 0, found, size.h, size.v, 0, nullptr, DI_NORMAL);
    }
    // The copy makes this object independent of the handle passed in, which may be shared, the
    // caller's, or destroyed right after this call.
    icon = found ? CopyIcon(found) : nullptr;
    noteChanged();
}

UIconBitmap::UIconBitmap(int32 standardIndex) : icon(nullptr)
{
    takeIcon(loadStandard(standardIndex, UPoint(0, 0)), false);
}

UIconBitmap::UIconBitmap(const UPoint& wanted, int32 standardIndex) : UBitmap(wanted), icon(nullptr)
{
    takeIcon(loadStandard(standardIndex, wanted), true);
}

UIconBitmap::UIconBitmap(HICON given) : icon(nullptr) { takeIcon(given, false); }

UIconBitmap::UIconBitmap(FPath* file, int32 iconIndex) : icon(nullptr)
{
    HICON found = extract(file, iconIndex);
    takeIcon(found, false);
    // The extracted icon is ours: only its copy is kept.
    if (found)
        DestroyIcon(found);
}

UIconBitmap::UIconBitmap(const UPoint& wanted, FPath* file, int32 iconIndex) : UBitmap(wanted), icon(nullptr)
{
    HICON found = extract(file, iconIndex);
    takeIcon(found, true);
    if (found)
        DestroyIcon(found);
}

UIconBitmap::UIconBitmap(const UIconBitmap& other)
    : UBitmap(other), icon(other.icon ? CopyIcon(other.icon) : nullptr)
{
}

UIconBitmap::~UIconBitmap()
{
    if (icon)
        DestroyIcon(icon);
}

bool UIconBitmap::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    // The grey rendering is made by the base class from the picture, not from the icon.
    if (mode == kGrayMode || mode == kGrayMode2)
        return UBitmap::draw(device, source, destination, mode);
    if (!icon || !device || !device->getDC())
        return blit(device, source, destination, mode);
    URect iconRect(0, 0, size.h, size.v);
    // Only the top-left of the source counts, and nothing is scaled. With source left 8 and
    // destination left 100 the icon starts at 92, and the clip to the destination cuts off its
    // first 8 columns.
    iconRect.offset(destination.left - source.left, destination.top - source.top);
    URect saved;
    device->getClipRect(saved);
    URect clip;
    if (iconRect.intersect(destination, clip) && !clip.isEmpty()) {
        URect limited;
        // The new clip lies within the device's current one, so the icon cannot paint outside what
        // was already allowed; the former clip is put back even when applyClip refuses.
        saved.intersect(clip, limited);
        device->setClipRect(limited);
        if (device->applyClip())
            DrawIconEx(device->getDC(), iconRect.left, iconRect.top, icon, size.h, size.v, 0, nullptr, DI_NORMAL);
        device->setClipRect(saved);
        device->applyClip();
    }
    return true;
}
