// The importer (and exporter) of one image file type, registered with the DIB bitmap's importer registry.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FAttributeSet;
class FStream;
class UDIBitmap;
class UView;

class UGraphicFileHandler : public CmObject
{
    CM_CLASS_UNREGISTERED(UGraphicFileHandler, CmObject)
public:
    enum : int32 { kFormatOnly = 1 };

    UGraphicFileHandler() {}
    ~UGraphicFileHandler() {}

    // Reads the image into the target. Option kFormatOnly: the pixels are not read. With an info holder
    // the image's UGraphicFormat is stored into it under UGraphicFormat::infoKey().
    [[nodiscard]] virtual bool read(UDIBitmap* target, FStream* input, int32 options, FAttributeSet* info,
                                    int32 reserved) = 0;
    virtual bool canWrite() { return false; }
    [[nodiscard]] virtual bool write(UDIBitmap*, FStream*, int32) { return false; }
    // A new view with writing options (the caller's reference), or null.
    virtual UView* getOptionsView() { return nullptr; }
    // The text of the last failure; empty when none.
    virtual const char* getErrorText() { return errorText.getText(); }

protected:
    // Keeps the failure text; false, for returning.
    bool fail(const char* text)
    {
        errorText = text;
        return false;
    }

    CmCString errorText;
};
