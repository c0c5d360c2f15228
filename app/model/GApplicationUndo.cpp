// The application model's undo: the main action processor (the program's default), the current processor
// that editors make theirs while their windows are active, and the Edit menus' Undo and Redo items that
// name the current processor's actions (in separate windows, each editor window's its editor's).
#include "app/model/GApplication.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmCString.h"
#include "core/CmTranslation.h"
#include "core/containers/CmLinkedList.h"
#include "edit/controllers/GEditController.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"

#include <cstring>

namespace gapplicationundo {

const UTranslatableText kUndo = {"Undo"};
const UTranslatableText kRedo = {"Redo"};

// The item's title begins with the text (over the text's length).
bool titleBeginsWith(UMenuItem* item, const char* text)
{
    return std::strncmp(item->getTitle().text(), text, std::strlen(text)) == 0;
}

// The item names the action (the text, a blank and its description) and is enabled; without one it shows
// the text alone and is disabled.
void showAction(UMenuItem* item, const char* text, GAction* action)
{
    CmCString title(text);
    if (action) {
        title.append(" ");
        title.append(action->getDescription());
    }
    item->setTitle(title.text());
    item->setEnabled(action != nullptr);
}

} // namespace gapplicationundo

using namespace gapplicationundo;

void GApplication::createMainActionProcessor()
{
    mainActionProcessor = new GActionProcessor();
    GActionProcessorBase::setDefaultProcessor(mainActionProcessor);
    actionProcessor = mainActionProcessor;
}

void GApplication::releaseMainActionProcessor()
{
    GActionProcessor* processor = mainActionProcessor;
    mainActionProcessor = nullptr;
    actionProcessor = nullptr;
    ownActionProcessor = nullptr;
    if (!processor)
        return;
    if (GActionProcessorBase::getDefaultProcessor() == processor)
        GActionProcessorBase::setDefaultProcessor(nullptr);
    processor->release();
}

GActionProcessorBase* GApplication::getMainActionProcessor() const
{
    return ownActionProcessor ? ownActionProcessor : static_cast<GActionProcessorBase*>(mainActionProcessor);
}

void GApplication::setActionProcessor(GActionProcessorBase* processor)
{
    GActionProcessorBase* next = processor ? processor : getMainActionProcessor();
    if (next == actionProcessor)
        return;
    actionProcessor = next;
    GActionProcessorBase::postUpdateEditMenus();
}

void GApplication::setMainActionProcessor(GActionProcessorBase* processor)
{
    GActionProcessorBase* previousOwn = ownActionProcessor;
    GActionProcessorBase* previousCurrent = actionProcessor;
    ownActionProcessor = processor;
    if (processor && actionProcessor == mainActionProcessor)
        actionProcessor = processor;
    else if (!processor && previousOwn && actionProcessor == previousOwn)
        actionProcessor = mainActionProcessor;
    if (actionProcessor != previousCurrent)
        GActionProcessorBase::postUpdateEditMenus();
}

void GApplication::updateEditMenus()
{
    UController* controller = getController();
    if (windowMode != UController::kHiddenFrame) {
        updateEditMenu(controller ? controller->getMenuBar() : nullptr, actionProcessor);
        return;
    }
    // In separate windows each editor window's own bar follows its editor's processor.
    UDesktop* desktop = UDesktop::getInstance();
    CmLinkedList windows; // refers only
    if (desktop)
        desktop->collectWindowsByControllerClass("GEditController", windows);
    for (int32 i = 0; i < windows.getCount(); ++i) {
        UWindow* window = static_cast<UWindow*>(windows.at(i));
        GEditController* editor = cmCast<GEditController>(window->getController());
        if (editor)
            updateEditMenu(window->getMenuBar(), editor->getActionProcessor());
    }
}

void GApplication::updateEditMenu(UMenuBar* menuBar, GActionProcessorBase* processor)
{
    if (!menuBar || !processor)
        return;
    const char* undo = kUndo.getText();
    const char* redo = kRedo.getText();
    const bool grouping = processor->isGrouping();
    bool undoFound = false;
    bool redoFound = false;
    for (int32 i = 0; i < menuBar->getMenuCount() && !(undoFound && redoFound); ++i) {
        UMenu* menu = menuBar->getMenuAt(i);
        if (!menu)
            continue;
        if (UMenuItem* item = menu->findItemByTag(kUndoTag))
            if (!undoFound && titleBeginsWith(item, undo)) {
                showAction(item, undo, grouping ? nullptr : processor->getUndoAction());
                undoFound = true;
            }
        if (UMenuItem* item = menu->findItemByTag(kRedoTag))
            if (!redoFound && titleBeginsWith(item, redo)) {
                showAction(item, redo, grouping ? nullptr : processor->getRedoAction());
                redoFound = true;
            }
    }
}
