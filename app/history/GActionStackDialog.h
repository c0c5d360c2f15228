// The "Edit History" dialog: the undo and redo history of an action processor as one list with a marker
// between done and undone actions; moving the marker undoes or redoes the actions in between. The history
// command closes the open dialog.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class CmStack;
class GActionProcessorBase;
class GActionStackDef;
class UStackView;

class GActionStackView : public UView
{
    CM_CLASS_UNREGISTERED(GActionStackView, UView)
public:
    enum : uint64 { kListStyle = 0x1b };
    enum : int32 { kDescriptionMinimum = 10 };

    GActionStackView(const URect& frame, GActionProcessorBase* processor, const CmStack* undoStack,
                     const CmStack* redoStack);
    GActionStackView(const GActionStackView&) = delete;
    ~GActionStackView() {}

    UStackView* getStackView() const { return stackView; }

private:
    UStackView* stackView = nullptr; // a child view
};

class GActionStackDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(GActionStackDialog, UModalDialog)
public:
    enum : uint32 { kDialogStyle = 0x3001 };
    enum : int32 { kWidth = 360, kHeight = 300 };

    // The stacks (not owned) are the processor's.
    GActionStackDialog(GActionProcessorBase* processor, const CmStack* undoStack, const CmStack* redoStack);
    ~GActionStackDialog();

    // "Interpret" of "Edit"/"History" closes the dialog (1).
    int32 handleMessage(FMessage& message) override;
    // A value with the tag 1 (OK) closes the dialog.
    void update(CmObject* subject, int32 code) override;

    GActionStackView* getStackView() const { return stackView; }
    GActionStackDef* getStackDef() const;

private:
    GActionStackView* stackView = nullptr; // a child view
    bool previousCloseOverride;
};
