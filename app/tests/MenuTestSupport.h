// A menu target for the menu tests: logs what it is asked ("MenuSelect" or "MenuCanSelect", the item's
// title and the tag) and answers "MenuCanSelect" as told.
#pragma once

#include "app/menus/UMenuItem.h"
#include "core/CmObject.h"
#include "core/FMessage.h"

#include <string>
#include <vector>

namespace menutest {

class MenuTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(MenuTarget, CmObject)
public:
    explicit MenuTarget(int32 canSelectAnswer = 1) : answer(canSelectAnswer) {}
    int32 handleMessage(FMessage& message) override
    {
        CmObject* item = message.getObject("MenuItem");
        const std::string title = item && item->isTypeOf("UMenuItem") ? static_cast<UMenuItem*>(item)->getTitle().text() : "-";
        log.push_back(std::string(message.getName()) + ":" + title + ":" + std::to_string(message.getInt("Tag")));
        return message.isNamed("MenuCanSelect") ? answer : 1;
    }
    int32 answer;
    std::vector<std::string> log;
};

} // namespace menutest
