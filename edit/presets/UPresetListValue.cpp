#include "edit/presets/UPresetListValue.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "edit/presets/FPresetFiles.h"
#include "edit/presets/FPresetList.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/UHostList.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/dialogs/UCommonDialog.h"

#include <cstdio>
#include <deque>
#include <utility>

CM_REGISTER_CLASS(UPresetListValue, 0);

const FUID UPresetCommandInterface::iid(0x5D7CEF77, 0x3A1048BE, 0xB6E0C914, 0x9579F055);

namespace preset_value {

const UTranslatableText kInvalid = {"Preset is invalid!"};
const UTranslatableText kOk = {"OK"};
const UTranslatableText kCancel = {"Cancel"};
const UTranslatableText kOverwrite = {"Overwrite"};
const UTranslatableText kAskTitle = {"Type In Preset Name"};
const UTranslatableText kNamePrompt = {"Name"};
const UTranslatableText kNumbered = {"Preset %d"};
const UTranslatableText kAskOverwrite = {"There already is a preset named\n\"%s\"!\nDo you want to overwrite it?"};
const UTranslatableText kReadOnly = {"There already is a preset named\n\"%s\"!\nIt is read only. You can not overwrite it!"};
const UTranslatableText kNameTaken = {"There already is a preset named\n\"%s\"!\nPlease choose another name."};

const char* const kSeparator = "~-~";

UPresetListValue::NameAskHook nameAskHook = nullptr;

// The alert text formatted with the name, at most 1024 characters.
CmCString formatted(const UTranslatableText& format, const char* name)
{
    char buffer[1025];
    snprintf(buffer, sizeof(buffer), format.getText(), name);
    buffer[1024] = 0;
    return CmCString(buffer);
}

// The command interface of a host-list entry (a reference the caller releases), or null.
UPresetCommandInterface* commandsOf(FInterface* entry)
{
    void* found = nullptr;
    if (!entry || entry->queryInterface(UPresetCommandInterface::iid.bytes(), &found) != kResultOk)
        return nullptr;
    return static_cast<UPresetCommandInterface*>(found);
}

// The first of the list's own presets named so (default case mode), or -1.
int32 findPresetNamed(FPresetList* list, const CmCString& name)
{
    for (int32 i = 0; i < list->countPresets(); ++i) {
        const char* text = list->getPresetName(i);
        if (name == (text ? text : ""))
            return i;
    }
    return -1;
}

} // namespace preset_value

using namespace preset_value;

UPresetListValue::NameAskHook UPresetListValue::setNameAskHook(NameAskHook hook)
{
    NameAskHook previous = nameAskHook;
    nameAskHook = hook;
    return previous;
}

UPresetListValue::UPresetListValue()
    : index(-1), recallMode(kObjectMode), context(0), list(nullptr), handler(nullptr), providers(nullptr),
      namer(nullptr)
{
}

UPresetListValue::UPresetListValue(uint32 newContext, FPresetList* newList, UPresetHandler* newHandler)
    : UPresetListValue()
{
    context = newContext;
    handler = newHandler;
    takeList(newList);
    makeProviderList();
}

UPresetListValue::UPresetListValue(CmObject* target, FPresetList* newList, uint16 mode) : UPresetListValue()
{
    recallMode = mode;
    takeList(newList);
    makeProviderList();
    if (target) {
        pointer.setTargetAndClient(target, this);
        if (followsTarget())
            index = findTargetPreset();
    }
}

UPresetListValue::UPresetListValue(const UPresetListValue& other)
    : UValue(other), index(other.index), recallMode(other.recallMode), pointer(other.pointer),
      context(other.context), list(nullptr), handler(other.handler), providers(nullptr), namer(other.namer)
{
    pointer.setClient(this);
    takeList(other.list);
    if (other.providers) {
        makeProviderList();
        for (int32 i = 0; providers && i < other.providers->count(); ++i)
            providers->add(other.providers->at(i));
    }
}

UPresetListValue::~UPresetListValue()
{
    pointer.setTarget(nullptr);
    if (list)
        list->releaseList();
    if (providers) {
        while (providers->count() > 0)
            providers->remove(providers->at(providers->count() - 1));
        providers->release();
    }
}

void UPresetListValue::takeList(FPresetList* newList)
{
    list = newList;
    if (list)
        list->acquire();
}

void UPresetListValue::makeProviderList()
{
    if (providers)
        return;
    FInterface* made = getHostClassInstance(UHostList::iid.bytes());
    if (!made)
        made = UHostList::createHostInstance(); // before the host classes are registered
    void* found = nullptr;
    if (made->queryInterface(UHostList::iid.bytes(), &found) == kResultOk)
        providers = static_cast<UHostListInterface*>(found);
    made->release();
}

void UPresetListValue::addCommandProvider(FInterface* provider)
{
    makeProviderList();
    if (providers && provider)
        providers->add(provider);
}

//------------------------------------------------------------------------------------------------------------
// Flat index
//------------------------------------------------------------------------------------------------------------

int32 UPresetListValue::countListPresets() const
{
    if (!list)
        return 0;
    int32 total = 0;
    std::deque<FPresetList*> queue(1, list);
    while (!queue.empty()) {
        FPresetList* current = queue.front();
        queue.pop_front();
        total += current->countPresets();
        for (int32 i = 0; i < current->countSubLists(); ++i)
            if (FPresetList* sub = current->getSubList(i))
                queue.push_back(sub);
    }
    return total;
}

int32 UPresetListValue::indexOfList(FPresetList* subList) const
{
    if (!list || !subList)
        return -1;
    int32 start = 0;
    std::deque<FPresetList*> queue(1, list);
    while (!queue.empty()) {
        FPresetList* current = queue.front();
        queue.pop_front();
        if (current == subList)
            return start;
        start += current->countPresets();
        for (int32 i = 0; i < current->countSubLists(); ++i)
            if (FPresetList* sub = current->getSubList(i))
                queue.push_back(sub);
    }
    return -1;
}

bool UPresetListValue::resolveIndex(int32& flatIndex, FPresetList*& holder)
{
    if (flatIndex < 0 || !holder)
        return false;
    if (holder->countSubLists() == 0 || flatIndex < holder->countPresets())
        return true;
    int32 local = flatIndex;
    std::deque<FPresetList*> queue(1, holder);
    while (!queue.empty()) {
        FPresetList* current = queue.front();
        queue.pop_front();
        int32 count = current->countPresets();
        if (local < count) {
            flatIndex = local;
            holder = current;
            return true;
        }
        local -= count;
        for (int32 i = 0; i < current->countSubLists(); ++i)
            if (FPresetList* sub = current->getSubList(i))
                queue.push_back(sub);
    }
    return false;
}

bool UPresetListValue::getCurrentPreset(FPresetList*& holder, int32& localIndex) const
{
    holder = list;
    localIndex = index;
    return resolveIndex(localIndex, holder);
}

//------------------------------------------------------------------------------------------------------------
// Value operations
//------------------------------------------------------------------------------------------------------------

int32 UPresetListValue::getMin() const { return (flags & kSignalsOff) ? 0 : -1; }

int32 UPresetListValue::getMax() const
{
    int32 max = countListPresets() - 1;
    for (int32 i = 0; providers && i < providers->count(); ++i)
        if (UPresetCommandInterface* commands = commandsOf(providers->at(i))) {
            max += commands->countCommands() + 1;
            commands->release();
        }
    return max;
}

void UPresetListValue::setValue(int32 value)
{
    if (flags & kSignalsOff) {
        index = value;
        return;
    }
    value = clamp(value);
    int32 total = countListPresets();
    if (value < total) {
        if (value == index) {
            recallCurrentPreset();
            return;
        }
        index = value;
        recallCurrentPreset();
        valueChanged();
        return;
    }
    int32 local = 0;
    if (UPresetCommandInterface* commands = findCommandEntry(value, total, local)) {
        commands->executeCommand(local, context, handler);
        commands->release();
    }
}

UPresetCommandInterface* UPresetListValue::findCommandEntry(int32 value, int32 start, int32& local) const
{
    for (int32 i = 0; providers && i < providers->count(); ++i) {
        UPresetCommandInterface* commands = commandsOf(providers->at(i));
        if (!commands)
            continue;
        int32 count = commands->countCommands();
        if (value >= start && value <= start + count) {
            local = value - start - 1;
            return commands;
        }
        start += count + 1;
        commands->release();
    }
    return nullptr;
}

void UPresetListValue::toString(CmCString& out) const
{
    if (index < 0) {
        out = "-";
        return;
    }
    int32 total = countListPresets();
    if (index < total) {
        FPresetList* holder = nullptr;
        int32 local = 0;
        if (!getCurrentPreset(holder, local)) {
            out = "-";
            return;
        }
        const char* name = holder->getPresetName(local);
        CmCString text;
        if (!name || !*name) {
            char buffer[64];
            snprintf(buffer, sizeof(buffer), kNumbered.getText(), int(index + 1));
            text = buffer;
        } else {
            text = name;
        }
        if (holder != list) {
            out = holder->getID();
            out.append(" - ").append(text.text());
        } else {
            out = text;
        }
        return;
    }
    int32 local = 0;
    if (UPresetCommandInterface* commands = findCommandEntry(index, total, local)) {
        const char* title = local < 0 ? kSeparator : commands->getCommandTitle(local);
        out = title ? title : "";
        commands->release();
        return;
    }
    out = "-";
}

void CM_COMCALL UPresetListValue::setString(const char* text)
{
    FPresetList* holder = nullptr;
    int32 local = 0;
    if (getCurrentPreset(holder, local))
        holder->renamePreset(local, text ? text : "");
}

int32 UPresetListValue::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuSelect"))
        setValue(saturateToInt32(double(message.getInt("Tag"))));
    return 1;
}

int32 UPresetListValue::findTargetPreset()
{
    CmObject* target = pointer.getTarget();
    if (!target || !list)
        return -1;
    CmArray objects(0, 10);
    list->collectPresetObjects(objects);
    for (int32 i = 0; i < objects.getCount(); ++i)
        if (objects.at(i)->isEqual(target))
            return i;
    return -1;
}

bool UPresetListValue::followsTarget() const
{
    return pointer.getTarget() && list && list->getStorageKind() != 2 && recallMode != kAttributeMode;
}

void UPresetListValue::update(CmObject* subject, int32)
{
    if (!subject || subject != pointer.getTarget() || !followsTarget())
        return;
    int32 found = findTargetPreset();
    if (found != index) {
        index = found;
        valueChanged();
    }
}

//------------------------------------------------------------------------------------------------------------
// Preset operations
//------------------------------------------------------------------------------------------------------------

bool UPresetListValue::recallCurrentPreset()
{
    FPresetList* holder = nullptr;
    int32 local = 0;
    if (!getCurrentPreset(holder, local))
        return false;
    const bool fromFolder = holder->getStorageKind() == 2;
    // Folder lists answer a fresh object of the caller's; the others their own.
    CmRef<CmObject> object = fromFolder ? CmRef<CmObject>::adopt(holder->getPresetObject(local))
                                        : CmRef<CmObject>(holder->getPresetObject(local));
    if (!object) {
        UAlert::ask(kInvalid.getText(), kOk.getText(), nullptr, nullptr, nullptr);
        index = -1;
        valueChanged();
        return false;
    }
    if (handler) {
        handler->applyPresetObject(context, object);
        return true;
    }
    CmObject* target = pointer.getTarget();
    if (!target)
        return true;
    if (recallMode == kAttributeMode) {
        if (auto attributes = cmCast<FAttributes>(object.get())) {
            target->restoreAttributes(*attributes);
            target->signal(1);
        }
        return true;
    }
    CmRef<CmObject> copy = fromFolder ? object : CmRef<CmObject>::adopt(object->clone());
    if (copy)
        pointer.replaceTarget(copy, this);
    return true;
}

int32 UPresetListValue::checkPresetName(FPresetList* into, const CmCString& name, bool mayOverwrite)
{
    if (name.isEmpty())
        return -3;
    if (!into)
        return -1;
    int32 found = findPresetNamed(into, name);
    if (found < 0)
        return -1;
    if (namer)
        return -2;
    if (mayOverwrite && into->isPresetModifiable(found)) {
        CmCString text = formatted(kAskOverwrite, name.text());
        return UAlert::ask(text.text(), kOverwrite.getText(), kCancel.getText(), nullptr, nullptr) == 1 ? found : -2;
    }
    // A rename never overwrites: the name is taken, whether or not that preset could be changed.
    CmCString text = formatted(mayOverwrite ? kReadOnly : kNameTaken, name.text());
    return UAlert::ask(text.text(), kOk.getText(), kCancel.getText(), nullptr, nullptr) == 1 ? -3 : -2;
}

bool UPresetListValue::askName(const char* title, CmCString& name, UIWizard* skin)
{
    return askPresetName(title && *title ? title : kAskTitle.getText(), kNamePrompt.getText(), name, skin);
}

bool UPresetListValue::askPresetName(const char* title, const char* prompt, CmCString& text, UIWizard* skin)
{
    if (nameAskHook)
        return nameAskHook(title, prompt, text);
    return UCommonDialog::askString(title, nullptr, prompt, text, false, skin);
}

CmObject* UPresetListValue::makePresetObject(CmObject* fromHandler, FPresetList* into)
{
    if (handler) {
        if (fromHandler)
            fromHandler->addRef();
        return fromHandler;
    }
    CmObject* target = pointer.getTarget();
    if (!target)
        return nullptr;
    if (recallMode == kAttributeMode) {
        auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
        if (!target->storeAttributes(*attributes))
            return nullptr;
        return attributes.detach();
    }
    if (into->getStorageKind() == 2) {
        target->addRef();
        return target;
    }
    return target->clone();
}

namespace preset_value {

// Replaces preset `at` by a new one of that name without losing the old one when the new one cannot be
// added: the old preset is set aside (a folder list's file under a free name) until the new one is in.
int32 replacePreset(FPresetList* into, int32 at, CmObject* adopted, const CmCString& name)
{
    if (into->getStorageKind() != 2) {
        int32 added = into->addPreset(adopted, name.text(), true, at);
        if (added >= 0)
            into->removePreset(added + 1);
        return added;
    }
    CmRef<CmObject> held = CmRef<CmObject>::adopt(adopted);
    if (!isSafePresetName(name.text()))
        return -1;
    const bool wasRenamed = into->isPresetRenamed(at);
    CmCString aside;
    for (int32 n = 1; n < 1000; ++n) {
        char suffix[16];
        snprintf(suffix, sizeof(suffix), " (%d)", int(n));
        CmCString candidate(name);
        candidate.append(suffix);
        if (findPresetNamed(into, candidate) < 0 && into->renamePreset(at, candidate.text())) {
            aside = candidate;
            break;
        }
    }
    if (aside.isEmpty())
        return -1;
    int32 added = into->addPreset(held.detach(), name.text(), true, at);
    int32 old = findPresetNamed(into, aside);
    if (added < 0) {
        if (old >= 0 && into->renamePreset(old, name.text()) && !wasRenamed)
            into->clearPresetRenamed(old);
        return -1;
    }
    if (old >= 0)
        into->removePreset(old);
    return findPresetNamed(into, name);
}

} // namespace preset_value

bool UPresetListValue::storePreset(const char* title, UIWizard* skin)
{
    CmRef<CmObject> fromHandler;
    if (handler) {
        fromHandler = CmRef<CmObject>::adopt(handler->createPresetObject(context));
        if (!fromHandler)
            return false;
    }
    FPresetList* into = list;
    int32 local = index;
    if (!getCurrentPreset(into, local)) {
        into = list;
        local = index;
    }
    if (!into)
        return false;

    CmCString name;
    int32 at = -1;
    for (;;) {
        if (namer) {
            if (!namer->getPresetName(pointer.getTarget(), name))
                return false;
        } else {
            const char* current = into->isPresetModifiable(local) ? into->getPresetName(local) : nullptr;
            name = current ? current : "";
            if (!askName(title, name, skin))
                return false;
        }
        at = checkPresetName(into, name, true);
        if (at == -2)
            return false;
        if (at != -3)
            break;
        if (namer)
            return false;
    }

    CmObject* object = makePresetObject(fromHandler, into);
    if (!object)
        return false;
    int32 added = at >= 0 ? replacePreset(into, at, object, name) : into->addPreset(object, name.text(), true, -1);
    if (added >= 0)
        index = indexOfList(into) + added;
    valueChanged();
    return added >= 0;
}

bool UPresetListValue::removeCurrentPreset()
{
    if (index == -1)
        return false;
    FPresetList* holder = nullptr;
    int32 local = 0;
    if (!getCurrentPreset(holder, local))
        return false;
    holder->removePreset(local);
    setValue(-1);
    return true;
}

bool UPresetListValue::renameCurrentPreset(UIWizard* skin)
{
    FPresetList* holder = nullptr;
    int32 local = 0;
    if (!getCurrentPreset(holder, local) || !holder->isPresetModifiable(local))
        return false;
    const char* current = holder->getPresetName(local);
    const CmCString old(current ? current : "");
    for (;;) {
        CmCString name(old);
        if (!askName(nullptr, name, skin))
            return false;
        if (name == old)
            return true;
        int32 check = checkPresetName(holder, name, false);
        if (check == -2)
            return false;
        if (check == -1) {
            if (!holder->renamePreset(local, name.text()))
                return false;
            valueChanged();
            return true;
        }
    }
}

bool UPresetListValue::isCurrentPresetModifiable()
{
    FPresetList* holder = nullptr;
    int32 local = 0;
    return getCurrentPreset(holder, local) && holder->isPresetModifiable(local);
}

//------------------------------------------------------------------------------------------------------------
// Preset menu
//------------------------------------------------------------------------------------------------------------

UMenu* UPresetListValue::buildPresetMenu(FPresetList* root, int32 current, CmObject* target, UMenu* menu,
                                         bool separatorFirst)
{
    if (!root)
        return menu;
    if (!menu)
        menu = new UMenu();
    menu->setFlag(UMenuItem::kFixedMnemonic, true);
    bool separatorDue = separatorFirst;
    int32 flat = 0;
    std::deque<std::pair<FPresetList*, UMenu*>> queue(1, std::make_pair(root, menu));
    while (!queue.empty()) {
        FPresetList* visiting = queue.front().first;
        UMenu* into = queue.front().second;
        queue.pop_front();
        const int32 subLists = visiting->countSubLists();
        const int32 presets = visiting->countPresets();
        if (separatorDue && (subLists > 0 || presets > 0)) {
            into->addItem(kSeparator, 0, nullptr);
            separatorDue = false;
        }
        for (int32 i = 0; i < subLists; ++i) {
            FPresetList* sub = visiting->getSubList(i);
            if (!sub)
                continue;
            auto subMenu = new UMenu(sub->getID());
            into->addItemObject(subMenu);
            queue.push_back(std::make_pair(sub, subMenu));
        }
        for (int32 i = 0; i < presets; ++i, ++flat) {
            const char* name = visiting->getPresetName(i);
            if (UCommandMenuItem* item = into->addItem(name ? name : "", flat, target))
                if (flat == current)
                    item->setChecked(true);
        }
        separatorDue = false;
    }
    return menu;
}

UMenu* UPresetListValue::buildMenu()
{
    return buildPresetMenu(list, index, this, nullptr, false);
}

CmObject* UPresetListValue::popupPresetMenu(const UPoint& where, FPresetList* root)
{
    if (!root)
        return nullptr;
    auto menu = CmRef<UMenu>::adopt(buildPresetMenu(root, -1, nullptr, nullptr, false));
    int32 tag = -1;
    UMenuItem* chosen = nullptr;
    if (menu->popup(where, -1, &tag, UMenu::kNoDefaultTag, &chosen) < 0 || !chosen)
        return nullptr;
    FPresetList* holder = root;
    int32 local = tag;
    if (!resolveIndex(local, holder) || local >= holder->countPresets())
        return nullptr;
    // Folder lists answer a fresh object of the caller's; the others their own.
    if (holder->getStorageKind() == 2)
        return holder->getPresetObject(local);
    CmObject* object = holder->getPresetObject(local);
    if (object)
        object->addRef();
    return object;
}
