// The option word of the skin description model.
#pragma once

#include "core/CmTypes.h"

enum UIDescriptionOption : uint32 {
    kUIResetDefaultScheme = 0x01,  // a top-level skin load resets the default scheme first
    kUIDeliverComments = 0x02,     // the skin reader keeps XML comments as comment elements
    kUIProcessIncludes = 0x04,     // the skin manager reads the header's include files
    kUISortedSections = 0x08,      // templates and resources are kept sorted by name
    kUITranslateTitles = 0x10      // titles and tips are translated when read
};

// Process-wide; 0x1D at start (bits 0, 2, 3 and 4). Read without synchronisation.
extern uint32 UIDescriptionOptions;
