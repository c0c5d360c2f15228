/*
 * Keeps a tag's attributes in an array that owns them and finds them by walking it in order.
 * Access by index goes through getAttributeAt and its checked cast, and access by name through
 * find, so setValue and getValue agree on which attribute a name means. Both copying constructors
 * end in one deep copy, so two lists never share an attribute object.
 */
#include "persistence/xml/FXmlAttributeList.h"

#include "persistence/xml/FXmlAttribute.h"

FXmlAttributeList::FXmlAttributeList() : CmArray(0, 10) { setOwnership(kOwnsElements); }

FXmlAttributeList::FXmlAttributeList(const CmContainer& source) : CmArray(0, 10)
{
    setOwnership(kOwnsElements);
    int32 n = source.getCount();
    // Elements of another class are skipped, so later attributes can move to lower indexes in the
    // copy.
    for (int32 i = 0; i < n; ++i)
        if (FXmlAttribute* attribute = cmCast<FXmlAttribute>(source.at(i)))
            add(new FXmlAttribute(*attribute));
}

FXmlAttributeList::FXmlAttributeList(const FXmlAttributeList& other)
    : FXmlAttributeList(static_cast<const CmContainer&>(other))
{
}

FXmlAttribute* FXmlAttributeList::getAttributeAt(int32 index) const { return cmCast<FXmlAttribute>(at(index)); }

const char* FXmlAttributeList::getNameAt(int32 index) const
{
    FXmlAttribute* attribute = getAttributeAt(index);
    return attribute ? attribute->name.text() : kCmEmptyText;
}

const char* FXmlAttributeList::getValueAt(int32 index) const
{
    FXmlAttribute* attribute = getAttributeAt(index);
    return attribute ? attribute->value.text() : kCmEmptyText;
}

FXmlAttribute* FXmlAttributeList::find(const char* name) const
{
    for (int32 i = 0, n = getCount(); i < n; ++i) {
        FXmlAttribute* attribute = getAttributeAt(i);
        // A null name is compared as the empty text.
        if (attribute && attribute->name.compare(name ? name : kCmEmptyText, kCaseDefault) == 0)
            return attribute;
    }
    return nullptr;
}

const char* FXmlAttributeList::getValue(const char* name) const
{
    FXmlAttribute* attribute = find(name);
    return attribute ? attribute->value.text() : nullptr;
}

bool FXmlAttributeList::setValue(const char* name, const char* value)
{
    // With a=1, b=2, a=3, setting a to 9 gives a=9, b=2, a=3.
    if (FXmlAttribute* attribute = find(name))
        attribute->value = value;
    else
        add(new FXmlAttribute(name, value));
    return true;
}
