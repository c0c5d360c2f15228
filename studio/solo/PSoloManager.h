// The process-wide solo manager: keeps the solo and mute states of the studio's channels consistent.
// Soloing a participant mutes the others (except solo-safe ones) and follows its signal paths upstream and
// downstream; its group changes with it; muting a participant mutes its group (and, with "Mute Group
// Sources", the sources muted with it); un-soloing restores the mute states saved before the first solo.
// The owners of channels register them as participants and take the states the manager switches. Main
// thread only; re-entrant requests from participants' callbacks are queued or folded into the running one.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "core/containers/CmTSList.h"

class UValue;
class PSoloParticipant;

typedef CmTSList<PSoloParticipant*> PSoloList;
typedef CmTSListNode<PSoloParticipant*> PSoloListNode;

// A channel that takes part in solo and mute.
class PSoloParticipant
{
public:
    enum : uint32 { kSoloed = 0x1, kMuted = 0x2, kSavedMute = 0x4, kSoloSafe = 0x8 };

    // Each answers the state the participant actually took.
    virtual bool setMuted(bool muted) = 0;
    virtual bool setSoloed(bool soloed) = 0;

    bool isSoloed() const { return (soloFlags & kSoloed) != 0; }
    bool isMuted() const { return (soloFlags & kMuted) != 0; }
    bool isSoloSafe() const { return (soloFlags & kSoloSafe) != 0; }

    // The participants it receives from, its group, those it feeds, and the sources muted with it (null
    // when empty; the lists stay their owner's).
    PSoloList* soloUpstream = nullptr;
    PSoloList* group = nullptr;
    PSoloList* soloDownstream = nullptr;
    PSoloList* muteSources = nullptr;
    uint32 soloFlags = 0;

protected:
    ~PSoloParticipant() {}
};

// The manager as components reach it (registered as a host class).
class PSoloManagerInterface : public FInterface
{
public:
    virtual void CM_COMCALL setSoloMode(int32 mode) = 0;
    // The first node of the participants: a next pointer and a participant.
    virtual const PSoloListNode* CM_COMCALL getFirstParticipantNode() = 0;

    static const FUID iid;

protected:
    ~PSoloManagerInterface() {}
};

class PSoloManager : public CmObject
{
    CM_CLASS_UNREGISTERED (PSoloManager, CmObject)
public:
    enum : uint32 { kApplying = 0x2 };
    // Solo modes: 1 plain, 2 exclusive (every other solo ends), 3 the solo-safe switch.
    enum : int32 { kSoloPlain = 1, kSoloExclusive = 2, kSoloSafeSwitch = 3 };
    enum : int32 { kMuteIndicatorTag = 100, kSoloIndicatorTag = 101 };

    PSoloManager();
    ~PSoloManager();

    // The one manager.
    static PSoloManager* instance();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // Not counted: the manager lives as long as the process.
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    PSoloManagerInterface* getInterface() { return &interfacePart; }

    // Participants of solo and mute, and of mute only; a participant is added once.
    void addParticipant(PSoloParticipant* participant);
    void removeParticipant(PSoloParticipant* participant);
    void addMuteParticipant(PSoloParticipant* participant);
    void removeMuteParticipant(PSoloParticipant* participant);

    // Mode 0 is the manager's solo mode. False for a participant that is not registered.
    bool setSolo(PSoloParticipant* participant, bool solo, int32 mode);
    void setMute(PSoloParticipant* participant, bool mute);
    // Every participant un-soloed, the saved mute states back.
    void deactivateAllSolo();
    // Every participant of both lists unmuted, only while no solo is active.
    void unmuteAll();
    // From the mute indicator: unmuteAll; from the solo indicator: deactivateAllSolo.
    void update(CmObject* subject, int32 changeCode) override;
    // "Interpret" and "CanInterpret" of "Edit"/"Deactivate All Solo" and "Edit"/"Unmute All": always
    // available (1), carried out for "Interpret"; -1 without an action; other actions 0.
    int32 handleMessage(FMessage& message) override;
    // The start-up hook "PSoloManager": registers the "Mute Group Sources" preference (when there is a
    // preference manager) and the two commands, and makes the manager a command handler. True.
    static bool joinShell();
    // The terminator "PSoloManager": the manager leaves the command handlers. True.
    static bool leaveShell();

    void setSoloMode(int32 mode) { soloMode = mode; }
    int32 getSoloMode() const { return soloMode; }
    int32 getSoloCount() const { return soloCount; }
    // On while any participant is muted, and while any is soloed.
    UValue* getMuteIndicator() const { return muteIndicator; }
    UValue* getSoloIndicator() const { return soloIndicator; }
    // "Group Channels: Mute Sources as well": muting also mutes a participant's mute sources.
    static void setMuteGroupSources(bool on);
    static bool getMuteGroupSources();

private:
    PSoloManager(const PSoloManager&) = delete;

    void request(PSoloParticipant* participant, bool solo);
    void apply(PSoloParticipant* participant, bool solo, PSoloList& pending);
    void follow(PSoloParticipant* participant, bool solo, bool upstream);
    void updateMutes();
    void updateIndicators();
    void switchSoloSafe(PSoloParticipant* participant, bool on);
    bool isApplying() const { return (stateFlags & kApplying) != 0; }

    class InterfacePart : public PSoloManagerInterface
    {
    public:
        explicit InterfacePart(PSoloManager* owner) : manager(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        void CM_COMCALL setSoloMode(int32 mode) override { manager->setSoloMode(mode); }
        const PSoloListNode* CM_COMCALL getFirstParticipantNode() override { return manager->participants.firstNode(); }

    private:
        PSoloManager* manager;
    };

    InterfacePart interfacePart;
    uint32 stateFlags;
    int32 soloMode;
    PSoloList participants;
    PSoloList muteParticipants;
    PSoloList requestQueue;
    PSoloParticipant* currentSolo;
    PSoloList lastSoloGroup;
    int32 soloCount;
    UValue* muteIndicator;
    UValue* soloIndicator;
};
