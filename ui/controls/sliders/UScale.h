// The geometry of a sequence of items along one axis: each item (numbered from 1) has the default size
// unless an entry gives it its own; item numbers turn into offsets and back. The scale also carries a
// zoom factor with a range, bound to an integer value (0..10000) whose position maps to the factor by a
// square law, so the low end of the range gets more of a zoom control's travel.
#pragma once

#include "core/CmObject.h"

#include <vector>

class UIntValue;
class UValue;

class UScale : public CmObject
{
    CM_CLASS_UNREGISTERED (UScale, CmObject)
public:
    enum : uint16 { kChanged = 0x4 };

    // The range is taken as given (setScaleRange refuses an empty or inverted one).
    UScale(double scale, double minScale, double maxScale);
    // Entries copied; the zoom value shared with a reference of the copy's own.
    UScale(const UScale& other);
    ~UScale();

    //--- Slots after those of CmObject.
    virtual int32 getUserValue1() const { return userValue1; }
    virtual void setUserValue1(int32 v) { userValue1 = v; }
    virtual int32 getUserValue2() const { return userValue2; }
    virtual void setUserValue2(int32 v) { userValue2 = v; }
    // Clamped to the range; the zoom value follows.
    virtual void setScale(double s);
    virtual double getScale() const { return scale; }
    // The scale becomes the zoom value's target, so the value's user edits reach it.
    virtual UValue* getZoomValue();
    // Nothing unless min < max and the range changes.
    virtual void setScaleRange(double min, double max);
    virtual double getMaxScale() const { return maxScale; }
    virtual double getMinScale() const { return minScale; }
    virtual int32 getEntryCount() const { return int32(entries.size()); }
    // Sizes below 1 are refused: offsets are divided by the default size.
    virtual void setDefaultSize(int32 size);
    virtual int32 getDefaultSize() const { return defaultSize; }
    // A new entry pushes the following items down by one. Sizes below 0 are refused. 0.
    virtual int32 setItemSize(int32 item, int32 size);
    // The following items move up by one; no signal.
    virtual void removeItem(int32 item);
    virtual void removeAllEntries();
    // The size of the entry at that index of the entries.
    virtual int32 getEntrySize(int32 index) const;
    // The sum of the sizes of items 1 to n.
    virtual bool getItemOffsetEx(int32 item, int32* offset, int32 unused) const;
    virtual bool getItemOffset(int32 item, int32* offset) const { return getItemOffsetEx(item, offset, 0); }
    // The number of whole items that end at or before the offset; false when the offset lies after the
    // last item that has an entry.
    virtual bool findItem(int32 offset, int32* item) const;
    virtual int32 unscale(double value) const;
    virtual int32 unscale(int32 value) const;
    virtual int32 toScaled(double value) const;
    virtual int32 toScaled(int32 value) const;

    bool isEqual(const CmObject* other) const override;
    void changed() override { flags &= uint16(~kChanged); }
    // The zoom value's user edits set the scale.
    void update(CmObject* subject, int32 changeCode) override;
    // The zoom value's edit brackets go to the edit receiver with the scale attached.
    int32 handleMessage(FMessage& message) override;

    void setNotify(bool on) { notify = on; }
    void setEditReceiver(CmObject* receiver) { editReceiver = receiver; }
    void setZoomEditMessages(bool on);
    bool hasZoomEditMessages() const;
    uint16 getFlags() const { return flags; }
    // The item number of the entry at the index (0 outside).
    int32 getEntryItem(int32 index) const;

private:
    struct Entry
    {
        int32 item;
        int32 size;
    };
    void changedNow();

    std::vector<Entry> entries;
    bool notify;
    int32 userValue1;
    int32 userValue2;
    int32 defaultSize;
    double scale;
    double minScale;
    double maxScale;
    UIntValue* zoomValue;
    CmObject* editReceiver;
    uint16 flags;
};
