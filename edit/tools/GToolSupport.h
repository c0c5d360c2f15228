// Small helpers of the tool classes.
#pragma once

#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"

class UBitmap;

namespace edit_tools {

// The named bitmap of the current skin description (not counted); null without skin or bitmap.
inline UBitmap* skinBitmap(const char* name)
{
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    return description ? description->getBitmap(name, true) : nullptr;
}

} // namespace edit_tools
