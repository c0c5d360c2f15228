#include "ui/platform/dialogs/UStandardDialog.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/UValue.h"

CM_REGISTER_CLASS(UStandardDialog, 0);

namespace {

const char* ustandardTitle(const char* title, UView* content)
{
    if (title)
        return title;
    return content ? content->getTitle().text() : "";
}

} // namespace

UStandardDialog::UStandardDialog(UView* content, uint32 dialogStyle, bool withCancel, const char* title,
                                 const char* helpKey, CmObject* windowController)
    : UModalDialog(content ? content->getFrame() : URect(), dialogStyle, ustandardTitle(title, content)),
      withCancel(withCancel)
{
    if (windowController)
        setController(windowController);
    bool skinned = isSkinned();
    int32 m = skinned ? 0 : getMetric(0);
    int32 bh = skinned ? 0 : getMetric(1);
    int32 bw = getMetric(2);

    int32 width = getWidth();
    int32 height = getHeight();
    if (content) {
        URect placed(m, m, m + content->getFrame().getWidth(), m + content->getFrame().getHeight());
        width = placed.getWidth();
        height = placed.getHeight();
        content->setFrame(placed, false);
        content->setAttach(UView::kAttachAll);
    }
    setLayoutSuspended(true);
    width += m;
    height += bh + 2 * m;
    int32 n = 1 + (withCancel ? 1 : 0) + (helpKey ? 1 : 0);
    int32 minimum = (n + 1) * m + n * bw;
    if (width < minimum)
        width = minimum;
    setWindowSize(UPoint(width, height));
    setLayoutSuspended(false);
    if (content)
        addView(content);

    addStandardButtons(1, withCancel ? -1 : kNoCancel);
    if (content)
        setSettingsName(content->getClassName());
    setSizeLimits(URect(getWidth(), getHeight(), 0x7FFFFFFF, 0x7FFFFFFF));
}

bool UStandardDialog::run(UView* content, uint32 dialogStyle, bool withCancel, const char* title)
{
    auto dialog = CmRef<UStandardDialog>::adopt(new UStandardDialog(content, dialogStyle, withCancel, title));
    dialog->runModal();
    return !withCancel || !dialog->cancelled;
}

int32 UStandardDialog::handleMessage(FMessage& message)
{
    if (message.isNamed("modal ok") || message.isNamed("modal cancel")) {
        cancelled = false;
        return 1;
    }
    return UModalDialog::handleMessage(message);
}

void UStandardDialog::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value || value->getValue() <= value->getMin()) {
        UModalDialog::update(subject, code);
        return;
    }
    if (value->getTag() == 1) {
        if (controller) {
            FMessage apply("modal apply");
            apply.setObject("Window", this, false);
            if (controller->handleMessage(apply) == -1)
                return;
        }
        cancelled = false;
        close();
    } else if (value->getTag() == -1) {
        incRef();
        requestClose();
        decRef();
    }
}
