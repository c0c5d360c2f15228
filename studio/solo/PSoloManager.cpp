/*
 * Carries out solo and mute changes on registered participants and keeps their flags, saved mutes
 * and the two indicators in step. setSolo hands a change to request, which works through
 * requestQueue: apply switches a participant and lists its group, follow carries the change along
 * the signal paths. After that updateMutes derives the mutes from soloCount and the solo flags,
 * and updateIndicators shows the result. setMute becomes a solo change while a solo is active and
 * otherwise switches mutes directly. The lists hold plain pointers, so participants must be
 * removed before they are destroyed.
 */
#include "studio/solo/PSoloManager.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "app/preferences/GPrefBoolValue.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"
#include "ui/controls/values/UValue.h"

CM_DEFINE_IID(PSoloManagerInterface, 0x9CA540D4, 0xF5D54822, 0xA7CD4CEC, 0x32EB4212);

namespace solo_manager {

bool muteGroupSources = false;
// Participants whose callbacks asked for a solo change while one was being applied.
PSoloList lateRequests;
// Set by the outermost setMute, so that the nested calls for groups and sources leave the closing
// indicator update to it.
bool muteRunning = false;

// A null list counts as empty. The next pointer is read after the call, so the function must not
// remove the node being visited.
template <class F> void each(const PSoloList* list, F f)
{
    for (const PSoloListNode* n = list ? list->firstNode() : nullptr; n; n = n->next)
        f(n->value);
}

bool contains(const PSoloList* list, PSoloParticipant* participant)
{
    return list && participant && list->contains(participant);
}

bool anySoloed(const PSoloList* list)
{
    for (const PSoloListNode* n = list ? list->firstNode() : nullptr; n; n = n->next)
        if (n->value->isSoloed())
            return true;
    return false;
}

bool anyMuted(const PSoloList& list)
{
    for (const PSoloListNode* n = list.firstNode(); n; n = n->next)
        if (n->value->isMuted())
            return true;
    return false;
}

void setFlag(PSoloParticipant* p, uint32 flag, bool on)
{
    p->soloFlags = on ? (p->soloFlags | flag) : (p->soloFlags & ~flag);
}

FInterface* hostInstance() { return PSoloManager::instance()->getInterface(); }

const FHostClassRegistrar hostClass([] { registerHostClass(PSoloManagerInterface::iid.bytes(), &hostInstance); });

const char* const kDeactivateAllSolo = "Deactivate All Solo";
const char* const kUnmuteAll = "Unmute All";

FInitializer commandsHook(&PSoloManager::joinShell, "PSoloManager");
FTerminator commandsTerminator(&PSoloManager::leaveShell, "PSoloManager");

} // namespace solo_manager

PSoloManager::PSoloManager()
    : interfacePart(this), stateFlags(0), soloMode(kSoloPlain), currentSolo(nullptr), soloCount(0),
      muteIndicator(new UValue()), soloIndicator(new UValue())
{
    // With the manager as target, a change of either indicator arrives in update, which tells them
    // apart by their address.
    muteIndicator->setTarget(this, kMuteIndicatorTag, false);
    soloIndicator->setTarget(this, kSoloIndicatorTag, false);
}

PSoloManager::~PSoloManager()
{
    // Another holder may keep an indicator alive, so its pointer to the manager is cleared before
    // the reference is given up.
    muteIndicator->setTarget(nullptr, 0, false);
    soloIndicator->setTarget(nullptr, 0, false);
    muteIndicator->release();
    soloIndicator->release();
}

PSoloManager* PSoloManager::instance()
{
    static PSoloManager* manager = new PSoloManager();
    return manager;
}

tresult CM_COMCALL PSoloManager::queryInterface(const FUIDBytes iid, void** obj)
{
    // The result points into the manager itself. No reference is taken, since addRef and release
    // count nothing on either object.
    if (FUID::equal(iid, PSoloManagerInterface::iid.bytes())) {
        *obj = static_cast<PSoloManagerInterface*>(&interfacePart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult CM_COMCALL PSoloManager::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    // The part asks its manager, so a component gets the same answers whichever of the two it
    // starts from.
    return manager->queryInterface(iid, obj);
}

void PSoloManager::setMuteGroupSources(bool on) { solo_manager::muteGroupSources = on; }

bool PSoloManager::getMuteGroupSources() { return solo_manager::muteGroupSources; }

void PSoloManager::addParticipant(PSoloParticipant* participant)
{
    if (participant && !participants.contains(participant))
        participants.add(participant);
}

void PSoloManager::removeParticipant(PSoloParticipant* participant)
{
    participants.remove(participant);
    // These lists hold the same plain pointers, and a later un-solo or late request would call
    // through them.
    lastSoloGroup.remove(participant);
    solo_manager::lateRequests.remove(participant);
}

void PSoloManager::addMuteParticipant(PSoloParticipant* participant)
{
    if (participant && !muteParticipants.contains(participant))
        muteParticipants.add(participant);
}

void PSoloManager::removeMuteParticipant(PSoloParticipant* participant) { muteParticipants.remove(participant); }

bool PSoloManager::setSolo(PSoloParticipant* p, bool solo, int32 mode)
{
    if (mode == 0)
        mode = soloMode;
    // In this mode the solo argument turns the solo-safe state on or off, and nothing is soloed.
    if (mode == kSoloSafeSwitch) {
        if (!p || !participants.contains(p))
            return false;
        switchSoloSafe(p, solo);
        return true;
    }
    if (!p || !participants.contains(p))
        return false;
    if (p->isSoloed() == solo)
        return true;
    // apply reads this while the request runs: the participant named here and its group are soloed
    // even if they were muted before, others reached over the paths are not.
    currentSolo = p;
    if (solo) {
        lastSoloGroup.removeAll();
        lastSoloGroup.add(p);
        // Mutes are saved only at the first solo. With a solo already active the mute flags show
        // what updateMutes made of them, and saving those would lose the earlier states.
        if (soloCount == 0)
            solo_manager::each(&participants, [](PSoloParticipant* q) {
                solo_manager::setFlag(q, PSoloParticipant::kSavedMute, q->isMuted());
            });
        // The others must end before the new solo starts: the loop covers everyone but p, so
        // afterwards it would also un-solo the group and paths just soloed with p.
        if (mode == kSoloExclusive) {
            solo_manager::each(&participants, [&](PSoloParticipant* q) {
                if (q != p)
                    request(q, false);
            });
            soloCount = 0;
        }
        request(p, true);
        updateMutes();
    } else if (lastSoloGroup.getCount() > 0 && *lastSoloGroup.first() == p) {
        // The participant that started the last solo ends it for everything soloed with it.
        stateFlags |= kApplying;
        // p is added to this list by setSolo and again by apply, so the solo check keeps it from
        // being counted twice. With A soloed and B upstream of it, the list is A, A, B and the
        // count 2; it drops to 1 at A, stays at the second A and reaches 0 at B.
        solo_manager::each(&lastSoloGroup, [&](PSoloParticipant* q) {
            if (q->isSoloed()) {
                solo_manager::setFlag(q, PSoloParticipant::kSoloed, q->setSoloed(false));
                if (soloCount > 0)
                    --soloCount;
            }
        });
        updateMutes();
        stateFlags &= ~kApplying;
        lastSoloGroup.removeAll();
    } else {
        // Another participant than the starter ends its solo, so the remembered group is dropped
        // and only p, its group and the paths no other solo needs are switched.
        lastSoloGroup.removeAll();
        request(p, false);
        updateMutes();
    }
    currentSolo = nullptr;
    return true;
}

void PSoloManager::request(PSoloParticipant* p, bool solo)
{
    if (p->isSoloed() == solo)
        return;
    if (!requestQueue.isEmpty()) {
        // A callback asked while a request is applied: it runs with the state of the running request.
        if (participants.contains(p))
            solo_manager::lateRequests.add(p);
        return;
    }
    // The participant stays at the head of the queue until its work is done, because a queue that
    // is not empty is what marks a running request. For a group of A and B, a request for A queues
    // A, apply appends B, A is removed, and B then takes its turn.
    requestQueue.add(p);
    PSoloParticipant* q = nullptr;
    while (requestQueue.getCount() > 0) {
        q = *requestQueue.first();
        if (q->isSoloed() != solo) {
            apply(q, solo, requestQueue);
            follow(q, solo, true);
            follow(q, solo, false);
        }
        stateFlags |= kApplying;
        PSoloParticipant* late = nullptr;
        // Late requests are worked off before the head is removed, so callbacks they cause still
        // find the queue busy and are collected here too.
        while (solo_manager::lateRequests.removeFirst(late)) {
            if (late->isSoloed() != solo) {
                apply(late, solo, requestQueue);
                follow(late, solo, true);
                follow(late, solo, false);
            }
        }
        stateFlags &= ~kApplying;
        requestQueue.removeFirst(q);
    }
}

void PSoloManager::apply(PSoloParticipant* q, bool solo, PSoloList& pending)
{
    // A participant that was muted before the solo is not brought in by another one's paths.
    if (solo && currentSolo && currentSolo != q && !solo_manager::contains(currentSolo->group, q) &&
        (q->soloFlags & PSoloParticipant::kSavedMute))
        return;
    solo_manager::setFlag(q, PSoloParticipant::kSoloed, q->setSoloed(solo));
    lastSoloGroup.add(q);
    if (solo)
        ++soloCount;
    else if (soloCount > 0)
        --soloCount;
    // Members are only put on the caller's list. From request they are later followed in both
    // directions, from follow only in the direction of that walk.
    solo_manager::each(q->group, [&](PSoloParticipant* member) {
        if (member != q && member->isSoloed() != solo)
            pending.add(member);
    });
}

// Each walk keeps its direction. If A and B both feed bus M, soloing A reaches M downstream but
// does not turn back up to B, so updateMutes can mute B.
void PSoloManager::follow(PSoloParticipant* p, bool solo, bool upstream)
{
    PSoloList work;
    solo_manager::each(upstream ? p->soloUpstream : p->soloDownstream, [&](PSoloParticipant* q) {
        if (q->isSoloed() != solo)
            work.add(q);
    });
    PSoloParticipant* q = nullptr;
    while (work.removeFirst(q)) {
        // A participant where two paths meet can be listed twice; the second visit finds it
        // already switched.
        if (q->isSoloed() == solo)
            continue;
        // Still fed or feeding through another soloed path: it stays audible.
        if (!solo && q->isSoloed() && solo_manager::anySoloed(upstream ? q->soloDownstream : q->soloUpstream))
            continue;
        apply(q, solo, work);
        solo_manager::each(upstream ? q->soloUpstream : q->soloDownstream, [&](PSoloParticipant* r) {
            if (r->isSoloed() != solo)
                work.add(r);
        });
    }
}

void PSoloManager::updateMutes()
{
    // With no solo left, the saved mutes come back. Solo-safe participants are left alone in both
    // branches.
    if (soloCount == 0) {
        solo_manager::each(&participants, [](PSoloParticipant* q) {
            const bool saved = (q->soloFlags & PSoloParticipant::kSavedMute) != 0;
            if (!q->isSoloSafe() && q->isMuted() != saved)
                solo_manager::setFlag(q, PSoloParticipant::kMuted, q->setMuted(saved));
        });
    } else {
        solo_manager::each(&participants, [](PSoloParticipant* q) {
            // Under a solo, muted has to be the opposite of soloed, so equal flags mean a change
            // is due: soloed and muted gets unmuted, neither soloed nor muted gets muted.
            // Participants already right receive no call.
            if (!q->isSoloSafe() && q->isMuted() == q->isSoloed())
                solo_manager::setFlag(q, PSoloParticipant::kMuted, q->setMuted(!q->isSoloed()));
        });
    }
    updateIndicators();
}

void PSoloManager::updateIndicators()
{
    soloIndicator->setValue(soloCount > 0 ? 1 : 0);
    soloIndicator->setTarget(this, kSoloIndicatorTag, false);
    // Mutes caused by a solo count as well, so the mute indicator can be on during a solo although
    // nobody muted a channel directly.
    const bool muted = solo_manager::anyMuted(participants) || solo_manager::anyMuted(muteParticipants);
    muteIndicator->setValue(muted ? 1 : 0);
    muteIndicator->setTarget(this, kMuteIndicatorTag, false);
}

void PSoloManager::switchSoloSafe(PSoloParticipant* p, bool on)
{
    if (on) {
        // The plain mode is named explicitly, since mode 0 could resolve to the solo-safe switch
        // and lead back here.
        if (p->isSoloed())
            setSolo(p, false, kSoloPlain);
        auto makeSafe = [](PSoloParticipant* q) {
            solo_manager::setFlag(q, PSoloParticipant::kSoloSafe, true);
            solo_manager::setFlag(q, PSoloParticipant::kMuted, q->setMuted(false));
        };
        makeSafe(p);
        solo_manager::each(p->group, [&](PSoloParticipant* q) {
            if (q != p)
                makeSafe(q);
        });
    } else {
        solo_manager::setFlag(p, PSoloParticipant::kSoloSafe, false);
        solo_manager::each(p->group, [](PSoloParticipant* q) { solo_manager::setFlag(q, PSoloParticipant::kSoloSafe, false); });
        // Under an active solo the participants are muted like every other one that is not soloed; the
        // count of soloed participants stays as it is.
        if (soloCount > 0)
            updateMutes();
    }
    updateIndicators();
}

void PSoloManager::setMute(PSoloParticipant* p, bool mute)
{
    if (!p || p->isMuted() == mute)
        return;
    const bool outermost = !solo_manager::muteRunning;
    solo_manager::muteRunning = true;
    // While a solo is active, muting means un-soloing and unmuting means soloing. If A is soloed
    // and B muted by that, unmuting B adds B to the solo instead of lifting its mute alone.
    if (soloCount > 0 && !p->isSoloSafe()) {
        setSolo(p, !mute, kSoloPlain);
    } else {
        solo_manager::setFlag(p, PSoloParticipant::kMuted, p->setMuted(mute));
        // The saved state follows a direct mute, so a later restore in updateMutes does not undo
        // it.
        solo_manager::setFlag(p, PSoloParticipant::kSavedMute, p->isMuted());
        // Groups may refer to each other: the recursion ends because members already in the wanted
        // state are skipped.
        solo_manager::each(p->group, [&](PSoloParticipant* q) {
            if (q != p && q->isMuted() != mute)
                setMute(q, mute);
        });
        if (solo_manager::muteGroupSources)
            solo_manager::each(p->muteSources, [&](PSoloParticipant* q) { setMute(q, mute); });
    }
    if (outermost) {
        solo_manager::muteRunning = false;
        updateIndicators();
    }
}

void PSoloManager::deactivateAllSolo()
{
    solo_manager::each(&participants, [&](PSoloParticipant* q) { request(q, false); });
    // apply has entered the un-soloed participants in this list, so it is emptied after the
    // requests. The zero count then makes updateMutes restore the saved mutes.
    lastSoloGroup.removeAll();
    soloCount = 0;
    updateMutes();
}

void PSoloManager::unmuteAll()
{
    // During a solo, setMute would turn each unmute into a solo, so the mutes are left as they are
    // and only the indicators are set again.
    if (soloCount == 0) {
        solo_manager::each(&participants, [&](PSoloParticipant* q) { setMute(q, false); });
        solo_manager::each(&muteParticipants, [&](PSoloParticipant* q) { setMute(q, false); });
    }
    updateIndicators();
}

void PSoloManager::update(CmObject* subject, int32 changeCode)
{
    // The indicator's value is not read: the change itself triggers the action, and
    // updateIndicators then sets the value that fits the result.
    if (subject && subject == muteIndicator)
        unmuteAll();
    else if (subject && subject == soloIndicator)
        deactivateAllSolo();
    else
        CmObject::update(subject, changeCode);
}

bool PSoloManager::joinShell()
{
    // Either shell manager may be absent, and its part is then skipped. The preference receives
    // the address of the flag, which therefore has to last as long as the preference does.
    if (GPreferenceManager* preferences = GPreferenceManager::getInstance()) {
        auto* item = new GPrefBoolValue(CmTranslation::translate("Group Channels: Mute Sources as well"),
                                        &solo_manager::muteGroupSources);
        item->setLocation("ZOL", "Mute Group Sources");
        const char* page[] = {"ZOL", nullptr};
        preferences->addPreference(item, page);
    }
    if (GCommandManager* commands = GCommandManager::getInstance()) {
        commands->addCommand("Edit", solo_manager::kDeactivateAllSolo);
        commands->addCommand("Edit", solo_manager::kUnmuteAll);
        commands->addHandler(instance());
    }
    return true;
}

bool PSoloManager::leaveShell()
{
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->removeHandler(instance());
    return true;
}

int32 PSoloManager::handleMessage(FMessage& message)
{
    // The question and the order take the same path, so both recognise the same commands; asking
    // only holds back the action.
    const bool asking = message.isNamed("CanInterpret");
    if (!asking && !message.isNamed("Interpret"))
        return 0;
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    if (!action)
        return -1;
    if (!(action->getCategory() == "Edit"))
        return 0;
    if (action->getName() == solo_manager::kDeactivateAllSolo) {
        if (!asking)
            deactivateAllSolo();
        return 1;
    }
    if (action->getName() == solo_manager::kUnmuteAll) {
        if (!asking)
            unmuteAll();
        return 1;
    }
    return 0;
}
