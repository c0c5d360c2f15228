// What a component sees of a skin view element while it makes a view for it: the element's name, title,
// tip, attributes and "property" children. Made on the stack for one call; the texts it hands out stay
// valid while it exists.
#pragma once

#include "ui/views/plugins/UComponentInterfaces.h"

class FXmlAttributeList;
class UIElement;

class UPlugElementView : public UPlugElementInterface
{
public:
    explicit UPlugElementView(UIElement* element) : element(element), attributes(nullptr) {}
    ~UPlugElementView();
    UPlugElementView(const UPlugElementView&) = delete;
    UPlugElementView& operator=(const UPlugElementView&) = delete;

    // IUnknown and the element identifier; the object lives on the stack, so references count nothing.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }

    const char* CM_COMCALL getName() override;
    const char* CM_COMCALL getTitle() override;
    const char* CM_COMCALL getTip() override;
    const char* CM_COMCALL getAttribute(const char* name) override;
    int32 CM_COMCALL getIntAttribute(const char* name, int32 defaultValue) override;
    int32 CM_COMCALL countProperties() override;
    const char* CM_COMCALL getPropertyName(int32 index) override;
    const char* CM_COMCALL getPropertyData(int32 index) override;
    const char* CM_COMCALL findPropertyData(const char* name) override;

    UIElement* getElement() const { return element; }

private:
    // The element's attributes as read: a control's own list, else what the element writes back.
    const FXmlAttributeList* readAttributes();

    UIElement* element;
    FXmlAttributeList* attributes;
};
