// A kind of file: 4-character type code, DOS and Unix extensions, MIME types and a description, with the
// process-wide registry that maps extensions and MIME texts to registered types and asks content
// detectors to recognise a file by its first bytes.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FStream;

// The plain form of a file type that crosses the path interface (76 bytes).
struct FFileTypeRecord
{
    uint32 typeCode;
    char extension[8];
    char description[64];
};
static_assert(sizeof(FFileTypeRecord) == 76, "FFileTypeRecord is 76 bytes");

class FFileType : public CmObject
{
    CM_CLASS(FFileType, CmObject)
public:
    FFileType() : typeCode(0) {}
    // Any text may be null; a type code text of 3 characters takes a zero byte as its fourth.
    FFileType(const char* description, const char* typeCode, const char* extension, const char* unixExtension,
              const char* mimeType, const char* secondMimeType = nullptr);
    explicit FFileType(uint32 typeCode) : typeCode(typeCode) {}
    FFileType(const FFileType& other);
    FFileType& operator=(const FFileType& other);
    ~FFileType() {}

    void clear();

    uint32 getTypeCode() const { return typeCode; }
    const CmCString& getExtension() const { return extension; }
    const CmCString& getUnixExtension() const { return unixExtension; }
    const CmCString& getMimeType() const { return mimeType; }
    const CmCString& getSecondMimeType() const { return secondMimeType; }
    const CmCString& getDescription() const { return description; }

    void setTypeCode(uint32 code) { typeCode = code; }
    void setTypeCode(const char* code) { typeCode = codeOf(code); }
    void setExtension(const char* text);
    void setUnixExtension(const char* text);
    void setMimeTypes(const char* mime, const char* secondMime = nullptr);
    void setDescription(const char* text) { description = text; }

    // An extension, the Unix extension or the MIME type is set, or the type code is not 0.
    bool isDefined() const;
    // Both share a non-empty extension, Unix extension or MIME text (the two MIME texts interchangeably).
    bool matches(const FFileType& other) const;

    void toRecord(FFileTypeRecord& record) const;
    void fromRecord(const FFileTypeRecord& record);

    bool isEqual(const CmObject* other) const override;
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "MacType" (the code, when not 0), "DosType", "UnixType" and "Name" (texts, when not empty). Restoring
    // starts from an empty type, so members left out read as empty; the texts are taken as stored.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The 32-bit value of a code text: first character in the most significant byte.
    static uint32 codeOf(const char* code);

private:
    uint32 typeCode;
    CmCString extension;
    CmCString unixExtension;
    CmCString mimeType;
    CmCString secondMimeType;
    CmCString description;
};

typedef const FFileType* (*FFileTypeDetector)(const char* data, int32 count);

// The registry keeps pointers to static types of their owners and never removes one.
void registerFileType(const FFileType* type);
void registerFileTypeDetector(FFileTypeDetector detector);
// The first registered type whose extension, Unix extension or MIME type the text names; null for none.
const FFileType* findFileType(const char* text);
// The first type a detector recognises in the first 1,024 bytes from the stream's position; null for none.
const FFileType* detectFileType(FStream* stream);
