/*
 * Keeps an ordered list of named colours together with a second list of defaults it can return to.
 * Colours and names stand in parallel vectors, so each insertion and removal touches both at the
 * same index. Changes set bits in the flags, and notifyChanges turns them into one signal, or
 * leaves them pending while the set is held. New entries go in through addColor, where the default
 * scheme may replace the given colour. The set is stored either as a binary stream, whose reading
 * order must match its writing order, or as named attributes.
 */
#include "ui/controls/menus/UColorSet.h"

#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"
#include "core/containers/CmGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/schemes/UScheme.h"

#include <algorithm>

CM_REGISTER_CLASS(UColorSet, 0);

namespace {

// The bits that notifyChanges clears. The hold and fixed-size flags share the same word and must
// stay out of this mask.
const uint16 kChangeBits = UColorSet::kColorChanged | UColorSet::kEntriesChanged | UColorSet::kNameChanged;
// A stored entry takes at least its name's length word and its colour.
const int64 kLeastStoredEntry = 8;

UColor& sharedColor()
{
    // One object serves every getColor call, so a caller that needs two colours at once must copy
    // the first.
    static UColor color;
    return color;
}

const CmCString& outOfRangeText()
{
    static const CmCString text("Index out of range!");
    return text;
}

// The translator's key of a shown text, else the text itself.
const char* untranslated(const char* text)
{
    const char* key = CmTranslation::findKey(text);
    return key ? key : text;
}

// At most the entries that the bytes left can hold; the count as stored when the stream cannot tell.
uint32 boundedCount(FStream& stream, uint32 count)
{
    const int64 remaining = stream.getRemaining();
    // A negative answer means the length is unknown; the loops then rely on readEntry failing at
    // the end.
    if (remaining < 0)
        return count;
    // With 80 bytes left, a stored count of 1000000 is cut to 10, so a damaged count cannot drive
    // the loop far past the data.
    return uint32(std::min<int64>(int64(count), remaining / kLeastStoredEntry));
}

bool readEntry(FStream& stream, CmCString& name, uint32& rgb)
{
    // The name comes before the colour, as save writes them; if the name fails, the colour is not
    // read.
    return name.readFrom(stream) && stream.readUInt32(&rgb);
}

} // namespace

UColorSet::UColorSet(const char* name) : nameOfSet(name ? name : ""), flags(0) {}

// The flags are copied too, so a copy of a held set is itself held and keeps its pending changes.
UColorSet::UColorSet(const UColorSet& other)
    : CmObject(other), colors(other.colors), defaultColors(other.defaultColors), names(other.names),
      defaultNames(other.defaultNames), nameOfSet(other.nameOfSet), flags(other.flags)
{
}

//------------------------------------------------------------------------------------------------------------
// Reading
//------------------------------------------------------------------------------------------------------------

const UColor& UColorSet::getColor(int32 index) const
{
    UColor& color = sharedColor();
    if (index < 0 || index >= countColors())
        color = UColor(UColor::kWhite);
    else
        color = UColor(colors[size_t(index)]);
    return color;
}

const CmCString& UColorSet::getColorName(int32 index) const
{
    if (index < 0 || index >= countColors())
        return outOfRangeText();
    return names[size_t(index)];
}

const UColor& UColorSet::getColorByName(const char* name) const
{
    // An unknown name leaves -1, for which getColor answers white.
    int32 index = -1;
    findColorName(name, index);
    return getColor(index);
}

int32 UColorSet::indexOfColor(const UColor& color) const
{
    // Among equal colours the first index wins.
    for (int32 i = 0; i < countColors(); ++i)
        if (UColor(colors[size_t(i)]) == color)
            return i;
    return -1;
}

bool UColorSet::findColorName(const char* name, int32& index) const
{
    index = -1;
    // The loop runs to the end, so among equal names the last one wins: "A", "B", "A" gives 2 for
    // "A". A null name looks for the empty one.
    for (int32 i = 0; i < countColors(); ++i)
        if (names[size_t(i)] == (name ? name : ""))
            index = i;
    return index >= 0;
}

//------------------------------------------------------------------------------------------------------------
// Changing
//------------------------------------------------------------------------------------------------------------

void UColorSet::notifyChanges()
{
    // While held, the bits stay set, so several changes end in a single signal on release.
    if (flags & kHeld)
        return;
    if (flags & kChangeBits)
        signal(1);
    // Cleared only after the signal, so the bits still stand while the listeners run.
    flags = uint16(flags & ~kChangeBits);
}

// Answers the earlier state, which the caller must pass to releaseInternal. This lets held
// operations nest: removeAllColors inside resetToDefaults does not end the outer hold.
bool UColorSet::holdInternally()
{
    const bool wasHeld = (flags & kHeld) != 0;
    flags = uint16(flags | kHeld);
    return wasHeld;
}

void UColorSet::releaseInternal(bool wasHeld)
{
    if (wasHeld)
        return;
    flags = uint16(flags & ~kHeld);
    notifyChanges();
}

void UColorSet::setName(const char* name)
{
    nameOfSet = name ? name : "";
    flags = uint16(flags | kNameChanged);
    notifyChanges();
}

void UColorSet::setColor(int32 index, const UColor& color)
{
    if (index < 0 || index >= countColors())
        return;
    colors[size_t(index)] = color.getRGB();
    flags = uint16(flags | kColorChanged);
    notifyChanges();
}

void UColorSet::setColorByName(const char* name, const UColor& color)
{
    int32 index = -1;
    if (findColorName(name, index))
        setColor(index, color);
}

void UColorSet::setColorName(int32 index, const char* name)
{
    if (index >= 0 && index < countColors())
        names[size_t(index)] = name ? name : "";
    flags = uint16(flags | kColorChanged);
    notifyChanges();
}

void UColorSet::addColor(const char* name, const UColor& color, int32 index)
{
    const char* entryName = name ? name : "";
    const int32 count = countColors();
    // Inside the list the entry is inserted and the later ones move back. With five entries, both
    // -1 and 9 append, and index becomes 5, the real place that the scheme key needs.
    if (index >= 0 && index < count) {
        colors.insert(colors.begin() + index, color.getRGB());
        names.insert(names.begin() + index, CmCString(entryName));
    } else {
        colors.push_back(color.getRGB());
        names.push_back(CmCString(entryName));
        index = count;
    }
    // The scheme may hold a colour under a key such as "ColorSet.Palette.3.Sky", which then
    // replaces the given one. Untranslated names keep the key the same in every language.
    if (UScheme* scheme = UScheme::getDefault()) {
        CmCString key;
        key.format("ColorSet.%s.%d.%s", untranslated(nameOfSet.text()), int(index), untranslated(entryName));
        UColor skinned;
        if (scheme->findColor(key.text(), skinned)) {
            colors[size_t(index)] = skinned.getRGB();
            flags = uint16(flags | kColorChanged);
        }
    }
    flags = uint16(flags | kEntriesChanged);
    notifyChanges();
}

// The index must be valid; removeColor checks it. Only the flag is set here, and the signal is
// left to the caller.
void UColorSet::removeEntry(int32 index)
{
    // The entries after it move up by one place.
    if (index + 1 < countColors())
        cmCountBytesCopied(int64(countColors() - index - 1) * int64(sizeof(uint32) + sizeof(CmCString)));
    colors.erase(colors.begin() + index);
    names.erase(names.begin() + index);
    flags = uint16(flags | kEntriesChanged);
}

void UColorSet::removeColor(int32 index)
{
    if (index >= 0 && index < countColors())
        removeEntry(index);
    notifyChanges();
}

void UColorSet::removeAllColors()
{
    const bool wasHeld = holdInternally();
    // At once: taken from the front one by one, each entry would move all those left.
    if (!colors.empty()) {
        // An empty set skips this, so clearing it twice signals only once.
        colors.clear();
        names.clear();
        flags = uint16(flags | kEntriesChanged);
    }
    releaseInternal(wasHeld);
}

// The hold joins all the steps below into one signal, or none yet if the set was already held.
void UColorSet::resetToDefaults()
{
    const bool wasHeld = holdInternally();
    if (countColors() != countDefaults()) {
        removeAllColors();
        // Rebuilding through addColor asks the scheme again for each entry; the branch for equal
        // counts copies the defaults as they are.
        for (size_t i = 0; i < defaultColors.size(); ++i)
            addColor(defaultNames[i].text(), UColor(defaultColors[i]), -1);
        flags = uint16(flags | kEntriesChanged);
    } else {
        for (size_t i = 0; i < colors.size(); ++i) {
            colors[i] = UColor(defaultColors[i]).getRGB();
            names[i] = defaultNames[i];
        }
        flags = uint16((flags | kColorChanged) & ~kEntriesChanged);
    }
    releaseInternal(wasHeld);
}

// Replaces the earlier defaults. The visible list does not change, so nothing is signalled.
void UColorSet::storeAsDefaults()
{
    defaultColors.clear();
    defaultNames.clear();
    for (int32 i = 0; i < countColors(); ++i) {
        defaultColors.push_back(getColor(i).getRGB());
        defaultNames.push_back(names[size_t(i)]);
    }
}

// The hold is a flag, not a counter: one release ends it, however many times it was set.
void UColorSet::holdChanges(bool hold)
{
    const bool held = (flags & kHeld) != 0;
    if (hold && !held)
        flags = uint16(flags | kHeld);
    else if (!hold && held) {
        flags = uint16(flags & ~kHeld);
        notifyChanges();
    }
}

void UColorSet::adjustHLS(int32 component, int32 amount)
{
    for (int32 i = 0; i < countColors(); ++i) {
        // A copy is needed, since getColor answers the shared object.
        UColor color(getColor(i));
        int32 hls[3] = {0, 0, 0};
        color.getHLS(hls[0], hls[1], hls[2]);
        // The component must be 0 to 2. Clamping loses information: 250 raised by 20 stops at 255,
        // and lowering it by 20 then gives 235.
        hls[component] = std::max(0, std::min(255, hls[component] + amount));
        color.setHLS(hls[0], hls[1], hls[2]);
        // Signals for each colour, unless the caller holds the changes around the whole
        // adjustment.
        setColor(i, color);
    }
}

// Index 2 is saturation and 1 lightness, in the order of getHLS; a decrease is the same step with
// a negative amount.
void UColorSet::increaseSaturation(int32 amount) { adjustHLS(2, amount); }
void UColorSet::decreaseSaturation(int32 amount) { adjustHLS(2, -amount); }
void UColorSet::increaseLightness(int32 amount) { adjustHLS(1, amount); }
void UColorSet::decreaseLightness(int32 amount) { adjustHLS(1, -amount); }

//------------------------------------------------------------------------------------------------------------
// Persistence
//------------------------------------------------------------------------------------------------------------

bool UColorSet::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    // A typed write that comes short shows in the archive's status.
    bool written = nameOfSet.writeTo(*stream);
    stream->writeUInt32(uint32(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
        // The write stands left of the && so that it takes place even after an earlier failure.
        written = names[i].writeTo(*stream) && written;
        stream->writeUInt32(colors[i]);
    }
    stream->writeUInt32(uint32(defaultColors.size()));
    for (size_t i = 0; i < defaultColors.size(); ++i) {
        written = defaultNames[i].writeTo(*stream) && written;
        stream->writeUInt32(defaultColors[i]);
    }
    stream->writeBool((flags & kFixedSize) != 0);
    return written && archive.getStatus() == kArchiveOk;
}

bool UColorSet::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    // Read into a local first, so a stream without a readable name leaves the set as it was.
    CmCString name;
    if (!name.readFrom(*stream))
        return true;
    // The name must be in place before the entries are added, because addColor builds the scheme
    // key from it.
    nameOfSet = name;
    removeAllColors();
    defaultColors.clear();
    defaultNames.clear();
    uint32 count = 0;
    if (!stream->readUInt32(&count))
        return true;
    count = boundedCount(*stream, count);
    for (uint32 i = 0; i < count; ++i) {
        CmCString entryName;
        uint32 rgb = 0;
        // A stream that ends early keeps the entries read so far, and the answer is still true.
        if (!readEntry(*stream, entryName, rgb))
            return true;
        addColor(entryName.text(), UColor(rgb), -1);
    }
    if (!stream->readUInt32(&count))
        return true;
    count = boundedCount(*stream, count);
    for (uint32 i = 0; i < count; ++i) {
        CmCString entryName;
        uint32 rgb = 0;
        if (!readEntry(*stream, entryName, rgb))
            return true;
        // Defaults are stored exactly as read, without addColor, so the scheme does not alter
        // them.
        defaultNames.push_back(entryName);
        defaultColors.push_back(rgb);
    }
    bool fixed = false;
    if (stream->readBool(&fixed))
        setFixedSize(fixed);
    return true;
}

bool UColorSet::storeAttributes(FAttributes& attributes)
{
    attributes.setCString("SetName", nameOfSet.text(), true);
    const std::vector<uint32>* lists[2] = {&colors, &defaultColors};
    const std::vector<CmCString>* nameLists[2] = {&names, &defaultNames};
    const char* keys[2] = {"Set", "DefSet"};
    for (int32 list = 0; list < 2; ++list)
        for (size_t i = 0; i < lists[list]->size(); ++i) {
            FAttributes* entry = new FAttributes();
            entry->setCString("Name", (*nameLists[list])[i].text(), true);
            // Widened from unsigned, so a colour with its top bit set stays positive: 0xFF000000
            // is stored as 4278190080.
            entry->setInt("Color", int64((*lists[list])[i]));
            attributes.addSubAttributes(keys[list], entry);
        }
    // Written only when set; restoreAttributes takes a missing entry as not fixed.
    if (flags & kFixedSize)
        attributes.setInt("FixedSize", 1);
    return true;
}

bool UColorSet::restoreAttributes(FAttributes& attributes)
{
    CmCString name;
    attributes.getString("SetName", name);
    nameOfSet = name;
    removeAllColors();
    defaultColors.clear();
    defaultNames.clear();
    const char* keys[2] = {"Set", "DefSet"};
    for (int32 list = 0; list < 2; ++list) {
        // Rewinds the list, so that reading starts at its first entry even if it was walked
        // before.
        attributes.resetList(keys[list]);
        const int32 count = attributes.getListCount(keys[list]);
        for (int32 i = 0; i < count; ++i) {
            FAttributes* entry = attributes.getNextSubAttributes(keys[list]);
            if (!entry)
                break;
            CmCString entryName;
            uint32 rgb = 0;
            // An entry without a name or colour is skipped, and those after it are still read.
            if (entry->getString("Name", entryName) && entry->getUInt32("Color", rgb)) {
                if (list == 0)
                    addColor(entryName.text(), UColor(rgb), -1);
                else {
                    defaultNames.push_back(entryName);
                    defaultColors.push_back(rgb);
                }
            }
            // Stands outside the test so that a skipped entry is released as well.
            entry->decRef();
        }
    }
    int64 fixed = 0;
    setFixedSize(attributes.getInt64("FixedSize", fixed) && fixed > 0);
    return true;
}
