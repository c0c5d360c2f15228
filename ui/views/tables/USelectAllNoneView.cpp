/*
 * Adds two selection commands to a context menu and carries them out when the menu reports the
 * choice. Both messages arrive in one handler: the first adds the items with their tags, the
 * second acts on the tag. A bit set, when given, takes precedence over the matrix view's own
 * selection in both steps.
 */
#include "ui/views/tables/USelectAllNoneView.h"

#include "app/UContextMenu.h"
#include "core/CmBitSet.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "ui/views/tables/UMatrixView.h"

namespace {

const UTranslatableText kSelectAll = {"Select All"};
const UTranslatableText kSelectNone = {"Select None"};

} // namespace

USelectAllNoneView::USelectAllNoneView(UMatrixView* matrixView, CmBitSet* bitSet)
    : view(matrixView), bits(bitSet)
{
    URect bounds;
    if (view)
        setFrame(view->getFrameBounds(bounds), false);
    setFlag(kVisible, true);
    setAttach(kAttachAll);
}

int32 USelectAllNoneView::handleMessage(FMessage& message)
{
    if (message.isNamed("ContextMenu")) {
        UContextMenu* menu = cmCast<UContextMenu>(message.getObject("ContextMenu"));
        if (!menu || !message.getObject("Where") || (!bits && !view))
            return -1;
        bool all = false;
        bool none = false;
        // An empty set or list gives 0 == 0 and also counts as empty, so both items end up
        // disabled.
        if (bits) {
            all = bits->countSet() == bits->getBitCount();
            none = bits->isEmpty();
        } else {
            all = view->getSelection().count() == view->getRowCount();
            none = view->getSelection().isEmpty();
        }
        // The separator is added only below existing items. It has tag 0 like Select All, but gets
        // null where the items get this view.
        if (menu->getItemCount() > 0)
            menu->addItem("~-~", 0, nullptr);
        if (UMenuItem* item = menu->addItem(kSelectAll.getText(), kSelectAllTag, this))
            item->setEnabled(!all);
        if (UMenuItem* item = menu->addItem(kSelectNone.getText(), kSelectNoneTag, this))
            item->setEnabled(!none);
        return 2;
    }
    if (message.isNamed("MenuSelect")) {
        const int64 tag = message.getInt("Tag");
        if (tag == kSelectAllTag || tag == kSelectNoneTag) {
            if (bits)
                tag == kSelectAllTag ? bits->setAll() : bits->clearAll();
            else if (view)
                tag == kSelectAllTag ? view->selectAll() : view->deselectAll();
            // A change to the bit set goes past the view, so the view is told to repaint here.
            if (view)
                view->invalidate();
        }
        return 1;
    }
    return 0;
}
