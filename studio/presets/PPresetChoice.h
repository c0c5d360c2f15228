// The preset control of a device node: a value box that shows the name of the node's current preset.
// A click offers the presets: a small bank as a popup menu, a bank with sub-banks or many presets (or a
// node that asks for it) as a popup browser built from the skin template "PopupPresetBrowser", with the
// tree of banks and presets in its element "tree" and the filter field in its element "filter". With the
// rename style a double click renames the current preset in place. The control is the handler of the
// browser's template.
#pragma once

#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/text/UValueBox.h"

class GTreeViewer;
class PDeviceNode;
class PPresetChoiceInformer;
class UPoint;
class URect;

class PPresetChoice : public UValueBox, public UHandler
{
    CM_CLASS_UNREGISTERED(PPresetChoice, UValueBox)
public:
    enum : int32 {
        kRenameStyle = 0x800, // a double click renames the current preset in place
        kMenuLimit = 30,      // a bank without sub-banks and at most this many presets gets the menu
        kBrowserWidth = 230,
        kAboveGap = 18        // a browser above the press point ends this far above it
    };

    // Bound to the node's preset value (an empty text without one); not focusable.
    PPresetChoice(const URect& frame, int32 style, PDeviceNode* owner);
    // The same owner; informer and browser are made again when needed.
    PPresetChoice(const PPresetChoice& other);
    ~PPresetChoice();

    PDeviceNode* getOwner() const { return owner; }
    // Binds the control to the preset node's preset value; the informer of another value is dropped.
    void syncValue();
    // The menu or the browser; false without a preset bank, or when the menu chose nothing.
    bool doPresetChoice();
    // Opens the browser below the screen point, or above it when there is too little room below.
    void showBrowser(const UPoint& screenPoint);
    // Made on first need over the preset node's top bank.
    PPresetChoiceInformer* getInformer();
    // The tree viewer of the open browser; null while none is open.
    GTreeViewer* getTreeViewer() const;
    // The browser's frame (screen coordinates) for a press at the point on the screen: as high as the
    // room below (at most half the screen); above the point at half the screen's height when the room is
    // less than three tenths of it.
    static URect browserFrame(const UPoint& point, const URect& screen);

    bool onMouseDown(const UPoint& where) override;
    // Ends an in-place rename: not focusable again.
    void onFocusLost() override;

    //--- The handler of the browser's template.
    void retain() override { addRef(); }
    void releaseRef() override { release(); }
    CmObject* asObject() override { return this; }
    CmObject* getObjectByName(const char*) override { return nullptr; }
    // "tree": the tree view over the informer.
    UView* createView(UIElement* element, UIDescription* description) override;
    // "filter": the text edit shows the filter text and sends its edits to the informer.
    UView* viewCreated(UView* view, UIElement* element) override;

private:
    // The owner's preset node, else the owner.
    PDeviceNode* presetNode() const;
    void dropInformer();

    PDeviceNode* owner;             // not counted
    PPresetChoiceInformer* informer; // one reference
    GTreeViewer* treeViewer;        // the browser's; not counted
};
