// The file filter of plain text: a CmString to and from a stream of the converters' text type.
#pragma once

#include "platform/convert/UFileFilter.h"

class UTextFilter : public UFileFilter
{
    CM_CLASS(UTextFilter, UFileFilter)
public:
    explicit UTextFilter(FStream* stream = nullptr);
    UTextFilter(const UTextFilter& other) : UFileFilter(other) {}
    ~UTextFilter() {}

    // Appends the stream's text (each chunk up to its first zero byte) to a CmString's text.
    [[nodiscard]] bool readObject(CmObject* object) override;
    bool canRead() override { return true; }
    // The CmString's text and one zero byte; false when a byte could not be written.
    [[nodiscard]] bool writeObject(CmObject* object) override;
    bool canWrite() override { return true; }

    // "Text File", "TEXT", "txt", "text/plain"; not in the file-type registry.
    static const FFileType& getTextFileType();
};

// Adds one text filter to the converter registry.
bool registerTextFilter();
