// Ready-made tables of one column of texts: the string list owns one string per row and keeps the
// selected row in an integer value a controller can observe; rows can be edited in place and a string
// "~-~" is drawn as a separator line. The translating list shows translations in alphabetical order and
// keeps each row's untranslated key.
#pragma once

#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"

#include <vector>

class CmContainer;
class CmIterator;

// A string with a number.
class CmStringWithId : public CmString
{
    CM_CLASS_UNREGISTERED(CmStringWithId, CmString)
public:
    CmStringWithId() : id(0) {}
    CmStringWithId(const char* text, int32 id) : CmString(text), id(id) {}
    CmStringWithId(const CmStringWithId& other) : CmString(other), id(other.id) {}

    int32 getId() const { return id; }

private:
    int32 id;
};

class UStringList : public UMatrixView
{
    CM_CLASS_UNREGISTERED(UStringList, UMatrixView)
public:
    enum Flags : int32 { kEditOnDoubleClick = 0x1, kEditOnClick = 0x2, kTranslate = 0x4 };
    // The room beside a string's text: the rows draw it 3 pixels in.
    enum : int32 { kTextRoom = 6 };
    // The separator line's string.
    static const char* const kSeparator;

    UStringList();
    // A header with the title when one is given; the height is cut to whole rows.
    UStringList(const URect& frame, uint64 style, int32 flags, const char* headerTitle);
    UStringList(const UStringList& other);

    int32 getStringCount() const { return strings.getCount(); }
    // The width that shows the widest string whole (as the list draws it), the frame and scroll bar
    // included.
    int32 getWidthForStrings() const;
    // An empty string for an index outside the list.
    CmCString getString(int32 index) const;
    void appendString(const char* text);
    // Before the index (0 .. count).
    void insertString(int32 index, const char* text);
    // Before the first string that compares greater (translated when the list translates).
    void addStringSorted(const char* text);
    void setString(int32 index, const char* text);
    void removeString(int32 index);
    // Takes out the strings at the rows (ascending, rows outside the list skipped) in one pass, as removing
    // each with `removeString`, last first, does; the number taken out.
    int32 removeStrings(const std::vector<int32>& rows);
    virtual void removeAll();
    // Copies of the container's strings replace the list's; the selection stays.
    void setStrings(const CmContainer& container);

    int32 getSelectedIndex() const { return selection.getValue(); }
    // Through the value's interface: its target hears of it.
    void setSelectedIndex(int32 index);
    void setTarget(CmObject* target, int32 tag) { selection.setTarget(target, tag, false); }
    UIntValue& getSelectionValue() { return selection; }
    void setFont(const UFont& value) { font = value; }
    const UFont& getFont() const { return font; }
    int32 getFlags() const { return listFlags; }
    void setBoldRow(int32 row) { boldRow = row; }
    int32 getBoldRow() const { return boldRow; }

    void selectRow(int32 row) override;
    void deselectRow(int32 row) override;
    void deselectAll() override;

protected:
    // The selection's maximum and the row count follow the strings; the column widens for the text.
    void afterChange(const char* text);
    void widen(const char* text);
    void clearSelection();

    CmArray strings; // owning; the rows reach their strings by index
    int32 boldRow;
    int32 listFlags;
    UIntValue selection;
    UFont font;
};

// The definition a string list makes for itself: draws the strings, opens the in-place editor, gives
// type-ahead the row texts and takes the edited text back.
class UStringListDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UStringListDef, UMatrixDef)
public:
    UStringListDef(CmArray* strings, UFont* font, bool translate);
    UStringListDef(const UStringListDef& other);
    ~UStringListDef();

    // The edited text replaces the selected string.
    void update(CmObject* subject, int32 changeCode) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    const char* getRowText(int32 row) override;
    void beginRows() override;
    void nextRow() override;
    void endRows() override;
    bool followsRows() const override { return true; }

private:
    UStringList* getList() const;

    CmArray* strings;
    UFont* font;
    CmIterator* iterator;
    CmObject* current;
    bool translate;
};

class UStringListWithTranslation : public UStringList
{
    CM_CLASS_UNREGISTERED(UStringListWithTranslation, UStringList)
public:
    UStringListWithTranslation() {}
    UStringListWithTranslation(const URect& frame, int32 style, const char* headerTitle);
    UStringListWithTranslation(const UStringListWithTranslation& other);

    // Shows the text (translated when asked) in alphabetical place; the key is the text itself when it is
    // translated, else the key given.
    void addString(const char* text, bool translate, const char* key);
    // The shown text, or the row's key; null outside the lists.
    const char* getString(int32 row, bool shown) const;
    void removeAll() override;

private:
    CmArray keys; // owning, in the order of adding
};
