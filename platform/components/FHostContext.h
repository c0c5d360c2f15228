// The static host context that the host hands to components (its four interface parts share one
// queryInterface), the host's object comparer, and the seam through which the application above the
// framework answers for it.
#pragma once

#include "core/CmCString.h"
#include "core/FUID.h"
#include "platform/components/FHostInterfaces.h"

class CmObject;
class FPath;

// What the application answers for the host context; a null member answers as "no application": no
// frame window, the main thread is the one that installed it, no language, no command can run, no
// document opens. Translations come from the framework's translation seam (CmTranslation).
struct FHostApplication
{
    FInterface* receiver = nullptr; // the application object: posted "ServiceAction" messages
    void* (*frameWindow)() = nullptr;
    bool (*isMainThread)() = nullptr;
    bool (*language)(CmCString& out) = nullptr;
    // With execute the command runs; otherwise 0 when it can run, 1 when not.
    tresult (*command)(const char* category, const char* name, bool execute) = nullptr;
    // True when the application opened the document.
    bool (*openDocument)(FPath* path, FPath* projectFolder) = nullptr;
    // The component registry added a class description.
    void (*componentClassAdded)(CmObject* description) = nullptr;
};

class FHostContext
{
public:
    static const FUID iid;
    static const FUID iid2;
    static const FUID documentIid;
    static const FUID noticeIid;
    static const FUID classIid;

    // The process-wide context (its FHostInterface part).
    static FHostInterface* instance();
    // Installs the application's answers (copied); null removes them.
    static void install(const FHostApplication* application);
    static const FHostApplication& application();
};

class FHostObjectComparer
{
public:
    static const FUID iid;
    static FHostObjectComparerInterface* instance();
};
