// View state persistence of UView: the frame of the stored tree and one record per persistent view below
// it, tied to its view by breadth-first order and depth.
#include "ui/views/layout/UView.h"

#include "persistence/attributes/FAttributes.h"
#include "ui/platform/drawing/URect.h"

#include <deque>
#include <vector>

namespace {

const char* const kViewStateFrame = "FrameRect";
const char* const kViewStateList = "SubViews";
const char* const kViewStateDepth = "View Depth";

// The persistent views below the root, breadth first over the child lists.
std::vector<UView*> viewStateCollect(const UView* root)
{
    std::vector<UView*> found;
    std::deque<const UView*> parents(1, root);
    while (!parents.empty()) {
        const UView* parent = parents.front();
        parents.pop_front();
        for (int32 i = 0; i < parent->countChildren(); ++i) {
            UView* child = parent->getChild(i);
            if (child->hasFlag(UView::kPersistent))
                found.push_back(child);
            if (child->countChildren() > 0)
                parents.push_back(child);
        }
    }
    return found;
}

} // namespace

bool UView::storeViewState(FAttributes& attributes)
{
    if (countChildren() == 0)
        return true;
    URect stored(frame);
    attributes.storeObject(kViewStateFrame, &stored);
    for (UView* view : viewStateCollect(this)) {
        FAttributes* entry = new FAttributes();
        view->storeAttributes(*entry);
        entry->setMemberInt(kViewStateDepth, view->getDepth());
        attributes.addSubAttributes(kViewStateList, entry);
    }
    return true;
}

bool UView::restoreViewState(FAttributes& attributes)
{
    if (countChildren() == 0)
        return true;
    URect stored;
    if (!attributes.restoreObject(kViewStateFrame, &stored))
        return false;
    bool resized = stored != frame;
    URect current(frame);
    if (resized)
        setFrame(stored, false);
    std::vector<UView*> views = viewStateCollect(this);
    if (attributes.getListCount(kViewStateList) == int32(views.size())) {
        attributes.resetList(kViewStateList); // a block read before starts from its first record again
        for (UView* view : views) {
            FAttributes* entry = attributes.getNextSubAttributes(kViewStateList);
            if (!entry)
                break;
            int64 depth = 0;
            bool matches = !entry->getInt64(kViewStateDepth, depth) || depth == view->getDepth();
            if (matches)
                view->restoreAttributes(*entry);
            entry->decRef();
            if (!matches)
                break;
        }
    }
    if (resized)
        setFrame(current, false);
    return true;
}
