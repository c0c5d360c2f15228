// The application shell's start-up registrations: the hooks it registers by name (and that an
// application object keeps linked), and the file types its pre-initializers register.
#include "app/AppRegistrations.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "platform/files/FFileType.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FStartupLists.h"
#include "platform/startup/FTerminator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Finds the first hook in the list of this kind that has both the type Hook and the given name.
// Entries of another type and hooks without a name are passed over; the result is null when
// nothing matches.
template <class Hook> Hook* findHook(fstartup_detail::HookKind kind, const char* name)
{
    CmLinkedList* list = fstartup_detail::listOf(kind, false);
    // The list is tested before the iterator is asked, so without a list the body is not entered
    // and the search ends with null.
    for (CmLinkedListIterator it(list); list && !it.done(); it.next())
        if (Hook* hook = cmCast<Hook>(it.current()))
            if (hook->getName() && std::strcmp(hook->getName(), name) == 0)
                return hook;
    return nullptr;
}

} // namespace

TEST(AppRegistrations, TheShellsHooksAreRegisteredByName)
{
    EXPECT_TRUE(appRegistrationsLinked());
    for (const char* name : {"UTranslator", "GApplication", "GPreferenceValue", "GCommandManager",
                             "GCommandEditController"}) {
        // Names the hook in a failure message; the expectation below does not stop the loop, so
        // one run reports all missing names.
        SCOPED_TRACE(name);
        EXPECT_NE(nullptr, findHook<FInitializer>(fstartup_detail::kInitializers, name));
    }
    EXPECT_NE(nullptr, findHook<FTerminator>(fstartup_detail::kTerminators, "UOnlineHelp"));
}

TEST(AppRegistrations, ThePreInitializersRegisterTheShellsFileTypes)
{
    for (const char* name : {"UApplicationFileTypes", "GKeyCommandFiles"}) {
        FPreInitializer* hook = findHook<FPreInitializer>(fstartup_detail::kPreInitializers, name);
        // Has to stop the test on failure, since the next line calls through the pointer.
        ASSERT_NE(nullptr, hook) << name;
        // The hooks are run here so that the lookups below do not depend on start-up having run
        // them.
        EXPECT_TRUE(hook->getFunction()());
    }
    struct Case
    {
        const char* extension;
        const char* description;
    };
    for (const Case& c : {Case{"key", "Key Commands File"}, Case{"mac", "Macro Commands File"},
                          Case{"chm", "Help File"}, Case{"pdf", "PDF File"}, Case{"xml", "Ravelmont XML File"}}) {
        SCOPED_TRACE(c.extension);
        const FFileType* type = findFileType(c.extension);
        ASSERT_NE(nullptr, type);
        EXPECT_STREQ(c.description, type->getDescription().text());
    }
}

TEST(AppRegistrations, TheShellsModelClassesAreMadeByName)
{
    struct Case
    {
        const char* name;
        const char* base;
    };
    for (const Case& c : {Case{"GRecentDocumentPaths", "CmObject"}, Case{"GPreference", "GModel"},
                          Case{"GPreferenceValue", "GPreference"}, Case{"GPrefBoolValue", "GPreferenceValue"},
                          Case{"GPathPreference", "GPreference"}, Case{"GPreferenceManager", "CmObject"},
                          Case{"GCommandManager", "CmObject"}}) {
        SCOPED_TRACE(c.name);
        // Reaches the class by its name alone, as a string, so the test fails when a class is not
        // registered.
        const CmClassRecord* record = CmClassRegistry::instance()->findRecord(c.name);
        ASSERT_NE(nullptr, record);
        ASSERT_NE(nullptr, record->getParent());
        // Compares the direct parent only: GPrefBoolValue has to name GPreferenceValue, not the
        // GPreference further up.
        EXPECT_STREQ(c.base, record->getParent()->getClassName());
        // Needs a class that can be made without arguments. The adopted reference is released at
        // the end of each round.
        auto made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject(c.name));
        ASSERT_NE(nullptr, made.get());
        // Asks the object itself for its class, which would show a record that makes an object of
        // some other class, such as its base.
        EXPECT_STREQ(c.name, made->getClassName());
    }
}
