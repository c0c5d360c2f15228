// Helpers of the tests of controls drawn from bitmaps: the press fixture's window drawing onto a white
// canvas that stands for its screen, controls placed at (10, 10) of it, and pictures whose every pixel
// tells where in the picture it lies.
#pragma once

#include "core/CmRef.h"
#include "ui/controls/sliders/UBitmapScrollBar.h"
#include "ui/controls/tests/PressTestSupport.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace bitmaptest {

// A colour that tells a picture's pixel: red x, green y, blue 0x80 (pictures up to 256 x 256).
inline uint32 pixelColor(int32 x, int32 y) { return uint32(x) << 16 | uint32(y) << 8 | 0x80; }

// A picture whose pixel (x, y) has pixelColor plus the tint in blue's upper bits (two pictures of one
// size told apart by their tints).
inline CmRef<UDIBitmap> placePicture(int32 width, int32 height, uint32 tint = 0)
{
    return drawtest::patternBitmap(width, height, [tint](int32 x, int32 y) { return pixelColor(x, y) ^ tint; });
}

// Letters repeated: runs({{'a', 2}, {'b', 1}}) is "aab".
inline std::string runs(std::initializer_list<std::pair<char, int>> parts)
{
    std::string out;
    for (const auto& part : parts)
        out.append(size_t(part.second), part.first);
    return out;
}

// The twelve pictures of a bitmap scroll bar, each of the size its part asks.
inline CmRef<UBitmapCollection> scrollBarPictures()
{
    CmRef<UBitmapCollection> pictures = CmRef<UBitmapCollection>::adopt(new UBitmapCollection());
    for (const UPoint& size : {UPoint(16, 32), UPoint(16, 32), UPoint(16, 8), UPoint(16, 4), UPoint(16, 2),
                               UPoint(16, 2), UPoint(32, 16), UPoint(32, 16), UPoint(8, 16), UPoint(4, 16),
                               UPoint(2, 16), UPoint(2, 16)})
        pictures->add(placePicture(size.h, size.v).get());
    return pictures;
}

// A vertical bitmap scroll bar of 16 x 200 at (10, 10) over the value, taking the value's steps.
inline UBitmapScrollBar* makeScrollBar(UBitmapCollection* pictures, UValue* value)
{
    UBitmapScrollBar* bar =
        new UBitmapScrollBar(URect(10, 10, 26, 210), pictures, UBitmapScrollBar::kVertical, value, true, 2, 4);
    bar->update(value, 1);
    return bar;
}

inline bool isGrey(uint32 rgb) { return (rgb >> 16 & 0xFF) == (rgb >> 8 & 0xFF) && (rgb >> 8 & 0xFF) == (rgb & 0xFF); }

class BitmapControlFixture : public presstest::PressFixture
{
protected:
    void SetUp() override
    {
        PressFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        window->setBackground(UBrush(UColor(uint32(drawtest::kWhite))));
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        PressFixture::TearDown();
    }
    // The window shows and draws at once, so that redraws reach the canvas.
    void drawAtOnce()
    {
        window->suspendUpdates(false);
        window->setFlag(UView::kVisible, true);
    }
    // The whole view drawn onto the canvas.
    void drawWhole(UView* view)
    {
        URect local;
        view->draw(view->getLocalRect(local));
    }
    // The canvas pixel at a point of a control placed at (10, 10).
    uint32 at(int32 h, int32 v) { return canvas.pixel(10 + h, 10 + v); }
    URect frameAt(int32 width, int32 height) { return URect(10, 10, 10 + width, 10 + height); }

    drawtest::Canvas canvas{240, 240};
    CmRef<UScheme> scheme;
};

} // namespace bitmaptest
