// A URL as a path object: protocol, host, port, path, user and password kept apart, shown to path-based
// code as a folder and a name, and opened through the handler of its protocol.
#pragma once

#include "platform/files/FPath.h"
#include "platform/url/FUrlInterface.h"

class FNPath;
class FUrlHandler;

class FUrl : public FPath
{
    CM_CLASS(FUrl, FPath)
public:
    FUrl() : FUrl("") {}
    explicit FUrl(const char* text);
    // Host and path trimmed of white space; no default port.
    FUrl(const char* protocol, const char* host, uint16 port, const char* path, const char* user,
         const char* password);
    // Port 0, then the protocol's default port.
    FUrl(const char* protocol, const char* host, const char* path);
    // A copy attaches a handler of its own when the source has one.
    FUrl(const FUrl& other);
    // Copies the folder, the name and the parts (not the path type).
    FUrl& operator=(const FUrl& other);
    ~FUrl();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    FUrlInterface* getUrlInterface() { return &urlPart; }

    // Protocol, host, port, path, user and an empty text in the password's place.
    bool save(FArchive& archive) override;
    // User and password only from archives of version 1 or more; false at the first text that is missing.
    bool load(FArchive& archive) override;
    // "Protocol", "Host", "Port", "File", "User" (when set); never the password.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // A "file" URL as a native path of type file (a new object), or null for any other URL or a path
    // with a malformed escape.
    static FNPath* toNativePath(const CmObject* url);
    // A native path as a "file" URL (a new object), or null when the object is no native path.
    static FUrl* fromNativePath(const CmObject* path);

    bool isEqual(const CmObject* other) const override;
    // Protocol, host, port, path, user and password all equal (default comparison).
    bool equalsUrl(const FUrl& other) const;

    // The text form: protocol "://" host, ":" port when not 0, "/" path (or "/" alone after a host).
    bool getFullPath(CmCString& out) const override;
    bool getUrlText(CmCString& out) const { return getFullPath(out); }
    // Parses a URL text; parts the text does not give are left as they were.
    void setUrlText(const char* text);
    // Becomes the reference resolved against this URL as its base (RFC 3986, 5.2): "next.html" and
    // "../x" beside the base's path, "/abs" on the same server, "//host/p" with the same protocol, a
    // full URL as it stands; dot segments removed, the fragment dropped. User and password go when the
    // reference names a server. False, with the URL unchanged, for a reference with a protocol but no
    // server ("mailto:x"), which no part of a URL here can hold.
    bool resolveReference(const char* reference);
    // The path as given (escaped first when asked); folder and name follow it.
    void setPath(const char* text, bool escapeIt);

    bool ascend() override;
    void descend(const char* name, uint16 pathType) override;
    bool isRoot() const override { return path.isEmpty(); }

    // The registry's default port for the protocol; true when a registered protocol matched.
    bool applyDefaultPort();
    // True when the URL has a handler afterwards: the first registered factory of the protocol that
    // answers one.
    bool attachHandler();
    FUrlHandler* getHandler() const { return handler; }

    // In place: bytes other than letters, digits and - . / & + = ? _ ~ become "%" and two lower-case hex
    // digits; each "%xy" becomes the byte (an escape of the byte 0 is dropped).
    // Unescaping answers false when an escape is cut short or holds a character that is no hex digit
    // (that digit counts as 0, a missing one too); the text is decoded all the same.
    static void escape(CmCString& text);
    static bool unescape(CmCString& text);
    // In place, for one part of a URL (a mail address, a query value): every byte but letters, digits,
    // - . _ ~ and the given ones becomes "%" and two lower-case hex digits.
    static void escapeComponent(CmCString& text, const char* alsoKept);

    const CmCString& getProtocol() const { return protocol; }
    const CmCString& getHost() const { return host; }
    uint16 getPort() const { return port; }
    const CmCString& getPath() const { return path; }
    const CmCString& getUser() const { return user; }
    const CmCString& getPassword() const { return password; }

private:
    class InterfacePart : public FUrlInterface
    {
    public:
        explicit InterfacePart(FUrl* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL setUrlText(const char* text) override;
        tresult CM_COMCALL getUrlText(char* buffer) override;
        tresult CM_COMCALL setParts(const char* protocol, const char* host, int32 port, const char* path) override;
        tresult CM_COMCALL openStream(FStreamInterface** out) override;

    private:
        FUrl* owner;
    };

    // Folder, name and path type from the parts.
    void syncPath();

    FUrlHandler* handler;
    CmCString protocol;
    CmCString host;
    uint16 port;
    CmCString path;
    CmCString user;
    CmCString password;
    InterfacePart urlPart;
};
