// A tool decides what a mouse press in a viewer does: the viewer asks its tool for a gesture (a
// manipulator), runs it and lets the tool finish it. In between the tool gives the cursor, its icon and
// title for the tool box, its options (each with a title, a tag, an icon and a cursor), and the kind of
// selection it works on. The viewer keeps the tool's modifier mask up to date.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

class GManipulator;
class GViewer;
class UBitmap;
class UCursor;
class UPoint;

// One option of a tool. The option never holds its icon or cursor.
class GToolOption : public CmObject
{
    CM_CLASS_UNREGISTERED(GToolOption, CmObject)
public:
    GToolOption(const char* title, int32 tag, UBitmap* icon, UCursor* cursor);
    GToolOption(const GToolOption& other);
    ~GToolOption() {}

    const CmCString& getTitle() const { return title; }
    int32 getTag() const { return tag; }
    UBitmap* getIcon() const { return icon; }
    UCursor* getCursor() const { return cursor; }

private:
    CmCString title;
    int32 tag;
    UBitmap* icon;
    UCursor* cursor;
};

class GTool : public CmObject
{
    CM_CLASS_UNREGISTERED(GTool, CmObject)
public:
    enum Flags : uint32 {
        kSelectOrSize = 0x1, // set by the select and size tools
        kHidden = 0x2,       // no place in the tool box
        kCrossHair = 0x8     // the tool shows the cross-hair cursor
    };
    // Cursor modes: fixed cursors in place of the option's.
    enum CursorMode : int32 {
        kCursorSizeHorizontal = 1, kCursorSizeVertical, kCursorSizeNESW, kCursorSizeNWSE, kCursorPencil
    };

    explicit GTool(GViewer* viewer = nullptr);
    // The flags, the current option, the cursor mode and clones of the options; no modifiers, no viewer.
    GTool(const GTool& other);
    ~GTool() {}

    //--- Slots after those of CmObject.
    virtual GManipulator* createManipulator(GViewer* viewer, const UPoint& where);
    // The manipulator's apply.
    virtual bool finishManipulation(GManipulator* manipulator);
    // Announces the tool to a new viewer with "ToolConfigure" (unless the current option is -1).
    virtual void setViewer(GViewer* viewer);
    virtual GViewer* getViewer() const { return viewer; }
    virtual void mouseMoved(const UPoint& where, bool inside);
    // A new reference for the caller.
    virtual UCursor* getCursor(const UPoint& where);
    // The current option's icon (not counted).
    virtual UBitmap* getIcon();
    virtual const char* getTitle() { return nullptr; }
    virtual int32 getSelectionKind() { return 0; }
    virtual bool reservedQueryA() { return true; }
    virtual bool reservedQueryB() { return false; }
    // The untranslated command name; null when none.
    virtual const char* getName() { return nullptr; }
    // The current option becomes the tag; the tool signals a change and tells its viewer.
    virtual void setOption(int32 tag);

    // The option list takes the new option; the first option becomes the current one.
    void addOption(const char* title, int32 tag, UBitmap* icon, UCursor* cursor);
    int32 countOptions() const { return options.getCount(); }
    GToolOption* getOptionAt(int32 index) const;
    // The current option's icon (not counted); null when none.
    UBitmap* getOptionIcon() const;
    // The position of the current option; -1 when none.
    int32 getCurrentOptionIndex() const;
    int32 getCurrentOption() const { return currentOption; }
    bool hasOption(const char* title, int32 tag) const;
    void selectOptionAt(int32 index);
    // True when it changed.
    bool setCursorMode(int32 mode);
    int32 getCursorMode() const { return cursorMode; }

    uint32 getModifiers() const { return modifiers; }
    void setModifiers(uint32 mask) { modifiers = mask; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    bool showsCrossHair() const { return hasFlag(kCrossHair); }

protected:
    // "ToolConfigure" to the viewer with the current option and the tool.
    void configureViewer();
    // A named cursor of the table, with a reference for the caller.
    static UCursor* namedCursor(int32 id);

    uint32 modifiers;
    uint32 flags;
    GViewer* viewer;
    CmLinkedList options;
    int32 currentOption;
    int32 cursorMode;
};
