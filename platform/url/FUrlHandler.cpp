/*
 * Keeps the process-wide table of URL protocols and reads "file" URLs from disk. A start-up
 * initializer registers the "file" protocol and then the path filters; the factory stored with the
 * protocol makes a handler for a given URL. open() obtains the stream from the native file system
 * and close() hands it back there.
 */
#include "platform/url/FUrlHandler.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FInitializer.h"
#include "platform/url/FUrl.h"
#include "platform/url/FUrlFilters.h"

CM_REGISTER_CLASS(UrlMetaHandler, 0);
CM_REGISTER_CLASS_NOFACTORY(FUrlHandler, 0);
CM_REGISTER_CLASS(FUrlFileHandler, 0);

namespace {

FUrlHandler* makeFileUrlHandler(FUrl* url) { return new FUrlFileHandler(url); }

// The "file" protocol and the filters between its URLs and native paths.
bool fileUrlHandlerHook() { return FUrlFileHandler::registerProtocol() && registerUrlFilters(); }

FInitializer gFileUrlHandlerHook(&fileUrlHandlerHook, "FUrlFileHandler");

} // namespace

CmLinkedList& urlProtocolRegistry()
{
    // The list is made on the first call, so a start-up hook in another source file can register a
    // protocol before the statics here are built. It is never deleted.
    static CmLinkedList* registry = [] {
        auto list = new CmLinkedList();
        list->setOwnership(1);
        return list;
    }();
    return *registry;
}

bool registerUrlProtocol(const CmCString& name, uint16 defaultPort, FUrlHandlerFactory factory)
{
    return urlProtocolRegistry().append(new UrlMetaHandler(name, defaultPort, factory));
}

FUrlHandler::~FUrlHandler()
{
    if (stream)
        stream->release();
}

bool FUrlFileHandler::registerProtocol()
{
    static bool registered = false;
    if (!registered)
        registered = registerUrlProtocol("file", 0, &makeFileUrlHandler);
    return true;
}

bool FUrlFileHandler::open()
{
    if (!url)
        return false;
    CmCString text(url->getPath());
    if (!FUrl::unescape(text))
        return false;
    FNPath* path = new FNPath(FPath::kFile);
    text.replace('/', '\\');
    path->setNativePath(text.getText());
    path->setPathType(FPath::kFile);
    FNFileSystem* files = FNFileSystem::instance();
    FStream* opened = files->openStream(path, kStreamRead | kStreamShareRead, nullptr);
    path->release();
    if (!opened)
        return false;
    // The stream of an earlier open is released only once the new one exists, so a failed open
    // leaves the old stream in place.
    if (stream)
        stream->release();
    contentLength = files->getStreamSize(opened);
    opened->incRef(); // the file system's reference and the handler's own
    stream = opened;
    return true;
}

bool FUrlFileHandler::close()
{
    if (!stream)
        return false;
    // Closes the file and drops the handler's reference; the reference that openStream handed out stays
    // with whoever received the stream.
    if (!FNFileSystem::instance()->closeStream(stream))
        return false;
    stream = nullptr;
    return true;
}
