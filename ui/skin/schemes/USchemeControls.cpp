// The standard controls a scheme makes by kind.
#include "ui/skin/schemes/UScheme.h"

#include "app/help/UHelpButton.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/buttons/URadioButton.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/platform/drawing/URect.h"

UView* UScheme::createControl(int32 kind, const URect& frame, int32 style, UValue* value, const char* title)
{
    switch (kind) {
    case 0:
        return new UTextButton(frame, style, value, title);
    case 1:
        // The help button carries the text as its help key and takes the standard title.
        return new UHelpButton(frame, style, nullptr, title);
    case 2:
        return new UCheckBox(frame, value, title);
    case 3:
        return new URadioButton(frame, value, title);
    case 4:
        return new UScrollBar(frame, style != 0, value);
    case 5:
        return new USlider(frame, style, value);
    default:
        return nullptr;
    }
}
