/*
 * Turns a skin description into a binary cache stream and back, refusing input that does not
 * follow the expected layout. loadCompiledSkin and saveCompiledSkin deal with files and times and
 * fill a CompiledSkinStream; readCompiledSkin and writeCompiledSkin then go through the sections
 * in one fixed order, recursing through the node functions. Sections have tags but the fields
 * inside them do not, so a change to one side needs the same change on the other and a new
 * kVersion. Bitmap records of both directions draw on one pixel budget per file, kept in a
 * thread-local pointer.
 */
#include "ui/skin/files/UICompiledSkin.h"

#include "app/UTranslator.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FCompressionStream.h"
#include "persistence/streams/FStream.h"
#include "persistence/streams/FStreamProxy.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPath.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"

#include <cstdio>
#include <cstring>

using namespace compiledskin;

namespace {

const uint32 kMagic = tag("UIDC");
const uint32 kHeaderTag = tag("SHDR");
const uint32 kResourcesTag = tag("RSRC");
const uint32 kSchemeTag = tag("SCHM");
const uint32 kTemplatesTag = tag("TMPL");
const uint32 kScriptsTag = tag("SCRP");
const uint32 kDefinitionsTag = tag("DEFS");
const uint32 kNodeTag = tag("NODE");

// A missing translator and a missing language both give the empty text, so the result can be
// written and compared like any other language.
CmCString uiCompiledLanguage()
{
    UTranslator* translator = UTranslator::getInstance();
    const char* language = translator ? translator->getLanguage() : nullptr;
    return CmCString(language ? language : "");
}

// The full path text of the skin a cache is made from; empty without one.
CmCString uiCompiledSource(const CompiledSkinStream& context)
{
    return context.source ? context.source->getFullPathText() : CmCString();
}

bool uiFileTime(const FPath& path, CmTime& out)
{
    // The file system is given a clone, as the caller's path is const; the CmRef adopts the clone
    // and releases it on return.
    CmRef<FPath> copy = CmRef<FPath>::adopt(static_cast<FPath*>(path.clone()));
    CmTime created;
    return FNFileSystem::instance()->getFileTimes(copy.get(), out, created);
}

bool uiExists(const FPath& path)
{
    CmRef<FPath> copy = CmRef<FPath>::adopt(static_cast<FPath*>(path.clone()));
    return FNFileSystem::instance()->exists(copy.get());
}

// The pixel bytes the bitmaps of the file being read may still take: all of a file's bitmaps together stay
// within what one bitmap may take.
thread_local int64* uiCompiledPixelsLeft = nullptr;

// Opens a budget of kMaxPixelBytes for as long as it lives and puts the previous one back
// afterwards, so scopes can nest. With 268435456 bytes, four bitmaps of 4096 rows with 16384 bytes
// a row (67108864 each) use it up exactly, and a fifth is refused.
class UICompiledPixelScope
{
public:
    UICompiledPixelScope() : left(kMaxPixelBytes), previous(uiCompiledPixelsLeft) { uiCompiledPixelsLeft = &left; }
    ~UICompiledPixelScope() { uiCompiledPixelsLeft = previous; }
    // The thread-local pointer refers to left inside this very object; the destructor of a copy
    // would reset that pointer while the first scope is still in use.
    UICompiledPixelScope(const UICompiledPixelScope&) = delete;
    UICompiledPixelScope& operator=(const UICompiledPixelScope&) = delete;

private:
    int64 left;
    int64* previous;
};

// The word of a section: its tag (true, present) or 0 (true, absent); anything else refuses the file.
bool uiReadSectionWord(FStream* stream, uint32 sectionTag, bool& present)
{
    uint32 word = 0;
    if (!stream->readUInt32(&word))
        return false;
    // The writer marks an absent section with a 32-bit 0, as wide as a tag, so this one read
    // serves both cases and leaves the stream at whatever follows.
    present = word == sectionTag;
    return present || word == 0;
}

// Every element below the parent stands where the skin reader puts an element of its kind in the section,
// and is one the reader keeps: a file holding any other tree is refused as a skin text holding it is.
bool uiCompiledTreeHolds(int32 sectionType, const UIElement* parent)
{
    // The section type stays the same all the way down while the parent changes at each level. The
    // parent passed in first is not judged itself, so callers check its type where it came from
    // the file. A parent without children passes.
    for (int32 i = 0; i < parent->countChildren(); ++i) {
        const UIElement* child = parent->getChild(i);
        if (!UIDescriptionReader::holds(sectionType, parent->getType(), child->getType()) ||
            !UIDescriptionReader::admits(child) || !uiCompiledTreeHolds(sectionType, child))
            return false;
    }
    return true;
}

// A section's children as a count and nodes; 0 when it has none. Refused (false) when the reader would
// refuse the section: more children than it reads, or a tree the skin reader does not build.
bool uiWriteSectionList(CompiledSkinStream& context, uint32 sectionTag, UIElement* section)
{
    FStream* stream = context.stream;
    if (!section || section->countChildren() == 0)
        return stream->writeInt32(0);
    // Checked before the tag is written, so that a section the reader would refuse ends the
    // writing here and not when the cache is next loaded.
    if (section->countChildren() > kMaxChildren || !uiCompiledTreeHolds(section->getType(), section))
        return false;
    // The layout is tag, count, nodes: a section with two children becomes the tag, 2, then two
    // node records. The section element gets no record of its own.
    if (!stream->writeUInt32(sectionTag) || !stream->writeInt32(section->countChildren()))
        return false;
    for (int32 i = 0; i < section->countChildren(); ++i)
        if (!writeCompiledNode(context, section->getChild(i)))
            return false;
    return true;
}

// A section's children in the file's order (the description puts resources and templates in name order
// once read).
bool uiReadSectionList(CompiledSkinStream& context, UIElement* section)
{
    int32 count = 0;
    if (!context.stream->readInt32(&count) || count < 0 || count > kMaxChildren)
        return false;
    for (int32 i = 0; i < count; ++i) {
        UIElement* node = readCompiledNode(context);
        if (!node)
            return false;
        // Nodes already added stay with the section: when a later one fails nothing is deleted
        // here, and readCompiledSkin drops the whole description.
        section->addChild(node);
    }
    // Placement can only be judged once the nodes hang below the section, since the check starts
    // from the parent.
    return uiCompiledTreeHolds(section->getType(), section);
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Field records
//------------------------------------------------------------------------------------------------------------

bool writeColorRecord(FStream& stream, const UColor& color)
{
    return stream.writeUInt16(color.getRed()) && stream.writeUInt16(color.getGreen()) && stream.writeUInt16(color.getBlue());
}

bool readColorRecord(FStream& stream, UColor& color)
{
    uint16 red = 0, green = 0, blue = 0;
    if (!stream.readUInt16(&red) || !stream.readUInt16(&green) || !stream.readUInt16(&blue))
        return false;
    // The colour changes only after all three channels were read, so a short stream leaves it as
    // it was.
    color.setRGB16(red, green, blue);
    return true;
}

bool writePointRecord(FStream& stream, const UPoint& point) { return stream.writeInt32(point.h) && stream.writeInt32(point.v); }

// Unlike the colour, the fields are filled directly: when the second read fails, h already has its
// new value. The rectangle reader works the same way.
bool readPointRecord(FStream& stream, UPoint& point) { return stream.readInt32(&point.h) && stream.readInt32(&point.v); }

bool writeRectRecord(FStream& stream, const URect& rect)
{
    return stream.writeInt32(rect.left) && stream.writeInt32(rect.top) && stream.writeInt32(rect.right) &&
           stream.writeInt32(rect.bottom);
}

bool readRectRecord(FStream& stream, URect& rect)
{
    return stream.readInt32(&rect.left) && stream.readInt32(&rect.top) && stream.readInt32(&rect.right) &&
           stream.readInt32(&rect.bottom);
}

//------------------------------------------------------------------------------------------------------------
// Pixel records
//------------------------------------------------------------------------------------------------------------

bool writeBitmapRecord(FStream* stream, UDIBitmap* bitmap, float quality)
{
    // The record needs pixels in memory; a bitmap without them is refused before anything reaches
    // the stream.
    if (!stream || !bitmap || !bitmap->getBits())
        return false;
    const int32 width = bitmap->getWidth();
    const int32 height = bitmap->getHeight();
    // Both factors are widened before the multiplication: 32767 rows of 131068 bytes make
    // 4294705156, more than 32 bits with a sign can hold.
    const int64 count = int64(height) * int64(bitmap->getRowBytes());
    // What the reader refuses is not written: a side or pixel bytes beyond the limits, or more pixel bytes
    // than the file's bitmaps may take together.
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || count > kMaxPixelBytes)
        return false;
    // Outside a UICompiledPixelScope the pointer is null and only the limits for a single bitmap
    // apply.
    if (int64* left = uiCompiledPixelsLeft) {
        if (count > *left)
            return false;
        *left -= count;
    }
    if (!stream->writeInt32(width) || !stream->writeInt32(height) || !stream->writeInt32(bitmap->getDepth()))
        return false;
    // The data length is not known until packing has finished, so a 0 holds its place here and is
    // overwritten at the end. The stream therefore has to support seeking.
    const int64 sizeAt = stream->tell();
    if (sizeAt < 0 || !stream->writeInt32(0))
        return false;
    bool written = false;
    if (quality > 0) {
        FCompressionStream* packer = new FCompressionStream(stream, static_cast<FCompressionEngine*>(nullptr));
        if (packer->beginEncoding(quality)) {
            // The flag goes to the stream itself and not through the packer, so it stands unpacked
            // in front of the data and the reader knows how to go on.
            written = stream->writeUInt8(1) && packer->write(bitmap->getBits(), count) == count;
            packer->release(); // finishes the packed data
            // There is no falling back to plain pixels from here: the flag 1 and some packed data
            // may already be in the stream.
            if (!written)
                return false;
        } else {
            packer->release();
        }
    }
    // Plain pixels are stored when the quality is 0 or less, or when the packer could not begin.
    if (!written && (!stream->writeUInt8(0) || stream->write(bitmap->getBits(), count) != count))
        return false;
    const int64 end = stream->tell();
    // The 5 is the size field's four bytes and the flag's one. With the size field at 100 and 64
    // bytes of plain pixels, the data runs from 105 to 169, and 169 - 100 - 5 gives 64.
    const int64 size = end - sizeAt - 5;
    if (end < 0 || size < 0 || size > 0x7FFFFFFF)
        return false;
    // After filling in the size the stream goes back to the end; otherwise the next record would
    // overwrite this one's data.
    return stream->seek(sizeAt, 0) == sizeAt && stream->writeInt32(int32(size)) && stream->seek(end, 0) == end;
}

// Gives a new bitmap that the caller releases, or null. After success the stream stands right
// behind the record; after a failure its position is not restored.
UDIBitmap* readBitmapRecord(FStream* stream, FCompressionEngine* engine)
{
    int32 width = 0, height = 0, depth = 0, size = 0;
    uint8 packed = 0;
    if (!stream || !stream->readInt32(&width) || !stream->readInt32(&height) || !stream->readInt32(&depth) ||
        !stream->readInt32(&size) || !stream->readUInt8(&packed))
        return nullptr;
    // As the bitmap file reader checks its header: sides, depth and the product of the sizes in 64 bits.
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide || size < 0 || packed > 1)
        return nullptr;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    // The byte count comes from the header numbers alone, so an oversized record is refused before
    // any pixel memory is requested.
    const int64 count = int64(height) * UDIBitmap::rowBytesOf(depth, width);
    if (count <= 0 || count > kMaxPixelBytes)
        return nullptr;
    // The bytes are charged before the memory is created and are not given back when the record
    // fails further on.
    if (int64* left = uiCompiledPixelsLeft) {
        if (count > *left)
            return nullptr;
        *left -= count;
    }
    // Plain data may be shorter than the pixels but not longer: for 64 pixel bytes a size of 60 is
    // read and 65 is refused. For packed data the size is the packed length, so it says nothing
    // about the fit.
    if (!packed && int64(size) > count)
        return nullptr;
    UDIBitmap* bitmap = new UDIBitmap();
    // The bitmap's own row size has to give the same count, since the unpacking below writes up to
    // count bytes into its memory.
    if (!bitmap->createPixelMemory(UPoint(width, height), depth, nullptr) || !bitmap->getBits() ||
        int64(bitmap->getRowBytes()) * height != count) {
        bitmap->release();
        return nullptr;
    }
    bool ok = false;
    if (packed) {
        const int64 start = stream->tell();
        // The window covers the size bytes of this record from start, and the unpacker reads
        // through it instead of from the stream directly.
        FStreamProxy* window = new FStreamProxy(stream, start, size, 1);
        FCompressionStream* unpacker = new FCompressionStream(window, engine);
        if (unpacker->beginDecoding(-1)) {
            // Unpacked straight into the pixels, never more than they hold: data beyond them refuses the
            // record without being unpacked.
            uint8* bits = static_cast<uint8*>(bitmap->getBits());
            int64 got = 0;
            // Starts above 0 so that n tells why the loop ended: negative for a read error, 0 for
            // the end of the data, positive when the pixels are full.
            int64 n = 1;
            while (got < count && (n = unpacker->read(bits + got, count - got)) > 0)
                got += n;
            uint8 beyond = 0;
            // A read error or no data at all refuses the record, while data that ends early is
            // accepted. Once all count bytes are filled, one more byte is asked for, and getting
            // one means the data is too long.
            ok = n >= 0 && got >= 1 && (got < count || unpacker->read(&beyond, 1) == 0);
        }
        // The unpacker goes first because it reads from the window.
        unpacker->release();
        window->release();
        // The unpacker may have stopped anywhere inside the record, so the stream is placed at its
        // end, where the next field begins.
        ok = ok && stream->seek(start + size, 0) == start + size;
    } else {
        ok = stream->read(bitmap->getBits(), size) == size;
    }
    if (!ok) {
        bitmap->release();
        return nullptr;
    }
    return bitmap;
}

//------------------------------------------------------------------------------------------------------------
// Nodes and files
//------------------------------------------------------------------------------------------------------------

bool writeCompiledNode(CompiledSkinStream& context, UIElement* element)
{
    // A node is its tag, the type number, the element's own fields, the child count and then the
    // children, each in the same form. The count comes after the fields, so readBinary has to
    // consume exactly what writeBinary wrote.
    FStream* stream = context.stream;
    // Nodes deeper or with more children than the reader takes are not written.
    if (!element || context.depth >= kMaxNodeDepth || element->countChildren() > kMaxChildren)
        return false;
    if (!stream->writeUInt32(kNodeTag) || !stream->writeInt32(element->getType()) || !element->writeBinary(*stream) ||
        !stream->writeInt32(element->countChildren()))
        return false;
    // Counts open ancestors, not nodes: siblings see the same depth. Starting at 0, 128 levels are
    // accepted and the 129th is refused.
    ++context.depth;
    bool written = true;
    for (int32 i = 0; written && i < element->countChildren(); ++i)
        written = writeCompiledNode(context, element->getChild(i));
    --context.depth;
    return written;
}

// Gives an element the caller owns, or null for a wrong tag, an unknown type, bad fields, a bad
// count or a failing child. Whether the element may stand in its place is left to
// uiCompiledTreeHolds.
UIElement* readCompiledNode(CompiledSkinStream& context)
{
    FStream* stream = context.stream;
    uint32 word = 0;
    int32 type = -1;
    if (context.depth >= kMaxNodeDepth || !stream->readUInt32(&word) || word != kNodeTag || !stream->readInt32(&type))
        return nullptr;
    UIElement* element = UIDescription::createElement(type);
    if (!element)
        return nullptr;
    int32 count = -1;
    if (!element->readBinary(*stream) || !stream->readInt32(&count) || count < 0 || count > kMaxChildren) {
        delete element;
        return nullptr;
    }
    ++context.depth;
    for (int32 i = 0; i < count; ++i) {
        UIElement* child = readCompiledNode(context);
        // Leaves the loop instead of returning, so that the depth is restored and the element is
        // deleted below.
        if (!child)
            break;
        element->addChild(child);
    }
    --context.depth;
    // This is how a failed child is noticed: with a count of 3 and a failure at the second, the
    // element holds 1 child and is dropped together with it.
    if (element->countChildren() != count) {
        delete element;
        return nullptr;
    }
    return element;
}

bool writeCompiledSkin(CompiledSkinStream& context, UIDescription* description)
{
    FStream* stream = context.stream;
    if (!stream || !description)
        return false;
    // Magic, version, language and source stand in front of everything else, so the reader can
    // turn down a foreign or outdated file before it builds a description.
    const CmCString language = uiCompiledLanguage();
    if (!stream->writeUInt32(kMagic) || !stream->writeInt32(kVersion) || !language.writeTo(*stream) ||
        !uiCompiledSource(context).writeTo(*stream))
        return false;
    description->preloadResources();
    // Opened before the first section, so that bitmap records from different sections share one
    // budget.
    UICompiledPixelScope pixels;
    UISkinElement* root = description->getRoot();
    UIElement* header = root->getHeader();
    // Header and scheme are written as one node with their children below it, while the other four
    // sections are a bare list. An empty header becomes the word 0, and the reader then sets none.
    bool ok = header->countChildren() > 0
                  ? uiCompiledTreeHolds(UIHeaderElement::kType, header) && stream->writeUInt32(kHeaderTag) &&
                        writeCompiledNode(context, header)
                  : stream->writeInt32(0);
    // Each step depends on ok, so after the first failure nothing more is written.
    ok = ok && uiWriteSectionList(context, kResourcesTag, root->getResources());
    ok = ok && (description->hasSchemeEntries()
                    ? uiCompiledTreeHolds(UISchemeElement::kType, root->getScheme()) &&
                          stream->writeUInt32(kSchemeTag) && writeCompiledNode(context, root->getScheme())
                    : stream->writeInt32(0));
    ok = ok && uiWriteSectionList(context, kTemplatesTag, root->getTemplates());
    // The scripts and definitions a skin text gives are kept too: a skin taken from the cache is the same.
    ok = ok && uiWriteSectionList(context, kScriptsTag, root->getScripts());
    ok = ok && uiWriteSectionList(context, kDefinitionsTag, root->getDefinitions());
    // Flushed before the stream is asked for its state, so that a failure to write out held-back
    // data can still turn the result to false.
    return ok && stream->flush() && stream->isValid();
}

bool isIncludeNewer(CompiledSkinStream& context, const char* includeName)
{
    // Without an include check or a name nothing counts as newer, so the cache remains usable. The
    // same holds below for an included file that is missing or whose time cannot be read.
    if (!context.hasIncludeCheck() || !includeName || !*includeName)
        return false;
    // The include's name takes the place of the skin file's name in a copy of the skin path, so
    // the file is looked for beside the skin.
    CmRef<FPath> included = CmRef<FPath>::adopt(static_cast<FPath*>(context.skinPath->clone()));
    included->setName(includeName);
    if (!FNFileSystem::instance()->exists(included.get()))
        return false;
    CmTime written;
    if (!uiFileTime(*included, written))
        return false;
    return written.seconds > context.cacheTime->seconds;
}

UIDescription* readCompiledSkin(CompiledSkinStream& context, bool headerOnly)
{
    UICompiledPixelScope pixels;
    FStream* stream = context.stream;
    uint32 magic = 0;
    int32 version = 0;
    CmCString language;
    // Tested in the order written, stopping at the first mismatch. The version comes before the
    // rest because the layout behind it may differ.
    if (!stream || !stream->readUInt32(&magic) || magic != kMagic || !stream->readInt32(&version) ||
        version != kVersion || !language.readFrom(*stream) || language.compare(uiCompiledLanguage().text(), kCaseDefault) != 0)
        return nullptr;
    CmCString source;
    // The source text is read even when there is no source to compare it with, as the stream has
    // to move past it.
    if (!source.readFrom(*stream) || (context.source && source != uiCompiledSource(context)))
        return nullptr;

    // Held by a CmRef so that each failing return below frees the description with all sections
    // set so far; detach hands it to the caller on success.
    CmRef<UIDescription> description = CmRef<UIDescription>::adopt(new UIDescription());
    UISkinElement* root = description->getRoot();
    bool present = false;
    if (!uiReadSectionWord(stream, kHeaderTag, present))
        return nullptr;
    if (present) {
        UIElement* header = readCompiledNode(context);
        if (!header || header->getType() != UIHeaderElement::kType || !uiCompiledTreeHolds(UIHeaderElement::kType, header)) {
            // The header may be null here, which delete permits. It is not yet part of the
            // description, so nothing else would free it.
            delete header;
            return nullptr;
        }
        root->setHeader(header);
        // One newer include is enough to refuse the cache. The header already belongs to the root
        // by now, so returning null frees it too.
        if (context.hasIncludeCheck())
            for (int32 i = 0; i < header->countChildren(); ++i) {
                UIElement* child = header->getChild(i);
                if (child->getType() == UIIncludeElement::kType && isIncludeNewer(context, child->getName().text()))
                    return nullptr;
            }
    }
    // The later sections are neither read nor checked in this case, so getting a header does not
    // mean that the rest of the file is whole.
    if (headerOnly)
        return description.detach();

    // The sections have to be asked for in the order writeCompiledSkin wrote them; an absent one
    // costs only its 0 word and leaves the description's section alone.
    if (!uiReadSectionWord(stream, kResourcesTag, present) || (present && !uiReadSectionList(context, root->getResources())))
        return nullptr;
    if (!uiReadSectionWord(stream, kSchemeTag, present))
        return nullptr;
    if (present) {
        UIElement* scheme = readCompiledNode(context);
        if (!scheme || scheme->getType() != UISchemeElement::kType || !uiCompiledTreeHolds(UISchemeElement::kType, scheme)) {
            delete scheme;
            return nullptr;
        }
        root->setScheme(scheme);
    }
    if (!uiReadSectionWord(stream, kTemplatesTag, present) || (present && !uiReadSectionList(context, root->getTemplates())))
        return nullptr;
    if (!uiReadSectionWord(stream, kScriptsTag, present) || (present && !uiReadSectionList(context, root->getScripts())))
        return nullptr;
    if (!uiReadSectionWord(stream, kDefinitionsTag, present) ||
        (present && !uiReadSectionList(context, root->getDefinitions())))
        return nullptr;
    // Has to wait until the lists are complete, since the nodes were added in the order of the
    // file.
    description->sortSections();
    return description.detach();
}

FNPath* compiledSkinPath(const FPath& skinPath)
{
    uint32 hash = 2166136261u;
    CmCString folder;
    skinPath.getFolder(folder);
    // The cast keeps bytes from 0x80 up positive; where char is signed, 0xC3 would otherwise enter
    // as 0xFFFFFFC3 and give another file name. An empty folder text leaves the start value, which
    // gives the prefix "811C9DC5_".
    for (const char* p = folder.text(); *p; ++p)
        hash = (hash ^ uint8(*p)) * 16777619u;
    // Eight digits, the underscore and the closing zero take 10 of the 16 characters.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%08X_", hash);
    CmCString name(prefix);
    name.append(skinPath.getName());
    name.append(".compiled");
    FNPath* path = new FNPath(name.text(), 1, FPath::kFile, "Compiled Skins", false);
    return path;
}

UIDescription* loadCompiledSkin(const FPath& skinPath, bool headerOnly)
{
    CmRef<FNPath> cache = CmRef<FNPath>::adopt(compiledSkinPath(skinPath));
    // A cache whose skin file is gone is not used, even if it is whole.
    if (!uiExists(skinPath) || !uiExists(*cache))
        return nullptr;
    CmTime skinTime, cacheTime;
    // Only a copy written after the skin file: one of the same second may be older than the skin's last edit.
    if (!uiFileTime(skinPath, skinTime) || !uiFileTime(*cache, cacheTime) || cacheTime.seconds <= skinTime.seconds)
        return nullptr;
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = files->openStream(cache.get(), kStreamRead | kStreamShareRead, nullptr);
    if (!stream)
        return nullptr;
    CompiledSkinStream context(stream);
    context.source = &skinPath;
    // The context keeps plain pointers to this path, to cacheTime and to skinPath, so all three
    // have to live until the read is done.
    CmRef<FPath> path = CmRef<FPath>::adopt(static_cast<FPath*>(skinPath.clone()));
    // Only for a skin that is itself an XML file are includes compared as separate files; for
    // other types the check stays off.
    if (path->getFileType().matches(FXmlParser::getFileType()))
        context.setIncludeCheck(&cacheTime, path.get());
    UIDescription* description = readCompiledSkin(context, headerOnly);
    // Closed whether or not a description came back.
    files->closeStream(stream);
    return description;
}

bool saveCompiledSkin(UIDescription* description, const FPath& skinPath)
{
    if (!description)
        return false;
    CmRef<FNPath> cache = CmRef<FNPath>::adopt(compiledSkinPath(skinPath));
    // The folder is found from the cache path itself, by going up from a copy. It is not created
    // here: without it nothing is saved.
    CmRef<FNPath> folder = CmRef<FNPath>::adopt(new FNPath(*cache));
    folder->ascend();
    folder->setPathType(FPath::kFolder);
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->exists(folder.get()))
        return false;
    return FFileReplacement::write(cache.get(), [&](FStream& stream) {
        // Writing needs only the stream and the source path, so no include check is set. A new
        // context also starts the node depth at 0.
        CompiledSkinStream context(&stream);
        context.source = &skinPath;
        return writeCompiledSkin(context, description);
    });
}
