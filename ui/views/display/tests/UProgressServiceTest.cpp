// The progress service as a component sees it: made through the host class registry, one dialog at a
// time by kind, the operations that address the main or the step bar, and the answers without a dialog,
// outside step mode and while the application quits.
#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/display/UProgressDialog.h"
#include "ui/views/display/UProgressService.h"
#include "ui/views/tests/ProgressTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace uprogressservicetest {

// Expected while no dialog is open. The tests keep it apart from kResultFalse, the answer to an
// unknown kind or to a total operation outside step mode, and from kResultFailed, the answer to an
// open that is refused.
const tresult kNoDialog = UProgressServiceInterface::kNoDialog;

// Holds one service object under two pointers: the interface that callers use, and the class
// behind it, through which the tests look at the dialog and the step mode. The fixture has a
// single reference, held through service, so a test that releases it early must also set service
// to null.
class ProgressServiceTest : public progresstest::ProgressFixture
{
protected:
    void SetUp() override
    {
        progresstest::ProgressFixture::SetUp();
        // Runs before the lookup below, which asks the registry for the service by its identifier.
        runHostClassRegistrations();
        // The instance comes with one reference, which TearDown gives back.
        FInterface* made = getHostClassInstance(UProgressServiceInterface::iid.bytes());
        ASSERT_NE(nullptr, made);
        // The object was requested by this interface's identifier, so the pointer is that
        // interface and the downcast holds.
        service = static_cast<UProgressServiceInterface*>(made);
        // A borrowed pointer: the reference count of 1 checked in the first test shows that this
        // cast leaves no reference behind. It must not be used once service has been released.
        owner = cmCastInterface<UProgressService>(made);
    }
    void TearDown() override
    {
        // Null when a test has released the service itself, or when SetUp stopped at its
        // assertion, since the framework runs TearDown then too.
        if (service)
            service->release();
        service = nullptr;
        // Comes last, so that a dialog the service still holds is closed while the controller of
        // the base fixture is there.
        progresstest::ProgressFixture::TearDown();
    }

    std::string text(int32 tag)
    {
        UValue* value = owner->getDialog()->getValue(tag);
        return value ? static_cast<UStringValue*>(value)->getText().text() : "<none>";
    }
    UValue* value(int32 tag) { return owner->getDialog()->getValue(tag); }

    UProgressServiceInterface* service = nullptr;
    UProgressService* owner = nullptr;
};

TEST_F(ProgressServiceTest, TheHostClassAnswersItsIdentifierWithTheServicePart)
{
    ASSERT_NE(nullptr, owner);
    EXPECT_EQ(service, owner->getInterface());
    void* again = nullptr;
    // A successful query adds a reference. The release below balances it, so the final count of 1
    // is the fixture's own.
    ASSERT_EQ(kResultOk, service->queryInterface(UProgressServiceInterface::iid.bytes(), &again));
    EXPECT_EQ(static_cast<void*>(service), again);
    service->release();
    EXPECT_EQ(1, owner->getRefCount());
}

TEST_F(ProgressServiceTest, OpenMakesTheDialogOfTheKind)
{
    struct Case
    {
        const char* name;
        int32 kind;
        tresult answer;
        bool multiStep;
        uint32 options;
    };
    // Kinds 1 to 3 each make a dialog and kinds 0 and 4 lie just outside that range. Kind 2 alone
    // gives the multi-step dialog and step mode.
    const std::vector<Case> cases = {
        {"timed", 1, kResultOk, false, 0x10},
        {"several steps", 2, kResultOk, true, 0},
        {"busy", 3, kResultOk, false, 0x4},
        {"unknown kind", 4, kResultFalse, false, 0},
        {"kind 0", 0, kResultFalse, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so that finding it false after the open proves that open cleared it.
        bool abort = true;
        EXPECT_EQ(c.answer, service->open(c.kind, "Import", &abort));
        // A refused kind must leave the service as it was: without a dialog, so that show has
        // nothing to act on.
        if (c.answer != kResultOk) {
            EXPECT_EQ(nullptr, owner->getDialog());
            EXPECT_EQ(kNoDialog, service->show());
            continue;
        }
        UProgressDialog* dialog = owner->getDialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.multiStep, dialog->isTypeOf("UMultiStepProgressDialog"));
        EXPECT_EQ(c.multiStep, owner->isStepMode());
        EXPECT_EQ(c.options, dialog->getOptions());
        // The dialog keeps the caller's address rather than a copy, so the flag has to live as
        // long as the dialog. Here close runs before abort goes out of scope.
        EXPECT_EQ(&abort, dialog->getAbortFlag());
        EXPECT_FALSE(abort);
        EXPECT_EQ("Import", std::string(dialog->getTitle().text()));
        // Refused although the kind is valid, and the first dialog stays in place untouched.
        EXPECT_EQ(kResultFailed, service->open(c.kind, "Second", nullptr)) << "one dialog at a time";
        EXPECT_EQ(dialog, owner->getDialog());
        // Closing also ends step mode, and without it the next case's open would be refused.
        EXPECT_EQ(kResultOk, service->close());
        EXPECT_EQ(nullptr, owner->getDialog());
        EXPECT_FALSE(owner->isStepMode());
    }
}

TEST_F(ProgressServiceTest, WithoutADialogEveryOperationAnswersSo)
{
    // Each entry wraps one call, so that a single loop can check them all and name the one that
    // fails. Open is left out, being the call that needs no dialog.
    const std::vector<std::pair<const char*, std::function<tresult(UProgressServiceInterface*)>>> operations = {
        {"setMinimum", [](UProgressServiceInterface* s) { return s->setMinimum(0); }},
        {"setMaximum", [](UProgressServiceInterface* s) { return s->setMaximum(10); }},
        {"setProgress", [](UProgressServiceInterface* s) { return s->setProgress(1); }},
        {"setText", [](UProgressServiceInterface* s) { return s->setText("x"); }},
        {"setTotalMaximum", [](UProgressServiceInterface* s) { return s->setTotalMaximum(10); }},
        {"advance", [](UProgressServiceInterface* s) { return s->advance(1); }},
        {"setTotalText", [](UProgressServiceInterface* s) { return s->setTotalText("x"); }},
        {"show", [](UProgressServiceInterface* s) { return s->show(); }},
        {"close", [](UProgressServiceInterface* s) { return s->close(); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.first);
        EXPECT_EQ(kNoDialog, operation.second(service));
    }
    // After a close as well.
    ASSERT_EQ(kResultOk, service->open(1, "Work", nullptr));
    // Closing must bring back the same state as before the first open.
    ASSERT_EQ(kResultOk, service->close());
    EXPECT_EQ(kNoDialog, service->setText("x"));
}

TEST_F(ProgressServiceTest, APlainDialogTakesRangeProgressAndTextOnItsMainBar)
{
    ASSERT_EQ(kResultOk, service->open(1, "Work", nullptr));
    EXPECT_EQ(kResultOk, service->setMinimum(10));
    EXPECT_EQ(kResultOk, service->setMaximum(210));
    // Progress is set as an absolute value within 10 to 210, while advance adds to it: 60 and then
    // 15 more give 75.
    EXPECT_EQ(kResultOk, service->setProgress(60));
    EXPECT_EQ(kResultOk, service->advance(15));
    EXPECT_EQ(kResultOk, service->setText("Reading"));
    UValue* progress = value(UProgressDialog::kProgressTag);
    EXPECT_EQ(10, progress->getMin());
    EXPECT_EQ(210, progress->getMax());
    EXPECT_EQ(75, progress->getValue());
    EXPECT_EQ("Reading", text(UProgressDialog::kInfoTag));
    // Total operations are turned down without a step bar. The two checks after them make sure
    // they did not fall through to the main bar, which keeps its maximum of 210 and its text.
    EXPECT_EQ(kResultFalse, service->setTotalMaximum(5)) << "steps only";
    EXPECT_EQ(kResultFalse, service->setTotalText("All")) << "steps only";
    EXPECT_EQ(210, progress->getMax());
    EXPECT_EQ("Reading", text(UProgressDialog::kInfoTag));
    EXPECT_EQ(kResultOk, service->show());
    EXPECT_TRUE(owner->getDialog()->isVisible());
    EXPECT_EQ(kResultOk, service->close());
}

TEST_F(ProgressServiceTest, InStepModeThePlainOperationsAddressTheStep)
{
    // Kind 2 has two bars. Minimum, maximum, progress and text go to the step bar, while the total
    // operations and advance go to the main one.
    ASSERT_EQ(kResultOk, service->open(2, "Work", nullptr));
    EXPECT_EQ(kResultOk, service->setMinimum(0));
    EXPECT_EQ(kResultOk, service->setMaximum(50));
    EXPECT_EQ(kResultOk, service->setProgress(20));
    EXPECT_EQ(kResultOk, service->setText("File 2"));
    EXPECT_EQ(kResultOk, service->setTotalMaximum(8));
    // Moves the main bar from 0 to 3 of 8 and leaves the step at 20. In a plain dialog the same
    // call moves the bar that setProgress sets.
    EXPECT_EQ(kResultOk, service->advance(3));
    EXPECT_EQ(kResultOk, service->setTotalText("Import"));
    UValue* step = value(UProgressDialog::kStepBarTag);
    UValue* progress = value(UProgressDialog::kProgressTag);
    EXPECT_EQ(50, step->getMax());
    EXPECT_EQ(20, step->getValue());
    EXPECT_EQ(8, progress->getMax());
    EXPECT_EQ(3, progress->getValue());
    EXPECT_EQ("File 2", text(UProgressDialog::kStepTag));
    EXPECT_EQ("Import", text(UProgressDialog::kInfoTag));
    EXPECT_EQ(kResultOk, service->close());
}

TEST_F(ProgressServiceTest, NothingOpensWhileTheApplicationQuits)
{
    // Quitting comes first, so the refusal below is due to it and not to a dialog that is already
    // open.
    controller()->quit();
    EXPECT_EQ(kResultFailed, service->open(1, "Work", nullptr));
    EXPECT_EQ(nullptr, owner->getDialog());
}

TEST_F(ProgressServiceTest, ADialogStillOpenGoesWithTheService)
{
    ASSERT_EQ(kResultOk, service->open(3, "Work", nullptr));
    // A reference of the test's own, beside the service's, makes 2. It keeps the dialog alive so
    // that its count can still be read after the service has gone.
    CmRef<UProgressDialog> dialog(owner->getDialog());
    EXPECT_EQ(2, dialog->getRefCount());
    service->release();
    // Keeps TearDown from releasing the service a second time.
    service = nullptr;
    EXPECT_EQ(1, dialog->getRefCount());
}

TEST_F(ProgressServiceTest, AShownDialogLeftOpenIsClosedWithTheService)
{
    ASSERT_EQ(kResultOk, service->open(1, "Work", nullptr));
    ASSERT_EQ(kResultOk, service->show());
    CmRef<UProgressDialog> dialog(owner->getDialog());
    // Showing makes the dialog the modal owner, which holds the rest of the application until it
    // is closed.
    EXPECT_EQ(dialog.get(), controller()->getModalOwner());
    service->release();
    service = nullptr;
    EXPECT_EQ(nullptr, controller()->getModalOwner()) << "the application stayed held";
    EXPECT_FALSE(dialog->isVisible());
    // The test controller may have no frame window. Where there is one, it must accept input
    // again, or the user would be locked out after the service went.
    if (HWND frame = controller()->getFrameWindow()) {
        EXPECT_TRUE(IsWindowEnabled(frame));
    }
}

} // namespace uprogressservicetest
