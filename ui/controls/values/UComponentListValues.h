// Choices among the components of a category and among the modules a scanner keeps, as string list
// values for option menus and lists.
#pragma once

#include "core/CmTypes.h"

class FComponentRegistry;
class FModuleScanner;
class UStringListValue;

// The names of the category's components in the registry's order (the registry scans for modules first);
// a new value for the caller, or null when the category has none.
UStringListValue* createComponentListValue(FComponentRegistry& registry, const char* category);
// The given text and the separator entry "~-~" (only when a text is given), then the name of each module
// in the scanner's order; a new value for the caller.
UStringListValue* createModuleListValue(const FModuleScanner& scanner, const char* text);
