// The port through which a view draws in its own coordinates: a draw device that maps every operation
// through a 2-D transform into the coordinates of the device that really draws (the window's screen
// device, an offscreen or the display), limited to the part of the view that is visible. Made on the
// stack for one drawing pass; at its end it gives the device its clip back and, when it drew into an
// offscreen, copies the result to the screen.
// Also the shared text-measuring device (a 500 x 100 offscreen) for measuring outside drawing.
#pragma once

#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/UTransform2D.h"

class UDesktop;
class UOffscreen;
class UPhysicalDrawDevice;
class UView;

class UDrawPort : public UDrawDevice
{
    CM_CLASS_UNREGISTERED(UDrawPort, UDrawDevice)
public:
    // On the view's device (none: a port that draws nothing).
    explicit UDrawPort(UView* view);
    // Double-buffered: the offscreen (the caller's reference is taken over) when it can take the shared
    // screen-sized bitmap, else directly on the view's device clipped to the offscreen's area. At the end
    // the offscreen is copied to the screen, limited to the copy area (not owned) when given.
    UDrawPort(UView* view, UOffscreen* offscreen, const URect* copyArea, int32 copyMode);
    // On the whole display, for drag feedback.
    explicit UDrawPort(UDesktop* desktop);
    UDrawPort(const UDrawPort& other);
    ~UDrawPort();

    void lineTo(const UPoint& point) override;
    void moveTo(const UPoint& point) override;
    void moveBy(const UPoint& delta) override;
    // Maps the caller's array in place.
    void drawLines(int32* coords, int32 count) override;
    // Fills with the background brush of the view's window (which stays set on the device).
    void eraseRect(const URect& rect) override;
    void frameRect(const URect& rect) override;
    void fillRect(const URect& rect) override;
    void fillRoundRect(const URect& rect, int32 corner) override;
    void invertRect(const URect& rect) override;
    void frameEllipse(const URect& rect) override;
    void fillEllipse(const URect& rect) override;
    void framePolygon(const UPolygon& polygon) override;
    void fillPolygon(const UPolygon& polygon) override;
    void drawPolyline(const UPolygon& polygon) override;
    void setPenColor(int32 namedColor) override;
    void setPen(const UPen& pen) override;
    UPen& getPen() override;
    void setFillColor(int32 namedColor) override;
    void setBrush(const UBrush& brush) override;
    UBrush& getBrush() override;
    // The size is multiplied by the vertical scale.
    void setFont(const UFont& font) override;
    UFont& getFont() override;
    void drawString(const char* text, const UPoint& point) override;
    void drawStringInRect(const char* text, const URect& rect, int32 align, int32 inset) override;
    void drawChar(char c, const UPoint& point) override;
    int32 getStringWidth(const char* text) override;
    void getStringRect(const char* text, URect& out) override;
    void getFontMetrics(int32 out[4]) override;
    void drawBitmapRect(UBitmap* bitmap, const URect& source, const URect& destination, int32 mode) override;
    void drawBitmap(UBitmap* bitmap, const UPoint& point, int32 mode) override;
    void scrollRect(const URect& rect, const UPoint& delta) override;
    void drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination, int32 alpha,
                         int32 mode) override;
    void strokePath(UDrawPath* path, bool build) override;
    void fillPath(UDrawPath* path, bool build) override;
    void reservedPathOp(UDrawPath*) override {}
    void clipToPath(UDrawPath* path) override;
    // Never more than the visible rectangle.
    void setClipRect(const URect& rect) override;
    void getClipRect(URect& out) override;

    virtual void useLocalCoordinates();
    virtual void useParentCoordinates();
    virtual UTransform2D& getTransform() { return transform; }
    virtual void scaleBy(const UPoint& factors);
    virtual void getScale(UPoint& out) const { out = transform.getScale(); }
    // For code that draws on the device context itself.
    virtual bool prepareText();
    virtual bool prepareFill();

    UView* getView() const { return view; }
    UPhysicalDrawDevice* getDevice() const { return device; }
    const URect& getVisibleRect() const { return visibleRect; }
    // Takes the device from the view again, with a fresh transform, visible rectangle and clip.
    void refreshDevice();

    // Measuring outside drawing, on the shared device.
    static int32 measureStringWidth(const UFont& font, const char* text);
    static void measureStringRect(const UFont& font, const char* text, URect& out);
    static void measureFontMetrics(const UFont& font, int32 out[4]);
    static UPhysicalDrawDevice* getTextMeasureDevice();
    static bool hasTextMeasureDevice();
    static bool createTextMeasureDevice();
    static bool releaseTextMeasureDevice();

private:
    UDrawPort& operator=(const UDrawPort&) = delete;

    void takeDevice();
    void startDrawing();
    URect& map(URect& rect) const { return transform.transformRect(rect); }
    UPoint& map(UPoint& point) const { return transform.transformPoint(point); }

    UView* view;
    bool parentCoordinates;
    bool doubleBuffered;
    URect deviceClip;
    URect visibleRect;
    UTransform2D transform;
    UPhysicalDrawDevice* device;
    const URect* copyArea;
    int32 copyMode;
};
