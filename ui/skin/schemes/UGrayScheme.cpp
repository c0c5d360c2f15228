/*
 * Overrides the base scheme's virtual colour step, so a reset or a change of the system colours
 * lays down this palette again, while fonts and metrics follow the base class.
 */
#include "ui/skin/schemes/UGrayScheme.h"

namespace {

// Entries stand in ColorKey order: entry 0, kGray50, is the button face and entry 24, kLightBlue,
// the focus colour.
const UColor::Named kUGraySchemeColors[UScheme::kColorCount] = {
    UColor::kGray50,      UColor::kGray20,    UColor::kGray20,    UColor::kGray80,     UColor::kWhite,
    UColor::kGray80,      UColor::kBlack,     UColor::kGray20,    UColor::kGray70,     UColor::kBlack,
    UColor::kGray20,      UColor::kGray70,    UColor::kGray10,    UColor::kBlack,      UColor::kGray50,
    UColor::kGray20,      UColor::kGray80,    UColor::kGray50,    UColor::kGray50,     UColor::kGray50,
    UColor::kBlack,       UColor::kGray70,    UColor::kGray20,    UColor::kGray20,     UColor::kLightBlue,
    UColor::kRed,         UColor::kBlack,     UColor::kBlack,     UColor::kGray10,     UColor::kBlack,
    UColor::kBlue,        UColor::kLightBlue, UColor::kLightYellow, UColor::kBlack,    UColor::kGray20,
    UColor::kBlue,        UColor::kGray70,    UColor::kGray50,    UColor::kBlack};

} // namespace

bool UGrayScheme::initColors()
{
    for (int32 i = 0; i < kColorCount; ++i)
        setColor(i, UColor(kUGraySchemeColors[i]));
    return true;
}
