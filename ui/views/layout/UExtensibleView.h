// A view whose base view fills it and, while its value is above 0, an extension beside the base on one side,
// built on demand from a named template through the surrounding handler, optionally with a draggable
// separator between the two. It either shares its own area or grows itself and every ancestor up to the
// window; it remembers default and last sizes and the extension's view state in an attribute store, and
// stores the frames of both views with the window's view state.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/views/layout/UView.h"

class UHandler;
class UValue;

class UExtensibleView : public UView
{
    CM_CLASS_UNREGISTERED(UExtensibleView, UView)
public:
    enum Style : int32 {
        kSeparator = 0x1,      // "separator"
        kInverse = 0x2,        // "inv": the extension stretches, the base keeps its size
        kResize = 0x4,         // "resize": grows (with its ancestors) instead of sharing its area
        kTop = 0x8,            // "top"
        kBottom = 0x10,        // "bottom"
        kLeft = 0x20,          // "left"
        kRight = 0x40,         // "right"
        kFullSeparator = 0x80, // "full-sep"
        kResetSeparator = 0x100, // "reset-sep"
        kRememberExtension = 0x200 // "remember-ext"
    };
    // The smallest room the base keeps when the extension shares the view's area.
    enum : int32 { kMinBase = 10 };

    // The base view fills the view; a value above 0 extends at once.
    UExtensibleView(const URect& frame, UValue* value, int32 style, UView* base, UHandler* handler,
                    const char* templateName);
    // Shares value, base view and handler, each with a reference of its own; no extension.
    UExtensibleView(const UExtensibleView& other);
    ~UExtensibleView();

    void extend();
    void retract();
    // The object that built the view, handed to the template builder (the view keeps a reference).
    void setBuilder(CmObject* object);
    // The first child that is neither the base nor a separator; null when none.
    UView* findExtension() const;
    // Grows (shrinks) this view and every ancestor so that the frame becomes the target; the target's
    // right and bottom become what the window granted.
    void growTo(URect& target);

    UView* getBaseView() const { return base; }
    FAttributes& getSizes() { return sizes; }
    int32 getStyle() const { return style; }

    void update(CmObject* subject, int32 changeCode) override;
    // "BaseViewRect" and "ExtendedViewRect"; with "remember-ext" the remembered extension.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "Reset Position" from the separator puts the extension back to its default size.
    int32 handleMessage(FMessage& message) override;

private:
    // The side the extension takes: kLeft, kRight, kBottom, kTop (in that order of precedence), or 0.
    int32 side() const;
    bool horizontalAxis() const { return side() == kLeft || side() == kRight; }
    // The size along the axis (width for left and right) and across it.
    int32 alongAxis(const URect& r) const { return horizontalAxis() ? r.getWidth() : r.getHeight(); }
    int32 acrossAxis(const URect& r) const { return horizontalAxis() ? r.getHeight() : r.getWidth(); }
    // The extension lies after the separator (right, bottom).
    bool extensionAfter() const { return side() == kRight || side() == kBottom; }
    UView* findSeparator() const;
    static void growStep(UView* view, int32& dw, int32& dh);

    UValue* value;
    int32 style;
    FAttributes sizes;
    UView* base;
    UHandler* handler;
    CmCString templateName;
    CmRef<CmObject> builder; // the skin manager that built the view
};
