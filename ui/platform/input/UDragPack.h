// A drag in progress: the data package that travels from the view that started the drag (or from
// another program) to the view under the mouse. The system's drag loop runs it; the drop target of the
// window under the mouse finds the view that takes part and talks to it through the view's drop
// operations. One drag exists at a time: the current pack is process-wide.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/input/UDataPackage.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <objidl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class UDragPack;
class UScroller;
class UView;
class UWindow;

// Draws a drag under the mouse in place of the default outline.
class UDragFeedback
{
public:
    virtual ~UDragFeedback() {}
    virtual void show(UDragPack* pack, UView* target) = 0;
    virtual void hide(UDragPack* pack, UView* target) = 0;
    virtual void update(UDragPack* pack, UView* target, const UPoint& where) = 0;
};

// Which modifier bits mean copy and which hold the drag to one axis.
class UDragKeySettings
{
public:
    virtual ~UDragKeySettings() {}
    virtual bool isCopy(int32 modifiers) = 0;
    virtual bool isConstraint(int32 modifiers) = 0;
};

class UDragPack : public UDataPackage
{
    CM_CLASS(UDragPack, UDataPackage)
public:
    enum Flags : uint32 {
        kFromOutside = 0x1,
        kConstrainFirst = 0x2,
        kVertical = 0x4,
        kConstrainSecond = 0x8,
        kHorizontal = 0x10,
        kAccepted = 0x20,
        kFeedbackShown = 0x40,
        kCopyAllowed = 0x80,
        kAxisPerMove = 0x100,
        kLastWasCopy = 0x200
    };
    // Options of an internal drag.
    enum Options : uint16 { kOptConstrain = 0x1, kOptConstrain2 = 0x2, kOptAxisPerMove = 0x4, kOptCopy = 0x8 };
    enum DropResult : int32 { kNothing = 0, kMoved = 1, kCopied = 2 };

    // An internal drag of `object` (retained; may be null) from the source view. The pack becomes the
    // current one when no other drag exists.
    UDragPack(CmObject* object, UView* source, uint16 options);
    // Data dragged in from another program: its file list, else its text.
    explicit UDragPack(IDataObject* data);
    ~UDragPack();

    int32 handleMessage(FMessage& message) override;
    // Always true.
    bool addItem(CmObject* item) override;
    // The target view going away is forgotten.
    void update(CmObject* subject, int32 changeCode) override;

    bool setDragRect(const URect& rect);
    URect getDragRect() const { return dragRect; }
    // Takes over the settings object; null: the Alt key copies, the Ctrl key constrains.
    void setKeyModifiers(UDragKeySettings* settings);
    // Takes over the feedback object; null: the default outline.
    void setFeedback(UDragFeedback* feedback);
    // Runs the drag loop (the system's, unless a test installed another); the drop result (0 when this
    // pack is not the current drag).
    int32 doDragDrop();
    // Runs a drag in place of the system's loop (tests script drags through it); null: the system's.
    // Answers the loop it replaces.
    typedef std::function<int32(UDragPack& pack)> DragLoop;
    static DragLoop setDragLoop(DragLoop loop);

    bool isSource(UView* view) const { return view && view == sourceView; }
    UView* getSourceView() const { return sourceView; }
    UView* getTargetView() const { return targetView; }
    UWindow* getWindow() const { return window.get(); }
    void getCurrentPoint(UPoint& out) const { out = currentPoint; }
    // Where the drag began: on the screen, and in the source view's coordinates.
    const UPoint& getStartPoint() const { return startPoint; }
    const UPoint& getStartInSource() const { return startInSource; }
    // The object whose press started the drag (set by its creator; not counted).
    CmObject* getReferenceObject() const { return referenceObject; }
    void setReferenceObject(CmObject* object) { referenceObject = object; }
    // The drop result of a drop that the drag loop delivers.
    void setDropResult(int32 result) { dropResult = result; }
    uint32 getFlags() const { return flags; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    int32 getModifiers() const { return modifiers; }
    int32 getDropResult() const { return dropResult; }
    IDataObject* getForeignData() const { return foreignData; }
    UScroller* getAutoScroller() const { return autoScroller; }

    // The copy decision and the constraint key on modifier bits (1 Shift, 2 Alt, 4 Ctrl).
    bool isCopy(int32 modifierBits) const;
    bool isConstraintKey(int32 modifierBits) const;

    // The drop target's steps.
    void enter(UWindow* window, IDataObject* data);
    // Moves the drag to a screen point with the modifier bits held now and finds the view that takes
    // part.
    void moveTo(const UPoint& screenPoint, int32 modifierBits);
    // Records the modifiers of a step; answers whether the copy decision or the modifiers changed.
    bool noteStep(int32 modifierBits, bool copy);
    // Hands the drag to the target; the drop result.
    int32 drop(const UPoint& screenPoint);
    // Leaves the target and the window and gives back one reference of the pack; a drag from outside
    // stops being the current one.
    void leave();

    // The current drag; null when none runs.
    static UDragPack* getCurrent();
    // The process-wide drag objects of an internal drag.
    static IDataObject* getDragDataObject();
    static IDropSource* getDropSource();

    // The drag image (the feedback object's, else the outline); a target that draws under a shown image
    // hides it around the drawing.
    void showFeedback();
    void hideFeedback();

private:
    UDragPack(const UDragPack&) = delete;
    void becomeCurrent();
    void readForeignData(IDataObject* data);
    void setTarget(UView* view);
    bool findTarget(UView* view, const UPoint& where);
    void leaveTarget(const UPoint& where);
    // While a button is held and the pointer rests near the edge of the scroll view around the target,
    // scrolls step by step, pumping the events between the steps.
    void autoScroll();
    void drawOutline();

    int32 modifiers;
    UDragFeedback* feedback;
    UDragKeySettings* keySettings;
    URect dragRect;
    UPoint currentPoint;
    UPoint startPoint;
    UPoint grabOffset;
    UPoint startInSource;
    UView* targetView;
    UView* sourceView;
    CmRef<UWindow> window; // held: the auto-scroll loop dispatches events meanwhile
    IDataObject* foreignData;
    UScroller* autoScroller;
    uint32 flags;
    int32 dropResult;
    STGMEDIUM fileMedium;
    CmObject* referenceObject = nullptr;
};

class CmString;

// Readers of dropped data, bounded by the block's size: the names of a file list (8-bit or wide; a name
// without its terminator inside the block ends the list; names of 260 bytes or more are left out) and
// the text up to its first zero byte as a new CmString (null when the text filter cannot read it).
void readDroppedFileList(const void* block, size_t size, std::vector<std::string>& names);
CmString* readDroppedText(const void* block, size_t size);
