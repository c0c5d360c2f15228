// The base of the skin description's elements: one element class per skin.xml tag. Elements are plain
// objects (no reference count) owned by their parent; an element's type is the index of its tag in the
// description's tag table.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmTArray.h"

#include <memory>
#include <vector>

class FStream;
class FXmlAttributeList;
class UIDescription;
class UIElement;
class UFont;

typedef CmTArray<UIElement*> UIElementArray;

// Per-class boilerplate of an element class: its tag index, the type test along the base classes and the
// factory of the tag table.
#define UI_ELEMENT(Name, Base, Type)                                                                         \
public:                                                                                                      \
    typedef Base Inherited;                                                                                  \
    enum : int32 { kType = Type };                                                                           \
    int32 getType() const override { return Type; }                                                         \
    bool isType(int32 type) const override { return type == Type || Base::isType(type); }                    \
    UIElement* newInstance() const override { return new Name(); }                                           \
    static UIElement* create() { return new Name(); }                                                        \
                                                                                                             \
private:

// The declarations of an element class that keeps attributes of its own: their text form (read from and
// written to the tag's attributes) and their compiled form.
#define UI_ELEMENT_STORED                                                                                    \
    void readAttributes(const FXmlAttributeList& attributes) override;                                      \
    void writeAttributes(FXmlAttributeList& attributes) const override;                                     \
    [[nodiscard]] bool readBinary(FStream& stream) override;                                                \
    [[nodiscard]] bool writeBinary(FStream& stream) const override;

class UIElement
{
public:
    enum : int32 { kType = 0 };

    explicit UIElement(const char* name = nullptr);
    // Destroys every child in order.
    virtual ~UIElement();

    // "name" and "data" (absent attributes give empty texts).
    virtual void readAttributes(const FXmlAttributeList& attributes);
    virtual void writeAttributes(FXmlAttributeList& attributes) const;
    // Second pass after loading: the children's `resolve` in order.
    virtual void resolve();
    // An element answering false is dropped by the reader.
    virtual bool isValid() const;
    // Content text; only the script element keeps it.
    virtual void setText(const char* text);
    virtual const char* getText() const;
    // The parent's description; the root answers its owner.
    virtual UIDescription* getDescription() const;
    // The compiled form: the name, then the data text.
    [[nodiscard]] virtual bool readBinary(FStream& stream);
    [[nodiscard]] virtual bool writeBinary(FStream& stream) const;
    virtual UIElement* newInstance() const;
    // The element alone as one empty tag with the attributes it writes that are not empty, unescaped.
    void toXmlTag(CmCString& out) const;
    virtual int32 getType() const;
    // True for the own tag index, those of the base classes, and 0.
    virtual bool isType(int32 type) const;

    static UIElement* create() { return new UIElement(); }

    // Tree. Names compare in the default case mode.
    void addChild(UIElement* child);
    // Kept in name order with the option kUISortedSections, appended otherwise.
    void addChildSorted(UIElement* child);
    // Puts the children other than comments in name order, children of an equal name in the order they
    // stood (as adding each with `addChildSorted` does), for many children at once; comments keep their
    // places.
    void sortChildrenByName();
    // Hands every child over in order and leaves none; the children are neither destroyed nor given a new
    // parent (the caller owns them from then on).
    std::vector<UIElement*> releaseChildren();
    // The index is clamped to 0..count.
    void insertChild(UIElement* child, int32 index);
    // The child is neither destroyed nor re-parented: the caller owns it.
    bool removeChild(UIElement* child);
    int32 removeChildrenOfType(int32 type);
    int32 indexOfChild(const UIElement* child) const;
    int32 countChildren() const { return children.getCount(); }
    UIElement* getChild(int32 index) const;
    const UIElementArray& getChildren() const { return children; }
    // Changes, process-wide unique, with every change of the children or of a child's name (0 before the
    // first): an index kept beside the children holds while it stays.
    uint64 getChildrenSerial() const { return childrenSerial; }
    UIElement* getParent() const { return parent; }
    void setParent(UIElement* element) { parent = element; }
    UIElement* getRoot();
    UIElement* findAncestor(int32 type) const;
    bool isAncestorOf(const UIElement* other) const;
    // Where a child of that name goes in a sorted section: after every child of an equal name.
    int32 findInsertIndex(const UIElement* child) const;

    // The order of names in sorted sections and lookups: the process-wide case mode, the empty name
    // (however held) before every other.
    static int32 compareNames(const CmCString& name, const char* text);

    // Lookups (null when nothing matches; type 0 stands for any element).
    static UIElement* findChild(const UIElement* container, const char* name, int32 type, bool recursive);
    static UIElement* findSorted(const UIElementArray& children, const char* name, int32 type);
    static UIElement* findElement(const UIElement* container, const char* name, int32 type);

    // Depth-first: the first view element of the name below this one, not below a variant whose condition
    // the skin manager finds false. Without honouring variants, a recursive search of view elements.
    UIElement* findView(const char* name) const;
    // Every view element below this one in the order `findView` meets them (variants it skips left out);
    // each element visited is a step of the skin budget in force, and the walk stops once it runs out.
    void collectViewsInOrder(std::vector<UIElement*>& out) const;
    // Appends every child of the container when type is 0, else every child that isType the type and
    // whose name begins with the prefix (case-sensitive).
    static void collectChildren(UIElementArray& list, const UIElement* container, const char* prefix, int32 type);
    // The font of the nearest enclosing "font" element (from the font table, a portable family or the
    // current scheme, in this order); false without one or when none of them makes a font.
    bool getFont(UFont& out) const;
    UIElement* findViewElement(const char* name, bool honourVariants) const;

    // The "property" children: their count, name and value texts by index, and values by name. The
    // children are searched for properties once after each change of them, not at each ask by index.
    int32 countProperties() const;
    const char* getPropertyName(int32 index) const;
    const char* getPropertyValue(int32 index) const;
    const char* getProperty(const char* name) const;
    // True for a value containing "1", or "yes" or "true" in any letter case; the default when absent.
    bool getBoolProperty(const char* name, bool dflt) const;
    int32 getIntProperty(const char* name, int32 dflt) const;

    const CmCString& getName() const { return name; }
    void setName(const char* text)
    {
        name = text;
        nameChanged();
    }
    void appendToName(const char* text)
    {
        name.append(text);
        nameChanged();
    }
    const CmCString& getData() const { return data; }
    void setData(const char* text) { data = text; }

protected:
    UIElement* parent;
    UIElementArray children;
    CmCString name;
    CmCString data;

private:
    // The "property" children in order, as at the children's change of that serial.
    struct PropertyList
    {
        uint64 serial = 0;
        std::vector<const UIElement*> properties;
    };
    const std::vector<const UIElement*>& listedProperties() const;
    const UIElement* propertyAt(int32 index) const;
    void childrenChanged();
    void nameChanged()
    {
        if (parent)
            parent->childrenChanged();
    }

    uint64 childrenSerial = 0;
    mutable std::unique_ptr<PropertyList> propertyList;

    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;
};
