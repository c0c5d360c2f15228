#include "edit/controllers/GEditController.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/tools/GSelectTool.h"
#include "edit/tools/GTool.h"
#include "edit/viewer/GViewer.h"
#include "ui/controls/UIntValue.h"
#include "ui/platform/UController.h"

GEditController::GEditController() : toolIndex(new UIntValue(0, 0)), activeUnit(nullptr)
{
    units.setOwnership(CmContainer::kOwnsElements);
    toolIndex->setTarget(this, kToolIndexTag, false);
}

GEditController::~GEditController()
{
    FMessenger::instance()->cancelPosted(this);
    toolIndex->setTarget(nullptr, 0, false);
    toolIndex->release();
    CmIterator* it = units.newIterator();
    while (CmObject* unit = it->next())
        static_cast<GEditUnitController*>(unit)->setEditController(nullptr);
    delete it;
    units.removeAll();
}

GEditUnitController* GEditController::getUnitAt(int32 index) const
{
    if (index < 0 || index >= units.getCount())
        return nullptr;
    return static_cast<GEditUnitController*>(units.at(index));
}

bool GEditController::addUnitController(GEditUnitController* unit)
{
    if (!unit || units.containsIdentical(unit))
        return false;
    units.add(unit);
    unit->setEditController(this);
    if (units.getCount() == 1)
        setActiveUnit(unit);
    resetToolIndex();
    return true;
}

bool GEditController::removeUnitController(GEditUnitController* unit)
{
    if (!unit)
        return false;
    unit->setEditController(nullptr);
    const bool wasActive = unit == activeUnit;
    unit->incRef();
    const bool removed = units.remove(unit);
    if (wasActive && removed) {
        activeUnit = nullptr;
        setActiveUnit(getUnitAt(0));
    }
    unit->decRef();
    return removed;
}

bool GEditController::setActiveUnit(GEditUnitController* unit)
{
    if (unit == activeUnit)
        return false;
    if (unit)
        activeUnit = unit;
    return true;
}

bool GEditController::collectTools(CmLinkedList& out, bool withHidden) const
{
    for (int32 u = 0; u < units.getCount(); ++u) {
        const CmLinkedList& tools = getUnitAt(u)->getTools();
        for (int32 t = 0; t < tools.getCount(); ++t) {
            GTool* tool = static_cast<GTool*>(tools.at(t));
            if (!withHidden && tool->hasFlag(GTool::kHidden))
                continue;
            bool known = false;
            for (int32 i = 0; i < out.getCount() && !known; ++i)
                known = cmNameEquals(out.at(i)->getClassName(), tool->getClassName());
            if (!known)
                out.add(tool);
        }
    }
    return out.getCount() > 0;
}

bool GEditController::hasToolChoice() const
{
    for (int32 u = 0; u < units.getCount(); ++u)
        if (getUnitAt(u)->getTools().getCount() > 1)
            return true;
    return false;
}

void GEditController::resetToolIndex()
{
    CmLinkedList tools;
    if (!collectTools(tools, true))
        return;
    toolIndex->setMax(tools.getCount() - 1);
    toolIndex->setIntValue(0);
}

void GEditController::setToolIndex(int32 index)
{
    // Only an index of the tool list selects: 0 <= index <= the value's maximum.
    if (index < 0 || index > toolIndex->getMax())
        return;
    if (toolIndex->getValue() != index)
        toolIndex->setIntValue(index);
}

void GEditController::selectTool(GTool* tool)
{
    for (int32 u = 0; u < units.getCount(); ++u)
        getUnitAt(u)->setTool(tool);
    updateToolCursor();
}

void GEditController::update(CmObject* subject, int32 changeCode)
{
    CmRef<GEditController> self(this);
    if (subject == toolIndex) {
        if (changeCode != 1)
            return;
        CmLinkedList tools;
        collectTools(tools, true);
        const int32 index = toolIndex->getValue();
        selectTool(index >= 0 && index < tools.getCount() ? static_cast<GTool*>(tools.at(index)) : nullptr);
        return;
    }
    GTool* changedTool = cmCast<GTool>(subject);
    if (!changedTool)
        return;
    for (int32 u = 0; u < units.getCount(); ++u) {
        const CmLinkedList& viewers = getUnitAt(u)->getViewers();
        for (int32 v = 0; v < viewers.getCount(); ++v) {
            GTool* tool = static_cast<GViewer*>(viewers.at(v))->getTool();
            if (tool && tool != changedTool && cmNameEquals(tool->getClassName(), changedTool->getClassName()) &&
                tool->getCurrentOption() != changedTool->getCurrentOption())
                tool->setOption(changedTool->getCurrentOption());
        }
    }
    updateToolCursor();
}

int32 GEditController::handleMessage(FMessage& message)
{
    if (message.isNamed("Select Tool")) {
        setToolIndex(int32(message.getInt("Index")));
        return 1;
    }
    return 0;
}

void GEditController::updateToolCursor()
{
    GViewer* viewer = nullptr;
    for (int32 u = 0; u < units.getCount() && !viewer; ++u)
        if (GEditFrame* frame = getUnitAt(u)->getTarget())
            viewer = frame->findViewerUnderMouse();
    if (!viewer)
        return;
    UPoint where;
    viewer->getMousePosition(where);
    if (GTool* tool = viewer->getTool()) {
        if (UController* controller = UController::getInstance())
            controller->setCursor(tool->getCursor(where), viewer);
        if (tool->isTypeOf("GSelectTool"))
            tool->setCursorMode(0);
    }
    viewer->onMouseMove(where);
}
