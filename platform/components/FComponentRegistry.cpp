/*
 * Keeps one list of component descriptions, sorted by category and then name, with a map by class
 * identifier beside it, and answers lookups and creation requests from them. Built-in classes
 * enter through registerClass. Module classes come either from cached records (restoreClassInfo)
 * or from the module's own factory (storeClassInfo, registerFactoryClasses), and these roads meet
 * in registerModuleClass and registerComponent. Class actions, adapters, handlers and failed paths
 * sit in process-wide lists outside the registry object. A small interface part passes components'
 * requests on to the same registry.
 */
#include "platform/components/FComponentRegistry.h"

#include "core/CmClassRecord.h"
#include "core/CmDelegatingUnknown.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNameIndex.h"
#include "core/containers/CmNodeSteps.h"
#include "persistence/registry/FRegistry.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/components/FModuleBase.h"
#include "platform/components/FModuleCall.h"
#include "platform/components/FPluginComponent.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FStartupNotice.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

CM_REGISTER_CLASS(FViewComponent, 0);

CM_DEFINE_IID(FPluginFactoryInterface2, FPluginFactoryInterface2::iidWords[0], FPluginFactoryInterface2::iidWords[1],
              FPluginFactoryInterface2::iidWords[2], FPluginFactoryInterface2::iidWords[3]);
CM_DEFINE_IID(FClassLocationInterface, FClassLocationInterface::iidWords[0], FClassLocationInterface::iidWords[1],
              FClassLocationInterface::iidWords[2], FClassLocationInterface::iidWords[3]);
CM_DEFINE_IID(FComponentRegistryInterface, FComponentRegistryInterface::iidWords[0],
              FComponentRegistryInterface::iidWords[1], FComponentRegistryInterface::iidWords[2],
              FComponentRegistryInterface::iidWords[3]);

namespace fcomponentregistry_detail {

CmLinkedList* newOwningList()
{
    auto made = new CmLinkedList();
    made->setOwnership(CmContainer::kOwnsElements);
    return made;
}

// Process-wide lists: the adapters (owning), the class-information handlers and the modules that failed.
CmLinkedList& adapters()
{
    // Allocated on first use and not deleted, so static initialisers and exit code in other files
    // can use the list whatever order they run in.
    static CmLinkedList* list = newOwningList();
    return *list;
}

CmListed<FComponentClassHandler>& handlers()
{
    static CmListed<FComponentClassHandler>* list = new CmListed<FComponentClassHandler>();
    return *list;
}

// Tells each handler registered when it begins that is still registered when its turn comes: a handler
// may add or remove handlers while it runs.
template <class F> void tellHandlers(F call)
{
    const CmStillListed<FComponentClassHandler> listed(handlers());
    for (int32 i = 0; i < listed.count(); ++i)
        if (FComponentClassHandler* handler = listed.at(i); listed.stands(handler))
            call(handler);
}

CmLinkedList& failedModules()
{
    static CmLinkedList* list = newOwningList();
    return *list;
}

// The failed modules' paths by folder and name, beside their list.
CmNameIndex& failedModulesByPath()
{
    static CmNameIndex* index = new CmNameIndex();
    return *index;
}

// The line break cannot occur in a Windows file name, so it keeps the two parts apart: folder "ab"
// with name "c" and folder "a" with name "bc" give different keys.
std::string failedKey(const FPath* path)
{
    return std::string(path->getFolderText().getText()) + "\n" + path->getNameText().getText();
}

// Files a clone, since the path passed in belongs to its module. The owning list keeps the clone
// alive and the index refers to the same object, so an entry taken from the list must leave the
// index as well.
void noteFailed(const FPath* path)
{
    auto copy = static_cast<FPath*>(path->clone());
    failedModules().append(copy);
    failedModulesByPath().append(failedKey(path).c_str(), copy);
}

const char* const kClassKeyFormat = "Class %02i - %s";

// Index 3 with the word "Name" gives "Class 03 - Name". Reading and writing the cache both build
// their keys here, so a changed format makes records already stored unreadable.
CmCString classKey(int32 index, const char* word)
{
    char key[64];
    std::snprintf(key, sizeof key, kClassKeyFormat, int(index), word);
    return CmCString(key);
}

// Copies a text into a record field, cut to the field.
void copyField(char* field, int32 size, const char* text)
{
    // Clearing the whole field and copying at most size - 1 characters leaves a closing zero even
    // when the text is cut. A null text leaves the field empty.
    std::memset(field, 0, size_t(size));
    if (text)
        std::strncpy(field, text, size_t(size - 1));
}

// The counterpart of copyField for records filled in by a module: a field that is full to its last
// byte has no closing zero, so the scan also stops at the field's size.
CmCString fieldText(const char* field, int32 size)
{
    int32 n = 0;
    while (n < size && field[n])
        ++n;
    return CmCString(field, n);
}

// Accepts exactly 32 hexadecimal digits of either case, the 16 bytes of an identifier at two
// digits each.
bool isHexIdentifier(const char* text)
{
    if (!text || std::strlen(text) != 32)
        return false;
    for (const char* p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F')))
            return false;
    return true;
}

// The index narrows the search to paths with the same folder and name text, and isEqual then
// decides. A null path counts as not failed.
bool pathIsFailed(const FPath* path)
{
    const CmNameIndex::Entries* same = path ? failedModulesByPath().find(failedKey(path).c_str()) : nullptr;
    if (same)
        for (CmObject* failed : *same) {
            cmCountElementVisits(1);
            if (failed->isEqual(path))
                return true;
        }
    return false;
}

FInterface* registryGetter() { return FComponentRegistry::instance()->getInterface(); }

const FHostClassRegistrar registryRegistrar([] {
    registerHostClass(FComponentRegistryInterface::iid.bytes(), &registryGetter);
});

// Queues preInitialize to run at start-up, apart from the registrar above, which only announces
// the interface getter.
FPreInitializer registryPreInitializer(&FComponentRegistry::preInitialize, "FComponentRegistry", 0);

} // namespace fcomponentregistry_detail

namespace fcrd = fcomponentregistry_detail;

FComponentRegistry::FComponentRegistry()
    : FModuleScanner("Components"), interfacePart(this), descriptions(new CmArray()),
      viewComponents(new CmArray())
{
    // Both arrays own their elements, so a description or view component handed to the registry
    // must not be released by the caller as well.
    descriptions->setOwnership(CmContainer::kOwnsElements);
    viewComponents->setOwnership(CmContainer::kOwnsElements);
}

FComponentRegistry::~FComponentRegistry()
{
    descriptions->release();
    viewComponents->release();
}

// Names the defaults group that holds one availability flag per class name. For the category
// "Effect" it is "Components\Category Effect\Available".
CmCString FComponentRegistry::availableGroup(const char* category)
{
    CmCString group("Components\\Category ");
    group.append(category);
    group.append("\\Available");
    return group;
}

FComponentRegistry* FComponentRegistry::instance()
{
    // Made by the first user among the static initialisers; lives to exit.
    static FComponentRegistry registry;
    return &registry;
}

// ---- registration ----

bool FComponentRegistry::registerComponent(FComponentDescription* description)
{
    if (!description)
        return false;
    // A class counts as available unless its defaults say otherwise, also when no defaults group
    // is obtained.
    bool available = true;
    if (FDefaults* group = FDefaultPool::instance()->getDefaults(availableGroup(description->getCategory().getText()).getText(), 0, true))
        group->readFlag(description->getName().getText(), available);
    description->setAvailable(available);
    // The callback runs before the insertion, so a lookup made from inside it does not find this
    // description yet.
    if (void (*classAdded)(CmObject*) = FHostContext::application().componentClassAdded)
        classAdded(description);
    // After the descriptions equal to it, but before an equal first one that a greater one follows.
    const int32 count = descriptions->getCount();
    // Appending is the starting assumption. It stands for an empty list, or when the new
    // description is not less than the last one, and then no search is needed.
    int32 place = count;
    if (count > 0 && description->compare(descriptions->at(count - 1)) < 0) {
        if (description->compare(descriptions->at(0)) <= 0) {
            place = 0;
        } else {
            // The first element is known to be less and the last to be greater, so only the places
            // between are searched. With A, C, C, E and a new C, low 1 and high 3 give middle 2;
            // that C is not greater, low becomes 3, and the new C goes in before E.
            int32 low = 1, high = count - 1;
            while (low < high) {
                const int32 middle = low + (high - low) / 2;
                if (description->compare(descriptions->at(middle)) < 0)
                    high = middle;
                else
                    low = middle + 1;
            }
            place = low;
        }
    }
    if (descriptions->insertAt(place, description)) {
        // Filed only after the insertion succeeded, so the map does not point to a description
        // released below. The key is the identifier's 16 raw bytes, and several descriptions may
        // share it, in order of registration.
        descriptionsById[std::string(description->getClassId().bytes(), 16)].push_back(description);
        return true;
    }
    // The registry has taken over the caller's reference, so a description that cannot be inserted
    // is released here. The caller must not use it after a false result.
    description->release();
    return false;
}

bool FComponentRegistry::registerClass(const char* category, const char* name, int32 cardinality,
                                       FComponentCreateFunction create, const FUID* cid)
{
    return registerComponent(new FComponentDescription(category, name, cardinality, create, cid));
}

// ---- lookups ----

int32 FComponentRegistry::firstOfCategory(const char* category) const
{
    // A null category is looked up as the empty one.
    category = category ? category : "";
    int32 low = 0, high = descriptions->getCount();
    while (low < high) {
        const int32 middle = low + (high - low) / 2;
        auto description = static_cast<FComponentDescription*>(descriptions->at(middle));
        // The comparison must use the same case mode as FComponentDescription::compare, which
        // sorted the list; with another mode the halving could discard the half that holds the
        // category.
        if (description->getCategory().compare(category, kCaseDefault) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Finds the place after the category's last class, so the difference to firstOfCategory is its
// number of classes. With the categories A, B, B, C, B starts at 1 and ends at 3, which makes two;
// an absent category gives two equal places.
int32 FComponentRegistry::endOfCategory(const char* category) const
{
    category = category ? category : "";
    int32 low = firstOfCategory(category), high = descriptions->getCount();
    while (low < high) {
        const int32 middle = low + (high - low) / 2;
        auto description = static_cast<FComponentDescription*>(descriptions->at(middle));
        if (description->getCategory().compare(category, kCaseDefault) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The index counts within the category, not in the whole list. It can shift when a class that
// sorts earlier in the category is registered, so it should not be kept across registrations.
FComponentDescription* FComponentRegistry::findComponent(const char* category, int32 index) const
{
    if (index < 0)
        return nullptr;
    const int32 first = firstOfCategory(category);
    if (index >= endOfCategory(category) - first)
        return nullptr;
    return static_cast<FComponentDescription*>(descriptions->at(first + index));
}

// Walks the category until findComponent runs out. The name is compared without regard to case,
// and of several matches the first in list order is returned.
FComponentDescription* FComponentRegistry::findComponentByName(const char* category, const char* name) const
{
    for (int32 i = 0;; ++i) {
        FComponentDescription* description = findComponent(category, i);
        if (!description)
            return nullptr;
        if (description->getName().compare(name, kCaseInsensitive) == 0)
            return description;
    }
}

FComponentDescription* FComponentRegistry::findComponentById(const FUID& cid) const
{
    // The map settles the two common cases, no class or one class with the identifier, without
    // walking the list.
    auto filed = descriptionsById.find(std::string(cid.bytes(), 16));
    if (filed == descriptionsById.end())
        return nullptr;
    cmCountElementVisits(1);
    if (filed->second.size() == 1)
        return filed->second.front();
    // Several carry it: the first of them in the list.
    CmIterator* it = descriptions->newIterator();
    FComponentDescription* found = nullptr;
    while (!found && !it->done()) {
        auto description = static_cast<FComponentDescription*>(it->next());
        cmCountElementVisits(1);
        if (description->getClassId() == cid)
            found = description;
    }
    delete it;
    return found;
}

// A class whose name the object's isClass accepts wins, wherever it stands in the category. Only
// when there is none does the second pass take the first name that isTypeOf accepts; there the
// list order decides, not how near the base class is to the object.
FComponentDescription* FComponentRegistry::findComponentMatching(const CmObject* object, const char* category) const
{
    if (!object)
        return nullptr;
    std::vector<FComponentDescription*> others;
    for (int32 i = 0;; ++i) {
        FComponentDescription* description = findComponent(category, i);
        if (!description)
            break;
        if (object->isClass(description->getName().getText()))
            return description;
        // Kept for the second pass, which then need not look up each index again.
        others.push_back(description);
    }
    for (FComponentDescription* description : others)
        if (object->isTypeOf(description->getName().getText()))
            return description;
    return nullptr;
}

// Peeks at the numbers so that searching does not assign any. One condition serves both ends of
// the walk: a match returns its description, and the end of the category returns null.
FComponentDescription* FComponentRegistry::findComponentBySequence(const char* category, int32 number) const
{
    for (int32 i = 0;; ++i) {
        FComponentDescription* description = findComponent(category, i);
        if (!description || description->peekSequenceNumber() == number)
            return description;
    }
}

// Scans before counting, which the const lookups do not do: until a scan has run, they see only
// what has been registered so far. A caller that walks a category by index should therefore take
// the count first.
int32 FComponentRegistry::countComponents(const char* category)
{
    scan();
    return endOfCategory(category) - firstOfCategory(category);
}

// The text belongs to the description, so the caller only borrows it.
const char* FComponentRegistry::getComponentName(const char* category, int32 index) const
{
    FComponentDescription* description = findComponent(category, index);
    return description ? description->getName().getText() : nullptr;
}

const char* FComponentRegistry::getComponentNameById(const FUID& cid) const
{
    FComponentDescription* description = findComponentById(cid);
    return description ? description->getName().getText() : nullptr;
}

// An unknown class reports 1, the same value a description has by default.
int32 FComponentRegistry::getCardinality(const char* category, int32 index) const
{
    FComponentDescription* description = findComponent(category, index);
    return description ? description->getCardinality() : 1;
}

bool FComponentRegistry::isAvailable(const FUID& cid) const
{
    FComponentDescription* description = findComponentById(cid);
    return description && description->isAvailable();
}

// ---- creation ----

CmObject* FComponentRegistry::createComponent(CmObject* context, const char* category, int32 index)
{
    FComponentDescription* description = findComponent(category, index);
    return description ? description->createInstance(context) : nullptr;
}

CmObject* FComponentRegistry::createComponentByName(CmObject* context, const char* category, const char* name)
{
    FComponentDescription* description = findComponentByName(category, name);
    return description ? description->createInstance(context) : nullptr;
}

CmObject* FComponentRegistry::createComponentById(CmObject* context, const FUID& cid)
{
    FComponentDescription* description = findComponentById(cid);
    return description ? description->createInstance(context) : nullptr;
}

// The object plays two parts: its class selects the component, and it is then passed to the new
// instance as the context.
CmObject* FComponentRegistry::createComponentMatching(CmObject* object, const char* category)
{
    FComponentDescription* description = findComponentMatching(object, category);
    return description ? description->createInstance(object) : nullptr;
}

namespace fcomponentregistry_detail {

// Takes over the reference to the new object. One of the wrong class is released here, so the
// caller receives either a usable object or null with nothing left to free.
CmObject* ofClass(CmObject* made, const char* className)
{
    if (made && !made->isTypeOf(className)) {
        made->release();
        return nullptr;
    }
    return made;
}

} // namespace fcomponentregistry_detail

CmObject* FComponentRegistry::createComponentOfClass(const char* className, CmObject* context, const char* category,
                                                     int32 index)
{
    return fcrd::ofClass(createComponent(context, category, index), className);
}

CmObject* FComponentRegistry::createComponentByNameOfClass(const char* className, CmObject* context,
                                                           const char* category, const char* name)
{
    return fcrd::ofClass(createComponentByName(context, category, name), className);
}

CmObject* FComponentRegistry::createComponentByIdOfClass(const char* className, CmObject* context, const FUID& cid)
{
    return fcrd::ofClass(createComponentById(context, cid), className);
}

CmObject* FComponentRegistry::createComponentById(CmObject* context, const FUID& cid, const char* category)
{
    FComponentDescription* description = findComponentById(cid);
    // The category is checked before anything is created, so a refused request has no side
    // effects. A null category is refused, not treated as a wildcard.
    if (!description || !category || description->getCategory().compare(category, kCaseDefault) != 0)
        return nullptr;
    return description->createInstance(context);
}

// Only classes offered by modules qualify; for a class built into the program the result is null.
// The type test is also what makes the cast below valid.
FInterface* FComponentRegistry::createPluginComponent(const FUID& cid, bool wrap)
{
    FComponentDescription* description = findComponentById(cid);
    if (!description || !description->isTypeOf("FPluginComponent"))
        return nullptr;
    return static_cast<FPluginComponent*>(description)->createInstance(wrap);
}

FInterface* FComponentRegistry::createPluginComponent(const FUID& cid, bool wrap, const char* category)
{
    FComponentDescription* description = findComponentById(cid);
    // An empty category is refused here, while createComponentById compares it like any other
    // text.
    if (!description || !category || !*category || description->getCategory().compare(category, kCaseDefault) != 0)
        return nullptr;
    return createPluginComponent(cid, wrap);
}

// ---- adapters and handlers ----

namespace fcomponentregistry_detail {

struct ClassAction
{
    CmCString className;
    CmCString actionName;
    FClassAction action;
};

std::vector<ClassAction>& classActions()
{
    static std::vector<ClassAction>* list = new std::vector<ClassAction>();
    return *list;
}

} // namespace fcomponentregistry_detail

// The same three values may be registered twice. They then make two entries, which runClassAction
// counts separately and which need two calls to be removed.
bool FComponentRegistry::registerClassAction(const char* className, const char* actionName, FClassAction action)
{
    if (!className || !actionName || !action)
        return false;
    fcrd::classActions().push_back({className, actionName, action});
    return true;
}

bool FComponentRegistry::unregisterClassAction(const char* className, const char* actionName, FClassAction action)
{
    std::vector<fcrd::ClassAction>& list = fcrd::classActions();
    for (size_t i = 0; i < list.size(); ++i) {
        // Names and action must all match, and only the first such entry is removed. A null name
        // is compared as the empty text.
        if (list[i].action == action && list[i].className == (className ? className : "") &&
            list[i].actionName == (actionName ? actionName : "")) {
            list.erase(list.begin() + (long)i);
            return true;
        }
    }
    return false;
}

// Walks from the object's own class up through its parents, so actions of a derived class come
// before those of its bases. Within one class the order of registration decides. The result is 0
// when nothing matches, which cannot be told from an action that returned 0.
int32 FComponentRegistry::runClassAction(CmObject* object, int32 argument, const char* actionName, int32 matchIndex)
{
    if (!object || !actionName || matchIndex < 0)
        return 0;
    const std::vector<fcrd::ClassAction>& list = fcrd::classActions();
    for (const CmClassRecord* record = object->getClassRecord(); record; record = record->getParent()) {
        for (const fcrd::ClassAction& entry : list) {
            // The countdown comes last because && stops at the first false part, so only entries
            // matching both names are counted. With matchIndex 1, the first match lowers it to 0
            // and is passed over, and the second one runs.
            if (entry.actionName.compare(actionName, kCaseSensitive) == 0 &&
                entry.className.compare(record->getClassName(), kCaseSensitive) == 0 && matchIndex-- == 0)
                return entry.action(object, argument);
        }
    }
    return 0;
}

// A wrapper registered here is chosen by category alone and carries no interface identifier, so
// wrapInterface passes it over.
bool FComponentRegistry::registerWrapper(const char* category, FComponentAdapter adapter)
{
    return adapter && fcrd::adapters().append(new FPluginWrapper(category, nullptr, adapter));
}

// The reverse case: there is no category, and the wrapper is chosen by whether the component
// answers the interface.
bool FComponentRegistry::registerInterfaceWrapper(const FUID& iid, FComponentAdapter adapter)
{
    return adapter && fcrd::adapters().append(new FPluginWrapper(nullptr, &iid, adapter));
}

namespace fcomponentregistry_detail {

// Only the answer matters, so the reference that a successful query hands over is given back at
// once.
bool answers(CmObject* object, const FUID& iid)
{
    void* found = nullptr;
    if (object->queryInterface(iid.bytes(), &found) != kResultOk || !found)
        return false;
    static_cast<FInterface*>(found)->release();
    return true;
}

} // namespace fcomponentregistry_detail

// Tries the fitting adapters in turn until one returns an object. A null result has two meanings,
// which applied tells apart: false when no adapter fitted, true when at least one was called but
// none made anything.
CmObject* FComponentRegistry::adaptInstance(CmObject* wrapper, FComponentDescription* description, bool& applied)
{
    applied = false;
    if (!wrapper || !description)
        return nullptr;
    CmLinkedList& list = fcrd::adapters();
    for (CmLinkedListIterator it(&list); !it.done();) {
        auto adapter = static_cast<FPluginWrapper*>(it.next());
        // The test for an empty category keeps interface wrappers from matching descriptions that
        // have no category. The component is asked for an interface only when the category did not
        // already decide.
        bool applies = (!adapter->category.isEmpty() &&
                        adapter->category.compare(description->getCategory(), kCaseDefault) == 0) ||
                       (adapter->iid.isValid() && fcrd::answers(wrapper, adapter->iid));
        if (!applies)
            continue;
        applied = true;
        if (CmObject* host = adapter->function(wrapper, description))
            return host;
    }
    return nullptr;
}

// Only wrappers with an interface identifier are considered. Unlike adaptInstance, the first one
// that fits is final, even if its function returns null.
CmObject* FComponentRegistry::wrapInterface(FInterface* component)
{
    if (!component)
        return nullptr;
    CmLinkedList& list = fcrd::adapters();
    for (CmLinkedListIterator it(&list); !it.done();) {
        auto adapter = static_cast<FPluginWrapper*>(it.next());
        if (!adapter->iid.isValid())
            continue;
        void* found = nullptr;
        if (component->queryInterface(adapter->iid.bytes(), &found) != kResultOk || !found)
            continue;
        // The adapter works through the delegating object made next, so the reference gained by
        // the query is not needed.
        static_cast<FInterface*>(found)->release();
        auto temporary = CmRef<CmObject>::adopt(new CmDelegatingUnknown(component, nullptr));
        // There is no description here, so an interface adapter must accept null for it. The
        // temporary object loses this reference when the function returns; an adapter that keeps
        // it must add its own.
        return adapter->function(temporary.get(), nullptr);
    }
    return nullptr;
}

bool FComponentRegistry::addClassInfoHandler(FComponentClassHandler* handler)
{
    if (!handler)
        return false;
    fcrd::handlers().add(handler);
    return true;
}

bool FComponentRegistry::removeClassInfoHandler(FComponentClassHandler* handler)
{
    return fcrd::handlers().remove(handler);
}

// ---- modules and the class-information cache ----

FModuleBase* FComponentRegistry::createModule(FPath* path) { return path ? new FModule(path) : nullptr; }

// A category "Effect" and a name "Delay" are shown as "Effect -> Delay".
void FComponentRegistry::showClassNotice(const FComponentDescription* description)
{
    CmCString text(description->getCategory());
    text.append(" -> ");
    text.append(description->getName());
    FStartupNotice::show(text.getText());
}

// The first class registered under an identifier stays; a later one is refused with false and
// leaves the registry unchanged.
bool FComponentRegistry::registerModuleClass(FModule* module, const FClassInfo& info, const char* pathText,
                                             const char* folder)
{
    if (findComponentById(FUID(info.cid)))
        return false;
    auto description = new FPluginComponent(module, info, pathText);
    // Set before registration, so that the callback called from registerComponent already sees the
    // folder.
    description->setFolder(folder);
    registerComponent(description);
    return true;
}

// Registers a module's classes from cached records without asking its factory. False means the
// records cannot be used, either because the factory forbids caching or because an entry is
// missing or malformed.
bool FComponentRegistry::restoreClassInfo(FDefaults* group, FModuleBase* moduleBase)
{
    if (!group || !moduleBase || !moduleBase->isTypeOf("FModule"))
        return false;
    auto module = static_cast<FModule*>(moduleBase);
    FFactoryInfo factoryInfo;
    std::memset(&factoryInfo, 0, sizeof factoryInfo);
    fcrd::copyField(factoryInfo.vendor, sizeof factoryInfo.vendor, group->getString("Vendor"));
    fcrd::copyField(factoryInfo.url, sizeof factoryInfo.url, group->getString("Url"));
    fcrd::copyField(factoryInfo.email, sizeof factoryInfo.email, group->getString("Email"));
    int32 flags = 0;
    group->getInt("Flags", &flags);
    factoryInfo.flags = flags;
    // Handed over before the checks below, so the module has its maker's texts and flags even when
    // the class records are then refused.
    module->setFactoryInfo(factoryInfo);
    // Bit 0 marks a factory whose classes are not to be cached; storeClassInfo tests the same bit
    // and writes no class keys for it.
    if (flags & 1)
        return false;
    int32 count = 0;
    // Refuses the -1 that storeClassInfo writes for an uncached factory, and the upper limit
    // bounds the memory taken for the records.
    if (!group->getInt("NumClasses", &count) || count <= 0 || count > kMaxModuleClasses)
        return false;

    // The records are all read before the first is registered. A bad entry, say the third of five,
    // then refuses the whole cache without leaving two classes registered.
    std::vector<FClassInfo> records(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) {
        FClassInfo& info = records[size_t(i)];
        std::memset(&info, 0, sizeof info);
        const char* cid = group->getString(fcrd::classKey(i, "CID").getText());
        const char* category = group->getString(fcrd::classKey(i, "Category").getText());
        const char* name = group->getString(fcrd::classKey(i, "Name").getText());
        int32 cardinality = 0;
        FUID id;
        // Identifier, category, name and cardinality are required. The form of the identifier is
        // checked before it is converted. The fields read further down are optional and stay 0 or
        // empty when absent.
        if (!fcrd::isHexIdentifier(cid) || !id.fromString(cid) || !category || !name ||
            !group->getInt(fcrd::classKey(i, "Cardinality").getText(), &cardinality))
            return false;
        std::memcpy(info.cid, id.bytes(), 16);
        info.cardinality = cardinality;
        fcrd::copyField(info.category, sizeof info.category, category);
        fcrd::copyField(info.name, sizeof info.name, name);
        int32 classFlags = 0;
        group->getInt(fcrd::classKey(i, "ClassFlags").getText(), &classFlags);
        info.classFlags = uint32(classFlags);
        fcrd::copyField(info.subCategories, sizeof info.subCategories,
                        group->getString(fcrd::classKey(i, "SubCategories").getText()));
        fcrd::copyField(info.vendor, sizeof info.vendor, group->getString(fcrd::classKey(i, "Vendor").getText()));
        fcrd::copyField(info.version, sizeof info.version, group->getString(fcrd::classKey(i, "Version").getText()));
        fcrd::copyField(info.sdkVersion, sizeof info.sdkVersion,
                        group->getString(fcrd::classKey(i, "SdkVersion").getText()));
    }

    CmCString folder;
    getRelativeFolder(module->getPath(), folder);
    for (int32 i = 0; i < count; ++i) {
        const FClassInfo& info = records[size_t(i)];
        // A class whose identifier is already known is passed over without a notice, and the
        // restoring still counts as successful.
        if (!registerModuleClass(module, info, nullptr, folder.getText()))
            continue;
        showClassNotice(findComponentById(FUID(info.cid)));
        // Handlers receive the class's index in the module, not a count of those registered, so it
        // fits the numbered keys in the same group.
        fcrd::tellHandlers([&](FComponentClassHandler* handler) { handler->classRestored(module, info, i, group); });
    }
    return true;
}

namespace fcomponentregistry_detail {

// What a loaded module's factory tells: its record and its class records (with the class locations when
// a location interface is asked), read under the module guard.
struct FactoryReading
{
    struct ClassLocation
    {
        char path[1024];
        char folder[1024];
    };

    FFactoryInfo factoryInfo;
    int32 count = 0;
    std::vector<FClassInfo> classes;
    // Either empty or as long as classes, with the same index for the same class.
    std::vector<ClassLocation> locations;
};

// False when the module faults or counts more classes than a module may offer.
bool readFactory(FPluginFactoryInterface* factory, FInterface* locationProvider, FactoryReading& out)
{
    std::memset(&out.factoryInfo, 0, sizeof out.factoryInfo);
    // Kept apart from the guard's own result: a count over the limit leaves the guarded code
    // normally, so only this flag can report it.
    bool bounded = true;
    bool returned = FModuleCall::run([&] {
        out.count = factory->countClasses();
        // A count of 0 or less is no failure: the function returns true with no class records, and
        // each caller deals with the empty result.
        if (out.count <= 0)
            return;
        if (out.count > FComponentRegistry::kMaxModuleClasses) {
            bounded = false;
            return;
        }
        factory->getFactoryInfo(&out.factoryInfo);
        FPluginFactoryInterface2* extended = nullptr;
        void* found = nullptr;
        // The second interface is optional. Without it the records come from getClassInfo, and
        // whatever that call leaves unfilled stays zero from the clearing below.
        if (factory->queryInterface(FPluginFactoryInterface2::iid.bytes(), &found) == kResultOk && found)
            extended = static_cast<FPluginFactoryInterface2*>(found);
        FClassLocationInterface* location = nullptr;
        found = nullptr;
        if (locationProvider &&
            locationProvider->queryInterface(FClassLocationInterface::iid.bytes(), &found) == kResultOk && found)
            location = static_cast<FClassLocationInterface*>(found);
        // Sized before the loop, so the references into the vectors stay valid while the module
        // fills the records.
        out.classes.resize(size_t(out.count));
        if (location)
            out.locations.resize(size_t(out.count));
        for (int32 i = 0; i < out.count; ++i) {
            FClassInfo& info = out.classes[size_t(i)];
            std::memset(&info, 0, sizeof info);
            if (extended)
                extended->getClassInfo2(i, &info);
            else
                factory->getClassInfo(i, &info);
            if (!location)
                continue;
            FactoryReading::ClassLocation& where = out.locations[size_t(i)];
            // A location that cannot be told becomes an empty text. The last byte of both buffers
            // is then set to zero, so a text that fills its buffer still ends inside it.
            if (location->getClassPath(&info, where.path, sizeof where.path) != kResultOk)
                where.path[0] = 0;
            if (location->getClassFolder(&info, where.folder, sizeof where.folder) != kResultOk)
                where.folder[0] = 0;
            where.path[sizeof where.path - 1] = 0;
            where.folder[sizeof where.folder - 1] = 0;
        }
        // Released inside the guarded code because these calls run the module's code too, and a
        // fault in them must be reported like one in the reading.
        if (location)
            location->release();
        if (extended)
            extended->release();
    });
    return returned && bounded;
}

// Writes the keys that restoreClassInfo reads, so the two must change together.
void writeClassKeys(FDefaults* group, int32 i, const FClassInfo& info)
{
    // Room for 32 digits and the closing zero.
    char cid[33];
    FUID(info.cid).toString(cid);
    group->setString(classKey(i, "CID").getText(), cid);
    group->setInt(classKey(i, "Cardinality").getText(), info.cardinality);
    group->setString(classKey(i, "Category").getText(), fieldText(info.category, sizeof info.category).getText());
    group->setString(classKey(i, "Name").getText(), fieldText(info.name, sizeof info.name).getText());
    group->setInt(classKey(i, "ClassFlags").getText(), int32(info.classFlags));
    group->setString(classKey(i, "SubCategories").getText(),
                     fieldText(info.subCategories, sizeof info.subCategories).getText());
    group->setString(classKey(i, "Vendor").getText(), fieldText(info.vendor, sizeof info.vendor).getText());
    group->setString(classKey(i, "Version").getText(), fieldText(info.version, sizeof info.version).getText());
    group->setString(classKey(i, "SdkVersion").getText(), fieldText(info.sdkVersion, sizeof info.sdkVersion).getText());
}

} // namespace fcomponentregistry_detail

// Asks the module's factory for its classes, registers the new ones and writes the cache for later
// runs. The result is true only if at least one class was newly registered.
bool FComponentRegistry::storeClassInfo(FDefaults* group, FModuleBase* moduleBase)
{
    if (!group || !moduleBase || !moduleBase->isTypeOf("FModule"))
        return false;
    auto module = static_cast<FModule*>(moduleBase);
    // A module noted as failed in this run is turned away before its factory is asked for again.
    if (fcrd::pathIsFailed(module->getPath()))
        return false;

    bool result = false;
    FPluginFactoryInterface* factory = module->getFactory(true);
    fcrd::FactoryReading reading;
    // No location provider is passed, so the classes are registered without a path text of their
    // own and with the module's relative folder.
    if (factory && fcrd::readFactory(factory, nullptr, reading) && reading.count > 0) {
        const FFactoryInfo& factoryInfo = reading.factoryInfo;
        module->setFactoryInfo(factoryInfo);
        bool cached = (factoryInfo.flags & 1) == 0;
        group->setString("Vendor", fcrd::fieldText(factoryInfo.vendor, sizeof factoryInfo.vendor).getText());
        group->setString("Url", fcrd::fieldText(factoryInfo.url, sizeof factoryInfo.url).getText());
        group->setString("Email", fcrd::fieldText(factoryInfo.email, sizeof factoryInfo.email).getText());
        group->setInt("Flags", factoryInfo.flags);
        // With caching forbidden, -1 takes the place of the count, and the loop below registers
        // the classes without writing their keys.
        group->setInt("NumClasses", cached ? reading.count : -1);
        CmCString folder;
        getRelativeFolder(module->getPath(), folder);
        for (int32 i = 0; i < int32(reading.classes.size()); ++i) {
            const FClassInfo& info = reading.classes[size_t(i)];
            if (findComponentById(FUID(info.cid)))
                continue;
            if (cached)
                fcrd::writeClassKeys(group, i, info);
            // Set for the uncached case too, as the class is usable in this run either way.
            result = true;
            registerModuleClass(module, info, nullptr, folder.getText());
            showClassNotice(findComponentById(FUID(info.cid)));
            // Handlers are told after the class is registered and its keys are written, so they
            // can look it up and add to the same group.
            fcrd::tellHandlers([&](FComponentClassHandler* handler) { handler->classStored(module, info, i, group); });
        }
    }
    // Reached whether or not the factory could be obtained or read; only the early returns above
    // skip it.
    module->decUseCount(0);
    // A module that added nothing is noted as well, for instance when all its identifiers were
    // already known, and not just one that could not be read.
    if (!result && module->getPath())
        fcrd::noteFailed(module->getPath());
    return result;
}

// Lets a module that is already listed register its classes through its own factory, optionally
// with a provider that tells where each class belongs. Nothing is cached here, and neither notices
// nor handlers are called.
tresult FComponentRegistry::registerFactoryClasses(FPluginFactoryInterface* factory, FInterface* locationProvider)
{
    FModule* module = nullptr;
    for (int32 i = 0; factory && i < countModules(); ++i) {
        FModuleBase* candidate = getModule(i);
        // The factory pointer identifies the module. One that no listed module holds, or a null
        // one, ends in kInvalidArgument before any of its methods is called.
        if (candidate->isTypeOf("FModule") && static_cast<FModule*>(candidate)->getFactory(false) == factory) {
            module = static_cast<FModule*>(candidate);
            break;
        }
    }
    if (!module)
        return kInvalidArgument;
    fcrd::FactoryReading reading;
    if (!fcrd::readFactory(factory, locationProvider, reading))
        return kResultFailed;
    for (size_t i = 0; i < reading.classes.size(); ++i) {
        const FClassInfo& info = reading.classes[i];
        if (findComponentById(FUID(info.cid)))
            continue;
        const char* pathText = nullptr;
        const char* folderText = "";
        // The locations are missing when there is no provider or it lacks the location interface.
        // An empty path becomes null, meaning no path of its own, while an empty folder stays an
        // empty text.
        if (!reading.locations.empty()) {
            pathText = reading.locations[i].path[0] ? reading.locations[i].path : nullptr;
            folderText = reading.locations[i].folder;
        }
        registerModuleClass(module, info, pathText, folderText);
    }
    return kResultOk;
}

// ---- start-up and the shared folder ----

bool FComponentRegistry::preInitialize()
{
    // Calling instance() builds the registry if no static initialiser has done so before.
    registerFileType(&instance()->getModuleFileType());
    return true;
}

// Works out a standard folder, lets a path stored in the registry replace it, and scans the
// result. Without a stored path the standard one is written there. The return value is 0 when no
// folder is known, otherwise what scanFolder reports.
int32 FComponentRegistry::scanSharedComponents()
{
    char common[MAX_PATH] = {};
    CmCString folder;
    if (SHGetSpecialFolderPathA(nullptr, common, 43 /* common program files */, FALSE)) {
        folder = common;
    } else {
        // The path object names a registry value here: its name is the value and its folder the
        // key.
        FPath value("ProgramFilesDir", "Software\\Microsoft\\Windows\\CurrentVersion\\", FPath::kFile);
        // Without the value the folder stays empty: only a stored path is searched then.
        (void)FRegistry::readString(FRegistry::kLocalMachine, &value, folder);
    }
    if (!folder.isEmpty())
        folder.append("\\Ravelmont\\Shared Components");
    FPath setting("Path", "Software\\Ravelmont\\Shared Components\\", FPath::kFile);
    CmCString stored;
    // A stored path replaces the standard folder completely, even if it is empty, in which case
    // nothing is scanned.
    if (FRegistry::readString(FRegistry::kLocalMachine, &setting, stored))
        folder = stored;
    else
        (void)FRegistry::writeString(FRegistry::kLocalMachine, &setting, folder.getText()); // only a hint for the next scan
    if (folder.isEmpty())
        return 0;
    FNPath path(folder.getText(), FPath::kFolder);
    return scanFolder(&path, nullptr);
}

// ---- view components ----

bool FComponentRegistry::registerViewComponent(const char* className, const char* key, const char* viewName,
                                               FViewComponent::CreateFunction create)
{
    return viewComponents->add(new FViewComponent(viewName, className, key, create));
}

// The index counts only the views that fit both the object and the key. If those stand at places
// 0, 3 and 5, index 1 passes over the first, raises n to 1 and returns the one at place 3. A
// negative index finds nothing.
const FViewComponent* FComponentRegistry::viewComponentAt(const CmObject* object, const char* key, int32 index) const
{
    if (!object)
        return nullptr;
    int32 n = 0;
    for (int32 i = 0; i < viewComponents->getCount(); ++i) {
        auto view = static_cast<const FViewComponent*>(viewComponents->at(i));
        if (!object->isTypeOf(view->className.getText()) || view->key.compare(key, kCaseDefault) != 0)
            continue;
        if (index >= 0 && n == index)
            return view;
        ++n;
    }
    return nullptr;
}

// Applies the same test as viewComponentAt, so the indexes from 0 to the count less one each find
// a view. A change to one condition must be made in the other.
int32 FComponentRegistry::countViewComponents(const CmObject* object, const char* key) const
{
    if (!object)
        return 0;
    int32 n = 0;
    for (int32 i = 0; i < viewComponents->getCount(); ++i) {
        auto view = static_cast<const FViewComponent*>(viewComponents->at(i));
        if (object->isTypeOf(view->className.getText()) && view->key.compare(key, kCaseDefault) == 0)
            ++n;
    }
    return n;
}

// Returns a text owned by the view component, or null when the index is out of range.
const char* FComponentRegistry::getViewComponentName(const CmObject* object, const char* key, int32 index) const
{
    const FViewComponent* view = viewComponentAt(object, key, index);
    return view ? view->viewName.getText() : nullptr;
}

// ---- the interface offered to components ----

tresult CM_COMCALL FComponentRegistry::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The base interface and the registry interface are both answered with this part, not with the
    // registry object that owns it.
    if (FUID::equal(iid, FInterface::iid.bytes()) || FUID::equal(iid, FComponentRegistryInterface::iid.bytes())) {
        *obj = static_cast<FComponentRegistryInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Counting through the interface triggers the scan as well, so a component that counts first can
// then ask for names by index.
int32 CM_COMCALL FComponentRegistry::InterfacePart::countComponents(const char* category)
{
    return owner->countComponents(category);
}

const char* CM_COMCALL FComponentRegistry::InterfacePart::getComponentName(const char* category, int32 index)
{
    return owner->getComponentName(category, index);
}

// Limited to module classes, as a component can only receive an FInterface. The instance is
// created with wrap set to false, and the caller can give it back through releaseInstance.
FInterface* CM_COMCALL FComponentRegistry::InterfacePart::createPluginInstance(const char* category, const char* name)
{
    FComponentDescription* description = owner->findComponentByName(category, name);
    if (!description || !description->isTypeOf("FPluginComponent"))
        return nullptr;
    return static_cast<FPluginComponent*>(description)->createInstance(false);
}

uint32 CM_COMCALL FComponentRegistry::InterfacePart::releaseInstance(FInterface* instance)
{
    // Returns whatever count the instance itself reports, and 0 for a null pointer.
    return instance ? instance->release() : 0;
}

tresult CM_COMCALL FComponentRegistry::InterfacePart::registerFactoryClasses(FPluginFactoryInterface* factory,
                                                                            FInterface* provider)
{
    return owner->registerFactoryClasses(factory, provider);
}
