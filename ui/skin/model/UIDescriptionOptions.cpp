/*
 * Defines the process-wide option word, starting with every option but kUIDeliverComments set.
 */
#include "ui/skin/model/UIDescriptionOptions.h"

uint32 UIDescriptionOptions = kUIResetDefaultScheme | kUIProcessIncludes | kUISortedSections | kUITranslateTitles;
