/*
 * Moves key bindings and macros between the command manager and files. Writing collects the
 * manager's state in attributes first and then replaces the file through a checked copy. Reading
 * picks the form by extension, and a key-command file without the expected XML root is read again
 * from its start as text. The text reader applies its lines to the manager one by one, whereas the
 * XML forms are handed over as a whole. The export and import functions only add the file dialogs.
 */
#include "app/commands/GKeyCommandFiles.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FFileStream.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FPreInitializer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace gkeycommandfiles {

const UTranslatableText kExportTitle = {"Export Key Commands"};
const UTranslatableText kImportTitle = {"Import Key Commands"};
const UTranslatableText kNotAFile = {"This is not a key commands file!"};
const UTranslatableText kWrongVersion = {"Can not import this version of key commands file!"};

// Writer and reader share these names. With a changed root, existing key files would fall through
// to the text reader and be refused there.
const char* const kKeyRoot = "KeyCommands";
const char* const kMacroRoot = "MacroCommands";
// A line of the text form: at most this many characters, the rest is the next line.
const int32 kTextLineLength = 1023;

bool registerTypes()
{
    registerFileType(&getKeyCommandsFileType());
    registerFileType(&getMacroCommandsFileType());
    return true;
}

// Hands registerTypes to the start-up phase, so nothing has to call it by hand.
FPreInitializer gTypesHook(&registerTypes, "GKeyCommandFiles", 0);

// The path's kind is told by the extension of its file type.
bool hasExtensionOf(FPath* path, const FFileType& type)
{
    return path->getFileType().getExtension().compare(type.getExtension()) == 0;
}

// The file types offered by a dialog (the list owns copies).
void offerTypes(CmLinkedList& types, bool withMacros)
{
    // The list frees the copies, so the dialogs can keep it as a local variable.
    types.setOwnership(CmContainer::kOwnsElements);
    types.append(new FFileType(getKeyCommandsFileType()));
    if (withMacros)
        types.append(new FFileType(getMacroCommandsFileType()));
}

// One line of the text form: at most kTextLineLength characters; a CR LF pair at its end is dropped, a lone
// LF is kept. False at the end of the data.
bool readTextLine(FStream* stream, std::string& line)
{
    line.clear();
    char c = 0;
    // A line of 1500 characters comes back as 1023 characters, and the next call returns the rest.
    while (int32(line.size()) < kTextLineLength && stream->read(&c, 1) == 1) {
        line.push_back(c);
        if (c == '\n')
            break;
    }
    if (line.size() >= 2 && line[line.size() - 1] == '\n' && line[line.size() - 2] == '\r')
        line.resize(line.size() - 2);
    // A bare CR LF gives an empty line but still true, since c holds the line feed. Only a call
    // that reads nothing leaves c at 0 and ends the loop of the caller.
    return !line.empty() || c != 0;
}

bool atEnd(FStream* stream)
{
    if (FFileStream* file = cmCast<FFileStream>(stream))
        return file->isAtEnd();
    return stream->getRemaining() == 0;
}

// The pieces between double quotes: a run of quotes separates like one, empty pieces do not count.
std::vector<std::string> piecesOf(const std::string& line)
{
    // The text between two quoted fields is a piece as well. A line "Edit" "Copy" "F5" gives Edit,
    // a space, Copy, a space and F5, so the category is at index 0, the command at 2 and the key
    // at 4.
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : line) {
        if (c == '"') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// The key text of piece 5 as the version reads it.
std::string keyTextOf(const std::string& piece, float version)
{
    // An empty pair of quotes yields no piece, so a line feed kept at the line's end can take the
    // place of the key. Such a piece means no key.
    if (piece.empty() || piece[0] == '\r' || piece[0] == '\n')
        return std::string();
    // Up to version 1.0 a bare "+" is read as "Pad +"; in version 1.1 it stays "+".
    if (version <= 1.0f)
        for (const char* pad : {"/", "*", "-", "+", "."})
            if (piece == pad)
                return std::string("Pad ") + piece;
    // A key text with both "Arrow" and "Shift" in it counts as no key, in either version.
    if (piece.find("Arrow") != std::string::npos && piece.find("Shift") != std::string::npos)
        return std::string();
    return piece;
}

// The older text form from the stream's start. Answers whether the file was accepted.
bool readTextForm(GCommandManager& manager, FStream* stream)
{
    // The attempt to read the stream as XML has already moved its position.
    stream->rewind();
    std::string first;
    std::string second;
    // The first line only has to be there and not be empty. The signature is looked for at the
    // start of the second line, 19 characters long, and what follows it is ignored.
    if (!readTextLine(stream, first) || first.empty() || !readTextLine(stream, second) || second.empty() ||
        second.compare(0, 19, "# Key Commands File") != 0) {
        UAlert::show(kNotAFile.getText());
        return false;
    }
    std::string third;
    float version = 0.0f;
    if (readTextLine(stream, third) && third.compare(0, 10, "# Version:") == 0)
        std::sscanf(third.c_str(), "# Version: %f", &version);
    // The version stays 0 when the third line is missing or holds no number, so such a file is
    // refused here like one of version 1.2.
    if (!(version > 0.0f && version <= 1.1f)) {
        UAlert::show(kWrongVersion.getText());
        return false;
    }

    std::string category;
    std::string command;
    std::string keyText;
    bool cleared = false;
    // The last key read for each command, shown in its menu items once the file is read.
    std::unordered_map<GCommand*, UKeyCode> shownKeys;
    std::string line;
    while (!atEnd(stream) && readTextLine(stream, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> pieces = piecesOf(line);
        // A line of nothing but quotes has no pieces and keeps the category, command and key text
        // of the line before.
        if (pieces.size() >= 1) {
            category = pieces[0];
            command.clear();
        }
        // The key text is emptied with each new command, so a line without a key does not inherit
        // the previous one.
        if (pieces.size() >= 3) {
            keyText.clear();
            command = pieces[2];
        }
        if (pieces.size() >= 5)
            keyText = keyTextOf(pieces[4], version);
        GCommand* found = manager.findCommand(category.c_str(), command.c_str());
        if (!found)
            continue;
        // The old bindings go only when a line names a command the manager knows. A file that
        // names none leaves them as they were.
        if (!cleared) {
            manager.clearKeyCommands();
            cleared = true;
        }
        UKeyCode key;
        key.fromString(keyText.c_str(), false);
        // A command listed without a key gains no binding, though the line may already have
        // cleared the old ones.
        if (key.isEmpty())
            continue;
        // The key is freed before it is bound, so when two lines give the same key the later line
        // wins.
        manager.removeKeyCommand(key);
        manager.addKeyCommand(category.c_str(), command.c_str(), key);
        shownKeys[found] = key;
    }
    manager.updateMenuKeys(shownKeys);
    return true;
}

} // namespace gkeycommandfiles

using namespace gkeycommandfiles;

bool writeAttributesSafely(FPath* path, const char* root, FAttributes* attributes)
{
    if (!path || !root || !attributes)
        return false;
    // The first function writes the new file and the second reads it back under the same root. The
    // second one's answer decides whether the file counts as readable.
    return FFileReplacement::write(
        path,
        [&](FStream& stream) {
            FAttrXmlArchive archive(&stream, true);
            return archive.writeObject(root, attributes);
        },
        [&](FPath* written) {
            FNFileSystem* files = FNFileSystem::instance();
            FStream* check = files->openStream(written, kStreamRead, nullptr);
            if (!check)
                return false;
            bool read;
            {
                // The inner block ends the archive before the stream it reads from is closed.
                auto readBack = cmNew<FAttributes>();
                FAttrXmlArchive archive(check, false);
                read = archive.readObject(root, readBack.get());
            }
            files->closeStream(check);
            return read;
        });
}

const FFileType& getKeyCommandsFileType()
{
    // The type is built on the first call, so the start-up registration does not depend on the
    // order in which static objects are set up. Each call returns the same object.
    static const FFileType type("Key Commands File", "TEXT", "key", "key", nullptr);
    return type;
}

const FFileType& getMacroCommandsFileType()
{
    static const FFileType type("Macro Commands File", "TEXT", "mac", "mac", nullptr);
    return type;
}

bool writeKeyCommandFile(GCommandManager& manager, FPath* path)
{
    if (!path)
        return false;
    auto attributes = cmNew<FAttributes>();
    // What a read would not take whole is not written.
    if (hasExtensionOf(path, getKeyCommandsFileType()))
        return manager.storeAttributes(*attributes) && writeAttributesSafely(path, kKeyRoot, attributes.get());
    // Any extension other than that of key-command files is written as macros. When the manager
    // cannot store its state, the && stops before the path is touched.
    return manager.storeMacros(*attributes) && writeAttributesSafely(path, kMacroRoot, attributes.get());
}

bool readKeyCommandFile(GCommandManager& manager, FPath* path)
{
    if (!path)
        return false;
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = files->openStream(path, kStreamRead, nullptr);
    if (!stream)
        return false;
    bool accepted = false;
    auto attributes = cmNew<FAttributes>();
    // Here the macro extension is the one tested, so a file with an unknown extension is read as
    // key commands.
    if (hasExtensionOf(path, getMacroCommandsFileType())) {
        FAttrXmlArchive archive(stream, false);
        accepted = archive.readObject(kMacroRoot, attributes.get()) && manager.restoreAttributes(*attributes);
    } else {
        bool found = false;
        {
            // The archive must be gone before readTextForm rewinds and reads the same stream.
            FAttrXmlArchive archive(stream, false);
            found = archive.readObject(kKeyRoot, attributes.get());
        }
        // The text form is tried only when the XML root was not read. Attributes that were read
        // but refused by the manager make the import fail.
        accepted = found ? manager.restoreAttributes(*attributes) : readTextForm(manager, stream);
    }
    files->closeStream(stream);
    return accepted;
}

bool exportKeyCommands(GCommandManager& manager)
{
    CmLinkedList types;
    // The macro type is offered only when there is a category to export, while import offers it in
    // any case.
    offerTypes(types, manager.findCategory("Macro") != nullptr);
    FPath* path = FNFileSystem::instance()->chooseFileToSave(kExportTitle.getText(), &types, 0, nullptr, nullptr,
                                                              0, nullptr);
    if (!path)
        return false;
    const bool written = writeKeyCommandFile(manager, path);
    // The chosen path is released here whether or not the writing succeeded, so the result is kept
    // in a variable first.
    path->release();
    return written;
}

bool importKeyCommands(GCommandManager& manager)
{
    CmLinkedList types;
    offerTypes(types, true);
    FPath* path = FNFileSystem::instance()->chooseFileToOpen(kImportTitle.getText(), &types, 0, nullptr, nullptr, 0,
                                                              nullptr);
    if (!path)
        return false;
    const bool accepted = readKeyCommandFile(manager, path);
    path->release();
    return accepted;
}
