/*
 * Binds a key to a command name and keeps the key in two forms: the one that is shown and saved,
 * and a packed one for lookups. Every change of key goes through setKey, which derives both, and
 * load uses it too because the packed form is not saved.
 */
#include "app/commands/GKeyCommand.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(GKeyCommand, 1);

namespace {

UKeyCode storedForm(const UKeyCode& key)
{
    UKeyCode stored = key;
    // Only a to z are changed: 's' (115) becomes 115 - 97 + 65 = 83, 'S'.
    if (stored.character >= 'a' && stored.character <= 'z')
        stored.character = char(stored.character - 'a' + 'A');
    return stored;
}

} // namespace

GKeyCommand::GKeyCommand() : packedKey(0) {}

GKeyCommand::GKeyCommand(const char* category, const char* name, const UKeyCode& key)
    : packedKey(0), category(category ? category : ""), name(name ? name : "")
{
    setKey(key);
}

void GKeyCommand::setKey(const UKeyCode& newKey)
{
    key = storedForm(newKey);
    packedKey = packNormalized(key);
}

uint32 GKeyCommand::packNormalized(const UKeyCode& key)
{
    // Normalising works on a copy, so the stored key keeps its own form.
    UKeyCode normal = key;
    normal.normalize();
    return normal.pack();
}

bool GKeyCommand::isCommand(const char* otherCategory, const char* otherName) const
{
    // Null counts as the empty string, as in the constructor.
    return category == (otherCategory ? otherCategory : "") && name == (otherName ? otherName : "");
}

bool GKeyCommand::isEqual(const CmObject* other) const
{
    const GKeyCommand* command = cmCast<GKeyCommand>(other);
    // The key is left out, so two bindings of one command with different keys are equal.
    return command && isCommand(command->category.text(), command->name.text());
}

int32 GKeyCommand::compare(const CmObject* other) const
{
    const GKeyCommand* command = cmCast<GKeyCommand>(other);
    if (!command)
        return CmObject::compare(other);
    // The name decides only within one category: "Edit"/"Paste" comes before "File"/"Close".
    int32 order = category.compare(command->category);
    return order != 0 ? order : name.compare(command->name);
}

bool GKeyCommand::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int8 character = 0;
    uint8 keyCode = 0;
    uint8 modifiers = 0;
    // The first failed read stops the others. The key is then set from the zeros left over, and
    // the archive status makes the result false.
    if (!category.load(archive) || !name.load(archive) || !stream->readInt8(&character) ||
        !stream->readUInt8(&keyCode) || !stream->readUInt8(&modifiers))
        archive.setStatus(kArchiveReadFailed);
    setKey(UKeyCode(char(character), keyCode, modifiers));
    return archive.getStatus() == kArchiveOk;
}

bool GKeyCommand::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    category.save(archive);
    name.save(archive);
    // The order and widths must match load, or the fields after a mismatch are misread.
    stream->writeInt8(int8(key.character));
    stream->writeUInt8(key.keyCode);
    stream->writeUInt8(key.modifiers);
    return archive.getStatus() == kArchiveOk;
}
