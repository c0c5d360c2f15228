// A table's column setup in the settings store: under the table's setup name, the key "ColumnListSetup"
// holds attributes with one "columns" entry per column in list order, each with its "width", "number"
// and "visible" (1 or 0). Applying a setup reorders the list by the stored numbers and takes the stored
// widths and visibility; columns the setup does not name follow in their previous order.
#pragma once

class UColumnList;

class UColumnSetup
{
public:
    // The store's key of a setup.
    static const char* const kKey;

    // Applies the setup stored under the name to the list; the list does not signal. False (nothing
    // changed) for an empty name or when no attributes are stored there. A stored value its field cannot
    // hold is refused: the column keeps its own.
    static bool apply(UColumnList* list, const char* name);
    // Stores the list's setup under the name, replacing an older one. False for an empty name or no list.
    [[nodiscard]] static bool store(UColumnList* list, const char* name);

private:
    UColumnSetup() = delete;
};
