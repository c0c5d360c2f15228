/*
 * Describes kinds of files and finds the right one by text or by content. Extensions and MIME
 * texts are lower-cased by their setters, and matching compares these texts while leaving the type
 * code and description aside. A lookup by text fills a probe type and matches it against the
 * registered types, while a lookup by content hands the first bytes of a stream to the registered
 * detectors. Both take the first hit in order of registration, so owners must register before
 * anyone searches. Records, archives and attributes each carry a part of the fields, none of them
 * the MIME texts.
 */
#include "platform/files/FFileType.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmTArray.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstdlib>
#include <cstring>
#include <string>

CM_REGISTER_CLASS(FFileType, 0);

namespace {

// Lower-cases the ASCII letters A-Z only.
void fileTypeLowerAscii(CmCString& text)
{
    std::string lowered(text.getText());
    // The fixed range keeps the result independent of the locale; adding 32 turns 'A' (65) into
    // 'a' (97), and other bytes pass unchanged.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    text = lowered.c_str();
}

void fileTypeAssignLowered(CmCString& field, const char* text)
{
    field = text;
    fileTypeLowerAscii(field);
}

bool fileTypeSameText(const CmCString& a, const CmCString& b)
{
    // Empty texts never match; otherwise two types that both lack a Unix extension would count as
    // the same.
    return !a.isEmpty() && !b.isEmpty() && a.compare(b, kCaseDefault) == 0;
}

CmTArray<const FFileType*>& fileTypeRegistry()
{
    // Built on the first call, so types can be registered from static initialisers of other source
    // files whatever order those run in.
    static CmTArray<const FFileType*> registry(0, 10);
    return registry;
}

CmTArray<FFileTypeDetector>& fileTypeDetectorRegistry()
{
    static CmTArray<FFileTypeDetector> registry(0, 10);
    return registry;
}

bool fileTypeReadText(FStream* stream, CmCString& out)
{
    // The text itself does not show whether reading worked, so the stream's failure counter is
    // compared before and after.
    uint32 failures = stream->getFailedTransfers();
    char* text = stream->readStr();
    out = text;
    std::free(text);
    return stream->getFailedTransfers() == failures;
}

// Needs room for max + 1 bytes in out. With max 7, "properties" becomes "propert" and a
// terminating zero.
void fileTypeCopyCut(char* out, const char* text, int32 max)
{
    int32 n = int32(std::strlen(text));
    if (n > max)
        n = max;
    std::memcpy(out, text, size_t(n));
    out[n] = 0;
}

} // namespace

uint32 FFileType::codeOf(const char* code)
{
    uint32 value = 0;
    for (int32 i = 0; i < 4; ++i) {
        // The pointer stops at the terminator, so missing characters become zero bytes: "TEXT"
        // gives 0x54455854, "TXT" gives 0x54585400, and null gives 0.
        uint8 c = code && *code ? uint8(*code++) : 0;
        value = (value << 8) | c;
    }
    return value;
}

FFileType::FFileType(const char* descriptionText, const char* code, const char* ext, const char* unixExt,
                     const char* mime, const char* secondMime)
    : typeCode(codeOf(code)), description(descriptionText)
{
    // The setters are used instead of initialisers so that these texts are lower-cased; the
    // description keeps its case.
    setExtension(ext);
    setUnixExtension(unixExt);
    setMimeTypes(mime, secondMime);
}

FFileType::FFileType(const FFileType& other)
    : CmObject(other), typeCode(other.typeCode), extension(other.extension), unixExtension(other.unixExtension),
      mimeType(other.mimeType), secondMimeType(other.secondMimeType), description(other.description)
{
}

FFileType& FFileType::operator=(const FFileType& other)
{
    typeCode = other.typeCode;
    extension = other.extension;
    unixExtension = other.unixExtension;
    mimeType = other.mimeType;
    secondMimeType = other.secondMimeType;
    description = other.description;
    return *this;
}

void FFileType::clear()
{
    typeCode = 0;
    extension = nullptr;
    unixExtension = nullptr;
    mimeType = nullptr;
    secondMimeType = nullptr;
    description = nullptr;
}

void FFileType::setExtension(const char* text) { fileTypeAssignLowered(extension, text); }
void FFileType::setUnixExtension(const char* text) { fileTypeAssignLowered(unixExtension, text); }

void FFileType::setMimeTypes(const char* mime, const char* secondMime)
{
    fileTypeAssignLowered(mimeType, mime);
    fileTypeAssignLowered(secondMimeType, secondMime);
}

bool FFileType::isDefined() const
{
    // A second MIME text or a description alone does not make a type defined.
    return !extension.isEmpty() || !unixExtension.isEmpty() || !mimeType.isEmpty() || typeCode != 0;
}

bool FFileType::matches(const FFileType& other) const
{
    // One shared text is enough, even if the others differ. Two types that have just the type code
    // in common do not match.
    return fileTypeSameText(extension, other.extension) || fileTypeSameText(unixExtension, other.unixExtension) ||
           fileTypeSameText(mimeType, other.mimeType) ||
           fileTypeSameText(secondMimeType, other.secondMimeType) ||
           fileTypeSameText(mimeType, other.secondMimeType) || fileTypeSameText(secondMimeType, other.mimeType);
}

void FFileType::toRecord(FFileTypeRecord& record) const
{
    record.typeCode = typeCode;
    fileTypeCopyCut(record.extension, extension.getText(), 7);
    fileTypeCopyCut(record.description, description.getText(), 63);
}

void FFileType::fromRecord(const FFileTypeRecord& record)
{
    typeCode = record.typeCode;
    // The record's texts come from outside: never read past their fields.
    setExtension(CmCString(record.extension, int32(strnlen(record.extension, sizeof record.extension))).getText());
    description = CmCString(record.description, int32(strnlen(record.description, sizeof record.description)));
    // The record has no fields for these texts, so they are emptied instead of staying behind from
    // the earlier type.
    unixExtension = nullptr;
    mimeType = nullptr;
    secondMimeType = nullptr;
}

bool FFileType::isEqual(const CmObject* other) const
{
    // Equality here means sharing a text, so it does not carry over: a type with "jpg" and
    // "image/jpeg" equals one with "jpg" alone and one with "image/jpeg" alone, yet those two
    // differ. A type without extensions and MIME texts is not even equal to itself.
    return other && other->isTypeOf("FFileType") && matches(*static_cast<const FFileType*>(other));
}

bool FFileType::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // load reads these four values back in exactly this order, so a change here must be made there
    // too.
    stream->writeInt32(int32(typeCode));
    stream->writeStr(extension.isEmpty() ? nullptr : extension.getText());
    stream->writeStr(unixExtension.isEmpty() ? nullptr : unixExtension.getText());
    stream->writeStr(description.isEmpty() ? nullptr : description.getText());
    return archive.getStatus() == 0;
}

bool FFileType::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 code = 0;
    // The code starts at 0 so that a failed read leaves a defined value; the outcome is taken from
    // the archive's status at the end.
    stream->readInt32(&code);
    typeCode = uint32(code);
    fileTypeReadText(stream, extension);
    fileTypeReadText(stream, unixExtension);
    fileTypeReadText(stream, description);
    return archive.getStatus() == 0;
}

bool FFileType::storeAttributes(FAttributes& attributes)
{
    if (typeCode != 0)
        attributes.setInt("MacType", int64(typeCode));
    if (!extension.isEmpty())
        attributes.setCString("DosType", extension.getText(), true);
    if (!unixExtension.isEmpty())
        attributes.setCString("UnixType", unixExtension.getText(), true);
    if (!description.isEmpty())
        attributes.setCString("Name", description.getText(), true);
    return true;
}

bool FFileType::restoreAttributes(FAttributes& attributes)
{
    // Also drops the MIME texts, which are not among the stored attributes and would otherwise
    // survive from the earlier type.
    clear();
    attributes.getUInt32("MacType", typeCode);
    attributes.getString("DosType", extension);
    attributes.getString("UnixType", unixExtension);
    attributes.getString("Name", description);
    return true;
}

void registerFileType(const FFileType* type)
{
    // The lookup uses every entry without a null check, so null must not get in.
    if (type)
        fileTypeRegistry().add(type);
}

void registerFileTypeDetector(FFileTypeDetector detector)
{
    if (detector)
        fileTypeDetectorRegistry().add(detector);
}

const FFileType* findFileType(const char* text)
{
    if (isEmptyText(text))
        return nullptr;
    FFileType probe;
    // The same text goes into each field because the caller does not say which sort it is: "TXT"
    // is lowered to "txt" and hits by extension, "text/plain" hits by MIME text.
    probe.setExtension(text);
    probe.setUnixExtension(text);
    probe.setMimeTypes(text);
    CmTArray<const FFileType*>& registry = fileTypeRegistry();
    for (int32 i = 0; i < registry.getCount(); ++i) {
        const FFileType* type = *registry.at(i);
        if (type->matches(probe))
            return type;
    }
    return nullptr;
}

const FFileType* detectFileType(FStream* stream)
{
    if (!stream)
        return nullptr;
    CmTArray<FFileTypeDetector>& detectors = fileTypeDetectorRegistry();
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);
    // The read moves the stream and nothing here moves it back, so a caller that wants the whole
    // file must reposition it. Detectors get the number of bytes really read, which may be below
    // 1,024.
    int64 count = stream->read(buffer, sizeof buffer);
    if (count < 1 || detectors.getCount() == 0)
        return nullptr;
    for (int32 i = 0; i < detectors.getCount(); ++i) {
        const FFileType* type = (*detectors.at(i))(buffer, int32(count));
        if (type)
            return type;
    }
    return nullptr;
}
