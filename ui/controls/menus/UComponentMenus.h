// Menus of the components of a category and of the modules a scanner keeps: one item per entry, tagged with
// its index and aimed at a target that receives "MenuSelect".
#pragma once

#include "core/CmTypes.h"

class CmObject;
class FComponentRegistry;
class FModuleScanner;
class UMenu;

// One item per component of the category, in the registry's order (the registry scans for modules first):
// titled with the name, tagged with the index within the category, the class identifier as 32 hexadecimal
// digits in the item's name; a new menu for the caller, or null when the category has none.
UMenu* createComponentMenu(FComponentRegistry& registry, const char* category, CmObject* target);
// One item per module in the scanner's order: titled with the module's name, tagged with its index; a new
// menu for the caller.
UMenu* createModuleMenu(const FModuleScanner& scanner, CmObject* target);
