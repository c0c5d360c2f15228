/*
 * Answers the host's side of the component interfaces: application facts, opening documents,
 * startup notices, creation of host classes and comparison of objects. One static context holds
 * four parts, and a query on any part goes through the context, so a component can get from one to
 * another. What depends on the running program goes through the callbacks of the installed
 * FHostApplication, and each callback is tested for null before use. Requests to open something
 * either call the application directly or travel to its receiver as a posted message. The parts
 * and the comparer are static objects, so their reference counts are fixed at 1.
 */
#include "platform/components/FHostContext.h"

#include "core/CmApplicationTexts.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/UHostList.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathInterface.h"
#include "platform/startup/FStartupNotice.h"

#include <windows.h>

#include <cstring>

#define FHOST_IID(Name, Words) const FUID Name(Words[0], Words[1], Words[2], Words[3])
FHOST_IID(FHostContext::iid, FHostInterface::iidWords);
FHOST_IID(FHostContext::iid2, FHostInterface::iid2Words);
FHOST_IID(FHostContext::documentIid, FHostDocumentInterface::iidWords);
FHOST_IID(FHostContext::noticeIid, FHostNoticeInterface::iidWords);
FHOST_IID(FHostContext::classIid, FHostClassInterface::iidWords);
FHOST_IID(FHostObjectComparer::iid, FHostObjectComparerInterface::iidWords);
#undef FHOST_IID

namespace fhostcontext_detail {

// Until install runs this is a default FHostApplication; callers test its callbacks for null and
// fall back to a neutral answer.
FHostApplication& installed()
{
    static FHostApplication application;
    return application;
}

// Starts as the thread of the first call and is overwritten by install.
DWORD& installingThread()
{
    static DWORD thread = GetCurrentThreadId();
    return thread;
}

// The application's own test has precedence. Without one, the thread that called install counts as
// the main thread, so install has to be called there.
bool onMainThread()
{
    const FHostApplication& app = installed();
    return app.isMainThread ? app.isMainThread() : GetCurrentThreadId() == installingThread();
}

// The framework object behind an interface, when it is of the class.
CmObject* objectOf(FInterface* unknown, const char* className)
{
    return unknown ? castInterface(unknown, className) : nullptr;
}

// Posts "ServiceAction" with the command and the paths (the message owns them) to the application.
void postServiceAction(const char* command, FPath* path, FPath* projectFolder)
{
    // The paths are handed over in either outcome: they go with the message to the receiver, or
    // are let go with it when no receiver is installed. Callers must therefore pass objects of
    // their own and not touch them afterwards.
    auto message = new FMessage("ServiceAction");
    message->setString("Command", command);
    message->setObject("Path", path, true);
    if (projectFolder)
        message->setObject("ProjectDir", projectFolder, true);
    if (FInterface* receiver = installed().receiver)
        FMessenger::instance()->post(receiver, message, false);
    else
        message->release();
}

class Context;

// The four parts, each with its own table, answering through the context.
class HostPart : public FHostInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    const char* CM_COMCALL getApplicationName() override { return CmApplicationTexts::name().getText(); }
    const char* CM_COMCALL getApplicationVersion() override { return CmApplicationTexts::version().getText(); }
    const char* CM_COMCALL getApplicationBuild() override { return CmApplicationTexts::build().getText(); }
    tresult CM_COMCALL getProgramFolder(char** buffer) override
    {
        // A missing buffer is not an error here: nothing is written and the call still succeeds.
        if (!buffer || !*buffer)
            return kResultOk;
        CmCString folder;
        FFolderLocations::getFolder(FFolderLocations::kProgramFolder, folder);
        // The caller's buffer must hold 260 characters, the terminator included. A folder of 259
        // characters is copied whole; one of 260 is answered as an empty string, not cut short.
        if (folder.length() > 259)
            folder = "";
        std::strcpy(*buffer, folder.getText());
        return kResultOk;
    }
    tresult CM_COMCALL getFrameWindow(void** window) override
    {
        if (window)
            *window = installed().frameWindow ? installed().frameWindow() : nullptr;
        return kResultOk;
    }
    tresult CM_COMCALL getLanguage(char* buffer) override
    {
        if (!buffer)
            return kInvalidArgument;
        CmCString language;
        if (installed().language)
            installed().language(language);
        std::strcpy(buffer, language.getText());
        return kResultOk;
    }
    tresult CM_COMCALL translate(const char* key, char* buffer, int32 size) override
    {
        if (!key || !buffer || size <= 0)
            return kInvalidArgument;
        const char* text = CmTranslation::translate(key);
        // The text must be shorter than the size to leave room for the terminator: a size of 8
        // takes up to 7 characters. A longer or missing text gives an empty string, still with
        // kResultOk, so the caller has to look at the buffer.
        if (text && int32(std::strlen(text)) < size)
            std::strcpy(buffer, text);
        else
            buffer[0] = 0;
        return kResultOk;
    }
    tresult CM_COMCALL command(const char* category, const char* name, bool execute) override
    {
        return installed().command ? installed().command(category, name, execute) : kResultFalse;
    }
    tresult CM_COMCALL openFile(const char* path, const char* projectFolder) override
    {
        // Always posted, whatever the thread, so kResultOk says only that the request was passed
        // on, not that the file was opened. A null path becomes an empty one; a null project
        // folder is left out of the message.
        postServiceAction("OpenFile", new FNPath(path ? path : "", FPath::kFile),
                          projectFolder ? new FNPath(projectFolder, FPath::kFolder) : nullptr);
        return kResultOk;
    }
    tresult CM_COMCALL callHostExtension(void*) override { return kResultFalse; }
};

class DocumentPart : public FHostDocumentInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    tresult CM_COMCALL openDocument(FPathInterface* pathInterface, FPathInterface* projectInterface) override
    {
        auto path = static_cast<FPath*>(objectOf(pathInterface, "FPath"));
        if (!path)
            return kResultFalse;
        // The project is optional: null, or an interface with no FPath behind it, opens the
        // document without one.
        auto project = static_cast<FPath*>(objectOf(projectInterface, "FPath"));
        // On the main thread the document opens before this returns, and the result tells whether
        // it did.
        if (onMainThread()) {
            const FHostApplication& app = installed();
            return app.openDocument && app.openDocument(path, project) ? kResultOk : kResultFalse;
        }
        // The message is handled after this call may have returned, so it gets clones; the
        // caller's paths stay the caller's. The result then no longer reports the opening itself.
        postServiceAction("OpenFile", static_cast<FPath*>(path->clone()),
                          project ? static_cast<FPath*>(project->clone()) : nullptr);
        return kResultOk;
    }
};

class NoticePart : public FHostNoticeInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    void CM_COMCALL showInitializing(const char* text) override { FStartupNotice::show(text); }
};

class ClassPart : public FHostClassInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    tresult CM_COMCALL createInstance(const char* iid16, void** obj) override
    {
        if (!iid16 || !obj)
            return kInvalidArgument;
        return hostCreateInstance(iid16, obj);
    }
};

struct Context
{
    HostPart host;
    DocumentPart document;
    NoticePart notice;
    ClassPart classes;

    // The base interface gives the host part whichever part was asked, so all four show the same
    // identity to a component that compares base pointers. An unknown identifier sets the output
    // to null before kNoInterface is returned.
    tresult query(const FUIDBytes iid, void** obj)
    {
        if (!obj)
            return kInvalidArgument;
        FInterface* part = nullptr;
        if (FUID::equal(iid, FInterface::iid.bytes()) || FUID::equal(iid, FHostContext::iid.bytes()) ||
            FUID::equal(iid, FHostContext::iid2.bytes()))
            part = &host;
        else if (FUID::equal(iid, FHostContext::documentIid.bytes()))
            part = &document;
        else if (FUID::equal(iid, FHostContext::noticeIid.bytes()))
            part = &notice;
        else if (FUID::equal(iid, FHostContext::classIid.bytes()))
            part = &classes;
        *obj = part;
        if (!part)
            return kNoInterface;
        part->addRef();
        return kResultOk;
    }
};

Context& context()
{
    static Context shared;
    return shared;
}

// The four bodies stand here because they need the complete Context, which in turn holds the parts
// by value.
tresult CM_COMCALL HostPart::queryInterface(const FUIDBytes iid, void** obj) { return context().query(iid, obj); }
tresult CM_COMCALL DocumentPart::queryInterface(const FUIDBytes iid, void** obj) { return context().query(iid, obj); }
tresult CM_COMCALL NoticePart::queryInterface(const FUIDBytes iid, void** obj) { return context().query(iid, obj); }
tresult CM_COMCALL ClassPart::queryInterface(const FUIDBytes iid, void** obj) { return context().query(iid, obj); }

// The framework object behind an interface: asked for the all-zero identifier, no reference counted.
CmObject* frameworkObject(FInterface* unknown)
{
    CmObject* object = objectOf(unknown, "CmObject");
    return object;
}

class Comparer : public FHostObjectComparerInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (FUID::equal(iid, FInterface::iid.bytes()) || FUID::equal(iid, FHostObjectComparer::iid.bytes())) {
            *obj = static_cast<FHostObjectComparerInterface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    tresult CM_COMCALL isSameObject(FInterface* a, FInterface* b) override
    {
        CmObject* objectA = frameworkObject(a);
        CmObject* objectB = frameworkObject(b);
        // Two framework objects are the same only at the same address. If either side has none,
        // the base interface pointers decide instead.
        if (objectA && objectB)
            return objectA == objectB ? kResultOk : kResultFalse;
        void* unknownA = nullptr;
        void* unknownB = nullptr;
        // Only the address is needed, so the reference from the query is given back at once; the
        // caller's own reference keeps the object alive. A null argument leaves its pointer null,
        // so two nulls count as the same object.
        if (a && a->queryInterface(FInterface::iid.bytes(), &unknownA) == kResultOk && unknownA)
            static_cast<FInterface*>(unknownA)->release();
        if (b && b->queryInterface(FInterface::iid.bytes(), &unknownB) == kResultOk && unknownB)
            static_cast<FInterface*>(unknownB)->release();
        return unknownA == unknownB ? kResultOk : kResultFalse;
    }
    tresult CM_COMCALL compareObjects(FInterface* a, FInterface* b, int32* result) override
    {
        CmObject* objectA = frameworkObject(a);
        CmObject* objectB = frameworkObject(b);
        if (!result || !objectA || !objectB)
            return kInvalidArgument;
        // Reduces the comparison to its sign: 7 becomes 1, -3 becomes -1. When an argument is
        // refused above, the result is left unwritten.
        int32 c = objectA->compare(objectB);
        *result = c < 0 ? -1 : c > 0 ? 1 : 0;
        return kResultOk;
    }
};

FInterface* comparerGetter() { return FHostObjectComparer::instance(); }

// The identifiers are read when the queue runs, not while statics are being constructed. This
// matters for UHostList::iid, which is defined elsewhere and might not be constructed yet at this
// point.
const FHostClassRegistrar comparerRegistrar([] { registerHostClass(FHostObjectComparer::iid.bytes(), &comparerGetter); });
const FHostClassRegistrar hostListRegistrar([] { registerHostClass(UHostList::iid.bytes(), &UHostList::createHostInstance); });

} // namespace fhostcontext_detail

namespace fhctx = fhostcontext_detail;

// Components are given the host part and reach the other three by querying it.
FHostInterface* FHostContext::instance() { return &fhctx::context().host; }

// Copies the structure, so the caller's may go away afterwards; null puts the empty default back.
// The calling thread is recorded as the main thread for applications without a test of their own.
void FHostContext::install(const FHostApplication* application)
{
    fhctx::installed() = application ? *application : FHostApplication();
    fhctx::installingThread() = GetCurrentThreadId();
}

// A reference to the shared structure, so a later install shows through it.
const FHostApplication& FHostContext::application() { return fhctx::installed(); }

FHostObjectComparerInterface* FHostObjectComparer::instance()
{
    static fhctx::Comparer comparer;
    return &comparer;
}
