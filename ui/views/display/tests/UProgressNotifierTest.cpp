// The progress notifier base over the values a derived notifier supplies: the range, position and texts
// reach the values, nothing happens without them, and a notifier over a progress dialog's values drives
// the dialog's bar and information line.
#include "core/CmRef.h"
#include "persistence/streams/UProgressNotifier.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/display/UProgressDialog.h"
#include "ui/views/tests/ProgressTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace uprogressnotifiertest {

// Reports into the values it is given.
class ValueNotifier : public UProgressNotifier
{
public:
    // Both pointers may be null. The tests keep the values alive themselves and declare them
    // before the notifier, so they outlive it.
    ValueNotifier(UValue* progressValue, UValueInterface* textValue)
    {
        progress = progressValue;
        text = textValue;
    }
};

class ProgressNotifierTest : public progresstest::ProgressFixture
{
};

TEST_F(ProgressNotifierTest, RangePositionAndTextReachTheValues)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto line = CmRef<UStringValue>::adopt(new UStringValue());
    ValueNotifier notifier(value.get(), line.get());
    // The value starts with the range 0 to 1. Raising the maximum first keeps the minimum of 100
    // from ever standing above it.
    notifier.setMaximum(500);
    notifier.setMinimum(100);
    notifier.setProgress(200);
    EXPECT_EQ(100, value->getMin());
    EXPECT_EQ(500, value->getMax());
    EXPECT_EQ(200, notifier.getProgress());
    // Relative to the current position: 200 + 50 gives 250.
    notifier.advance(50);
    EXPECT_EQ(250, value->getValue());
    notifier.setText("Copying");
    EXPECT_EQ("Copying", std::string(line->getText().text()));
    // A null text empties the line rather than leaving "Copying" there.
    notifier.setText(nullptr);
    EXPECT_EQ("", std::string(line->getText().text()));
}

TEST_F(ProgressNotifierTest, WithoutValuesTheOperationsDoNothing)
{
    ValueNotifier notifier(nullptr, nullptr);
    notifier.setMinimum(1);
    notifier.setMaximum(10);
    notifier.setProgress(5);
    notifier.advance(2);
    notifier.setText("x");
    // With no value to hold a position, the answer is 0 and not the 5 or 7 reported above.
    EXPECT_EQ(0, notifier.getProgress());
    EXPECT_FALSE(notifier.isActive());
    // Runs are counted: after two begins and one end the notifier is still active, and the second
    // end finishes it.
    notifier.begin();
    notifier.begin();
    notifier.end();
    EXPECT_TRUE(notifier.isActive()) << "nested runs";
    notifier.end();
    EXPECT_FALSE(notifier.isActive());
}

TEST_F(ProgressNotifierTest, CountingALargeTotalScalesItIntoTheValuesRange)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // Starts with a text so that the clearing done by beginCounting can be seen.
    auto line = CmRef<UStringValue>::adopt(new UStringValue("old"));
    ValueNotifier notifier(value.get(), line.get());
    bool abort = false;
    // The cast comes first so that the whole product is computed in 64 bits; 50,000,000,000 does
    // not fit into 32.
    notifier.beginCounting(int64(50) * 1000 * 1000 * 1000, &abort);
    // 50,000,000,000 / 100 is 500,000,000, which fits an int32 maximum; a scale of 10 would still
    // leave 5,000,000,000.
    EXPECT_EQ(100, notifier.getScale());
    EXPECT_EQ(500000000, value->getMax());
    EXPECT_EQ(0, value->getValue());
    EXPECT_EQ("", std::string(line->getText().text()));
    EXPECT_TRUE(notifier.isActive());
    // Set after counting began: the notifier keeps the pointer and reads the bool when asked.
    abort = true;
    EXPECT_TRUE(notifier.isAborted());
}

TEST_F(ProgressNotifierTest, ANotifierOverADialogsValuesDrivesTheDialog)
{
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Archive", nullptr, 0x10));
    // Notifier and dialog share the same value objects, so nothing has to be passed on between
    // them.
    ValueNotifier notifier(dialog->getValue(UProgressDialog::kProgressTag),
                           dialog->getValue(UProgressDialog::kInfoTag));
    // A total this small is taken over unscaled, so the maximum is 2000 and position 500 arrives
    // as 500. The abort flag may be null.
    notifier.beginCounting(2000, nullptr);
    notifier.setText("Packing");
    notifier.setProgress(500);
    EXPECT_EQ(2000, dialog->getValue(UProgressDialog::kProgressTag)->getMax());
    EXPECT_EQ(500, dialog->getBar()->getValueObject()->getValue());
    EXPECT_EQ("Packing",
              std::string(static_cast<UStringValue*>(dialog->getValue(UProgressDialog::kInfoTag))->getText().text()));
}

} // namespace uprogressnotifiertest
