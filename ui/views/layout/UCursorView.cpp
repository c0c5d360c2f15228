/*
 * Keeps a counted reference to one cursor for the view's lifetime and sets that cursor when the
 * mouse enters.
 */
#include "ui/views/layout/UCursorView.h"

#include "core/CmClassRecord.h"
#include "ui/platform/input/UCursor.h"

CM_REGISTER_CLASS(UCursorView, 0);

UCursorView::UCursorView() : cursor(nullptr) {}

UCursorView::UCursorView(const URect& frame, UCursor* cursor, const char* name) : UView(frame, name), cursor(cursor)
{
    if (cursor)
        cursor->incRef();
}

UCursorView::UCursorView(const UCursorView& other) : UView(other), cursor(other.cursor)
{
    if (cursor)
        cursor->incRef();
}

UCursorView::~UCursorView()
{
    if (cursor)
        cursor->decRef();
}

bool UCursorView::onMouseEnter(const UPoint&)
{
    if (!cursor)
        return false;
    // The reference handed to setCursor is extra, so the view's own remains for the destructor.
    cursor->incRef();
    return setCursor(cursor);
}
