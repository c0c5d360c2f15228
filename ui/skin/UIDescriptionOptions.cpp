/*
 * Holds option bits shared by the whole program, starting with these four set.
 */
#include "ui/skin/UIDescriptionOptions.h"

uint32 UIDescriptionOptions = kUIResetDefaultScheme | kUIProcessIncludes | kUISortedSections | kUITranslateTitles;
