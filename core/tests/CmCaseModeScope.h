// Gives the default case mode back as it was when the scope ends, whatever a test set meanwhile.
#pragma once

#include "core/CmStringBuffer.h"

struct CmCaseModeScope
{
    const bool was = CmStringBuffer::isCaseSensitiveDefault();
    ~CmCaseModeScope() { CmStringBuffer::setCaseSensitiveDefault(was); }
};
