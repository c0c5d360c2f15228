/*
 * Hands the whole local rectangle to the scheme's part drawing; without a scheme nothing is drawn,
 * yet the answer is still true.
 */
#include "ui/controls/menus/USeparator.h"

#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"

namespace {

const int32 kSeparatorPart = 17;

} // namespace

bool USeparator::drawBackground(const URect&)
{
    UScheme* scheme = getScheme();
    if (!scheme)
        return true;
    UDrawPort port(this);
    URect local;
    scheme->drawPart(port, getLocalRect(local), kSeparatorPart);
    return true;
}
