/*
 * Connects one input port to many system MIDI sources and passes what arrives there on to one
 * output port. Opening loads the exclusions first, then connects the ports the filter finds, then
 * registers with the port registry, whose later notices run synchronize. The listening flag pairs
 * that registration with its removal. The exclusions live in an owning list and a text index over
 * the same strings, so both must change together.
 */
#include "studio/midi/PMergedMidiInput.h"

#include "core/CmClassRecord.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/startup/FInitializer.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiOutput.h"
#include "studio/ports/PPortRegistry.h"

#include <unordered_set>

CM_REGISTER_CLASS(PMergedMidiInput, 0);

const char* const PMergedMidiInput::kName = "All MIDI Inputs";

namespace merged_midi_input {

const char* const kExcluded = "Excluded";
const char* const kPortIDs = "PortIDs";

bool initialize() { return true; }

FInitializer hook(&initialize, "PMergedMidiInput");

} // namespace merged_midi_input

PMergedMidiInput::PMergedMidiInput()
    : PDevice(kName, nullptr), output(nullptr), input(nullptr), inputFilter(0, "midi"), listening(false)
{
    setTitle(CmTranslation::translate(kName));
    // The list holds the strings' references; the text index points at the same strings, which is
    // why entries leave the index before the list.
    excludedIDs.setOwnership(CmContainer::kOwnsElements);
    inputFilter.includedRoles = "system";
    inputFilter.visibilitySelector = 2;
    inputFilter.connectionSelector = 3;
    output = new PMidiOutput(this, kName, "merged");
    addOutput(output, true);
    input = new PMidiInput(this, kName, "merged", this, 0);
    addInput(input, false);
}

PMergedMidiInput::~PMergedMidiInput()
{
    // The registry must not keep a dependent that is being destroyed. A virtual call in a
    // destructor stops at this class, so an override of close in a subclass does not run here.
    if (listening)
        close();
    removeAllExcludedIDs();
}

bool PMergedMidiInput::open()
{
    PDevice::open();
    // Must come before the loop, because isExcluded looks in the list that this fills.
    restoreExclusions();
    CmArray matching(0, 10);
    // The found ports belong to others, so this array must not release them.
    matching.setOwnership(CmContainer::kReferOnly);
    PPortRegistry::instance()->findPorts(inputFilter, matching);
    for (int32 i = 0; i < matching.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(matching.at(i));
        if (!isExcluded(port))
            input->connect(port);
    }
    matching.removeAll();
    // A second open without a close must not register this object twice.
    if (!listening) {
        PPortRegistry::instance()->addDependent(this);
        listening = true;
    }
    return true;
}

bool PMergedMidiInput::close()
{
    input->disconnectAll();
    if (listening) {
        PPortRegistry::instance()->removeDependent(this);
        listening = false;
    }
    return PDevice::close();
}

bool PMergedMidiInput::restart()
{
    // Saved first because open reloads the list from the settings, and exclusions held only in
    // memory would be lost.
    saveSettings();
    close();
    return open();
}

void PMergedMidiInput::update(CmObject* subject, int32 changeCode)
{
    if (subject == PPortRegistry::instance())
        synchronize();
    else
        PDevice::update(subject, changeCode);
}

void PMergedMidiInput::synchronize()
{
    CmArray matching(0, 10);
    matching.setOwnership(CmContainer::kReferOnly);
    PPortRegistry::instance()->findPorts(inputFilter, matching);
    // Holds the ports that qualify now, so each existing connection is checked with one lookup
    // instead of a search through the array.
    std::unordered_set<const CmObject*> matched;
    for (int32 i = 0; i < matching.getCount(); ++i)
        matched.insert(matching.at(i));
    // Runs from the end because a disconnect shortens the list. With A, B, C connected and B gone,
    // removing index 1 moves C to a place already visited, and A at index 0 comes next.
    for (int32 i = input->getConnectionCount() - 1; i >= 0; --i) {
        PPort* partner = input->getConnection(i);
        if (partner && matched.count(partner) == 0)
            input->disconnect(partner);
    }
    for (int32 i = 0; i < matching.getCount(); ++i) {
        PPort* port = static_cast<PPort*>(matching.at(i));
        // Ports connected earlier are left alone, so a registry notice does not interrupt sources
        // that stay.
        if (!input->isConnectedTo(port) && !isExcluded(port))
            input->connect(port);
    }
    matching.removeAll();
}

void PMergedMidiInput::restoreExclusions()
{
    // Emptied first, so that opening again does not list every ID twice and a missing setting
    // means no exclusions.
    removeAllExcludedIDs();
    FAttributes* stored =
        cmCast<FAttributes>(FDefaultPool::instance()->getObject(kName, merged_midi_input::kExcluded, "FAttributes", 0));
    if (!stored)
        return;
    // Puts the list's read position at the start; the loop below then takes one item per call and
    // stops early if a read fails.
    stored->resetList(merged_midi_input::kPortIDs);
    const int32 count = stored->getListCount(merged_midi_input::kPortIDs);
    CmCString id;
    for (int32 i = 0; i < count && stored->getStringListItem(merged_midi_input::kPortIDs, id); ++i)
        addExcludedID(id.text());
}

void PMergedMidiInput::addExcludedID(const char* id)
{
    CmString* entry = new CmString(id);
    // Indexed only once the list has accepted the string; otherwise the only reference is dropped
    // here and neither container knows the entry.
    if (excludedIDs.add(entry))
        excludedByText.append(entry->text(), entry);
    else
        entry->decRef();
}

void PMergedMidiInput::removeAllExcludedIDs()
{
    // The index goes first, since emptying the owning list releases the strings it points at.
    excludedByText.clear();
    excludedIDs.removeAll();
}

CmString* PMergedMidiInput::findExcludedID(const CmCString& id) const
{
    if (const CmNameIndex::Entries* named = excludedByText.find(id.text()))
        for (CmObject* entry : *named)
            if (*static_cast<CmString*>(entry) == id)
                return static_cast<CmString*>(entry);
    return nullptr;
}

void PMergedMidiInput::saveSettings()
{
    // Built even when nothing is excluded, so that an empty list replaces the one stored before.
    // The reference stays with the pool on success and is released here only when the pool refuses
    // the object.
    FAttributes* stored = new FAttributes();
    for (int32 i = 0; i < excludedIDs.getCount(); ++i)
        stored->addToStringList(merged_midi_input::kPortIDs, static_cast<CmString*>(excludedIDs.at(i))->text(), true);
    if (!FDefaultPool::instance()->setObject(kName, merged_midi_input::kExcluded, stored, 0))
        stored->release();
}

bool PMergedMidiInput::isExcluded(PPort* port) const
{
    CmCString id;
    // A port without an ID cannot be listed, so it counts as not excluded and gets connected.
    if (!port || !port->getPortID(id))
        return false;
    return findExcludedID(id) != nullptr;
}

void PMergedMidiInput::setExcluded(PPort* port, bool excluded)
{
    CmCString id;
    if (!port || !port->getPortID(id) || isExcluded(port) == excluded)
        return;
    if (excluded) {
        addExcludedID(id.text());
        input->disconnect(port);
    } else {
        if (CmString* entry = findExcludedID(id)) {
            // The entry's text is still needed for this removal, so it must precede the removal
            // from the owning list, which can free the string.
            excludedByText.remove(entry->text(), entry);
            excludedIDs.remove(entry);
        }
        // Lifting an exclusion does not make every port eligible; the port must still pass the
        // filter used when opening.
        if (inputFilter.matches(port))
            input->connect(port);
    }
    saveSettings();
}

// The context is ignored because the single input port made in the constructor is the one that
// calls with it.
void PMergedMidiInput::receive(uint32 /*context*/, PEvent* event) { output->deliver(event); }
