// Helpers of the value and controller tests: a target and a dependant that record what they hear, a
// component target with the exact slot order of the component interfaces, and the least archive.
#pragma once

#include "core/CmObject.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "persistence/streams/FArchive.h"
#include "ui/controls/values/UValue.h"

#include <string>
#include <vector>

#include <windows.h>

namespace valuetest {

// Records update and handleMessage calls; counts its own destruction through a flag the test owns.
class RecordingTarget : public CmObject
{
    CM_CLASS_UNREGISTERED (RecordingTarget, CmObject)
public:
    explicit RecordingTarget(bool* destroyed = nullptr) : destroyed(destroyed) {}
    ~RecordingTarget()
    {
        if (destroyed)
            *destroyed = true;
    }
    void update(CmObject* subject, int32 code) override
    {
        subjects.push_back(subject);
        codes.push_back(code);
        if (UValue* value = cmCast<UValue>(subject))
            valuesSeen.push_back(value->getValue());
    }
    int32 handleMessage(FMessage& message) override
    {
        messages.push_back(message.getName());
        return answer;
    }
    int32 updates() const { return int32(codes.size()); }

    std::vector<CmObject*> subjects;
    std::vector<int32> codes;
    std::vector<int32> valuesSeen;
    std::vector<std::string> messages;
    int32 answer = 0;
    bool* destroyed;
};

// A dependant that counts the codes it hears from one subject; registers and leaves by itself.
class Watcher : public CmObject
{
    CM_CLASS_UNREGISTERED (Watcher, CmObject)
public:
    explicit Watcher(CmObject* subject) : subject(subject) { subject->addDependent(this); }
    ~Watcher() { leave(); }
    void leave()
    {
        if (subject)
            subject->removeDependent(this);
        subject = nullptr;
    }
    void update(CmObject* from, int32 code) override
    {
        if (code == 1)
            ++changes;
        else if (code == 2) {
            ++destroys;
            leave();
        }
        (void)from;
    }
    // Delivers what is queued for the subject and answers the changes heard so far.
    int32 delivered()
    {
        FDependencies::instance()->deliverDeferred();
        return changes;
    }

    CmObject* subject;
    int32 changes = 0;
    int32 destroys = 0;
};

// A component target: slot 3 unused, slot 4 valueChanged; answers the edit interface when asked to.
class ComponentTarget : public UValueTargetInterface, public UValueEditInterface
{
public:
    explicit ComponentTarget(bool offersEdit) : offersEdit(offersEdit) {}
    virtual ~ComponentTarget() {}

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (offersEdit && FUID::equal(iid, UValueEditInterface::iid.bytes())) {
            ++refs;
            ++editQueries;
            *obj = static_cast<UValueEditInterface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++refs); }
    uint32 CM_COMCALL release() override { return uint32(--refs); }
    void CM_COMCALL reservedSlot() override {}
    void CM_COMCALL valueChanged(UValueInterface* value, int32 tag) override
    {
        note("changed " + std::to_string(tag) + " " + std::to_string(value->getIntValue()));
    }
    void CM_COMCALL beginEdit(UValueInterface*) override { note("begin"); }
    void CM_COMCALL endEdit(UValueInterface*) override { note("end"); }

    bool offersEdit;
    int32 refs = 1;
    int32 editQueries = 0;
    std::vector<std::string> events;
    // The call ("changed", "begin", "end") in which the component faults (an access violation) after it
    // noted the call.
    std::string faultIn;

private:
    void note(const std::string& event)
    {
        events.push_back(event);
        if (!faultIn.empty() && event.compare(0, faultIn.size(), faultIn) == 0)
            RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
};

// The value's text.
inline std::string shown(UValue* value)
{
    CmCString text;
    value->toString(text);
    return text.text();
}

class TestArchive : public FArchive
{
public:
    TestArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

} // namespace valuetest
