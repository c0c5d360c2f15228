// Labels: the frame follows the text as the alignment anchors it; the same text again changes nothing;
// size notices redraw only when the text moves inside the view.
#include "core/CmRef.h"
#include "ui/platform/UDrawPort.h"
#include "ui/views/ULabel.h"

#include <gtest/gtest.h>

namespace ulabeltest {

// The text's wanted size as the label measures it.
UPoint wantedSize(const ULabel& label, const char* text)
{
    URect measured;
    UDrawPort::measureStringRect(label.getFont(), text, measured);
    return UPoint(measured.right + 2, measured.bottom);
}

TEST(Label, AutoSizeAnchorsTheFrameAsTheAlignmentSays)
{
    struct Case
    {
        const char* name;
        int32 alignment;
        char anchorH; // 'l' left edge kept, 'r' right edge kept, 'c' middle kept
        char anchorV; // 't', 'b', 'c'
    };
    const Case cases[] = {
        {"left top", 0x11, 'l', 't'},
        {"right bottom", 0x22, 'r', 'b'},
        {"centred", 0, 'c', 'c'},
        {"left, centred vertically", 1, 'l', 'c'},
    };
    const URect start(100, 100, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = CmRef<ULabel>::adopt(new ULabel(start, "Some text", c.alignment, ULabel::kAutoSize));
        UPoint want = wantedSize(*label, "Some text");
        const URect& f = label->getFrame();
        EXPECT_EQ(want.h, f.getWidth());
        EXPECT_EQ(want.v, f.getHeight());
        int32 left = c.anchorH == 'l' ? 100 : c.anchorH == 'r' ? 300 - want.h : 100 + (200 - want.h) / 2;
        int32 top = c.anchorV == 't' ? 100 : c.anchorV == 'b' ? 200 - want.v : (300 - want.v) / 2;
        EXPECT_EQ(left, f.left);
        EXPECT_EQ(top, f.top);
    }
}

TEST(Label, EmptyTextsAndTheSameTextKeepTheFrame)
{
    const URect start(10, 10, 200, 60);
    auto empty = CmRef<ULabel>::adopt(new ULabel(start, "", 1, ULabel::kAutoSize));
    EXPECT_EQ(start, empty->getFrame());

    auto fixed = CmRef<ULabel>::adopt(new ULabel(start, "text", 1, 0));
    EXPECT_EQ(start, fixed->getFrame()) << "without auto-size the frame stays";

    auto label = CmRef<ULabel>::adopt(new ULabel(start, "text", 1, ULabel::kAutoSize));
    URect fitted = label->getFrame();
    label->setFrame(start, false);
    label->setTitle("text");
    EXPECT_EQ(start, label->getFrame()) << "the same text does not refit";
    label->setTitle("a longer text");
    EXPECT_EQ(wantedSize(*label, "a longer text").h, label->getFrame().getWidth());
    EXPECT_GT(label->getFrame().getWidth(), fitted.getWidth());
}

} // namespace ulabeltest
