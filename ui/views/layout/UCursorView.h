// A view that shows its cursor while the mouse is over it.
#pragma once

#include "ui/views/layout/UView.h"

class UCursor;

class UCursorView : public UView
{
    CM_CLASS(UCursorView, UView)
public:
    UCursorView();
    // The cursor (or null) is retained.
    UCursorView(const URect& frame, UCursor* cursor, const char* name = nullptr);
    // Holds its own reference to the same cursor.
    UCursorView(const UCursorView& other);
    ~UCursorView();

    // Hands the cursor, with a reference of its own, to setCursor; false without cursor.
    bool onMouseEnter(const UPoint& where) override;

    UCursor* getCursor() const { return cursor; }

private:
    UCursor* cursor;
};
