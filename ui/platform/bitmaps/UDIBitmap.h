// A device-independent bitmap (a DIB section) whose pixel rows the program reads and writes directly,
// with its header, its colour table and a constant alpha for drawing. Rows are stored bottom-up: row 0 of
// the pixels is the picture's lowest line; each row is padded to whole 32-bit words. A 32-bit pixel is
// blue, green, red, alpha, kept premultiplied by its alpha. Image files come in through the graphic
// file handlers registered per file type (the importer registry).
#pragma once

#include "ui/platform/bitmaps/UBitmap.h"

struct HINSTANCE__;
struct tagBITMAPINFO;
class CmContainer;
class FFileType;
class FPath;
class FStream;
class UAbstractPalette;
class UDibPalette;
class UGraphicFileHandler;
class UWindow;

class UDIBitmap : public UBitmap
{
    CM_CLASS_UNREGISTERED(UDIBitmap, UBitmap)
public:
    // The largest picture a DIB bitmap holds: each side, and the bytes of its pixels.
    enum : int32 { kMaxSide = 0x8000, kMaxPixelBytes = 0x10000000 };

    // 1 x 1, no header, no pixels; alpha -1 (draws normally).
    UDIBitmap();
    // Alpha 255; a DIB of the depth (depths below 16 need a palette, else no pixels).
    UDIBitmap(const UPoint& size, int32 depth, UAbstractPalette* palette = nullptr);
    // Read by the importer of the file's type, else of the default importer type; alpha -1.
    UDIBitmap(FPath* file, int32 options);
    // Read by the importer of the stream's detected type; alpha -1.
    UDIBitmap(FStream* stream, int32 options);
    // An RCDATA resource of the module read as a stream; alpha 255.
    UDIBitmap(int32 resourceId, HINSTANCE__* module, int32 options);
    // A 32-bit DIB of the other's size with its pixels and alpha.
    UDIBitmap(const UDIBitmap& other);
    ~UDIBitmap();

    HBITMAP__* getHandle() override;
    void getBounds(URect& out) override;
    int32 getWidth() override { return size.h; }
    int32 getHeight() override { return size.v; }
    int32 getDepth() override;
    // 32 bits: key pixels get alpha 0, the others 255, and the colours are premultiplied.
    void setTransparentColor(const UColor& key) override;
    // 32 bits: every pixel gets alpha 255.
    void clearTransparentColor() override;
    // A key colour is set, or the depth is 32.
    bool hasTransparentColor() override;
    bool createHandle() override;
    void fill(const UColor& color) override;
    UBitmap* copyRect(const URect& rect) override;
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;

    // A new DIB section of the size (or the current size) and depth, cleared to 0; depths below 16 take
    // the palette's colours as colour table. False (and no pixels) for a depth no DIB section has, an
    // empty or oversized picture, or a missing palette.
    bool createDib(const UPoint& newSize, int32 depth, UAbstractPalette* palette);
    bool createDib(int32 depth, UAbstractPalette* palette);
    // The same picture in plain pixel memory, without a section, for handlers that fill it: drawing reads
    // the memory directly until the first getHandle turns it into a section with the same rows.
    bool createPixelMemory(const UPoint& newSize, int32 depth, UAbstractPalette* palette);
    // 0 without header or above 8 bits; else the colour count of the header (2 to the depth when 0).
    int32 getColorCount() const;
    // Bytes of one row: the width's bits rounded up to whole 32-bit words.
    int32 getRowBytes() const;
    static int64 rowBytesOf(int32 depth, int32 width);
    // The colour table as a palette (one reference for the caller); null above 8 bits.
    UDibPalette* createPalette() const;
    // 32 bits: every pixel gets the alpha.
    void setAlphaChannel(uint8 alpha);
    // 32 bits: some pixel has an alpha other than 0 (pictures without alpha leave every alpha byte 0).
    bool hasAlphaValues();
    // Alpha 0 clears a pixel, 255 keeps it, others scale the colours by alpha / 256.
    void premultiplyAlpha();
    // The colours divided back by their alpha (alpha 0 and 255 keep the pixel; results stay at most 255).
    void unpremultiplyAlpha();
    // One colour byte divided back by its alpha.
    static uint8 unpremultiplied(uint8 channel, uint8 alpha)
    {
        if (alpha == 0 || alpha == 255)
            return channel;
        uint32 v = (uint32(channel) * 256) / alpha;
        return uint8(v > 255 ? 255 : v);
    }

    // The constant alpha of drawing: 0..255 blends, other values draw normally.
    int16 getAlpha() const { return alpha; }
    void setAlpha(int16 value) { alpha = value; }
    // The pixel memory (null without); pending GDI drawing is finished first.
    uint8* getBits();
    // The first byte of a row counted from the top; null outside.
    uint8* getRowFromTop(int32 y);
    const tagBITMAPINFO* getHeader() const { return header; }

    // The importer registry: one handler per file type; the handler of the default importer type serves
    // every type without one of its own. Registering takes the handler's reference; a type already
    // present releases the handler and answers false.
    static bool registerImporter(const FFileType& type, UGraphicFileHandler* handler);
    static UGraphicFileHandler* findImporter(const FFileType& type);
    // The file types of the registered handlers (copies the container owns), without the default
    // importer type; with onlyWriters only those whose handler writes.
    static void getImporterTypes(CmContainer* out, bool onlyWriters);
    static FFileType* getDefaultImporterType();
    // Drops every handler (tests; the registry is made again on the next lookup).
    static void releaseImporters();

    // The open dialog over every registered image type, "all types" preselected, with a preview of the
    // selected file when asked; the save dialog over the types that are written, "Bitmap File" preselected,
    // starting at the initial path when it is a native path; `flags` are further system dialog flags.
    // The chosen path with a reference for the caller; null when cancelled.
    static FPath* openImageFileDialog(UWindow* owner, bool withPreview);
    static FPath* saveImageFileDialog(UWindow* owner, FPath* initialPath, int32 flags);

    // Writes through the handler of the stream's file type, else the "Bitmap File" handler. Interactive
    // saving first shows the handler's options view in the dialog "Image Options" (Cancel writes nothing
    // and answers false) and shows a failing handler's error text.
    [[nodiscard]] bool saveToStream(FStream* stream, bool interactive, int32 options);
    // A whole new file at the path, which replaces a file there only when written whole; false (and a file
    // there as it was) when it cannot be created or the writing fails or is cancelled.
    [[nodiscard]] bool saveToFile(FPath* path, bool interactive, int32 options);

private:
    UDIBitmap& operator=(const UDIBitmap&) = delete;
    void freeDib();
    bool makePicture(const UPoint& newSize, int32 depth, UAbstractPalette* palette, bool section);
    void loadFromStream(FStream* stream, int32 options);

    int16 alpha;
    uint8* pixels;
    tagBITMAPINFO* header;
};
