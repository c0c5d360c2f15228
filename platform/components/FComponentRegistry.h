// The process-wide catalogue of creatable components, by category (kept sorted by category and name)
// and by class identifier. Built-in classes register a create function; the classes of component modules
// (found in the folder "Components" beside the program on the first count of a category, and cached in
// the settings store) register as FPluginComponent descriptions. The registry owns the descriptions; they
// live for the run. Components reach it through its FComponentRegistryInterface.
#pragma once

#include "core/CmObject.h"
#include "core/FUID.h"
#include "platform/components/FComponentDescription.h"
#include "platform/components/FModuleScanner.h"
#include "platform/components/FPluginFactoryInterface.h"

#include <string>
#include <unordered_map>
#include <vector>

class CmArray;
class FModule;

// Turns a new instance of a module class (the framework wrapper around the component) into the host
// object that the category's users expect, or null. An adapter that keeps the wrapper takes a reference.
// The description is null when an interface handed in by a component is wrapped.
typedef CmObject* (*FComponentAdapter)(CmObject* wrapper, FComponentDescription* description);

// An adapter: for the instances of a category, or for instances that answer an interface.
class FPluginWrapper : public CmObject
{
    CM_CLASS_UNREGISTERED(FPluginWrapper, CmObject)
public:
    FPluginWrapper(const char* category, const FUID* iid, FComponentAdapter function)
        : category(category), iid(iid ? *iid : FUID()), function(function)
    {
    }
    FPluginWrapper(const FPluginWrapper& other)
        : CmObject(other), category(other.category), iid(other.iid), function(other.function)
    {
    }

    CmCString category;
    FUID iid;
    FComponentAdapter function;
};

// Told of every module class registered from the cache (restored) or from the loaded module (stored).
class FComponentClassHandler
{
public:
    virtual ~FComponentClassHandler() {}
    virtual void classRestored(FModule* module, const FClassInfo& info, int32 index, FDefaults* group) = 0;
    virtual void classStored(FModule* module, const FClassInfo& info, int32 index, FDefaults* group) = 0;
};

// A view offered for the objects of a class (and its subclasses) under a key.
class FViewComponent : public CmObject
{
    CM_CLASS(FViewComponent, CmObject)
public:
    typedef CmObject* (*CreateFunction)(CmObject* object);

    FViewComponent() : create(nullptr) {}
    FViewComponent(const char* viewName, const char* className, const char* key, CreateFunction create)
        : viewName(viewName), className(className), key(key), create(create)
    {
    }
    FViewComponent(const FViewComponent& other)
        : CmObject(other), viewName(other.viewName), className(other.className), key(other.key), create(other.create)
    {
    }

    CmCString viewName;
    CmCString className;
    CmCString key;
    CreateFunction create;
};

// An action that a class offers under a name (the device setup "Setup", for instance): runs on an object
// of the class or of a subclass with an argument and answers a result.
typedef int32 (*FClassAction)(CmObject* object, int32 argument);

class FComponentRegistry : public FModuleScanner
{
public:
    // The most classes one module may offer: a larger count, from its factory or from its cache group,
    // fails the module (the cache group is dropped and the module read again).
    static constexpr int32 kMaxModuleClasses = 1024;

    FComponentRegistry();
    ~FComponentRegistry();

    // The process-wide registry.
    static FComponentRegistry* instance();
    // The settings group of a category's available flags (an integer under each component's name).
    static CmCString availableGroup(const char* category);

    // Takes over the description (its available flag from the settings) and inserts it in category/name
    // order.
    bool registerComponent(FComponentDescription* description);
    bool registerClass(const char* category, const char* name, int32 cardinality,
                       FComponentCreateFunction create, const FUID* cid);

    // Lookups; categories in the default case mode. Null (names), 1 (cardinality) or false when nothing
    // matches.
    FComponentDescription* findComponent(const char* category, int32 index) const;
    // The name without regard to case; the first in list order.
    FComponentDescription* findComponentByName(const char* category, const char* name) const;
    FComponentDescription* findComponentById(const FUID& cid) const;
    // The description named by the object's own class, else by the nearest class it is a type of.
    FComponentDescription* findComponentMatching(const CmObject* object, const char* category) const;
    // The description of the category that was given that sequence number.
    FComponentDescription* findComponentBySequence(const char* category, int32 number) const;
    // Scans for modules first (once per run).
    int32 countComponents(const char* category);
    const char* getComponentName(const char* category, int32 index) const;
    const char* getComponentNameById(const FUID& cid) const;
    int32 getCardinality(const char* category, int32 index) const;
    bool isAvailable(const FUID& cid) const;

    // New instances owned by the caller; null when there is no such component or it cannot be made.
    CmObject* createComponent(CmObject* context, const char* category, int32 index);
    CmObject* createComponentByName(CmObject* context, const char* category, const char* name);
    CmObject* createComponentById(CmObject* context, const FUID& cid);
    CmObject* createComponentMatching(CmObject* object, const char* category);
    // The instance only when it is of the class; otherwise it is released.
    CmObject* createComponentOfClass(const char* className, CmObject* context, const char* category, int32 index);
    CmObject* createComponentByNameOfClass(const char* className, CmObject* context, const char* category,
                                           const char* name);
    CmObject* createComponentByIdOfClass(const char* className, CmObject* context, const FUID& cid);
    // Only a component of that category is made: an identifier read from outside
    // input never creates a component of another kind.
    CmObject* createComponentById(CmObject* context, const FUID& cid, const char* category);
    // The instance of a module class by identifier: raw (wrap false) or wrapped; null when the class is
    // no module class or cannot be made.
    FInterface* createPluginComponent(const FUID& cid, bool wrap);
    // The same only for a class of that category (none without a category): an identifier read from
    // stored data never makes a component of another kind.
    FInterface* createPluginComponent(const FUID& cid, bool wrap, const char* category);

    // Adapters for the instances of module classes, process-wide, asked in registration order.
    static bool registerWrapper(const char* category, FComponentAdapter adapter);
    static bool registerInterfaceWrapper(const FUID& iid, FComponentAdapter adapter);
    // The first host object an applying adapter makes of the wrapper; `applied` tells whether any adapter
    // applied.
    static CmObject* adaptInstance(CmObject* wrapper, FComponentDescription* description, bool& applied);
    // The host object of the first interface adapter whose interface the component answers; it then takes
    // over the caller's reference. Null (the caller keeps its reference) when none applies.
    static CmObject* wrapInterface(FInterface* component);
    static bool addClassInfoHandler(FComponentClassHandler* handler);

    // Class actions, process-wide: an action of a name for the objects of a class.
    static bool registerClassAction(const char* className, const char* actionName, FClassAction action);
    static bool unregisterClassAction(const char* className, const char* actionName, FClassAction action);
    // The actions of the name registered for the object's class, then for its base classes in order; the
    // match-index-th one found runs with the object and the argument. 0 when there is none.
    static int32 runClassAction(CmObject* object, int32 argument, const char* actionName, int32 matchIndex);
    static bool removeClassInfoHandler(FComponentClassHandler* handler);

    // Scanner operations: modules of the class-information cache.
    FModuleBase* createModule(FPath* path) override;
    bool restoreClassInfo(FDefaults* group, FModuleBase* module) override;
    bool storeClassInfo(FDefaults* group, FModuleBase* module) override;

    // The classes of a module's factory, on the module's own request (nothing cached); kResultFailed when
    // the module faults or counts more classes than a module may offer.
    tresult registerFactoryClasses(FPluginFactoryInterface* factory, FInterface* locationProvider);

    // The pre-initializer "FComponentRegistry": registers the module file type.
    static bool preInitialize();
    // Scans the shared components folder of the maker; the number of modules added.
    int32 scanSharedComponents();

    // View components (for objects of a class and its subclasses, under a key).
    bool registerViewComponent(const char* className, const char* key, const char* viewName,
                               FViewComponent::CreateFunction create);
    int32 countViewComponents(const CmObject* object, const char* key) const;
    const char* getViewComponentName(const CmObject* object, const char* key, int32 index) const;

    FComponentRegistryInterface* getInterface() { return &interfacePart; }

private:
    FComponentRegistry(const FComponentRegistry&) = delete;
    FComponentRegistry& operator=(const FComponentRegistry&) = delete;

    // Registers a module class unless its identifier is known; false when it was known.
    bool registerModuleClass(FModule* module, const FClassInfo& info, const char* pathText, const char* folder);
    static void showClassNotice(const FComponentDescription* description);
    const FViewComponent* viewComponentAt(const CmObject* object, const char* key, int32 index) const;

    class InterfacePart : public FComponentRegistryInterface
    {
    public:
        explicit InterfacePart(FComponentRegistry* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        int32 CM_COMCALL countComponents(const char* category) override;
        const char* CM_COMCALL getComponentName(const char* category, int32 index) override;
        FInterface* CM_COMCALL createPluginInstance(const char* category, const char* name) override;
        uint32 CM_COMCALL releaseInstance(FInterface* instance) override;
        tresult CM_COMCALL registerFactoryClasses(FPluginFactoryInterface* factory, FInterface* provider) override;

    private:
        FComponentRegistry* owner;
    };

    // Where the category's run of descriptions begins (the first whose category is not below it) and
    // ends; the descriptions stand sorted by category and name.
    int32 firstOfCategory(const char* category) const;
    int32 endOfCategory(const char* category) const;

    InterfacePart interfacePart;
    CmArray* descriptions;
    // The descriptions by class identifier (its 16 bytes), beside the list: an identifier no description
    // carries is answered without a walk, one that a single description carries by that description.
    std::unordered_map<std::string, std::vector<FComponentDescription*>> descriptionsById;
    CmArray* viewComponents;
};
