/*
 * Takes URLs apart into protocol, host, port, path, user and password, puts them together again,
 * resolves references against them and opens their data through registered protocol handlers. The
 * path is kept without its leading slash but with its query; folder, name and pathType are derived
 * from the parts by syncPath, which has to run after the parts change. A handler is made on demand
 * by attachHandler, belongs to one FUrl and is released with it. The interface handed to outside
 * callers is an embedded part that passes its calls and its reference counting to the owning FUrl.
 */
#include "platform/url/FUrl.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNPath.h"
#include "platform/keys/FProtectedData.h"
#include "platform/text/CmHexDigit.h"
#include "platform/url/FUrlHandler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

CM_REGISTER_CLASS(FUrl, 0);
CM_DEFINE_IID(FUrlInterface, 0xE81976E8, 0xEFDC46B4, 0x8201FD4B, 0xF66433AD);

namespace {

bool urlIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string urlTrimmed(const char* text)
{
    std::string s(text ? text : "");
    size_t start = 0;
    while (start < s.size() && urlIsBlank(s[start]))
        ++start;
    size_t end = s.size();
    while (end > start && urlIsBlank(s[end - 1]))
        --end;
    return s.substr(start, end - start);
}

bool urlReadText(FStream* stream, CmCString& out)
{
    uint32 failedBefore = stream->getFailedTransfers();
    char* text = stream->readStr();
    // A null from readStr still counts as a complete read when the stream's count of failed
    // transfers has not risen; this tells a text stored as null from a broken read.
    bool complete = text != nullptr || stream->getFailedTransfers() == failedBefore;
    out = text;
    std::free(text);
    return complete;
}

FInterface* urlHostClassGetter()
{
    FUrl* url = new FUrl("");
    return url->getUrlInterface();
}

void urlHostClassRegistration() { registerHostClass(FUrlInterface::iid.bytes(), &urlHostClassGetter); }

FHostClassRegistrar gUrlHostClassRegistrar(&urlHostClassRegistration);

bool urlKeepsByte(unsigned char c)
{
    // strchr also finds the closing zero of its list, so a zero byte would count as kept;
    // urlEscapeBytes stops before the zero and never passes one.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || std::strchr("-./&+=?_~", c);
}

bool urlComponentKeepsByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || std::strchr("-._~", c);
}

// Bytes the test keeps, or that are among the extra ones, stay (and with keepEscapes every "%" that two
// hexadecimal digits follow); every other becomes "%xy".
void urlEscapeBytes(CmCString& text, bool (*keeps)(unsigned char), const char* extra, bool keepEscapes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char* p = text.getText(); *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // p[2] is looked at only when p[1] is a hexadecimal digit, so a "%" at the end of the text
        // does not read past the closing zero. With keepEscapes "%20" stays, while "%4" becomes
        // "%254".
        bool madeEscape = keepEscapes && c == '%' && hexDigitValue(p[1]) >= 0 && hexDigitValue(p[2]) >= 0;
        if (keeps(c) || (extra && std::strchr(extra, c)) || madeEscape) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    text = out.c_str();
}

// The first registered protocol entry of the name after `after` (null: from the start), or null.
UrlMetaHandler* urlFindProtocol(const CmCString& name, UrlMetaHandler* after)
{
    CmIterator* it = urlProtocolRegistry().newIterator();
    bool passed = after == nullptr;
    UrlMetaHandler* found = nullptr;
    while (CmObject* object = it->next()) {
        auto entry = static_cast<UrlMetaHandler*>(object);
        if (!passed) {
            passed = entry == after;
            continue;
        }
        if (entry->protocol.compare(name, kCaseDefault) == 0) {
            found = entry;
            break;
        }
    }
    delete it;
    return found;
}

// RFC 3986, 5.2.4: the path without "." and ".." segments. One pass over the input: where the rules
// replace a leading "/." or "/.." by "/", that "/" is written over the input's last character.
std::string urlWithoutDotSegments(std::string in)
{
    std::string out;
    size_t i = 0;
    const size_t size = in.size();
    auto startsWith = [&](const char* prefix, size_t length) { return in.compare(i, length, prefix) == 0; };
    auto isRest = [&](const char* rest, size_t length) { return size - i == length && startsWith(rest, length); };
    int64 moved = 0;
    while (i < size) {
        if (startsWith("../", 3)) {
            i += 3;
        } else if (startsWith("./", 2)) {
            i += 2;
        } else if (startsWith("/./", 3)) {
            // Moves on by two of the three characters, so that the second slash starts the next
            // segment.
            i += 2;
        } else if (isRest("/.", 2)) {
            in[++i] = '/';
        } else if (startsWith("/../", 4) || isRest("/..", 3)) {
            if (size - i == 3)
                in[i += 2] = '/';
            else
                i += 3;
            size_t last = out.rfind('/');
            moved += int64(out.size() - (last == std::string::npos ? 0 : last));
            out.resize(last == std::string::npos ? 0 : last);
        } else if (isRest(".", 1) || isRest("..", 2)) {
            i = size;
        } else {
            // A segment is copied with its leading slash, which is what lets a later ".." cut the
            // output at its last slash.
            size_t next = in.find('/', in[i] == '/' ? i + 1 : i);
            if (next == std::string::npos)
                next = size;
            out.append(in, i, next - i);
            moved += int64(next - i);
            i = next;
        }
    }
    cmCountBytesCopied(moved);
    return out;
}

// The scheme of a reference ("http" of "http://h"), empty when it has none.
std::string urlSchemeOf(const std::string& reference)
{
    if (reference.empty() || !std::isalpha(static_cast<unsigned char>(reference[0])))
        return std::string();
    for (size_t i = 1; i < reference.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(reference[i]);
        if (c == ':')
            return reference.substr(0, i);
        // Any other character before the colon means there is no scheme, so in "a/b:c" the colon
        // belongs to the path.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            break;
    }
    return std::string();
}

} // namespace

FUrl::FUrl(const char* text) : handler(nullptr), port(0), urlPart(this) { setUrlText(text); }

// The port is taken as given, even 0; only the constructor without a port looks up the protocol's
// default. Blanks are trimmed from host and path, not from the protocol or the login.
FUrl::FUrl(const char* protocolText, const char* hostText, uint16 portNumber, const char* pathText,
           const char* userText, const char* passwordText)
    : handler(nullptr), protocol(protocolText), host(urlTrimmed(hostText).c_str()), port(portNumber),
      path(urlTrimmed(pathText).c_str()), user(userText), password(passwordText), urlPart(this)
{
    syncPath();
}

FUrl::FUrl(const char* protocolText, const char* hostText, const char* pathText)
    : handler(nullptr), protocol(protocolText), host(urlTrimmed(hostText).c_str()), port(0),
      path(urlTrimmed(pathText).c_str()), urlPart(this)
{
    applyDefaultPort();
    syncPath();
}

FUrl::FUrl(const FUrl& other)
    : FPath(other), handler(nullptr), protocol(other.protocol), host(other.host), port(other.port), path(other.path),
      user(other.user), password(other.password), urlPart(this)
{
    // The handler is not shared, because a factory makes it for one particular FUrl; the copy gets
    // its own when the source had one.
    if (other.handler)
        attachHandler();
}

FUrl& FUrl::operator=(const FUrl& other)
{
    if (&other == this)
        return *this;
    folder = other.folder;
    name = other.name;
    protocol = other.protocol;
    host = other.host;
    port = other.port;
    path = other.path;
    user = other.user;
    password = other.password;
    if (other.handler) {
        attachHandler();
    } else if (handler) {
        handler->release();
        handler = nullptr;
    }
    return *this;
}

FUrl::~FUrl()
{
    if (handler)
        handler->release();
    // The password is overwritten before its memory is given back.
    wipeSecret(password);
}

bool FUrl::isEqual(const CmObject* other) const
{
    return other && other->isTypeOf("FUrl") && equalsUrl(*static_cast<const FUrl*>(other));
}

// Handler, folder and name are left out of the comparison: the first is only a means of access,
// the others follow from the parts compared here.
bool FUrl::equalsUrl(const FUrl& other) const
{
    return protocol.compare(other.protocol, kCaseDefault) == 0 && host.compare(other.host, kCaseDefault) == 0 &&
           port == other.port && path.compare(other.path, kCaseDefault) == 0 &&
           user.compare(other.user, kCaseDefault) == 0 && password.compare(other.password, kCaseDefault) == 0;
}

bool FUrl::getFullPath(CmCString& out) const
{
    out = protocol;
    out.append("://");
    out.append(host);
    if (port != 0) {
        char number[16];
        std::snprintf(number, sizeof number, ":%d", int(port));
        out.append(number);
    }
    if (!path.isEmpty()) {
        out.append('/');
        out.append(path);
    } else if (!host.isEmpty()) {
        out.append('/');
    }
    return !out.isEmpty();
}

// Cuts the text from the outside in: protocol, path, login, port, and what remains is the host. A
// protocol, path or login the text lacks keeps its present value; resolveReference relies on this
// to keep the login on the same server.
void FUrl::setUrlText(const char* text)
{
    std::string rest = urlTrimmed(text);
    size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        protocol = rest.substr(0, scheme).c_str();
        rest = rest.substr(scheme + 3);
    }
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        path = rest.substr(slash + 1).c_str();
        rest.resize(slash);
    }
    // The path is already cut off, so an "@" in it is not taken for the end of a login.
    size_t at = rest.find('@');
    if (at != std::string::npos) {
        std::string userInfo = rest.substr(0, at);
        rest = rest.substr(at + 1);
        size_t colon = userInfo.find(':');
        if (colon != std::string::npos) {
            user = userInfo.substr(0, colon).c_str();
            password = userInfo.substr(colon + 1).c_str();
        }
    }
    // Searched only after the login is removed, since the colon between user and password would
    // otherwise be read as the start of the port.
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        size_t i = colon + 1;
        while (i < rest.size() && urlIsBlank(rest[i]))
            ++i;
        uint32 value = 0;
        bool fits = true;
        for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
            value = value * 10 + uint32(rest[i] - '0');
            fits = fits && value <= 0xFFFF;
            // Holding the value at 65535 keeps the next multiplication inside 32 bits however many
            // digits follow. For "70000" the last digit turns fits false, and it stays false.
            if (!fits)
                value = 0xFFFF;
        }
        port = uint16(value);
        rest.resize(colon);
        // A port outside 16 bits names no server: the URL is left without a host rather than taken modulo.
        if (!fits) {
            port = 0;
            rest.clear();
        }
    }
    host = rest.c_str();
    // The default applies only when no colon was found, so a port refused above stays 0.
    if (colon == std::string::npos)
        applyDefaultPort();
    syncPath();
}

// Splits the reference into scheme, authority, path and query, fills the gaps from this URL, and
// hands the joined text to setUrlText. A fragment is dropped. A scheme not followed by "://", as
// in "mailto:x", is refused before anything changes.
bool FUrl::resolveReference(const char* reference)
{
    std::string rest = urlTrimmed(reference);
    size_t hash = rest.find('#');
    if (hash != std::string::npos)
        rest.resize(hash);
    std::string scheme = urlSchemeOf(rest);
    if (!scheme.empty()) {
        if (rest.compare(scheme.size(), 3, "://") != 0)
            return false;
        rest.erase(0, scheme.size() + 1);
    }
    std::string authority;
    bool ownAuthority = rest.compare(0, 2, "//") == 0;
    if (ownAuthority) {
        size_t end = rest.find_first_of("/?", 2);
        authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest = end == std::string::npos ? std::string() : rest.substr(end);
    }
    size_t question = rest.find('?');
    std::string refPath = rest.substr(0, question);
    bool hasQuery = question != std::string::npos;
    std::string query = hasQuery ? rest.substr(question + 1) : std::string();

    // The stored path has no leading slash and may carry a query; both are put right here so that
    // it can be merged with the reference's path.
    std::string basePath = "/" + std::string(path.text());
    size_t baseQuestion = basePath.find('?');
    std::string baseQuery = baseQuestion == std::string::npos ? std::string() : basePath.substr(baseQuestion + 1);
    bool baseHasQuery = baseQuestion != std::string::npos;
    basePath.resize(std::min(baseQuestion, basePath.size()));

    // With base path "/a/b?x", the reference "c" gives "/a/c", "../c" gives "/c", "?y" gives
    // "/a/b?y", and an empty one keeps "/a/b?x". A reference with its own server takes nothing
    // from the base path.
    std::string target;
    if (ownAuthority || (!refPath.empty() && refPath[0] == '/')) {
        target = urlWithoutDotSegments(refPath);
    } else if (refPath.empty()) {
        target = basePath;
        if (!hasQuery) {
            hasQuery = baseHasQuery;
            query = baseQuery;
        }
    } else {
        target = urlWithoutDotSegments(basePath.substr(0, basePath.rfind('/') + 1) + refPath);
    }
    // The slash makes setUrlText replace the path even for a reference such as "//h"; without one
    // it would keep the old path.
    if (target.empty() || target[0] != '/')
        target.insert(0, "/");

    if (!ownAuthority) {
        authority = host.text();
        if (port != 0)
            authority += ":" + std::to_string(port);
    } else {
        // The login belongs to the old server and must not go along to the one the reference
        // names. A login written in the reference is set again by setUrlText.
        user = "";
        password = "";
    }
    std::string text = (scheme.empty() ? std::string(protocol.text()) : scheme) + "://" + authority + target;
    if (hasQuery)
        text += "?" + query;
    // A reference naming a server without a port takes the protocol's default port.
    if (ownAuthority)
        port = 0;
    // For a protocol that isn't registered setUrlText finds no default and leaves the port alone,
    // which is why the old server's port is cleared beforehand.
    setUrlText(text.c_str());
    return true;
}

void FUrl::setPath(const char* text, bool escapeIt)
{
    path = text ? text : "";
    if (escapeIt)
        escape(path);
    syncPath();
}

void FUrl::syncPath()
{
    std::string trimmed(path.getText());
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    CmCString text(protocol);
    text.append("://");
    text.append(host);
    if (port != 0) {
        char number[16];
        std::snprintf(number, sizeof number, ":%d", int(port));
        text.append(number);
    }
    size_t last = trimmed.rfind('/');
    if (last != std::string::npos) {
        text.append('/');
        text.append(trimmed.substr(0, last).c_str());
    }
    folder = text;
    name = (last == std::string::npos ? trimmed : trimmed.substr(last + 1)).c_str();
    pathType = path.isEmpty() || path.getText()[path.length() - 1] == '/' ? kFolder : kFile;
}

// Goes from "a/b/c" to "a/b/", then to "a/" and to the empty path, where the next call returns
// false. The slash kept at the end is what makes syncPath see a folder.
bool FUrl::ascend()
{
    pathType = kFolder;
    if (path.isEmpty())
        return false;
    std::string text(path.getText());
    if (text.back() == '/')
        text.pop_back();
    size_t last = text.rfind('/');
    text.resize(last == std::string::npos ? 0 : last + 1);
    path = text.c_str();
    syncPath();
    return true;
}

// Adds a separating slash only where one is missing, so "a/b" and the folder "c" give "a/b/c/".
// The entry name is appended as it is, so any escaping must be done before the call.
void FUrl::descend(const char* entryName, uint16 type)
{
    if (!path.isEmpty() && path.getText()[path.length() - 1] != '/')
        path.append('/');
    path.append(entryName);
    if (type == kFolder)
        path.append('/');
    syncPath();
}

// Leaves the port untouched when the protocol isn't registered.
bool FUrl::applyDefaultPort()
{
    UrlMetaHandler* entry = urlFindProtocol(protocol, nullptr);
    if (!entry)
        return false;
    port = entry->defaultPort;
    return true;
}

// Several entries may serve one protocol: one without a factory, or whose factory returns null,
// passes the turn to the next. A handler once made is kept, so later calls return at once.
bool FUrl::attachHandler()
{
    if (handler)
        return true;
    for (UrlMetaHandler* entry = urlFindProtocol(protocol, nullptr); entry; entry = urlFindProtocol(protocol, entry))
        if (entry->factory && (handler = entry->factory(this)) != nullptr)
            return true;
    return false;
}

// An escape already made ("%" and two hexadecimal digits) stays as it is; a lone "%" is escaped.
void FUrl::escape(CmCString& text) { urlEscapeBytes(text, &urlKeepsByte, nullptr, true); }

// Unlike escape, this also escapes the "%" of an existing escape, so "a%20" becomes "a%2520" and
// unescape gives back exactly the text that went in.
void FUrl::escapeComponent(CmCString& text, const char* alsoKept)
{
    urlEscapeBytes(text, &urlComponentKeepsByte, alsoKept, false);
}

// Decodes to the end even after a malformed escape and replaces the text in either case; the
// result only tells whether all escapes were whole. A missing or wrong digit counts as 0, so "a%4"
// becomes "a@" with false.
bool FUrl::unescape(CmCString& text)
{
    std::string in(text.getText());
    std::string out;
    bool wellFormed = true;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        int high = i + 1 < in.size() ? hexDigitValue(in[i + 1]) : -1;
        int low = i + 2 < in.size() ? hexDigitValue(in[i + 2]) : -1;
        wellFormed = wellFormed && high >= 0 && low >= 0;
        // Near the end fewer than two characters are left, so the index stops on the last one.
        i += i + 2 < in.size() ? 2 : in.size() - 1 - i;
        char byte = char(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
        // "%00" is dropped, since a zero byte would cut the text short at c_str() below.
        if (byte != 0)
            out += byte;
    }
    text = out.c_str();
    return wellFormed;
}

tresult CM_COMCALL FUrl::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, FUrlInterface::iid.bytes())) {
        // The reference is counted on the FUrl itself, because urlPart is a member and lives just
        // as long as its owner.
        incRef();
        *obj = static_cast<FUrlInterface*>(&urlPart);
        return kResultOk;
    }
    return FPath::queryInterface(iid, obj);
}

bool FUrl::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeStr(protocol.getText());
    stream->writeStr(host.getText());
    stream->writeUInt16(port);
    stream->writeStr(path.getText());
    stream->writeStr(user.getText());
    // An empty string holds the password's place, so load finds the field it expects while the
    // password itself is not written.
    stream->writeStr("");
    return archive.getStatus() == 0;
}

bool FUrl::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (!urlReadText(stream, protocol) || !urlReadText(stream, host))
        return false;
    uint16 number = 0;
    if (!stream->readUInt16(&number))
        return false;
    port = number;
    if (!urlReadText(stream, path))
        return false;
    // Data with a tag below 1 ends after the path; reading on would take bytes that belong to
    // whatever follows.
    if (archive.getTag() >= 1 && (!urlReadText(stream, user) || !urlReadText(stream, password)))
        return false;
    syncPath();
    return true;
}

bool FUrl::storeAttributes(FAttributes& attributes)
{
    attributes.setCString("Protocol", protocol.getText(), true);
    attributes.setCString("Host", host.getText(), true);
    attributes.setInt("Port", port);
    attributes.setCString("File", path.getText(), true);
    if (!user.isEmpty())
        attributes.setCString("User", user.getText(), true);
    return true;
}

bool FUrl::restoreAttributes(FAttributes& attributes)
{
    // Everything is cleared first, so that an attribute missing from the set doesn't leave the
    // previous URL's value behind.
    protocol = nullptr;
    host = nullptr;
    path = nullptr;
    user = nullptr;
    password = nullptr;
    attributes.getString("Protocol", protocol);
    attributes.getString("Host", host);
    uint16 number = 0;
    attributes.getUInt16("Port", number);
    port = number;
    attributes.getString("File", path);
    attributes.getString("User", user);
    attributes.getString("Password", password);
    syncPath();
    return true;
}

// Returns a new FNPath that the caller owns, or null for another type, another protocol than
// "file" or a malformed escape. The path "C:/a%20b" becomes "C:\a b"; the decoding works on a
// copy, so the URL is unchanged.
FNPath* FUrl::toNativePath(const CmObject* object)
{
    if (!object || !object->isTypeOf("FUrl"))
        return nullptr;
    auto url = static_cast<const FUrl*>(object);
    if (url->protocol.compare("file", kCaseDefault) != 0)
        return nullptr;
    CmCString text(url->path);
    if (!unescape(text))
        return nullptr;
    text.replace('/', '\\');
    return new FNPath(text.getText(), kFile);
}

FUrl* FUrl::fromNativePath(const CmObject* object)
{
    if (!object || !cmNameEquals(object->getClassName(), "FNPath"))
        return nullptr;
    CmCString native;
    static_cast<const FNPath*>(object)->getFullPath(native);
    FUrl* url = new FUrl("file", "", "");
    native.replace('\\', '/');
    // Set directly, the path keeps blanks at its ends that the constructor would trim; syncPath
    // then has to be called by hand.
    url->path = native;
    url->syncPath();
    return url;
}

tresult CM_COMCALL FUrl::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FUrl::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FUrl::InterfacePart::release() { return owner->release(); }

tresult CM_COMCALL FUrl::InterfacePart::setUrlText(const char* text)
{
    owner->setUrlText(text);
    return kResultOk;
}

// The buffer must have room for 1024 bytes: up to 1023 characters and the closing zero.
tresult CM_COMCALL FUrl::InterfacePart::getUrlText(char* buffer)
{
    if (!buffer)
        return kInvalidArgument;
    CmCString text;
    owner->getUrlText(text);
    if (text.length() > 1023) {
        buffer[0] = 0; // never hand out a cut URL
        return kResultFalse;
    }
    std::memcpy(buffer, text.getText() ? text.getText() : "", text.length() + 1);
    return kResultOk;
}

tresult CM_COMCALL FUrl::InterfacePart::setParts(const char* protocol, const char* host, int32 port, const char* path)
{
    // Empty user and password go in with the new parts, so the assignment also clears the owner's
    // old login.
    FUrl parts(protocol, host, uint16(port), path, "", "");
    *owner = parts;
    // The assignment carries over folder and name but not pathType; without this line the owner
    // would keep the type of its former path.
    owner->pathType = parts.pathType;
    return kResultOk;
}

tresult CM_COMCALL FUrl::InterfacePart::openStream(FStreamInterface** out)
{
    if (!out)
        return kInvalidArgument;
    *out = nullptr;
    // The handler is made on first use and stays with the owner, so a second call opens the same
    // handler again.
    if (!owner->attachHandler() || !owner->handler->open())
        return kResultFalse;
    FStream* stream = owner->handler->getStream();
    *out = stream ? stream->getStreamInterface() : nullptr;
    return kResultOk;
}
