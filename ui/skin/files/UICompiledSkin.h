// The compiled-skin cache: a binary copy of a skin description in the user's settings folder ("Compiled
// Skins"), so that a skin is taken back without parsing its skin.xml and without decoding its bitmap
// files. It keeps every section of the description with every element's members, and the decoded pixels
// of plain bitmaps. One cache file belongs to one skin file; it is taken only when it is whole, has the current
// format and user-interface language, and is not older than the skin file and the files its header
// includes. The file is outside input: every record is checked as the reader of its source would check it.
#pragma once

#include "core/CmTypes.h"

class CmTime;
class FCompressionEngine;
class FNPath;
class FPath;
class FStream;
class UColor;
class UDIBitmap;
class UIDescription;
class UIElement;
class UPoint;
class URect;

// What the readers and writers of a cache file share: the stream, and for the include check the cache
// file's last-write time and the skin file's path.
class CompiledSkinStream
{
public:
    explicit CompiledSkinStream(FStream* stream)
        : stream(stream), cacheTime(nullptr), skinPath(nullptr), source(nullptr), depth(0)
    {
    }
    void setIncludeCheck(const CmTime* time, const FPath* path)
    {
        cacheTime = time;
        skinPath = path;
    }
    bool hasIncludeCheck() const { return cacheTime && skinPath; }

    FStream* stream;
    const CmTime* cacheTime;
    const FPath* skinPath;
    // The skin file the cache is made from: written into the file, and a file made from another skin is
    // refused (none: the empty text is written, and any file is taken).
    const FPath* source;
    int32 depth; // nodes open while reading
};

namespace compiledskin {

enum : int32 {
    kVersion = 0x100B,
    // Limits of what a cache file may hold.
    kMaxNodeDepth = 128,
    kMaxChildren = 100000,
    kMaxBitmapSide = 32767,
    kMaxPixelBytes = 256 * 1024 * 1024
};

// The tag of four characters as the word read from the file ("UIDC": 'U' first).
constexpr uint32 tag(const char (&text)[5])
{
    return uint32(uint8(text[0])) | uint32(uint8(text[1])) << 8 | uint32(uint8(text[2])) << 16 |
           uint32(uint8(text[3])) << 24;
}

} // namespace compiledskin

// The cache file of a skin file (the caller releases it): "%08X_" of the hash of the skin's whole folder
// text (32-bit FNV-1a), the skin file's name and ".compiled" in "Compiled Skins" of the settings folder.
// The cache records the skin's path besides, as two folders may share a hash.
FNPath* compiledSkinPath(const FPath& skinPath);
// A new description from the cache file of the skin file, or null when there is no usable one.
UIDescription* loadCompiledSkin(const FPath& skinPath, bool headerOnly);
// Writes the cache file beside itself and puts it in place once it is whole; false when the folder is
// missing or a write failed (an older cache file then stays).
[[nodiscard]] bool saveCompiledSkin(UIDescription* description, const FPath& skinPath);

UIDescription* readCompiledSkin(CompiledSkinStream& context, bool headerOnly);
// False when the stream refused a write.
[[nodiscard]] bool writeCompiledSkin(CompiledSkinStream& context, UIDescription* description);
UIElement* readCompiledNode(CompiledSkinStream& context);
[[nodiscard]] bool writeCompiledNode(CompiledSkinStream& context, UIElement* element);
// The included file exists and was written after the cache file.
bool isIncludeNewer(CompiledSkinStream& context, const char* includeName);

// The pixel record of a bitmap: width, height, depth, size, packed flag, data. Null for a record whose
// numbers do not describe a bitmap or whose data does not fit it; packed data is unpacked (by the given
// engine, else the registry's first general one) no further than the pixels reach.
[[nodiscard]] bool writeBitmapRecord(FStream* stream, UDIBitmap* bitmap, float quality);
UDIBitmap* readBitmapRecord(FStream* stream, FCompressionEngine* engine = nullptr);

// Field records: colour (three 16-bit channels), point (x, y), rectangle (left, top, right, bottom).
[[nodiscard]] bool writeColorRecord(FStream& stream, const UColor& color);
[[nodiscard]] bool readColorRecord(FStream& stream, UColor& color);
[[nodiscard]] bool writePointRecord(FStream& stream, const UPoint& point);
[[nodiscard]] bool readPointRecord(FStream& stream, UPoint& point);
[[nodiscard]] bool writeRectRecord(FStream& stream, const URect& rect);
[[nodiscard]] bool readRectRecord(FStream& stream, URect& rect);
