/*
 * Edits the key commands of a manager through three linked lists: a category fills the command
 * list, a command fills the key list, and a chosen key goes to the entry field. The lists, the
 * field and the buttons all report to update, which sorts the notices by subject and tag and calls
 * the method for each. The members categoryRow, commandRow, keyRow and rowCommands mirror what the
 * lists show and must change along with them. A flag shared by the whole file keeps the command
 * list's notices during a refill from being taken as the user's choice. Changes go straight to the
 * manager.
 */
#include "app/keyeditor/GCommandEditorView.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/commands/GKeyCommandFiles.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "app/keyeditor/UListKeyDialog.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/tables/UStringList.h"

namespace command_editor_view {

const uint64 kListStyle = 0x180012;
// Set while the view refills the command list after a category change, so that the list's own notice
// is not taken as a choice.
bool gSuppressCommandNotice = false;

} // namespace command_editor_view


GCommandEditorView::GCommandEditorView(const URect& frame, GCommandManager* manager) : UView(frame), manager(manager)
{
    // The fixed numbers are used when there is no current scheme, so that the layout still works
    // out.
    const int32 m = UScheme::getCurrent() ? UScheme::getCurrent()->getMetric(UScheme::kMetricMargin) : 6;
    const int32 bh = UScheme::getCurrent() ? UScheme::getCurrent()->getMetric(UScheme::kMetricButtonHeight) : 20;
    const int32 fh = UScheme::getCurrent() ? UScheme::getCurrent()->getMetric(UScheme::kMetricDataFieldHeight) : 18;
    const int32 width = frame.getWidth(), height = frame.getHeight();
    // Multiplying before dividing matters in whole numbers, as 26 / 100 alone would be 0. A width
    // of 540 gives column edges at 140 and 313.
    const int32 categoryRight = width * 26 / 100;
    const int32 commandRight = width * 58 / 100;

    categoryList = new UStringList(URect(m, m, categoryRight - m / 2, height - m), command_editor_view::kListStyle, 0,
                                   CmTranslation::translate("Categories"));
    categoryList->setAttach(kAttachLeft | kAttachTop | kAttachBottom);
    categoryList->setTarget(this, kCategoryListTag);
    addView(categoryList);
    commandList = new UStringList(URect(categoryRight + m / 2, m, commandRight - m / 2, height - m), command_editor_view::kListStyle, 0,
                                  CmTranslation::translate("Commands"));
    // Only the command list takes up extra width. The categories keep theirs on the left, and the
    // keyboard group moves with the right edge.
    commandList->setAttach(kAttachAll);
    commandList->setTarget(this, kCommandListTag);
    addView(commandList);

    // The "Keyboard" group: the key list, the prompt, the entry field, the owner label and the buttons.
    const URect group(commandRight + m / 2, m, width - m, height - m);
    auto box = new UFrame(group, UFrame::kTitledGroup, CmTranslation::translate("Keyboard"));
    box->setAttach(kAttachRight | kAttachTop | kAttachBottom);
    addView(box);
    const int32 left = group.left + m, right = group.right - m;
    // Three rows of buttons with two gaps of m / 2 stand above the group's bottom margin: 72 with
    // a margin of 6 and buttons 20 high.
    const int32 buttonsTop = group.bottom - m - 3 * bh - 2 * (m / 2);
    // Goes up from the same bottom by a further margin, three rows of field height and two gaps,
    // for the prompt, the entry field and the owner label. With a field height of 18 that is 66
    // more, so y lies 138 above the group's bottom. The steps of y below have to use up the same
    // heights.
    int32 y = group.bottom - m - 3 * bh - 2 * (m / 2) - m - 2 * fh - 2 * (m / 2) - fh;
    keyList = new UStringList(URect(left, group.top + 2 * m + fh / 2, right, y - m / 2), command_editor_view::kListStyle, 0,
                              CmTranslation::translate("Keys"));
    keyList->setAttach(kAttachRight | kAttachTop | kAttachBottom);
    keyList->setTarget(this, kKeyListTag);
    addView(keyList);
    auto prompt = new ULabel(URect(left, y, right, y + fh), CmTranslation::translate("Type new Key Command"),
                             ULabel::kAlignLeft, 0);
    prompt->setAttach(kAttachRight | kAttachBottom);
    addView(prompt);
    y += fh + m / 2;
    keyEdit = new UKeyCodeEdit(URect(left, y, right, y + fh), 1);
    keyEdit->setAttach(kAttachRight | kAttachBottom);
    // Undone in the destructor, so that the field does not keep a pointer to a view that is gone.
    keyEdit->addDependent(this);
    addView(keyEdit);
    y += fh + m / 2;
    ownerLabel = new ULabel(URect(left, y, right, y + fh), "", ULabel::kAlignLeft, 0);
    ownerLabel->setAttach(kAttachRight | kAttachBottom);
    addView(ownerLabel);

    const struct {
        const char* title;
        int32 tag;
    } buttons[] = {{"Assign", kAssignTag}, {"Import", kImportTag},   {"Remove", kRemoveTag},
                   {"Export", kExportTag}, {"Reset", kResetTag},     {"Show List", kShowListTag}};
    const int32 half = (right - left - m / 2) / 2;
    for (int32 i = 0; i < 6; ++i) {
        // The table fills two columns row by row: for i = 3 the column is 1 and the row is 1,
        // which puts "Export" on the right of the second row. The loop's count of 6 has to follow
        // the table.
        const int32 bx = left + (i % 2) * (half + m / 2);
        const int32 by = buttonsTop + (i / 2) * (bh + m / 2);
        addButton(URect(bx, by, bx + half, by + bh), buttons[i].title, buttons[i].tag);
    }
    fillCategories();
}

GCommandEditorView::~GCommandEditorView()
{
    if (keyEdit)
        keyEdit->removeDependent(this);
}

bool GCommandEditorView::addButton(const URect& frame, const char* title, int32 tag)
{
    auto button = new UDialogButton(frame, CmTranslation::translate(title), this, tag);
    button->setAttach(kAttachRight | kAttachBottom);
    return addView(button);
}

CmCString GCommandEditorView::keyText(const UKeyCode& key) { return editorKeyText(key); }

GCommandCategory* GCommandEditorView::getChosenCategory() const
{
    // The row in the category list is used directly as the manager's index.
    return manager && categoryRow >= 0 ? manager->getCategoryAt(categoryRow) : nullptr;
}

void GCommandEditorView::fillCategories()
{
    categoryList->removeAll();
    // Testing the manager in the loop condition leaves an empty list when there is none.
    for (int32 i = 0; manager && i < manager->getCategoryCount(); ++i)
        if (GCommandCategory* category = manager->getCategoryAt(i))
            categoryList->appendString(category->getTitle().text());
}

void GCommandEditorView::fillCommands()
{
    // The old value is put back instead of false, because chooseCategory calls this with the flag
    // already set and still needs it set afterwards.
    const bool suppressed = command_editor_view::gSuppressCommandNotice;
    command_editor_view::gSuppressCommandNotice = true;
    commandList->removeAll();
    rowCommands.clear();
    if (GCommandCategory* category = getChosenCategory()) {
        for (int32 i = 0; i < category->getCommandCount(); ++i) {
            GCommand* command = category->getCommandAt(i);
            // Inactive commands get no row, so rows and category indexes can differ: if the second
            // of three commands is inactive, the third one is row 1. That is why rowCommands gets
            // one element for each string appended, and rows are looked up there.
            if (!command || !command->isActive())
                continue;
            rowCommands.emplace_back(command);
            commandList->appendString(command->getTitle().text());
        }
    }
    command_editor_view::gSuppressCommandNotice = suppressed;
}

void GCommandEditorView::fillKeys()
{
    keyList->removeAll();
    keyRow = -1;
    if (!manager || !currentCommand)
        return;
    CmArray bindings(0, 4);
    // The manager is asked by the names of category and command, whereas the lists show their
    // titles.
    manager->getKeyCommands(currentCommand->getCategory().text(), currentCommand->getName().text(), bindings);
    for (int32 i = 0; i < bindings.getCount(); ++i)
        keyList->appendString(keyText(static_cast<GKeyCommand*>(bindings.at(i))->getKey()).text());
}

void GCommandEditorView::clearEntry()
{
    keyEdit->setText("");
    ownerLabel->setTitle("");
}

void GCommandEditorView::chooseCategory(int32 row)
{
    // selectRow below can send a notice that would choose the command a second time, so notices
    // stay ignored until the end.
    const bool suppressed = command_editor_view::gSuppressCommandNotice;
    command_editor_view::gSuppressCommandNotice = true;
    // A negative row keeps the present category but still refills the commands.
    if (row >= 0)
        categoryRow = row;
    fillCommands();
    // The first command is chosen straight away; an empty category passes -1, which clears the
    // keys and the entry.
    chooseCommand(commandList->getStringCount() > 0 ? 0 : -1);
    if (commandRow >= 0)
        commandList->selectRow(commandRow);
    command_editor_view::gSuppressCommandNotice = suppressed;
}

void GCommandEditorView::chooseCommand(int32 row)
{
    // The old command and its keys go first, so a row that is not valid leaves nothing of them
    // behind.
    currentCommand.reset();
    keyList->removeAll();
    keyRow = -1;
    clearEntry();
    // A row outside rowCommands becomes -1: with three commands, rows 0 to 2 are kept and 3 is
    // not.
    commandRow = row >= 0 && row < int32(rowCommands.size()) ? row : -1;
    if (commandRow >= 0)
        currentCommand = rowCommands[size_t(commandRow)];
    fillKeys();
}

bool GCommandEditorView::selectCommand(const char* category, const char* title)
{
    if (!category || !title)
        return false;
    int32 row = -1;
    for (int32 i = 0; i < categoryList->getStringCount() && row < 0; ++i)
        if (categoryList->getString(i) == category)
            row = i;
    if (row < 0)
        return false;
    categoryList->selectRow(row); // the list's notice chooses the category
    // The notice may not have come, for example when the row was selected already, so the category
    // is then chosen directly.
    if (categoryRow != row)
        chooseCategory(row);
    categoryList->showCurrentRow(0, row);
    // This must come after the category is chosen, because the command list now holds that
    // category's titles. If none matches, the category stays chosen and the result is false.
    for (int32 i = 0; i < commandList->getStringCount(); ++i)
        if (commandList->getString(i) == title) {
            commandList->selectRow(i);
            // Choosing the category has already chosen row 0, so this call is needed only if the
            // list's notice did not bring commandRow to i.
            if (commandRow != i)
                chooseCommand(i);
            commandList->showCurrentRow(0, i);
            return true;
        }
    return false;
}

void GCommandEditorView::showOwner()
{
    ownerLabel->setTitle(manager ? keyOwnerText(*manager, keyEdit->key).text() : "");
}

void GCommandEditorView::assignKey()
{
    if (!manager || commandRow < 0 || !currentCommand)
        return;
    const UKeyCode key = keyEdit->key;
    const CmCString text = keyText(key);
    // An empty text means that no key has been entered.
    if (text.isEmpty())
        return;
    int32 shown = -1;
    for (int32 i = 0; i < keyList->getStringCount() && shown < 0; ++i)
        if (keyList->getString(i) == text.text())
            shown = i;
    // A key the command already has is taken out and added again at the end: assigning the first
    // of three moves it to third place. A key not in the list has to be taken from its other owner
    // first, and if that is refused nothing changes here.
    if (shown >= 0) {
        manager->removeKeyCommand(key);
        keyList->removeString(shown);
    } else if (!takeKeyFromOtherCommand(*manager, key)) {
        return;
    }
    keyList->appendString(text.text());
    manager->addKeyCommand(currentCommand->getCategory().text(), currentCommand->getName().text(), key);
    // The menu gets the key just assigned, which is also the last in the list. removeKey follows
    // the same rule.
    manager->updateMenuKeys(currentCommand.get(), key);
    showOwner();
}

void GCommandEditorView::removeKey()
{
    // keyRow is set to 0 after a removal even if the list is then empty, so the row has to be
    // tested against the count.
    if (!manager || keyRow < 0 || commandRow < 0 || keyRow >= keyList->getStringCount())
        return;
    // A copy, because the text is needed again after the question.
    const CmCString text = keyList->getString(keyRow);
    if (!askToRemoveKey(text.text()))
        return;
    if (removeShownKey(*manager, text.text())) {
        // Has to be worked out before the string goes, since the count changes with it.
        const bool last = keyRow == keyList->getStringCount() - 1;
        keyList->removeString(keyRow);
        // The menu shows the last key, so it changes only when that one is removed. It then gets
        // the key that is now last, or a UKeyCode as its constructor makes it when no key is left.
        if (last && currentCommand) {
            UKeyCode shown;
            if (keyList->getStringCount() > 0)
                shown.fromString(keyList->getString(keyList->getStringCount() - 1).text(), true);
            manager->updateMenuKeys(currentCommand.get(), shown);
        }
    }
    clearEntry();
    keyRow = 0;
}

void GCommandEditorView::resetKeys()
{
    if (!manager || commandRow < 0 || !currentCommand)
        return;
    GCommandCategory* category = getChosenCategory();
    CmCString question;
    question.format("Do you want to reset this key command\n\"%s->%s\" ?", category ? category->getTitle().text() : "",
                    commandList->getString(commandRow).text());
    // Any answer but the first button leaves the keys alone.
    if (UAlert::ask(question.text(), CmTranslation::translate("Reset"), CmTranslation::translate("Cancel"), nullptr,
                    nullptr) != 1)
        return;
    // Removing keys can send notices that reset currentCommand through update, so the command is
    // held separately until the reset is done.
    CmRef<GCommand> command(currentCommand);
    // The keys the list shows go first, also those the manager lists under another spelling.
    for (int32 i = 0; i < keyList->getStringCount(); ++i)
        removeShownKey(*manager, keyList->getString(i).text());
    clearEntry();
    resetKeysOf(*manager, *command, true);
    // The list is read again from the manager, as the reset may have brought keys back.
    fillKeys();
}

void GCommandEditorView::resetAllKeys()
{
    // The helper gets the manager and asks the question itself; after a yes, only the display is
    // left to renew here.
    if (!manager || !askToResetAllKeys(*manager))
        return;
    clearEntry();
    fillKeys();
}

bool GCommandEditorView::importAndRefresh()
{
    if (!manager || !importKeyCommands(*manager))
        return false;
    manager->refreshMenuKeys();
    manager->refreshMacroMenus();
    // Takes the same path as a notice from the manager: the lists are rebuilt, the first category
    // is used and no command is chosen.
    update(manager, 1);
    return true;
}

// The leading :: calls the free function. Without it the name would find this member, which takes
// no manager.
bool GCommandEditorView::exportKeyCommands() { return manager && ::exportKeyCommands(*manager); }

void GCommandEditorView::showKeyList()
{
    if (!manager)
        return;
    CmArray records(0, 64);
    // The records are made here only for the dialog and are freed with the array. The bindings
    // arrays below are not told to own what they hold.
    records.setOwnership(CmContainer::kOwnsElements);
    for (int32 c = 0; c < manager->getCategoryCount(); ++c) {
        GCommandCategory* category = manager->getCategoryAt(c);
        for (int32 i = 0; category && i < category->getCommandCount(); ++i) {
            GCommand* command = category->getCommandAt(i);
            CmArray bindings(0, 4);
            // Inactive commands are not left out here, unlike in the command list.
            if (!command || !manager->getKeyCommands(category->getName().text(), command->getName().text(), bindings))
                continue;
            for (int32 k = 0; k < bindings.getCount(); ++k) {
                auto binding = static_cast<GKeyCommand*>(bindings.at(k));
                // The new record carries the titles in place of the names, so that the list reads
                // as the editor does.
                if (!binding->getKey().isEmpty())
                    records.add(new GKeyCommand(category->getTitle().text(), command->getTitle().text(),
                                                binding->getKey()));
            }
        }
    }
    auto dialog = CmRef<UListKeyDialog>::adopt(
        new UListKeyDialog(URect(0, 0, 490, 430), 1, CmTranslation::translate("List of key commands"), &records));
    // The dialog was given a pointer to records, which stays valid because the array lives until
    // this method ends and the dialog's reference is dropped before it.
    dialog->runModal();
}

int32 GCommandEditorView::handleMessage(FMessage& message)
{
    if (!message.isNamed("SelectCommand"))
        return UView::handleMessage(message);
    // A missing field is harmless, as selectCommand turns down null. The message counts as handled
    // even when nothing was found.
    selectCommand(message.getString("Category"), message.getString("Title"));
    return 1;
}

void GCommandEditorView::update(CmObject* subject, int32 code)
{
    if (!subject)
        return;
    // The calls below can run dialogs and send notices, so the view holds itself until the method
    // returns.
    CmRef<GCommandEditorView> alive(this);
    if (subject == manager) {
        // Has to be set before the commands are filled, since fillCommands reads the category by
        // this row.
        categoryRow = 0;
        commandRow = -1;
        keyRow = -1;
        currentCommand.reset();
        fillCategories();
        fillCommands();
        keyList->removeAll();
        return;
    }
    if (subject->isTypeOf("GCommandCategory")) {
        // A change in a category that is not shown needs nothing, because its commands are read
        // when it is chosen.
        if (subject == getChosenCategory()) {
            const CmCString title = commandRow >= 0 ? commandList->getString(commandRow) : CmCString();
            fillCommands();
            // The chosen command keeps its row when it is still listed.
            int32 row = -1;
            // The command is found by its object, not its row: if a command in front of it goes,
            // row 3 becomes row 2.
            for (int32 i = 0; i < int32(rowCommands.size()) && row < 0; ++i)
                if (rowCommands[size_t(i)].get() == currentCommand.get())
                    row = i;
            commandRow = row;
            if (row >= 0) {
                // Selecting the row must not count as a choice, which would empty the entry field
                // and read the keys again.
                const bool suppressed = command_editor_view::gSuppressCommandNotice;
                command_editor_view::gSuppressCommandNotice = true;
                commandList->selectRow(row);
                command_editor_view::gSuppressCommandNotice = suppressed;
            } else {
                // The command is no longer listed, so its keys and the entry are cleared as well.
                chooseCommand(-1);
            }
        }
        return;
    }
    if (subject == keyEdit) {
        if (code == UKeyCodeEdit::kKeyTaken)
            showOwner();
        return;
    }
    UValue* value = cmCast<UValue>(subject);
    if (!value)
        return;
    // The lists are dealt with before the value is tested, so their notices count whatever the
    // value is. The buttons further down need one that is not zero.
    switch (value->getTag()) {
    case kCategoryListTag:
        chooseCategory(categoryList->getSelectedIndex());
        return;
    case kCommandListTag:
        if (!command_editor_view::gSuppressCommandNotice)
            chooseCommand(commandList->getSelectedIndex());
        return;
    case kKeyListTag:
        keyRow = keyList->getSelectedIndex();
        // With no row selected the entry field keeps its text.
        if (keyRow >= 0)
            keyEdit->setText(keyList->getString(keyRow).text());
        return;
    default:
        break;
    }
    // A button's return to zero is not a second press and is ignored.
    if (value->getValue() == 0)
        return;
    switch (value->getTag()) {
    case kAssignTag:
        assignKey();
        break;
    case kRemoveTag:
        removeKey();
        break;
    case kResetTag:
        resetKeys();
        break;
    case kImportTag:
        importAndRefresh();
        break;
    case kExportTag:
        exportKeyCommands();
        break;
    case kShowListTag:
        showKeyList();
        break;
    default:
        break;
    }
}
