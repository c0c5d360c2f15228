/*
 * Turns a variable's value into the text that substitution inserts: 7 becomes "7", 2.5 becomes
 * "2.50", and a null text pointer gives the empty text.
 */
#include "ui/skin/builder/UIWizardVariable.h"

#include <cstdio>

void UIWizardVariable::formatValue(CmCString& out) const
{
    char buffer[64];
    switch (value.getKind()) {
    case kVariantText:
        out = value.getText() ? value.getText() : "";
        return;
    case kVariantInt:
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value.getInt()));
        out = buffer;
        return;
    case kVariantDouble:
        std::snprintf(buffer, sizeof buffer, "%.2f", value.getDouble());
        out = buffer;
        return;
    default:
        out = "";
        return;
    }
}
