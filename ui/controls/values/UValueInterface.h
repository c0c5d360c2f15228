// The COM-style interfaces through which components, skins and scripts read and edit values, and through
// which a component hears of edits of values whose target it is. Slot order is part of the binary contract.
#pragma once

#include "core/FInterface.h"

// Sets out how a value and a component talk to each other through abstract interfaces. The
// component reads and edits through UValueInterface, hands over a UValueTargetInterface to hear of
// edits, and may also answer UValueEditInterface to hear where a gesture begins and ends. The
// trailing numbers are the slots; they start at 3 because FInterface takes 0 to 2. A method added,
// removed or moved shifts the slots after it and breaks callers that were built before.
class UValueTargetInterface;

class UValueInterface : public FInterface
{
public:
    // The value interface, its second identifier and the family's base identifier.
    static const FUID iid;
    static const FUID iid2;
    static const FUID familyIid;

    // Type codes of getType.
    enum Type : int32 { kTypeOnOff = 0, kTypeInt = 1, kTypeFloat = 2, kTypeText = 3 };

    // No size travels with this call, so the caller has to bring the 128 characters the
    // parameter's name asks for. getString is the form that carries a size.
    virtual void CM_COMCALL getStringBuffer(char* buffer128) = 0;                          // 3
    virtual void CM_COMCALL setString(const char* text) = 0;                               // 4
    virtual int32 CM_COMCALL getIntValue() = 0;                                            // 5
    virtual void CM_COMCALL setIntValue(int32 value) = 0;                                  // 6
    virtual int32 CM_COMCALL getIntMin() = 0;                                              // 7
    virtual int32 CM_COMCALL getIntMax() = 0;                                              // 8
    // UPlugTarget, the adapter for such a target, holds the component without a reference, so the
    // component has to stay alive for as long as it is the target.
    virtual void CM_COMCALL setComponentTarget(UValueTargetInterface* target, int32 tag) = 0; // 9
    virtual int32 CM_COMCALL getType() = 0;                                                // 10
    virtual int32 CM_COMCALL getTag() = 0;                                                 // 11
    virtual void CM_COMCALL setSignalsEnabled(bool on) = 0;                                // 12
    virtual void CM_COMCALL setEnabled(bool on) = 0;                                       // 13
    virtual bool CM_COMCALL isEnabled() = 0;                                               // 14
    virtual void CM_COMCALL edit(bool begin) = 0;                                          // 15
    virtual bool CM_COMCALL isInEdit() = 0;                                                // 16
    // For the text "50 %" a call without a buffer puts 5 into size; with a buffer and a size of 3,
    // UValue writes at most two characters and the terminator.
    virtual void CM_COMCALL getString(char* buffer, int32* size) = 0;                      // 17
    virtual void CM_COMCALL setStringEx(const char* text, bool updateTarget) = 0;          // 18
    virtual void CM_COMCALL setIntValueEx(int32 value, bool updateTarget) = 0;             // 19
    virtual void CM_COMCALL setIntMin(int32 value) = 0;                                    // 20
    virtual void CM_COMCALL setIntMax(int32 value) = 0;                                    // 21
    virtual float CM_COMCALL getFloatValue() = 0;                                          // 22
    virtual void CM_COMCALL setFloatValue(float value, bool updateTarget) = 0;             // 23
    virtual float CM_COMCALL getFloatMin() = 0;                                            // 24
    virtual float CM_COMCALL getFloatMax() = 0;                                            // 25
    virtual void CM_COMCALL setFloatMin(float value) = 0;                                  // 26
    virtual void CM_COMCALL setFloatMax(float value) = 0;                                  // 27
    virtual float CM_COMCALL getNormalized() = 0;                                          // 28
    // The position is a fraction of the range. UValue::setNormalized truncates: 0.25 over 0..10 is
    // 2.5 and becomes 2.
    virtual void CM_COMCALL setNormalizedEx(float value, bool updateTarget) = 0;           // 29
    virtual uint32 CM_COMCALL getFlags() = 0;                                              // 30
    virtual bool CM_COMCALL resetToDefault() = 0;                                          // 31
    virtual void CM_COMCALL setFloatDefault(float value) = 0;                              // 32
    virtual bool CM_COMCALL getFloatDefault(float* out) = 0;                               // 33
    virtual bool CM_COMCALL hasFlag(int32 which) = 0;                                      // 34
    virtual void CM_COMCALL setFlag(int32 which, bool on) = 0;                             // 35

protected:
    // Protected, so that nobody deletes a value through the interface, where release is the way to
    // let go. Not virtual here, so it adds no slot to the table.
    ~UValueInterface() {}
};

// What a component hands to setComponentTarget: told of every user edit.
class UValueTargetInterface : public FInterface
{
public:
    // Keeps valueChanged at slot 4; without it that method would move to 3.
    virtual void CM_COMCALL reservedSlot() = 0;                                           // 3, never called
    virtual void CM_COMCALL valueChanged(UValueInterface* value, int32 tag) = 0;          // 4

protected:
    ~UValueTargetInterface() {}
};

// Asked of a target component: the brackets of an edit gesture.
class UValueEditInterface : public FInterface
{
public:
    // A component need not answer this interface, so it has an identifier to be asked for.
    static const FUID iid;

    virtual void CM_COMCALL beginEdit(UValueInterface* value) = 0;                        // 3
    virtual void CM_COMCALL endEdit(UValueInterface* value) = 0;                          // 4

protected:
    ~UValueEditInterface() {}
};
