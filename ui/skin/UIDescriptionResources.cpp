// The resource objects of a description: cursors (and the files they are read from).
#include "ui/skin/UIDescription.h"

#include "persistence/streams/FStream.h"
#include "platform/files/FFileSystem.h"
#include "ui/platform/UCursor.h"
#include "ui/skin/UIAttributeValues.h"
#include "ui/skin/UIResourceElements.h"
#include "ui/skin/UISkinElement.h"

FStream* UIDescription::openResource(const CmCString& path) const
{
    if (!fileSystem || path.isEmpty() || !uivalues::isSkinRelativePath(path.text()))
        return nullptr;
    FPath file(path.text(), FPath::kFile);
    return fileSystem->openStream(&file, kStreamRead | kStreamShareRead, nullptr);
}

void UIDescription::closeResource(FStream* stream) const
{
    if (stream)
        fileSystem->closeStream(stream);
}

UCursor* UIDescription::loadCursorFile(UIElement* cursorElement)
{
    if (!cursorElement || cursorElement->getType() != UICursorElement::kType)
        return nullptr;
    UICursorElement* element = static_cast<UICursorElement*>(cursorElement);
    if (element->getCursor())
        return static_cast<UCursor*>(element->getCursor());
    FStream* stream = openResource(element->getPath());
    if (!stream)
        return nullptr;
    UCursor* cursor = UCursor::createFromStream(*stream);
    closeResource(stream);
    element->setCursor(cursor); // the element holds the cursor's only reference
    cursor->decRef();
    return cursor;
}

UCursor* UIDescription::getCursor(const char* name)
{
    if (!name || !*name)
        return nullptr;
    UIElement* element = UIElement::findElement(root->getResources(), name, UICursorElement::kType);
    if (element && element->getType() == UICursorElement::kType)
        return loadCursorFile(element);
    return UCursor::getCursorByName(name);
}

void UIDescription::loadSchemeCursors()
{
    if (!fileSystem || !root->hasScheme())
        return;
    UIElement* scheme = root->getScheme();
    for (int32 i = 0; i < scheme->countChildren(); ++i) {
        UIElement* child = scheme->getChild(i);
        if (child->getType() != UICursorElement::kType)
            continue;
        UICursorElement* element = static_cast<UICursorElement*>(child);
        FStream* stream = openResource(element->getPath());
        if (!stream)
            continue;
        UCursor* cursor = UCursor::createFromStream(*stream);
        closeResource(stream);
        // A cursor read earlier is released when the new one replaces it.
        element->setCursor(cursor);
        cursor->decRef();
    }
}
