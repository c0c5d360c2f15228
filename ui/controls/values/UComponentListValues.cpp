/*
 * Fills new string lists from the component registry or the module scanner and hands them to the
 * caller, who then owns them.
 */
#include "ui/controls/values/UComponentListValues.h"

#include "core/CmCString.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleBase.h"
#include "platform/components/FModuleScanner.h"
#include "ui/controls/values/UStringListValue.h"

UStringListValue* createComponentListValue(FComponentRegistry& registry, const char* category)
{
    auto value = new UStringListValue();
    const int32 count = registry.countComponents(category);
    for (int32 i = 0; i < count; ++i)
        if (const char* name = registry.getComponentName(category, i))
            value->addString(name);
    // Counts the entries added, not the components, since null names were skipped.
    if (value->getCount() > 0)
        return value;
    value->release();
    return nullptr;
}

UStringListValue* createModuleListValue(const FModuleScanner& scanner, const char* text)
{
    auto value = new UStringListValue();
    if (text) {
        value->addString(text);
        value->addString("~-~");
    }
    for (int32 i = 0; i < scanner.countModules(); ++i) {
        // Declared inside the loop so that a null module adds an empty entry instead of repeating
        // the previous name. Entry i, or i + 2 after a text and separator, thus belongs to module
        // i.
        CmCString name;
        if (FModuleBase* module = scanner.getModule(i))
            module->getName(name);
        value->addString(name.getText());
    }
    return value;
}
