// Skin variables nested in levels, each set to twelve copies of the one outside it (the outermost, "$0", to
// "x"): the innermost, "$<levels - 1>", names 12^(levels - 1) bytes. Small skins ask for long texts with them.
#pragma once

#include <string>

// The opening mutable elements of the levels; `close` takes their end tags.
inline std::string nestedSkinVariables(int levels, std::string& close)
{
    std::string open;
    close.clear();
    for (int level = 0; level < levels; ++level) {
        std::string setting = level == 0 ? "x" : "";
        for (int i = 0; level > 0 && i < 12; ++i)
            setting += "$" + std::to_string(level - 1);
        open += "<mutable variable='$" + std::to_string(level) + "' setting='" + setting + "'>";
        close += "</mutable>";
    }
    return open;
}
