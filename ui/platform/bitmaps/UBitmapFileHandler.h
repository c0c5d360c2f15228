// Reads and writes Windows bitmap files for DIB bitmaps: uncompressed pictures of 1, 4, 8, 16, 24 and 32
// bits with the core, 40-byte and 64-byte info headers. Files come from outside (skins, dropped files,
// the open dialog's preview): every header field is checked against the file and the picture limits
// before anything is allocated or copied.
#pragma once

#include "ui/platform/bitmaps/UGraphicFileHandler.h"

class FFileType;

class UBitmapFileHandler : public UGraphicFileHandler
{
    CM_CLASS_UNREGISTERED(UBitmapFileHandler, UGraphicFileHandler)
public:
    UBitmapFileHandler() {}

    // Top-down files (negative height) are stored bottom-up like the others. A 32-bit file whose alpha
    // bytes are all 0 is opaque; others are premultiplied. A short file fails with the rows read so far.
    [[nodiscard]] bool read(UDIBitmap* target, FStream* input, int32 options, FAttributeSet* info,
                            int32 reserved) override;
    bool canWrite() override { return true; }
    // Depths up to 24 as they are; 32-bit pictures as 24 bits with their colours divided back by alpha.
    [[nodiscard]] bool write(UDIBitmap* source, FStream* output, int32 options) override;
};

// The "Bitmap File" type ("BMP", extension "bmp", MIME "image/bitmap").
const FFileType& getBitmapFileType();
// Once per process: registers the type, its "BM" detector and the handler as its importer.
void registerBitmapFileHandler();
// The next registry made registers the handler again (tests that drop the registry).
void resetBitmapFileHandlerRegistration();
