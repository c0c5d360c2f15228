/*
 * Turns item numbers into offsets and back by walking a sparse list of entries, which stays sorted
 * by item, and counting the gaps between them at the default size. A zoom factor is kept in step
 * with an integer value in both directions: setScale writes the value's position, and update turns
 * a moved position back into a factor. Copies share that value, but it has one target at a time,
 * the scale whose getZoomValue was called last.
 */
#include "ui/controls/sliders/UScale.h"

#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"

#include <cmath>

UScale::UScale(double s, double min, double max)
    : notify(false), userValue1(0), userValue2(0), defaultSize(20), scale(s), minScale(min), maxScale(max),
      zoomValue(new UIntValue(0, 10000)), editReceiver(nullptr), flags(0)
{
    entries.reserve(10);
    // Clamps the factor and places the zoom value; notify is still false here, so construction
    // neither signals nor raises kChanged.
    setScale(s);
    notify = true;
}

UScale::UScale(const UScale& other)
    : CmObject(other), entries(other.entries), notify(other.notify), userValue1(other.userValue1),
      userValue2(other.userValue2), defaultSize(other.defaultSize), scale(other.scale), minScale(other.minScale),
      maxScale(other.maxScale), zoomValue(other.zoomValue), editReceiver(other.editReceiver), flags(other.flags)
{
    zoomValue->incRef();
}

UScale::~UScale()
{
    // The zoom value can outlive this scale, and its target may be another scale that shares it,
    // so only a target that points here is cleared.
    if (zoomValue->getTarget() == this)
        zoomValue->setTarget(nullptr, 0, false);
    zoomValue->decRef();
}

void UScale::changedNow()
{
    if (!notify)
        return;
    flags |= kChanged;
    signal(1);
}

void UScale::setScale(double s)
{
    if (std::isnan(s))
        return;
    if (s < minScale)
        s = minScale;
    if (s > maxScale)
        s = maxScale;
    scale = s;
    const double range = maxScale - minScale;
    // A range of no width would divide by zero, so it counts as position 0.
    const double fraction = range > 0.0 ? (scale - minScale) / range : 0.0;
    // The root undoes the square in update: in a range of 1 to 5, factor 2 is a fraction of 0.25
    // and sits at position 0.5.
    zoomValue->setNormalized(float(std::sqrt(fraction > 0.0 ? fraction : 0.0)));
    changedNow();
}

UValue* UScale::getZoomValue()
{
    zoomValue->setTarget(this, 0, false);
    return zoomValue;
}

void UScale::setScaleRange(double min, double max)
{
    // Written as a negation so that a NaN bound is refused too.
    if (!(min < max))
        return;
    if (min == minScale && max == maxScale)
        return;
    minScale = min;
    maxScale = max;
    // The old factor may lie outside the new range, and even an unchanged one belongs at another
    // zoom position.
    setScale(scale);
}

void UScale::setDefaultSize(int32 size)
{
    if (size < 1)
        return;
    defaultSize = size;
    if (notify)
        signal(1);
}

int32 UScale::setItemSize(int32 item, int32 size)
{
    if (size < 0)
        return 0;
    size_t i = 0;
    while (i < entries.size() && entries[i].item < item)
        ++i;
    if (i < entries.size() && entries[i].item == item) {
        if (entries[i].size == size)
            return 0;
        entries[i].size = size;
    } else {
        // Entries from here on describe items that move down: with entries for items 2 and 5, a
        // new size for item 3 leaves entries for 2, 3 and 6.
        for (size_t j = i; j < entries.size(); ++j)
            ++entries[j].item;
        entries.insert(entries.begin() + std::ptrdiff_t(i), Entry{item, size});
    }
    if (notify)
        signal(1);
    return 0;
}

void UScale::removeItem(int32 item)
{
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].item == item) {
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Later items move up even when the removed one had no entry: removing item 3 from entries
        // 2 and 5 leaves 2 and 4.
        if (entries[i].item > item)
            --entries[i].item;
        ++i;
    }
}

void UScale::removeAllEntries()
{
    entries.clear();
    if (notify)
        signal(1);
}

int32 UScale::getEntrySize(int32 index) const
{
    return (index >= 0 && index < getEntryCount()) ? entries[size_t(index)].size : 0;
}

int32 UScale::getEntryItem(int32 index) const
{
    return (index >= 0 && index < getEntryCount()) ? entries[size_t(index)].item : 0;
}

bool UScale::getItemOffsetEx(int32 n, int32* offset, int32) const
{
    // Summed in 64 bits and held at the int32 bounds: counts times sizes overflow 32 bits.
    int64 sum = 0;
    // The item of the last entry passed, 0 before the first. With default size 20 and item 3 sized
    // 50, the offset for n = 5 is 2 * 20 + 50 + 2 * 20 = 130.
    int64 previous = 0;
    for (const Entry& e : entries) {
        if (e.item > n)
            break;
        const int64 gap = e.item - previous - 1;
        if (gap > 0)
            sum += gap * defaultSize;
        sum += e.size;
        previous = e.item;
    }
    if (previous < n)
        sum += (n - previous) * defaultSize;
    if (offset)
        *offset = saturateToInt32(double(sum));
    return true;
}

bool UScale::findItem(int32 position, int32* item) const
{
    int64 found = 0;
    int64 end = 0;
    int64 previous = 0;
    const int64 divisor = defaultSize > 0 ? defaultSize : 1;
    for (const Entry& e : entries) {
        const int64 gap = e.item - previous - 1;
        if (gap > 0) {
            // The position falls among default-sized items before this entry, so a division finds
            // it without stepping through them.
            if (end + gap * defaultSize > position) {
                found += (position - end) / divisor;
                if (item)
                    *item = saturateToInt32(double(found));
                return true;
            }
            found += gap;
            end += gap * defaultSize;
        }
        end += e.size;
        if (end > position) {
            if (item)
                *item = saturateToInt32(double(found));
            return true;
        }
        found += 1;
        previous = e.item;
    }
    // Past the last entry the items go on at the default size without end, so the item is still
    // set although the answer is false. With default size 20 and item 3 sized 50, position 135
    // gives 3 + 45 / 20 = 5.
    found += (position - end) / divisor;
    if (item)
        *item = saturateToInt32(double(found));
    return false;
}

int32 UScale::unscale(double value) const { return saturateToInt32(value / scale); }

int32 UScale::unscale(int32 value) const { return saturateToInt32(double(value) / scale); }

int32 UScale::toScaled(double value) const { return saturateToInt32(scale * value); }

int32 UScale::toScaled(int32 value) const { return saturateToInt32(scale * double(value)); }

// User values, the edit receiver and the flags do not count; entries can be compared index by
// index because both lists are sorted.
bool UScale::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("UScale"))
        return false;
    const UScale* o = static_cast<const UScale*>(other);
    if (o->minScale != minScale || o->maxScale != maxScale || o->scale != scale || o->defaultSize != defaultSize ||
        o->entries.size() != entries.size())
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].item != o->entries[i].item || entries[i].size != o->entries[i].size)
            return false;
    return true;
}

void UScale::update(CmObject* subject, int32)
{
    if (subject != zoomValue)
        return;
    const double p = zoomValue->getNormalized();
    const double s = minScale + (maxScale - minScale) * p * p;
    if (s != scale)
        setScale(s);
}

int32 UScale::handleMessage(FMessage& message)
{
    if ((message.isNamed("BeginEdit") || message.isNamed("EndEdit")) && editReceiver &&
        message.getObject("Value") == zoomValue) {
        // The receiver gets the scale along with the value, and its own answer is dropped: the
        // message counts as handled.
        message.setObject("Scale", this, false);
        editReceiver->handleMessage(message);
        return 1;
    }
    return CmObject::handleMessage(message);
}

void UScale::setZoomEditMessages(bool on)
{
    // The setting lives on the zoom value, so it also holds for copies that share it.
    zoomValue->setEditMessages(on);
}

bool UScale::hasZoomEditMessages() const { return zoomValue && (zoomValue->getFlags() & UValue::kEditMessages); }
