#include "ui/views/display/UImagePreview.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "platform/files/FPath.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/display/UImageView.h"

#include <cstring>

namespace {

// The options the preview loads its pictures with.
const int32 kPreviewLoadOptions = 24;

} // namespace

UImagePreview::UImagePreview() : UView(URect(0, 0, kWidth, kHeight)), image(nullptr)
{
    UScheme* scheme = getScheme();
    const int32 inset = 2 * (scheme ? scheme->getMetric(0) : 0);
    image = new UScaledImage(URect(inset, inset, kWidth - inset, kHeight - inset), nullptr, UScaledImage::kKeepAspect);
    image->setAttach(UView::kAttachAll);
    addView(image);
}

int32 UImagePreview::handleMessage(FMessage& message)
{
    if (!message.isNamed("FileSelector"))
        return 0;
    CmString* type = cmCast<CmString>(message.getObject("Type"));
    if (!type)
        return -1;
    if (std::strcmp(type->getText(), "NewSelectedPath") != 0)
        return 1;
    FPath* path = cmCast<FPath>(message.getObject("SelectedPath"));
    if (!path)
        return 1;
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(path, kPreviewLoadOptions));
    if (bitmap->getBits()) {
        bitmap->setAlpha(255);
        image->setBitmap(bitmap.get());
        image->invalidate();
    }
    return 1;
}
