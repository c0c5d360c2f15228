/*
 * Runs a find dialog over a text buffer. The dialog's controls share named values with this
 * controller; a changed value arrives in update(), whose switch on the tag leads to search() or
 * close(). A search first moves its text to the top of the history value, then runs in the view
 * the buffer has at that moment. The history exists twice: the value list is the working copy the
 * dialog shows, and the linked list belongs to the settings and is refilled from it in close().
 */
#include "ui/views/text/UTextFindConroller.h"

#include "core/CmByteBuffer.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNameIndex.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/text/UTextEditorBuffer.h"
#include "ui/views/text/UTextEditorView.h"

#include <memory>

namespace {

const char* const kFindTemplate = "FindTextDialog";
// The control names and the menu name are the names under which the constructor registers its
// values, and getObjectByName() finds values by them. Rename one only together with the other.
const char* const kFindTemplateText =
    "<skin><templates>"
    "<template name=\"FindTextDialog\" title=\"Find\" style=\"panelstyle|rememberpos\" size=\"50,50,320,90\">"
    "<font name=\"label\">"
    "<control class=\"combobox\" name=\"findText\" menu=\"history\" size=\"10,10,200,20\""
    " style=\"border|always-notify|no-navigation\" just=\"left\"/>"
    "</font>"
    "<checkbox name=\"matchCase\" title=\"Match case\" size=\"10,40,10,20\" attach=\"left\"/>"
    "<checkbox name=\"matchWholeWord\" title=\"Match whole word\" size=\"10,60,10,20\" attach=\"left\"/>"
    "<button name=\"findNext\" title=\"Find Next\" size=\"230,10,80,scheme.buttonheight\" attach=\"left\"/>"
    "<button name=\"close\" title=\"Close\" size=\"230,findNext.bottom+5,80,scheme.buttonheight\" attach=\"left\"/>"
    "</template>"
    "</templates></skin>";

// Stored settings are found by these keys, so a renamed key leaves what was stored before unread.
const char* const kHistoryKey = "FindHistory";
const char* const kMatchCaseKey = "Match Case";
const char* const kMatchWholeWordKey = "Match Whole Word";

// Null when there is no pool. Callers test for it and then work without stored settings.
FDefaults* settingsGroup(const char* name)
{
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getDefaults(name, 0, true) : nullptr;
}

} // namespace

UTextFindConroller::UTextFindConroller(UTextEditorBuffer* searched, const char* groupName)
    : buffer(searched), name(groupName ? groupName : "")
{
    FDefaults* group = settingsGroup(name.getText());
    if (group)
        history = static_cast<CmLinkedList*>(group->readObject(kHistoryKey, "CmLinkedList"));
    // No stored history: a new list is put into the group at once. The group and this controller
    // then share one list, which is why close() can change it in place without another
    // setObject().
    if (!history) {
        history = CmRef<CmLinkedList>::adopt(new CmLinkedList());
        history->setOwnership(CmContainer::kOwnsElements);
        if (group) {
            history->addRef();
            group->setObject(kHistoryKey, history.get());
        }
    }

    findText = values.addStringValue(this, kFindText, "findText");
    matchCase = values.addBoolValue(this, kMatchCase, "matchCase");
    matchWholeWord = values.addBoolValue(this, kMatchWholeWord, "matchWholeWord");
    findNext = values.addBoolValue(this, kFindNext, "findNext");
    values.addBoolValue(this, kClose, "close");
    historyValue = values.addStringListValue(this, kHistory, "history");
    if (group) {
        bool stored = false;
        // A missing key leaves the option as it was created.
        if (group->readFlag(kMatchCaseKey, stored))
            matchCase->setValue(stored ? 1 : 0);
        if (group->readFlag(kMatchWholeWordKey, stored))
            matchWholeWord->setValue(stored ? 1 : 0);
    }
    std::unique_ptr<CmIterator> it(history->newIterator());
    // Entries that are not strings are skipped but still count towards the limit of 31.
    for (int32 shown = 0; shown < kShownHistory && !it->done(); ++shown) {
        CmObject* entry = it->next();
        if (entry && entry->isTypeOf("CmString"))
            historyValue->addString(static_cast<CmString*>(entry)->getText());
    }

    // A short selection is what the user wants to find; else the last search.
    UTextEditorView* view = buffer ? buffer->getView() : nullptr;
    // An empty selection does not qualify, and the limit is exclusive: a selection from 10 to 59
    // has length 49 and is taken, one from 10 to 60 is not.
    int32 start = 0, end = 0;
    CmByteBuffer selected;
    if (view && view->getSelection(start, end) && end > start && end - start < kShortSelection &&
        view->copySelection(selected))
        findText->setText(reinterpret_cast<const char*>(selected.data));
    else if (historyValue->getCount() > 0)
        findText->setText(historyValue->getStringAt(0));
}

UTextFindConroller::~UTextFindConroller()
{
    // Controls may hold the values longer: they no longer tell this controller.
    for (int32 i = 0; i < values.getCount(); ++i)
        if (UValue* value = values.getValueAt(i))
            value->setTarget(nullptr, value->getTag(), false);
    values.removeAll();
}

const char* UTextFindConroller::getBuiltInTemplateText() { return kFindTemplateText; }

UWindow* UTextFindConroller::openDialog(UDesktop* desktop, const char* templateName)
{
    UIWizard* wizard = UIWizard::getInstance();
    if (!templateName) {
        templateName = kFindTemplate;
        UIDescription* description = wizard->peekDescription();
        // A "FindTextDialog" already in the description is used as it is, be it the skin's own or
        // the built-in one merged by an earlier call.
        const bool known = description && description->findTemplate(kFindTemplate);
        if (!known && !wizard->loadDescriptionText(kFindTemplateText))
            return nullptr;
    }
    CmRef<UView> view = CmRef<UView>::adopt(wizard->createView(templateName, this, nullptr));
    if (!view || !view->isTypeOf("UBaseView"))
        return nullptr;
    UBaseView* base = static_cast<UBaseView*>(view.get());
    base->setTitle(name.getText());
    UWindow* window = base->setWindowState(UBaseView::kPanel, true, true);
    if (!window)
        return nullptr;
    if (!desktop)
        desktop = UDesktop::getInstance();
    // Without a desktop the window is still returned, but it is in no plane and getWindow()
    // answers null.
    if (desktop)
        desktop->getPanelPlane()->addView(window);
    return window;
}

UWindow* UTextFindConroller::getWindow() const
{
    UDesktop* desktop = UDesktop::getInstance();
    return desktop ? desktop->findWindowForController(this) : nullptr;
}

void UTextFindConroller::update(CmObject* subject, int32 code)
{
    UValue* value = static_cast<UValue*>(subject);
    // The cast pointer is used only after the type test. Subjects that are not among this
    // controller's own values go to the base class.
    if (!subject || !subject->isTypeOf("UValue") || values.indexOf(value) < 0) {
        FController::update(subject, code);
        return;
    }
    switch (value->getTag()) {
    case kFindText:
        search(true);
        break;
    case kFindNext:
        // Only the change to a nonzero value acts, so a button value going back to 0 does not
        // search again.
        if (value->getValue() != 0)
            search(false);
        break;
    case kClose:
        if (value->getValue() != 0)
            close();
        break;
    // Changed options and history start no search; search() reads the options afresh when it next
    // runs.
    default:
        break;
    }
}

// Rebuilds the counts from a temporary copy of the strings, which the local list owns and frees.
// "Foo" and "foo" fold to one key, which then has the count 2.
void UTextFindConroller::keyHistory()
{
    historyKeys.clear();
    CmLinkedList entries;
    entries.setOwnership(CmContainer::kOwnsElements);
    historyValue->copyStringsTo(entries);
    for (CmLinkedListIterator it(&entries); !it.done();)
        ++historyKeys[CmNameIndex::keyOf(static_cast<CmString*>(it.next())->text())];
    historyKeyed = historyValue->getCount();
}

void UTextFindConroller::remember(const char* text)
{
    // A differing count shows that the history value was changed outside remember(), so the counts
    // are rebuilt before they are relied on.
    if (historyValue->getCount() != historyKeyed)
        keyHistory();
    const std::string key = CmNameIndex::keyOf(text);
    auto keyed = historyKeys.find(key);
    // Entries equal to the text share its key: only then is the history walked to take them out.
    while (keyed != historyKeys.end() && keyed->second > 0) {
        const int32 at = historyValue->indexOfString(text);
        // The key ignores case but indexOfString() may not. With "Foo" and "foo" stored and an
        // exact comparison, searching "foo" removes one entry, finds no second and stops here with
        // the count at 1; the prepended text then makes it 2 again.
        if (at < 0)
            break;
        historyValue->removeString(at);
        --keyed->second;
    }
    historyValue->prependString(text);
    ++historyKeys[key];
    // Keeps the counts in step, so that the next search needs no recount.
    historyKeyed = historyValue->getCount();
}

void UTextFindConroller::search(bool fromFindText)
{
    const CmCString text = findText->getText();
    UTextEditorView* view = buffer ? buffer->getView() : nullptr;
    if (text.isEmpty() || !view)
        return;
    // The text is remembered before the search runs, so a text that is not found enters the
    // history too.
    remember(text.getText());
    const int32 options = (matchCase->getValue() ? UTextEditorView::kMatchCase : 0) |
                          (matchWholeWord->getValue() ? UTextEditorView::kMatchWholeWord : 0);
    // After a hit for a changed find text the focus moves to the find button. Without a hit, or
    // when the button started the search, it stays where it is.
    if (view->find(text.getText(), options) && fromFindText)
        if (UWindow* window = getWindow())
            if (UView* button = findControlOf(window, findNext))
                window->setFocusView(button);
}

void UTextFindConroller::close()
{
    if (UWindow* window = getWindow())
        window->postClose();
    // The list is emptied and refilled, not replaced, because the settings group holds this same
    // object. Only what the history value holds survives: of 40 stored strings 31 were loaded, so
    // after two new texts 33 are stored.
    history->removeAll();
    // Set again because a list read from the settings did not get its ownership from the
    // constructor.
    history->setOwnership(CmContainer::kOwnsElements);
    historyValue->copyStringsTo(*history);
    if (FDefaults* group = settingsGroup(name.getText())) {
        group->setInt(kMatchCaseKey, matchCase->getValue());
        group->setInt(kMatchWholeWordKey, matchWholeWord->getValue());
    }
}

// Searches depth first, testing a child before what lies below it. Values are compared by
// identity, not by content. A control that has the value but cannot take the focus is passed over,
// and its own children are still searched. A null view gives null.
UView* UTextFindConroller::findControlOf(UView* view, UValue* value)
{
    for (int32 i = 0; view && i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        if (child->isTypeOf("UControl") && static_cast<UControl*>(child)->getValueObject() == value &&
            child->isFocusable())
            return child;
        if (UView* found = findControlOf(child, value))
            return found;
    }
    return nullptr;
}

// Messages other than these two are answered with 0 and are not passed to the base class. A
// controller without a buffer matches no model, not even a null one.
int32 UTextFindConroller::handleMessage(FMessage& message)
{
    if (message.isNamed("ModelCompare"))
        return buffer && message.getObject("Model") == buffer.get() ? 1 : 0;
    if (message.isNamed("Windowized")) {
        CmObject* object = message.getObject("Window");
        if (object && object->isTypeOf("UWindow")) {
            UWindow* window = static_cast<UWindow*>(object);
            // The field becomes the window's focus view before the window itself gets the focus.
            if (UView* field = findControlOf(window, findText))
                window->setFocusView(field);
            if (UController* controller = UController::getInstance())
                controller->focusWindow(window);
        }
        return 1;
    }
    return 0;
}
