// Radio groups tie on/off values to one integer value that holds the index of the one that is on: when a
// member turns on the others go to their minimum and the index takes its position; when the index
// changes the member at that position turns on. URadioGroup is a container whose control children
// become its members; URadioGroupControl builds one radio button per choice of its value;
// URadioValueGroup keeps named values and an index value without any view.
#pragma once

#include "core/CmRef.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/controls/handlers/UHandler.h"

#include <unordered_map>
#include <vector>

class UStringListValue;

class URadioGroup : public UControl
{
    CM_CLASS_UNREGISTERED (URadioGroup, UControl)
public:
    // The range follows the members only when the group is attached.
    enum : int32 { kFixedRange = 0x1 };

    // Without a target and without a fixed range the value's maximum becomes 0.
    URadioGroup(const URect& frame, const char* title, UValue* value, int32 style);
    // The same members with references of its own; not their dependant.
    URadioGroup(const URadioGroup& other);
    ~URadioGroup();

    // A control with a value that is no member yet joins; every view becomes a child.
    bool addView(UView* child) override;
    bool attached(UView* parent = nullptr) override;
    void update(CmObject* subject, int32 changeCode) override;

    int32 countMembers() const { return int32(members.size()); }
    UValue* getMember(int32 index) const;

private:
    void join(UValue* member);

    std::vector<UValue*> members;
    std::unordered_map<const CmObject*, int32> memberAt; // the position of each member, beside the list
    int32 style;
};

// Answers isTypeOf only for its own name, "UView" and "CmObject".
class URadioGroupControl : public UControl
{
public:
    // Buttons laid out left to right instead of top to bottom.
    enum : int32 { kHorizontal = 0x200 };
    // Buttons built at most: a larger range shows its first choices only.
    enum : int32 { kMaxButtons = 256 };

    // One radio button per choice of the value, titled with the value's text for it, or with a
    // collection one toggle switch per choice drawn from the collection's bitmap at its index (at most
    // kMaxButtons); no button for a value whose maximum lies below its minimum. Without a value an empty
    // string list of its own. The collection is held with a reference.
    URadioGroupControl(const URect& frame, int16 style, UValue* value, UBitmapCollection* bitmaps = nullptr);
    // No buttons; the value or a new one of 0..1.
    explicit URadioGroupControl(UValue* value);
    URadioGroupControl(const URadioGroupControl& other);
    ~URadioGroupControl();

    const char* getClassName() const override { return "URadioGroupControl"; }
    bool isClass(const char* name) const override;
    bool isTypeOf(const char* name) const override;
    CmObject* clone() const override;
    CmObject* destroy(uint32 flags) override;

    void update(CmObject* subject, int32 changeCode) override;

    // The first control child with the tag; null when none.
    UControl* findControlByTag(int32 tag) const;
    // The control child at the position among the control children; null beyond.
    UControl* getControlAt(int32 index) const;
    int32 getStyle() const { return style; }
    UBitmapCollection* getBitmaps() const { return bitmaps.get(); }

private:
    void buildButtons();

    int32 style;
    CmRef<UBitmapCollection> bitmaps;
};

class URadioValueGroup : public CmObject, public UHandler
{
    CM_CLASS_UNREGISTERED (URadioValueGroup, CmObject)
public:
    enum : int32 { kIndexTag = 100 };

    URadioValueGroup();
    // Shares the members and the index value, each with a reference of its own.
    URadioValueGroup(const URadioValueGroup& other);
    ~URadioValueGroup();

    // Appends the member (reference taken, watched); its name (or its position) becomes a choice text.
    void addValue(UValue* value, const char* name);
    // "index": the index value; a decimal number: the member at that position; else null.
    CmObject* getObjectByName(const char* name) override;
    void update(CmObject* subject, int32 changeCode) override;
    int32 handleMessage(FMessage& message) override { return CmObject::handleMessage(message); }
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }

    UStringListValue* getIndexValue() const { return indexValue; }
    int32 countMembers() const { return int32(members.size()); }

private:
    std::vector<UValue*> members;
    UStringListValue* indexValue;
};
