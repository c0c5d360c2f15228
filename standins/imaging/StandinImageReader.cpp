// The stand-in image reader (see StandinImageReader.h); built on the interface headers alone.
#include "standins/imaging/StandinImageReader.h"

#include "platform/components/FHostInterfaces.h"
#include "platform/components/FPluginFactoryInterface.h"
#include "platform/files/FPathInterface.h"
#include "standins/StandinIdentifier.h"
#include "standins/components/StandinCounted.h"
#include "ui/platform/bitmaps/UHostBitmap.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace standinimagereader {

// Compares and hands out the 16 identifier bytes that the interface calls here take as plain
// pointers.
typedef StandinIdentifier Identifier;

// The first identifier of the host's bitmap class, which is also its interface's.
constexpr uint32 kHostBitmapWords[4] = {0x09DBE9EC, 0x892B4721, 0x908E53D0, 0x941493DF};

// Each Path hands this counter to its StandinCounted base, and countLivePaths answers it, so a
// test can see whether a path outlived the calls it was made for.
volatile LONG gLivePaths = 0;

// A path object of the module: it knows its full path text and nothing else.
class Path : public FPathInterface, private StandinCounted
{
public:
    // A null text becomes an empty path, and a text over 259 characters is cut there, still ending
    // with a zero.
    explicit Path(const char* text) : StandinCounted(&gLivePaths)
    {
        std::snprintf(full, sizeof full, "%s", text ? text : "");
    }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface<FPathInterface>(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    // The caller's buffer must have room for 260 characters. An empty path still writes an empty
    // string but answers kResultFalse, so a caller can tell it from a real one.
    tresult CM_COMCALL getFullPath(char* out) override
    {
        std::snprintf(out, 260, "%s", full);
        return full[0] ? kResultOk : kResultFalse;
    }
    // The object cannot be changed or taken apart: from here on only getPathType does anything,
    // and the rest refuse without touching their arguments. A host that needs more than the full
    // text will see kNotImplemented.
    tresult CM_COMCALL setFullPath(const char*, int32) override { return kNotImplemented; }
    tresult CM_COMCALL setName(const char*) override { return kNotImplemented; }
    tresult CM_COMCALL getName(char*) override { return kNotImplemented; }
    tresult CM_COMCALL getFolder(char*) override { return kNotImplemented; }
    tresult CM_COMCALL getPathType(int32* out) override
    {
        *out = 0;
        return kResultOk;
    }
    tresult CM_COMCALL descend(const char*, int32) override { return kNotImplemented; }
    tresult CM_COMCALL ascend() override { return kNotImplemented; }
    tresult CM_COMCALL getFileType(FFileTypeRecord*) override { return kNotImplemented; }
    tresult CM_COMCALL setFileType(const FFileTypeRecord*) override { return kNotImplemented; }
    tresult CM_COMCALL makeUnique() override { return kNotImplemented; }
    tresult CM_COMCALL clone(FPathInterface**) override { return kNotImplemented; }
    tresult CM_COMCALL applyFileTypeExtension(int32) override { return kNotImplemented; }
    tresult CM_COMCALL getExtension(char*) override { return kNotImplemented; }
    tresult CM_COMCALL getBaseName(char*) override { return kNotImplemented; }

private:
    // Room for 259 characters and the closing zero, the same size that getFullPath writes to its
    // caller.
    char full[260];
};

// A host bitmap made through the host's class registry; null when the host offers none.
UHostBitmapInterface* makeHostBitmap(FHostClassInterface* classes)
{
    static const Identifier bitmapClass(kHostBitmapWords);
    void* made = nullptr;
    // The registry is given a class identifier but no interface, so the untyped result is taken as
    // an FInterface first and then cast down to the bitmap interface.
    if (classes->createInstance(bitmapClass.b, &made) != kResultOk)
        return nullptr;
    return static_cast<UHostBitmapInterface*>(static_cast<FInterface*>(made));
}

// Loads a path text into the bitmap through a path object of the module, which it gives back.
tresult loadPath(UHostBitmapInterface* bitmap, const char* text)
{
    Path* path = new Path(text);
    tresult result = bitmap->load(path, 0);
    // The module's own reference goes back as soon as load has returned. If the host kept one of
    // its own, the path stays alive and countLivePaths shows it.
    path->release();
    return result;
}

// The object the factory hands out. It keeps no state between calls: readPicture fetches the
// host's objects from the context it is given and releases them before it returns.
class Reader : public StandinImageReaderInterface, private StandinCounted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        // The identifier words are passed explicitly because StandinImageReaderInterface declares
        // none of its own.
        return standinAnswerInterface<StandinImageReaderInterface>(this, iid, obj, kStandinImageReaderIidWords);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    int32 CM_COMCALL countLivePaths() override { return int32(gLivePaths); }

    // Runs a fixed sequence on one host bitmap: look at it empty, load, measure, then try null
    // arguments and a missing file. Later steps may disturb the bitmap, so each value for the
    // report is taken before them.
    tresult CM_COMCALL readPicture(FInterface* context, const char* text, char* report, int32 size) override
    {
        static const Identifier hostIid(FHostInterface::iidWords), classIid(FHostClassInterface::iidWords);
        FHostInterface* host = nullptr;
        FHostClassInterface* classes = nullptr;
        if (!context || context->queryInterface(hostIid.b, reinterpret_cast<void**>(&host)) != kResultOk)
            return kResultFailed;
        tresult asked = host->queryInterface(classIid.b, reinterpret_cast<void**>(&classes));
        // The host interface is needed just for this one question, so its reference goes back
        // before the answer is checked and no exit path can leak it.
        host->release();
        if (asked != kResultOk)
            return kResultFailed;
        UHostBitmapInterface* bitmap = makeHostBitmap(classes);
        if (!bitmap) {
            classes->release();
            return kResultFailed;
        }

        // A new bitmap holds no picture.
        UHostBitmapInfo info;
        // Filled with set bits so that a getInfo that writes nothing cannot pass for an empty
        // picture: the width would not be 0.
        std::memset(&info, 0xFF, sizeof info);
        bitmap->getInfo(&info);
        // A non-null marker, never dereferenced: emptyInfo holds only if getBitmap itself writes
        // null over it.
        UDIBitmap* held = reinterpret_cast<UDIBitmap*>(1);
        tresult emptyBitmap = bitmap->getBitmap(&held);
        const bool emptyInfo = info.width == 0 && info.height == 0 && info.pixels == nullptr && held == nullptr;

        tresult loaded = loadPath(bitmap, text);
        // Cleared this time, so that a getInfo that writes nothing after a failed load gives a
        // height of 0 and the row loop does not run.
        std::memset(&info, 0, sizeof info);
        bitmap->getInfo(&info);
        // Bytes of real pixels in a row, without padding: 10 pixels at 24 bits give 30, even where
        // rowBytes is 32.
        const int32 pictureBytes = info.width * info.depth / 8;
        uint32 sum = 0;
        for (int32 y = 0; y < info.height; ++y) {
            const uint8* row = static_cast<const uint8*>(bitmap->getRowAddress(y));
            // A row without an address adds nothing to the sum, but the remaining rows are still
            // read.
            for (int32 x = 0; row && x < pictureBytes; ++x)
                sum += row[x];
        }
        // Rows run from the top; the pixel memory keeps the bottom row first.
        const bool firstRowOnTop = info.height > 0 && info.pixels &&
                                   bitmap->getRowAddress(0) ==
                                       static_cast<uint8*>(info.pixels) + info.rowBytes * (info.height - 1);

        held = nullptr;
        tresult gotBitmap = bitmap->getBitmap(&held);
        // The bitmap from getBitmap carries a reference that is given back here, and the count it
        // answers goes to the report. 0xFFFFFFFF stands for no bitmap received.
        uint32 bitmapRelease = held ? reinterpret_cast<FInterface*>(held)->release() : 0xFFFFFFFFu;
        tresult nullSource = bitmap->load(nullptr, 0);
        tresult nullInfo = bitmap->getInfo(nullptr);
        tresult nullOut = bitmap->getBitmap(nullptr);
        tresult reserved = bitmap->reserved();
        // Comes after the measuring, so whatever a failed load does to the picture cannot change
        // the reported size or sum.
        tresult missing = loadPath(bitmap, "C:\\standin-image-reader\\missing.bmp");
        // The last use of the bitmap; a count above 0 in the report means that somebody still
        // holds it.
        uint32 hostRelease = bitmap->release();
        classes->release();

        std::snprintf(report, size_t(size),
                      "load=%d;size=%dx%d;depth=%d;rowBytes=%d;rows=%u;firstRow=%d;bitmap=%d;bitmapRelease=%u;"
                      "hostRelease=%u;empty=%d/%d;nullSource=%d;nullInfo=%d;nullOut=%d;reserved=%d;missing=%d",
                      int(loaded), int(info.width), int(info.height), int(info.depth), int(info.rowBytes),
                      unsigned(sum), firstRowOnTop ? 1 : 0, int(gotBitmap), unsigned(bitmapRelease),
                      unsigned(hostRelease), emptyInfo ? 1 : 0, int(emptyBitmap), int(nullSource), int(nullInfo),
                      int(nullOut), int(reserved), int(missing));
        // Success means that the report was written. Whether the picture loaded is told by the
        // load field.
        return kResultOk;
    }
};

// Offers the host a single class, the Reader, at index 0.
class Factory : public FPluginFactoryInterface, private StandinCounted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface<FPluginFactoryInterface>(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    tresult CM_COMCALL getFactoryInfo(FFactoryInfo* info) override
    {
        // Clearing the whole record first leaves the fields not set here at zero.
        std::memset(info, 0, sizeof *info);
        std::snprintf(info->vendor, sizeof info->vendor, "%s", "Standin Works");
        return kResultOk;
    }
    int32 CM_COMCALL countClasses() override { return 1; }
    tresult CM_COMCALL getClassInfo(int32 index, FClassInfo* info) override
    {
        if (index != 0 || !info)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, Identifier(kStandinImageReaderWords).b, 16);
        info->cardinality = 1;
        std::snprintf(info->category, sizeof info->category, "%s", "Standin Imaging");
        std::snprintf(info->name, sizeof info->name, "%s", STANDIN_IMAGE_READER_NAME);
        return kResultOk;
    }
    tresult CM_COMCALL createInstance(const char* cid, const char* iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        *obj = nullptr;
        if (!cid || !Identifier(kStandinImageReaderWords).is(cid))
            return kResultFailed;
        // The query takes the caller's reference and the release drops the one from creation. With
        // an interface the Reader does not know, that release ends it and obj brings nothing back.
        Reader* made = new Reader();
        tresult result = made->queryInterface(iid, obj);
        made->release();
        return result;
    }
};

} // namespace standinimagereader

// Each call makes a new factory, whose first reference belongs to the caller.
extern "C" FPluginFactoryInterface* CM_COMCALL GetPluginFactory()
{
    return new standinimagereader::Factory();
}
