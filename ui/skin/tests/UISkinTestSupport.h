// Helpers of the skin model tests.
#pragma once

#include "ui/skin/UIDescriptionOptions.h"

// Sets the description option word for one test and restores it afterwards.
class UIOptionsScope
{
public:
    explicit UIOptionsScope(uint32 options) : saved(UIDescriptionOptions) { UIDescriptionOptions = options; }
    ~UIOptionsScope() { UIDescriptionOptions = saved; }

private:
    uint32 saved;
};
