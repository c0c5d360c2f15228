/*
 * Builds a modal window around a two-column list of a processor's undo and redo stacks and closes
 * it again on two occasions. GActionStackView makes the columns and the list, with a
 * GActionStackDef that is given the processor and both stacks; GActionStackDialog places that view
 * above the buttons and gives it the focus. From then on the dialog reacts to messages and value
 * notices. It also turns the close override on at construction and puts the earlier setting back
 * at destruction.
 */
#include "app/history/GActionStackDialog.h"

#include "app/commands/GAction.h"
#include "app/history/GActionStackDef.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

GActionStackView::GActionStackView(const URect& frame, GActionProcessorBase* processor, const CmStack* undoStack,
                                   const CmStack* redoStack)
    : UView(frame)
{
    const int32 width = frame.getWidth();
    auto columns = new UColumnList(UColumnList::kColumnsInteractive);
    auto action = CmRef<UColumn>::adopt(new UColumn(width / 3, CmTranslation::translate("Action"), -1, false, nullptr));
    // The second column takes what the division leaves, so the two fill the width exactly: a width
    // of 340 gives 113 and 227.
    auto told = CmRef<UColumn>::adopt(new UColumn(width - width / 3, "", kDescriptionMinimum, false, nullptr));
    // The definition tells the columns apart by their numbers.
    action->number = 0;
    told->number = 1;
    columns->appendColumn(action.get());
    columns->appendColumn(told.get());
    stackView = new UStackView(URect(0, 0, width, frame.getHeight()), kListStyle,
                               new GActionStackDef(processor, undoStack, redoStack), columns);
    stackView->setAttach(kAttachAll);
    addView(stackView);
}

GActionStackDialog::GActionStackDialog(GActionProcessorBase* processor, const CmStack* undoStack,
                                       const CmStack* redoStack)
    : UModalDialog(URect(0, 0, kWidth, kHeight), kDialogStyle, CmTranslation::translate("Edit History"))
{
    removeAllViews();
    const int32 m = getMetric(UScheme::kMetricMargin);
    const int32 bh = getMetric(UScheme::kMetricButtonHeight);
    // The button row and one margin come off the height before the inset: with a margin of 10 and
    // buttons 20 high, a height of 300 gives 270, and the inset then leaves 10 to 260.
    URect area(0, 0, getWidth(), getHeight() - bh - m);
    area.inset(m);
    stackView = new GActionStackView(area, processor, undoStack, redoStack);
    stackView->setAttach(UView::kAttachAll);
    addView(stackView);
    addStandardButtons(1, kNoCancel);
    addHelpButton("edit/history");
    setFocusView(stackView->getStackView());
    previousCloseOverride = UWindow::setCloseOverride(true);
}

GActionStackDialog::~GActionStackDialog() { UWindow::setCloseOverride(previousCloseOverride); }

GActionStackDef* GActionStackDialog::getStackDef() const
{
    return stackView && stackView->getStackView() ? stackView->getStackView()->getStackDef() : nullptr;
}

int32 GActionStackDialog::handleMessage(FMessage& message)
{
    if (message.isNamed("Interpret")) {
        CmObject* object = message.getObject("Action");
        GAction* action = object && object->isTypeOf("GAction") ? static_cast<GAction*>(object) : nullptr;
        if (action && action->getCategory() == "Edit" && action->getName() == "History") {
            // The extra reference keeps the dialog in existence until the return, even if close()
            // drops the last other one.
            CmRef<GActionStackDialog> alive(this);
            close();
            return 1;
        }
    }
    return UModalDialog::handleMessage(message);
}

void GActionStackDialog::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    // The tag alone is not enough: a notice with the value 0 goes on to the base class.
    if (value && value->getTag() == 1 && value->getValue() != 0) {
        CmRef<GActionStackDialog> alive(this);
        close();
        return;
    }
    UModalDialog::update(subject, code);
}
