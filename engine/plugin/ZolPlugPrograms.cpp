// Program and bank files of ZolPlug: one chunk "CcnK" per file, big-endian, holding a program of
// parameter values ("FxCk"), a program chunk ("FPCh"), a bank of parameter programs ("FxBk") or a bank
// chunk ("FBCh").
//
// Every size read from a file is bounded by what is left of its enclosing chunk and of the file, and a
// chunk whose contents do not fit its size is refused before the plug-in is asked or changed. A bank is
// walked once before any of its programs is applied: one whose programs are not all programs the plug-in
// takes, each within its size and the bank, is refused whole; only the plug-in's own refusal of a program
// ends a bank after some of its programs. Every call into the plug-in goes through the wrapper's door:
// the first one that fails ends the read or the write, which then fails. A file is read whole before the
// plug-in is asked anything: one that cannot be read to its end, or not held in memory, changes nothing.
// What the host's own checks refuse (another plug-in's identifier, a newer plug-in version, more programs
// than the plug-in has, sizes that disagree, a kind the plug-in cannot take) is answered 0 of every kind,
// unless the plug-in itself accepts it; only the plug-in's own refusal of a chunk answers 1.
#include "engine/plugin/ZolPlug.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "engine/plugin/ZolPlugList.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace zolplug_files_detail {

constexpr uint32 fourChars(const char* c)
{
    return (uint32(uint8(c[0])) << 24) | (uint32(uint8(c[1])) << 16) | (uint32(uint8(c[2])) << 8) | uint32(uint8(c[3]));
}

constexpr uint32 kTagChunk = fourChars("CcnK");
constexpr uint32 kKindProgram = fourChars("FxCk");
constexpr uint32 kKindProgramChunk = fourChars("FPCh");
constexpr uint32 kKindBank = fourChars("FxBk");
constexpr uint32 kKindBankChunk = fourChars("FBCh");

constexpr int32 kFormatVersion = 1;
constexpr int32 kNameBytes = 28;
constexpr int32 kReservedBytes = 128;
// Bytes after the size field of a program of parameter values before its values, of a program chunk
// before its data, and of a bank before its programs or its data.
constexpr int64 kProgramHead = 20 + kNameBytes;          // 48
constexpr int64 kProgramChunkHead = 20 + kNameBytes + 4; // 52
constexpr int64 kBankHead = 20 + kReservedBytes;         // 148
constexpr int64 kBankChunkHead = 20 + kReservedBytes + 4; // 152
// The smallest complete program chunk: tag, size and the head of a program without values.
constexpr int64 kSmallestProgram = 8 + kProgramHead;     // 56

constexpr int64 kUnbounded = std::numeric_limits<int64>::max();

// Big-endian for the duration of one file operation.
class BigEndianScope
{
public:
    explicit BigEndianScope(FStreamer& s) : stream(s), saved(s.byteOrder) { s.byteOrder = 1; }
    ~BigEndianScope() { stream.byteOrder = saved; }

private:
    FStreamer& stream;
    uint16 saved;
};

// Missing integers of a truncated file read as 0.
int32 readWord(FStreamer& s)
{
    int32 v = 0;
    if (!s.readInt32(&v))
        v = 0;
    return v;
}

uint32 readTag(FStreamer& s) { return uint32(readWord(s)); }

int64 streamEnd(FStreamer& s)
{
    int64 position = s.tell();
    if (position < 0)
        return kUnbounded;
    int64 end = s.seek(0, 2);
    s.seek(position, 0);
    return end < 0 ? kUnbounded : end;
}

// The next count bytes of the stream, which the stream holds (the caller checked that they fit), in place:
// the stream is moved past them.
const uint8* bytesAt(FMemoryStream& s, int32 count)
{
    const uint8* at = s.getData() + s.tell();
    s.seek(count, 1);
    return at;
}

// The bytes from the stream's position to its end, into `whole`: false when a read fails before the end
// or the bytes cannot be held. The stream is left at the end of what was read.
bool readWhole(FStreamer& s, FMemoryStream& whole)
{
    const int64 start = s.tell();
    const int64 end = start < 0 ? kUnbounded : streamEnd(s);
    const int64 limit = std::numeric_limits<int32>::max();
    const uint32 failedBefore = s.getFailedTransfers();
    if (end != kUnbounded) {
        // The block is taken whole first, and the bytes are read into it.
        if (end - start > limit || !whole.setSize(end - start))
            return false; // more than the process can hold
        for (int64 done = 0; done < end - start;) {
            const int64 got = s.read(whole.getData() + done, end - start - done);
            if (got <= 0)
                return false;
            done += got;
        }
    } else {
        uint8 buffer[4096];
        for (int64 got = 1; got > 0;) {
            got = s.read(buffer, int64(sizeof(buffer)));
            if (got < 0 || whole.getSize() + got > limit || whole.write(buffer, got) != got)
                return false;
        }
    }
    whole.rewind();
    return whole.isValid() && s.getFailedTransfers() == failedBefore;
}

// Runs `parse` over the stream's bytes read whole, with the stream's byte order; the stream is left where
// the parse ended. -1 when the bytes cannot all be read or held.
template <class Parse> int32 overWhole(FStreamer& s, Parse parse)
{
    const int64 start = s.tell();
    auto whole = cmNew<FMemoryStream>();
    if (!readWhole(s, *whole))
        return -1;
    whole->setReadOnly(true);
    whole->byteOrder = s.byteOrder;
    const int32 result = parse(*whole);
    if (start >= 0)
        s.seek(start + whole->tell(), 0);
    return result;
}

// The header words that the plug-in sees before a program or bank is applied.
struct ChunkHeader
{
    int32 formatVersion;
    int32 pluginId;
    int32 pluginVersion;
    int32 count;

    void read(FStreamer& s)
    {
        formatVersion = readWord(s);
        pluginId = readWord(s);
        pluginVersion = readWord(s);
        count = readWord(s);
    }
    void toInfo(ZolChunkInfo& info) const
    {
        std::memset(&info, 0, sizeof(info));
        info.formatVersion = formatVersion;
        info.pluginId = pluginId;
        info.pluginVersion = pluginVersion;
        info.count = count;
    }
};

// A chunk that starts at `start` with the given size field and needs `need` bytes after it fits its
// size, its enclosing chunk (ending at limit) and the file.
bool fits(int64 start, int32 size, int64 need, int64 limit)
{
    return need >= 0 && size >= 0 && int64(size) >= need && start + 8 + int64(size) <= limit;
}

// The writer of one chunk: tag, a size placeholder filled in by finish, then the contents.
class ChunkWriter
{
public:
    // Tag, size placeholder, kind, then the header every kind shares: format version, the plug-in's
    // identifier and version, and the count (parameters of a program, programs of a bank).
    ChunkWriter(FStreamer& s, uint32 kind, const ZolEffect& effect, int32 count) : stream(s), ok(true)
    {
        sizePosition = -1;
        word(int32(kTagChunk));
        sizePosition = s.tell();
        ok = ok && sizePosition >= 0;
        word(0);
        word(int32(kind));
        word(kFormatVersion);
        word(effect.pluginId);
        word(effect.version);
        word(count);
    }

    void word(int32 v) { ok = stream.writeInt32(v) && ok; }
    void floatValue(float v) { ok = stream.writeFloat(v) && ok; }
    void bytes(const void* data, int64 count)
    {
        if (count > 0)
            ok = stream.write(data, count) == count && ok;
    }
    void zeros(int32 count)
    {
        uint8 none[kReservedBytes];
        std::memset(none, 0, sizeof(none));
        while (count > 0) {
            int32 part = count < kReservedBytes ? count : kReservedBytes;
            bytes(none, part);
            count -= part;
        }
    }
    void name(const CmCString& text)
    {
        char field[kNameBytes];
        std::memset(field, 0, sizeof(field));
        std::strncpy(field, text.text(), kNameBytes - 1);
        field[kNameBytes - 1] = 0;
        bytes(field, kNameBytes);
    }
    // The plug-in's program or bank chunk as its size and bytes; size 0 when the plug-in gives none.
    // Answers the size; a failed call into the plug-in fails the write.
    int32 pluginChunk(ZolPlug& plug, int32 which)
    {
        void* data = nullptr;
        int32 size = 0;
        if (!plug.request(size, kZolOpGetChunk, which, which, &data)) {
            ok = false;
            return 0;
        }
        if (size < 1 || !data)
            size = 0;
        word(size);
        // The bytes lie in the plug-in's memory, which may end before the size it claims: each part is
        // copied through the door, and a fault fails the write.
        const uint8* from = static_cast<const uint8*>(data);
        uint8 part[4096];
        for (int32 done = 0; ok && done < size;) {
            const int32 count = size - done < int32(sizeof part) ? size - done : int32(sizeof part);
            if (!plug.readPluginMemory(part, from + done, count)) {
                ok = false;
                break;
            }
            bytes(part, count);
            done += count;
        }
        return size;
    }

    // Fills in the size; false when any write failed.
    bool finish()
    {
        int64 end = stream.tell();
        if (!ok || end < sizePosition + 4)
            return false;
        ok = stream.seek(sizePosition, 0) == sizePosition && stream.writeInt32(int32(end - sizePosition - 4)) &&
             stream.seek(end, 0) == end;
        return ok;
    }

private:
    FStreamer& stream;
    int64 sizePosition;
    bool ok;
};

// The head of one program chunk, read from the stream's position and checked: a program this plug-in
// takes (of parameter values, or a program chunk for a plug-in of program chunks) whose contents fit its
// size and end by limit. The stream is left before its values or its data.
struct ProgramHead
{
    bool chunkProgram;
    ChunkHeader header;
    char name[kNameBytes];
    int32 dataSize; // of a program chunk
    int64 end;      // the position after the chunk

    bool read(const ZolPlug& plug, FStreamer& s, int64 limit)
    {
        const int64 start = s.tell();
        if (start < 0 || readTag(s) != kTagChunk)
            return false;
        const int32 size = readWord(s);
        const uint32 kind = readTag(s);
        chunkProgram = kind == kKindProgramChunk;
        if (kind != kKindProgram && !(chunkProgram && plug.hasProgramChunks()))
            return false;
        header.read(s);
        if (s.read(name, kNameBytes) != kNameBytes)
            return false;
        name[kNameBytes - 1] = 0;
        int64 need;
        if (chunkProgram) {
            dataSize = readWord(s);
            need = dataSize < 0 ? -1 : kProgramChunkHead + dataSize;
        } else {
            dataSize = 0;
            need = header.count < 0 ? -1 : kProgramHead + 4 * int64(header.count);
        }
        // The size of a program chunk's data and its own size say the same, or the file lies.
        if (!fits(start, size, need, limit) || (chunkProgram && int64(size) != need))
            return false;
        end = start + 8 + need;
        return true;
    }
};

// Applies one program chunk that starts at the stream's position and must end by limit. Answers 1 when
// the program was applied (or, for a program chunk, also when the plug-in itself refused it), 0 when it
// was not (the host's own checks refuse a program of another plug-in that the plug-in does not accept),
// and -1 when a call into the plug-in failed (it faulted).
int32 readProgramChunk(ZolPlug& plug, FMemoryStream& s, int64 limit)
{
    ProgramHead head;
    if (!head.read(plug, s, limit))
        return 0;
    const ChunkHeader& header = head.header;
    const bool chunkProgram = head.chunkProgram;
    const int32 dataSize = head.dataSize;

    // All that is applied is read before the plug-in is asked: a read that fails changes nothing.
    std::vector<float> values;
    const uint8* data = nullptr;
    if (!chunkProgram) {
        values.resize(size_t(header.count));
        for (float& value : values)
            if (!s.readFloat(&value))
                return -1;
    } else if (dataSize > 0) {
        data = bytesAt(s, dataSize);
    }

    ZolChunkInfo info;
    header.toInfo(info);
    int32 answer = 0;
    if (!plug.request(answer, kZolOpBeginLoadProgram, 0, 0, &info))
        return -1;
    // The plug-in answers positive when it takes the program, negative when it refuses it, 0 when it leaves
    // the host's own checks to decide.
    if (answer == 0 && header.pluginId != plug.getEffect()->pluginId)
        return 0;
    const bool accepted = answer >= 0;
    if (!chunkProgram && !accepted)
        return 0;
    int32 current = 0;
    if (accepted && !(plug.request(answer, kZolOpBeginSetProgram) && plug.request(current, kZolOpGetProgram) &&
                      plug.request(answer, kZolOpSetProgramName, current, 0, head.name)))
        return -1;

    if (!chunkProgram) {
        // Values beyond the plug-in's parameters are read past, never handed over.
        const int32 parameters = plug.getParameterCount();
        for (int32 i = 0; i < header.count && i < parameters; i++)
            if (!plug.setParameter(i, values[size_t(i)]))
                return -1;
    } else if (data && accepted && !plug.request(answer, kZolOpSetChunk, kZolChunkProgram, dataSize, const_cast<uint8*>(data))) {
        return -1;
    }

    if (accepted && !plug.request(answer, kZolOpEndSetProgram))
        return -1;
    return 1;
}

// Whether the count programs that follow the stream's position within a bank ending at bankEnd are each a
// program this plug-in takes, within its size and the bank, one after the other; read without asking the
// plug-in. A bank with one that is not is damaged as a whole.
bool bankProgramsFit(const ZolPlug& plug, FStreamer& s, int32 count, int64 bankEnd)
{
    for (int32 i = 0; i < count; i++) {
        ProgramHead head;
        if (!head.read(plug, s, bankEnd) || s.seek(head.end, 0) != head.end)
            return false;
    }
    return true;
}

// Makes the plug-in list answer host opcode 48 with the file's path while it lives.
class ChunkFileScope
{
public:
    explicit ChunkFileScope(const char* nativePath) : list(ZolPlugList::getInstance())
    {
        if (list)
            list->setChunkFile(nativePath);
    }
    ~ChunkFileScope()
    {
        if (list)
            list->setChunkFile(nullptr);
    }

private:
    ZolPlugList* list;
};

typedef int32 (ZolPlug::*FileWriter)(FStreamer& stream);
typedef int32 (ZolPlug::*FileReader)(FStreamer& stream);

// Writes into a new file beside the target (the one that an earlier save of the target, ended before its
// end, left there goes first); only a complete file replaces the target.
int32 saveFile(ZolPlug& plug, const FNPath& path, FileWriter writer)
{
    char target[FNPath::kMaxNativePath];
    if (!FNFileSystem::getCheckedNativePath(&path, target, nullptr))
        return -1;
    // The target's folders are made first, as the creation of any file makes them.
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->createFolder(const_cast<FNPath*>(&path)))
        return -1;
    const bool saved = FFileReplacement::write(
        const_cast<FNPath*>(&path),
        [&](FStream& stream) {
            ChunkFileScope current(target);
            return (plug.*writer)(stream) >= 0;
        },
        nullptr, kStreamRead | kStreamWrite);
    return saved ? 1 : -1;
}

int32 loadFile(ZolPlug& plug, const FNPath& path, FileReader reader)
{
    FNFileSystem* files = FNFileSystem::instance();
    int32 error = 0;
    FStream* stream = files->openStream(const_cast<FNPath*>(&path), kStreamRead | kStreamShareRead, &error);
    if (!stream)
        return -1;
    char nativePath[FNPath::kMaxNativePath];
    path.getNativePath(nativePath);
    int32 result;
    {
        ChunkFileScope current(nativePath);
        result = (plug.*reader)(*stream);
    }
    files->closeStream(stream);
    return result;
}

const UTranslatableText kEffectProgram = {"Effect Program"};
const UTranslatableText kEffectBank = {"Effect Bank"};
const UTranslatableText kSaveProgramTitle = {"Save %s Program"};
const UTranslatableText kSaveBankTitle = {"Save %s Bank"};
const UTranslatableText kOpenProgramTitle = {"Open Effect Program"};
const UTranslatableText kOpenBankTitle = {"Open Effect Bank"};
const UTranslatableText kProgramNotWritten = {"The program file \"%s\" could not be written."};
const UTranslatableText kBankNotWritten = {"The bank file \"%s\" could not be written."};
const UTranslatableText kProgramNotRead = {"The program file \"%s\" could not be read."};
const UTranslatableText kBankNotRead = {"The bank file \"%s\" could not be read."};
const UTranslatableText kNotAProgram = {"\"%s\" is not a program file that %s can load."};
const UTranslatableText kNotABank = {"\"%s\" is not a bank file that %s can load."};

typedef int32 (ZolPlug::*PathOperation)(const FNPath& path);

// One file command: its dialog, its operation and what the person is told when it fails.
struct FileCommand
{
    bool save;
    const UTranslatableText& description;
    PathOperation operation;
    const UTranslatableText& failed;  // the file could not be opened, created or completely written
    const UTranslatableText& refused; // a load the reader refused
};

// Tells the person that the operation on the file failed (-1) or was refused (0 for a load). When the
// plug-in's fault is still to be told (it faulted in this operation), the same message tells it.
void tellFailure(ZolPlug& plug, const FileCommand& command, const FPath& path, int32 result)
{
    if (result > 0 || (result == 0 && command.save))
        return;
    CmCString text;
    const CmCString file = path.getFullPathText();
    if (result < 0)
        text.format(command.failed.getText(), file.text());
    else
        text.format(command.refused.getText(), file.text(), plug.getName());
    CmCString fault;
    if (plug.takeFaultMessage(fault)) {
        text.append("\n");
        text.append(fault);
    }
    UAlert::show(text.text());
}

// Asks for the file in the file dialog (the file type shown under its short description), then runs the
// operation on the chosen path and tells the person when it fails; 0 when the user cancels.
int32 withChosenFile(ZolPlug& plug, const FFileType& baseType, const char* title, const FileCommand& command)
{
    FFileType type(baseType);
    type.setDescription(command.description.getText());
    FNFileSystem* files = FNFileSystem::instance();
    FPath* chosen = command.save ? files->chooseFileToSaveOfType(title, type, nullptr, nullptr, 0, nullptr)
                                 : files->chooseFileToOpenOfType(title, type, nullptr, nullptr, 0, nullptr);
    if (!chosen)
        return 0;
    int32 result = chosen->isTypeOf("FNPath") ? (plug.*command.operation)(*static_cast<FNPath*>(chosen)) : -1;
    tellFailure(plug, command, *chosen, result);
    chosen->release();
    return result;
}

CmCString titleWithName(const UTranslatableText& format, const char* name)
{
    CmCString title;
    title.format(format.getText(), name);
    return title;
}

} // namespace zolplug_files_detail

int32 ZolPlug::saveProgramFile()
{
    namespace d = zolplug_files_detail;
    CmCString title = d::titleWithName(d::kSaveProgramTitle, name);
    const d::FileCommand command{true, d::kEffectProgram, &ZolPlug::saveProgramFile, d::kProgramNotWritten,
                                 d::kNotAProgram};
    return d::withChosenFile(*this, getProgramFileType(), title.getText(), command);
}

int32 ZolPlug::loadProgramFile()
{
    namespace d = zolplug_files_detail;
    const d::FileCommand command{false, d::kEffectProgram, &ZolPlug::loadProgramFile, d::kProgramNotRead,
                                 d::kNotAProgram};
    return d::withChosenFile(*this, getProgramFileType(), d::kOpenProgramTitle.getText(), command);
}

int32 ZolPlug::saveBankFile()
{
    namespace d = zolplug_files_detail;
    if (!effect || effect->programCount <= 0)
        return 0;
    CmCString title = d::titleWithName(d::kSaveBankTitle, name);
    const d::FileCommand command{true, d::kEffectBank, &ZolPlug::saveBankFile, d::kBankNotWritten, d::kNotABank};
    return d::withChosenFile(*this, getBankFileType(), title.getText(), command);
}

int32 ZolPlug::loadBankFile()
{
    namespace d = zolplug_files_detail;
    const d::FileCommand command{false, d::kEffectBank, &ZolPlug::loadBankFile, d::kBankNotRead, d::kNotABank};
    return d::withChosenFile(*this, getBankFileType(), d::kOpenBankTitle.getText(), command);
}

const FFileType& ZolPlug::getProgramFileType()
{
    static const FFileType type("Zol Effect Program", "AFxP", "fxp", "fxp",
                                "application/x-vnd.Ravelmont-zol-effect-program");
    return type;
}

const FFileType& ZolPlug::getBankFileType()
{
    static const FFileType type("Zol Effect Bank", "AFxB", "fxb", "fxb", "application/x-vnd.Ravelmont-zol-effect-bank");
    return type;
}

int32 ZolPlug::saveProgramFile(const FNPath& path)
{
    return zolplug_files_detail::saveFile(*this, path, &ZolPlug::writeProgram);
}

int32 ZolPlug::loadProgramFile(const FNPath& path)
{
    return zolplug_files_detail::loadFile(*this, path, &ZolPlug::readProgram);
}

int32 ZolPlug::saveBankFile(const FNPath& path)
{
    if (!effect || effect->programCount <= 0)
        return 0;
    return zolplug_files_detail::saveFile(*this, path, &ZolPlug::writeBank);
}

int32 ZolPlug::loadBankFile(const FNPath& path)
{
    return zolplug_files_detail::loadFile(*this, path, &ZolPlug::readBank);
}

int32 ZolPlug::writeProgram(FStreamer& stream)
{
    namespace d = zolplug_files_detail;
    d::BigEndianScope order(stream);
    // A plug-in that faulted is called by nobody any more: its files fail.
    if (!effect || isFaulted())
        return -1;
    CmCString programName;
    getProgramName(programName);
    if (isFaulted())
        return -1;

    if (!hasProgramChunks()) {
        d::ChunkWriter w(stream, d::kKindProgram, *effect, effect->parameterCount);
        w.name(programName);
        for (int32 i = 0; i < effect->parameterCount; i++) {
            float value = 0.0f;
            if (!getParameter(i, value))
                return -1;
            w.floatValue(value);
        }
        return w.finish() ? effect->parameterCount : -1;
    }

    d::ChunkWriter w(stream, d::kKindProgramChunk, *effect, effect->parameterCount);
    w.name(programName);
    int32 size = w.pluginChunk(*this, kZolChunkProgram);
    return w.finish() ? size : -1;
}

int32 ZolPlug::writeBank(FStreamer& stream)
{
    namespace d = zolplug_files_detail;
    d::BigEndianScope order(stream);
    if (!effect || isFaulted())
        return -1;

    if (!hasProgramChunks()) {
        d::ChunkWriter w(stream, d::kKindBank, *effect, effect->programCount);
        w.zeros(d::kReservedBytes);
        int32 current = 0;
        if (!request(current, kZolOpGetProgram))
            return -1;
        // A program the plug-in does not select would be written in another's place: the bank stops there
        // and fails.
        bool ok = true;
        for (int32 i = 0; ok && i < effect->programCount; i++)
            ok = setProgram(i) && writeProgram(stream) >= 0;
        if (!isFaulted())
            setProgram(current);
        return w.finish() && ok ? effect->programCount : -1;
    }

    d::ChunkWriter w(stream, d::kKindBankChunk, *effect, effect->programCount);
    w.zeros(d::kReservedBytes);
    int32 size = w.pluginChunk(*this, kZolChunkBank);
    return w.finish() ? size : -1;
}

int32 ZolPlug::readProgram(FStreamer& stream)
{
    namespace d = zolplug_files_detail;
    d::BigEndianScope order(stream);
    if (isFaulted())
        return -1;
    if (!effect)
        return 0;
    return d::overWhole(stream, [&](FMemoryStream& whole) { return d::readProgramChunk(*this, whole, d::streamEnd(whole)); });
}

int32 ZolPlug::readBank(FStreamer& stream)
{
    namespace d = zolplug_files_detail;
    d::BigEndianScope order(stream);
    if (isFaulted())
        return -1;
    if (!effect)
        return 0;
    return d::overWhole(stream, [&](FMemoryStream& whole) { return readWholeBank(whole); });
}

int32 ZolPlug::readWholeBank(FMemoryStream& stream)
{
    namespace d = zolplug_files_detail;
    int64 fileEnd = d::streamEnd(stream);
    int64 start = stream.tell();
    if (d::readTag(stream) != d::kTagChunk)
        return 0;
    int32 size = d::readWord(stream);
    int64 p = stream.tell();
    uint32 kind = d::readTag(stream);
    // Moves past the chunk, never past the end of the file; answers `result`.
    auto skipChunk = [&](int32 result = 0) {
        if (size > 0)
            stream.seek(p + size < fileEnd ? p + size : fileEnd, 0);
        return result;
    };

    bool chunkBank = kind == d::kKindBankChunk && hasProgramChunks();
    if (kind != d::kKindBank && !chunkBank)
        return skipChunk();

    d::ChunkHeader header;
    header.read(stream);
    int32 dataSize = 0;
    if (chunkBank) {
        stream.seek(d::kReservedBytes, 1);
        dataSize = d::readWord(stream);
        // The size of the bank's data and its own size say the same, or the file lies.
        if (dataSize < 0 || !d::fits(start, size, d::kBankChunkHead + dataSize, fileEnd) ||
            int64(size) != d::kBankChunkHead + dataSize)
            return skipChunk();
    } else {
        if (header.count < 0 || !d::fits(start, size, d::kBankHead + d::kSmallestProgram * header.count, fileEnd))
            return skipChunk();
        int64 programs = p + d::kBankHead;
        if (stream.seek(programs, 0) != programs || !d::bankProgramsFit(*this, stream, header.count, p + size))
            return skipChunk();
        stream.seek(programs, 0);
    }

    const uint8* data = chunkBank && dataSize > 0 ? d::bytesAt(stream, dataSize) : nullptr;

    ZolChunkInfo info;
    header.toInfo(info);
    int32 answer = 0;
    if (!request(answer, kZolOpBeginLoadBank, 0, 0, &info))
        return skipChunk(-1);
    // The plug-in answers positive when it takes the bank, negative when it refuses it, 0 when it leaves the
    // host's own checks to decide.
    if (answer == 0 && (header.pluginId != effect->pluginId || header.pluginVersion > effect->version ||
                        header.count > effect->programCount))
        return skipChunk();
    const bool accepted = answer >= 0;

    if (chunkBank) {
        // The plug-in's own refusal of a chunk answers 1, as does its answer to the chunk it was handed.
        if (data && accepted && !request(answer, kZolOpSetChunk, kZolChunkBank, dataSize, const_cast<uint8*>(data)))
            return skipChunk(-1);
        return 1;
    }

    if (!accepted)
        return skipChunk();
    int32 current = 0;
    if (!request(current, kZolOpGetProgram))
        return skipChunk(-1);
    for (int32 i = 0; i < header.count; i++) {
        // A program the plug-in does not have ends the bank, as does one it refuses (the bank's programs
        // were all found whole); one it does not select ends the read.
        if (i >= effect->programCount)
            break;
        if (!setProgram(i)) {
            if (isFaulted())
                return skipChunk(-1);
            setProgram(current);
            return skipChunk();
        }
        int32 applied = d::readProgramChunk(*this, stream, p + size);
        if (applied < 0)
            return skipChunk(-1);
        if (applied == 0)
            break;
    }
    if (!setProgram(current) && current >= 0 && current < effect->programCount)
        return skipChunk(isFaulted() ? -1 : 0);
    return 1;
}
