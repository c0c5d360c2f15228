// A view with a fixed header strip that expands to show a content view below it, built on demand from a
// named template, and collapses back to the header. The state can follow a linked value (0 collapsed,
// anything else expanded). Expand views under an ancestor that answers "UExpandViewAware" act as a group.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/views/layout/UView.h"

class UHandler;
class UValue;

class UExpandView : public UView
{
    CM_CLASS_UNREGISTERED(UExpandView, UView)
public:
    enum Style : int32 {
        kTitle = 1,         // a title label in the header
        kExchange = 2,      // a skin word; not tested here
        kStartExpand = 4,   // expands as soon as a template or content is set
        kStaticExpand = 8,  // collapsing keeps the content for the next expansion
        kTitleExpand = 16   // a click in the header strip toggles
    };
    // Builds the content of a template for a handler with the skin manager that built the view (the
    // view's builder; null: the current one); the skin layer installs its builder. The result is a new
    // reference for the caller, or null.
    typedef UView* (*TemplateBuilder)(CmObject* builder, const char* templateName, UHandler* handler, int32 option);
    static void setTemplateBuilder(TemplateBuilder builder);
    static TemplateBuilder getTemplateBuilder();

    UExpandView();
    // The frame's height becomes the collapsed height; a given value is shared and followed.
    UExpandView(const URect& frame, int32 style, const char* title, UValue* value);
    // Shares content, handler and value of the other view, each with a reference of its own.
    UExpandView(const UExpandView& other);
    ~UExpandView();

    // Ignored once a template name or handler is set; with kStartExpand the view expands.
    void setTemplate(const char* templateName, UHandler* handler);
    // The object that built the view, handed to the template builder (the view keeps a reference).
    void setBuilder(CmObject* object);
    CmObject* getBuilder() const { return builder.get(); }
    // Only while there is no content: takes over the caller's reference; with kStartExpand the view expands.
    void setContentView(UView* view);
    // False when there is nothing to show (expanding) or to hide (collapsing).
    bool setExpanded(bool expand);
    // The requested state by the group rule with the modifier keys held (Ctrl: this view only; Alt: the
    // whole group; expanding: this view, the rest of the group collapses).
    void toggleByGroupRule(bool expand, int32 modifiers);
    // The views of the group (the expand views below the nearest ancestor that answers
    // "UExpandViewAware"), added to the container; false when there is no group.
    bool collectGroup(CmContainer& container) const;

    bool isExpanded() const { return expanded; }
    int32 getCollapsedHeight() const { return collapsedHeight; }
    UView* getContentView() const { return content; }
    UValue* getValueObject() const { return value; }
    int32 getStyle() const { return style; }
    // The skin's name for the view, by which a handler that serves several expand views tells them apart
    // (the "Parent" of its "Reset State").
    void setIdentifier(const char* text) { identifier = text ? text : ""; }
    const CmCString& getIdentifier() const { return identifier; }

    void update(CmObject* subject, int32 changeCode) override;
    bool onMouseDown(const UPoint& where) override;
    bool containsView(const UView* view) const override;
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;

private:
    void applyFrame(const URect& next);

    int32 style;
    bool expanded;
    int32 collapsedHeight;
    UView* content;
    UHandler* handler;
    CmCString templateName;
    UValue* value;
    CmCString identifier;
    CmRef<CmObject> builder;
};
