/*
 * Checks how a URL is taken apart, put together, resolved, escaped, stored and opened, mostly by
 * running tables of inputs against the parts or text expected. Tests that depend on registered
 * protocols first call one shared registration step, because default ports and handlers are looked
 * up by protocol. A handler then belongs to one URL and holds the stream opened through it, which
 * the last tests follow down to real files in a scratch folder. The user and password are kept
 * apart from the URL's text, so they are checked on their own.
 */
#include "platform/url/FUrl.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNPath.h"
#include "platform/files/FNFileSystem.h"
#include "platform/url/FUrlHandler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A handler that opens nothing; it counts the handlers made.
class UrlTestHandler : public FUrlHandler
{
    CM_CLASS_UNREGISTERED(UrlTestHandler, FUrlHandler)
public:
    explicit UrlTestHandler(FUrl* url) : FUrlHandler(url) {}
    bool open() override { return false; }
    bool close() override { return false; }
};

// Runs on for the whole process, so a test compares it with a value it took beforehand, not with a
// fixed number.
int gUrlTestDeclined = 0;

// Returns null to say "not mine", which makes the registry go on to the next factory of the
// protocol.
FUrlHandler* urlTestDeclining(FUrl*)
{
    ++gUrlTestDeclined;
    return nullptr;
}

FUrlHandler* urlTestMaking(FUrl* url) { return new UrlTestHandler(url); }

// "urltest" (port 8123) with a first factory that declines and a second that makes a handler; "file".
void urlTestRegister()
{
    // Tests may run alone or in any order, so those that need the registry call this themselves,
    // and the flag keeps the registration to one per process.
    static bool done = false;
    if (!done) {
        done = true;
        // The order matters: the declining factory has to come first, or attaching a handler would
        // not have to pass it. The first port also stands: the parse cases expect 8123, not the 1
        // given with the second factory.
        registerUrlProtocol("urltest", 8123, &urlTestDeclining);
        registerUrlProtocol("urltest", 1, &urlTestMaking);
        FUrlFileHandler::registerProtocol();
    }
}

// Takes the base path type, so it gives the full text of a URL through the same call as for other
// paths.
std::string urlText(const FPath& path) { return path.getFullPathText().getText(); }

} // namespace

TEST(FUrl, ParsesItsParts)
{
    urlTestRegister();
    struct Case
    {
        const char* text;
        const char* protocol;
        const char* host;
        uint16 port;
        const char* path;
        const char* user;
        const char* password;
        const char* folder;
        const char* name;
        uint16 pathType;
        // The full text the URL gives back. It can differ from the input: blanks around it go, a
        // default port is written out, and a user and password are left off.
        const char* textForm;
    };
    // Port 0 means none is known and is not written. "urltest" without a port gets 8123, but
    // "URLTEST" gets 0, as protocols are matched by case. "h: 99x" gives 99: the blank is skipped
    // and reading stops at the x. "me@h" without a colon gives neither user nor password. For
    // "h/dir/" the closing slash makes a folder whose name is "dir" and whose own folder is
    // "://h".
    const Case cases[] = {
        {"ftp://h:8080/a/b.txt", "ftp", "h", 8080, "a/b.txt", "", "", "ftp://h:8080/a", "b.txt", FPath::kFile,
         "ftp://h:8080/a/b.txt"},
        {"  urltest://h/x  ", "urltest", "h", 8123, "x", "", "", "urltest://h:8123", "x", FPath::kFile,
         "urltest://h:8123/x"}, // the registry's default port
        {"urltest://h", "urltest", "h", 8123, "", "", "", "urltest://h:8123", "", FPath::kFolder,
         "urltest://h:8123/"},
        {"URLTEST://h/x", "URLTEST", "h", 0, "x", "", "", "URLTEST://h", "x", FPath::kFile, "URLTEST://h/x"},
        {"h/dir/", "", "h", 0, "dir/", "", "", "://h", "dir", FPath::kFolder, "://h/dir/"},
        {"ftp://me:secret@h:21/f", "ftp", "h", 21, "f", "me", "secret", "ftp://h:21", "f", FPath::kFile,
         "ftp://h:21/f"},
        {"ftp://me@h/f", "ftp", "h", 0, "f", "", "", "ftp://h", "f", FPath::kFile, "ftp://h/f"},
        {"ftp://h: 99x/f", "ftp", "h", 99, "f", "", "", "ftp://h:99", "f", FPath::kFile, "ftp://h:99/f"},
        {"ftp://h:/f", "ftp", "h", 0, "f", "", "", "ftp://h", "f", FPath::kFile, "ftp://h/f"},
        {"ftp://h:65535/f", "ftp", "h", 65535, "f", "", "", "ftp://h:65535", "f", FPath::kFile, "ftp://h:65535/f"},
        // A port outside 16 bits names no server (not the port modulo 65536).
        {"ftp://h:65537/f", "ftp", "", 0, "f", "", "", "ftp://", "f", FPath::kFile, "ftp:///f"},
        {"ftp://h:99999999999999/f", "ftp", "", 0, "f", "", "", "ftp://", "f", FPath::kFile, "ftp:///f"},
        {"file:///C:/dir/x.txt", "file", "", 0, "C:/dir/x.txt", "", "", "file:///C:/dir", "x.txt", FPath::kFile,
         "file:///C:/dir/x.txt"},
    };
    for (const Case& c : cases) {
        FUrl url(c.text);
        EXPECT_STREQ(url.getProtocol().getText(), c.protocol) << c.text;
        EXPECT_STREQ(url.getHost().getText(), c.host) << c.text;
        EXPECT_EQ(url.getPort(), c.port) << c.text;
        EXPECT_STREQ(url.getPath().getText(), c.path) << c.text;
        EXPECT_STREQ(url.getUser().getText(), c.user) << c.text;
        EXPECT_STREQ(url.getPassword().getText(), c.password) << c.text;
        EXPECT_STREQ(url.getFolderText().getText(), c.folder) << c.text;
        EXPECT_STREQ(url.getNameText().getText(), c.name) << c.text;
        EXPECT_EQ(url.getPathType(), c.pathType) << c.text;
        EXPECT_EQ(urlText(url), c.textForm) << c.text;
    }

    // A text without "://" keeps the protocol; parts it does not give stay as they were.
    FUrl kept("ftp://h/a/b");
    // "other:7" has a host and a port but no slash, so those two are replaced and the path "a/b"
    // stays.
    kept.setUrlText("other:7");
    EXPECT_STREQ(kept.getProtocol().getText(), "ftp");
    EXPECT_STREQ(kept.getHost().getText(), "other");
    EXPECT_EQ(kept.getPort(), 7);
    EXPECT_STREQ(kept.getPath().getText(), "a/b");
}

TEST(FUrl, ReferencesResolveAgainstTheUrl)
{
    urlTestRegister();
    struct Case
    {
        const char* reference;
        const char* resolved; // null: refused, the URL unchanged
    };
    // The last segment, "d;p?q", is what a plain relative name replaces, so "g" lands in "b/c/".
    // The ";p" is part of that segment and the query is kept as part of the path.
    const char* base = "ftp://a/b/c/d;p?q";
    // A fragment is dropped: "g#s" gives "g". "?y" replaces only the query, and an empty reference
    // keeps it. Extra ".." stop at the root: "../../../g" removes c, then b, then nothing. Dots
    // within a query stay, as in "g?y/./x". An empty segment counts as one, so in "x//./..//y" the
    // ".." removes the empty one after x and leaves "x//y". A full URL replaces the base, yet its
    // dot segments are removed as well.
    const Case cases[] = {
        {"g", "ftp://a/b/c/g"},
        {"next.html", "ftp://a/b/c/next.html"},
        {"./g", "ftp://a/b/c/g"},
        {"g/", "ftp://a/b/c/g/"},
        {"/g", "ftp://a/g"},
        {"//g", "ftp://g/"},
        {"//h/p", "ftp://h/p"},
        {"?y", "ftp://a/b/c/d;p?y"},
        {"g?y", "ftp://a/b/c/g?y"},
        {"#s", "ftp://a/b/c/d;p?q"},
        {"g#s", "ftp://a/b/c/g"},
        {";x", "ftp://a/b/c/;x"},
        {"", "ftp://a/b/c/d;p?q"},
        {".", "ftp://a/b/c/"},
        {"..", "ftp://a/b/"},
        {"../g", "ftp://a/b/g"},
        {"../..", "ftp://a/"},
        {"../../../g", "ftp://a/g"},
        {"/./g", "ftp://a/g"},
        {"/../g", "ftp://a/g"},
        {"g.", "ftp://a/b/c/g."},
        {"g/../h", "ftp://a/b/c/h"},
        {"./g/.", "ftp://a/b/c/g/"},
        {"../../../../g", "ftp://a/g"},
        {"./../g", "ftp://a/b/g"},
        {"g/./h", "ftp://a/b/c/g/h"},
        {"g;x=1/./y", "ftp://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "ftp://a/b/c/y"},
        {"g?y/./x", "ftp://a/b/c/g?y/./x"},
        {".g", "ftp://a/b/c/.g"},
        {"g..", "ftp://a/b/c/g.."},
        {"..g", "ftp://a/b/c/..g"},
        {"/a/b/c/./../../g", "ftp://a/a/g"},
        {"mid/content=5/../6", "ftp://a/b/c/mid/6"},
        {"g/..", "ftp://a/b/c/"},
        {"/..", "ftp://a/"},
        {"x//./..//y", "ftp://a/b/c/x//y"},
        {"  g  ", "ftp://a/b/c/g"},
        {"http://x:81/y", "http://x:81/y"},
        {"urltest://x/y/../z", "urltest://x:8123/z"},
        {"mailto:someone", nullptr},
    };
    for (const Case& c : cases) {
        FUrl url(base);
        // The return value and the text are both checked, since a refused reference must leave the
        // URL just as it was, not half changed.
        EXPECT_EQ(url.resolveReference(c.reference), c.resolved != nullptr) << c.reference;
        EXPECT_EQ(urlText(url), c.resolved ? c.resolved : base) << c.reference;
    }

    // The same server keeps the port, user and password; another server has none of them.
    FUrl login("ftp://me:pw@a:2121/dir/x");
    login.resolveReference("y");
    EXPECT_EQ(urlText(login), "ftp://a:2121/dir/y");
    EXPECT_STREQ(login.getUser().getText(), "me");
    // Only the protocol is carried over here. Keeping the login would hand one server's password
    // to another.
    login.resolveReference("//other/z");
    EXPECT_EQ(urlText(login), "ftp://other/z");
    EXPECT_STREQ(login.getUser().getText(), "");
    EXPECT_STREQ(login.getPassword().getText(), "");
}

// A long relative path of "." and ".." segments resolves in one pass: the bytes moved grow with it.
TEST(FUrl, DotSegmentsOfALongPathAreRemovedInOnePass)
{
    urlTestRegister();
    // Returns the bytes copied while resolving a reference of n rounds, so that growth is judged
    // by counted work and not by time.
    auto work = [](int32_t n) {
        std::string reference;
        for (int32_t i = 0; i < n; ++i)
            reference += "seg/./gone/../";
        reference += "end";
        FUrl url("ftp://a/b/c");
        // Read only after the reference and the URL are built, so that their own copying is not
        // counted.
        const int64_t before = cmBytesCopied();
        EXPECT_TRUE(url.resolveReference(reference.c_str()));
        const int64_t moved = cmBytesCopied() - before;
        std::string expected = "ftp://a/b/";
        for (int32_t i = 0; i < n; ++i)
            expected += "seg/";
        EXPECT_EQ(urlText(url), expected + "end");
        return moved;
    };
    std::string shown;
    // Moving the rest of the path for each segment removed would make the bytes grow with the
    // square of n and fail this check.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 500, 10, shown)) << shown;
}

TEST(FUrl, EscapingAndUnescaping)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Since finished escapes stay, escaping a text twice gives the same as escaping it once. In "%
    // 20" the percent is followed by a blank, so it becomes "%25", the blank becomes "%20" and the
    // digits stay: "%25%2020".
    const Case escapes[] = {
        {"a b", "a%20b"},     {"\n", "%0a"},   {"%", "%25"}, {"\xE9", "%e9"},
        {"-./&+=?_~Az09", "-./&+=?_~Az09"}, {":@#", "%3a%40%23"},
        // Escapes already made stay; a "%" that two hexadecimal digits do not follow is escaped.
        {"My%20Song.fxp", "My%20Song.fxp"}, {"caf%C3%A9", "caf%C3%A9"}, {"a%b", "a%25b"}, {"100%", "100%25"},
        {"%2", "%252"}, {"%zz", "%25zz"}, {"% 20", "%25%2020"},
    };
    for (const Case& c : escapes) {
        // The text is changed in place, so each case works on its own copy.
        CmCString text(c.in);
        FUrl::escape(text);
        EXPECT_STREQ(text.getText(), c.out) << c.in;
    }
    // A part of a URL keeps only the unreserved bytes and those it is told to keep.
    struct Component
    {
        const char* in;
        const char* kept;
        const char* out;
    };
    // Null and an empty list both mean that nothing beyond the unreserved bytes is kept.
    // Separators such as "/", "+", "&" and "=", which escaping a whole URL leaves alone, are
    // escaped here, so they cannot be read as the URL's own structure.
    const Component components[] = {
        {"a@b.c?cc=d&e", "@", "a@b.c%3fcc%3dd%26e"},
        {"a@b.c", nullptr, "a%40b.c"},
        {"Tool 1/2+3", "", "Tool%201%2f2%2b3"},
        {"-._~Az09", nullptr, "-._~Az09"},
        {"\r\n%", "", "%0d%0a%25"},
    };
    for (const Component& c : components) {
        CmCString text(c.in);
        FUrl::escapeComponent(text, c.kept);
        EXPECT_STREQ(text.getText(), c.out) << c.in;
    }
    struct Unescape
    {
        const char* in;
        const char* out;
        bool wellFormed;
    };
    // Decoding is a single pass: "%2541" becomes "%41", not "A". A bad escape makes the result
    // false, but the rest is still decoded. A digit that is missing or not hexadecimal counts as
    // 0, so "%4" and "%4g" give 0x40, "@". A zero byte is left out, as it would end the text
    // early: "%00a" gives "a".
    const Unescape unescapes[] = {
        {"%e9", "\xE9", true}, {"%E9", "\xE9", true}, {"%2541", "%41", true},       {"a%zzb", "ab", false},
        {"x%4", "x@", false},  {"x%", "x", false},    {"My%20Files", "My Files", true}, {"%4g", "@", false},
        {"%00a", "a", true},
    };
    for (const Unescape& c : unescapes) {
        CmCString text(c.in);
        EXPECT_EQ(FUrl::unescape(text), c.wellFormed) << c.in;
        EXPECT_STREQ(text.getText(), c.out) << c.in;
    }
}

TEST(FUrl, AscendDescendAndEquality)
{
    struct Case
    {
        const char* path;
        bool ascends;
        const char* after;
    };
    // A closing slash does not count as a level of its own: "a/b/" goes up to "a/", just as
    // "a/b/c" goes up to "a/b/".
    const Case cases[] = {{"a/b/", true, "a/"}, {"a/b/c", true, "a/b/"}, {"a", true, ""}, {"", false, ""}};
    for (const Case& c : cases) {
        FUrl url("ftp", "h", 21, c.path, "", "");
        EXPECT_EQ(url.ascend(), c.ascends) << c.path;
        EXPECT_STREQ(url.getPath().getText(), c.after) << c.path;
        // Holds for the empty path too, where ascending fails: an empty path is the root folder.
        EXPECT_EQ(url.getPathType(), FPath::kFolder) << c.path;
    }
    FUrl down("ftp", "h", 21, "a", "", "");
    // The path "a" has no closing slash, so one is put in before the new name. A folder gets its
    // own closing slash, and the file added next needs no second one.
    down.descend("x", FPath::kFolder);
    EXPECT_STREQ(down.getPath().getText(), "a/x/");
    down.descend("f.txt", FPath::kFile);
    EXPECT_STREQ(down.getPath().getText(), "a/x/f.txt");
    EXPECT_EQ(urlText(down), "ftp://h:21/a/x/f.txt");
    EXPECT_FALSE(down.isRoot());

    FUrl a("ftp://u:p@h/x"), b("ftp://u:p@h/x"), otherUser("ftp://v:p@h/x");
    FPath plain("x", "ftp://h", FPath::kFile);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&otherUser)); // the user counts, though the texts are the same
    EXPECT_EQ(urlText(a), urlText(otherUser));
    // A path that is not a URL is never equal to this one, although it is made from the same
    // folder and name.
    EXPECT_FALSE(a.isEqual(&plain));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(FUrl, HandlersComeFromTheRegistry)
{
    urlTestRegister();
    // The count is taken before the attach, since other tests may already have passed the
    // declining factory.
    int declinedBefore = gUrlTestDeclined;
    FUrl url("urltest://h/x");
    EXPECT_TRUE(url.attachHandler()); // past the factory that declines
    EXPECT_EQ(gUrlTestDeclined, declinedBefore + 1);
    ASSERT_NE(url.getHandler(), nullptr);
    EXPECT_EQ(url.getHandler()->getUrl(), &url);
    FUrlHandler* first = url.getHandler();
    EXPECT_TRUE(url.attachHandler());
    // The handler is not replaced by a second attach, so pointers to it stay good.
    EXPECT_EQ(url.getHandler(), first); // kept

    // A handler points back to its URL. Sharing one between two URLs would leave the copy's
    // handler pointing at the original.
    FUrl copy(url); // a copy attaches its own
    ASSERT_NE(copy.getHandler(), nullptr);
    EXPECT_NE(copy.getHandler(), first);
    EXPECT_EQ(copy.getHandler()->getUrl(), &copy);

    FUrl plain("ftp://h/x"), upper("URLTEST://h/x");
    // Nothing is registered for "ftp", and "URLTEST" does not match "urltest", so both stay
    // without a handler.
    for (FUrl* none : {&plain, &upper}) {
        EXPECT_FALSE(none->attachHandler()) << urlText(*none);
        EXPECT_EQ(none->getHandler(), nullptr);
    }
    plain = url; // assignment attaches one for the new protocol
    EXPECT_NE(plain.getHandler(), nullptr);
    FUrl bare("ftp://h/y");
    plain = bare; // and lets it go when the source has none
    EXPECT_EQ(plain.getHandler(), nullptr);
}

TEST(FUrl, PathInterfaceGivesTheUrlText)
{
    struct Case
    {
        size_t pathLength;
        bool fits;
    };
    // "ftp://h/" is 8 characters: the text fits a caller's 1,024 characters up to 1,023 of them.
    for (const Case& c : {Case{3, true}, Case{400, true}, Case{1015, true}, Case{1016, false}}) {
        std::string path(c.pathLength, 'p');
        FUrl url("ftp", "h", 0, path.c_str(), "", "");
        // Filled with "#" so that an empty result proves the closing zero was written: a text that
        // does not fit leaves an empty string, not a cut one.
        std::string buffer(1024, '#');
        tresult result = url.getPathInterface()->getFullPath(&buffer[0]);
        EXPECT_EQ(result, c.fits ? kResultOk : kResultFalse) << c.pathLength;
        EXPECT_EQ(std::string(buffer.c_str()), c.fits ? "ftp://h/" + path : "") << c.pathLength;
    }
}

// An archive of a given version tag that reads and writes only the stream.
class UrlTestArchive : public FArchive
{
public:
    // The tag is set by hand so that the same bytes can be read as either version.
    UrlTestArchive(FStream* stream, bool writing, int32 version) : FArchive(stream, writing) { tag = version; }
    // Objects and class headers are refused: the URL is expected to store itself as plain values
    // in the stream.
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

TEST(FUrl, BinaryFormKeepsNoPassword)
{
    urlTestRegister();
    FUrl out("http", "h", 8080, "a/b.txt", "joe", "secret");
    auto stream = cmNew<FMemoryStream>();
    {
        UrlTestArchive writer(stream, true, 1);
        EXPECT_TRUE(out.save(writer));
    }
    // Copied with its length, since the stored form may hold zero bytes. The copy also supplies
    // the cuts further down.
    std::string stored(reinterpret_cast<char*>(stream->getData()), size_t(stream->getSize()));
    EXPECT_EQ(stored.find("secret"), std::string::npos);

    // Both versions read the same bytes. Under tag 0 the stored user is not taken over and ends up
    // empty.
    for (int32 version : {0, 1}) {
        stream->rewind();
        // Starts with other parts, so that one the load failed to replace would show.
        FUrl in("x://old/y");
        UrlTestArchive reader(stream, false, version);
        EXPECT_TRUE(in.load(reader)) << version;
        EXPECT_STREQ(in.getFullPathText().getText(), "http://h:8080/a/b.txt") << version;
        EXPECT_STREQ(in.getNameText().getText(), "b.txt") << version;
        EXPECT_STREQ(in.getUser().getText(), version ? "joe" : "") << version;
        EXPECT_STREQ(in.getPassword().getText(), "") << version;
    }

    // Every cut of the stored form fails the load.
    for (size_t cut = 0; cut < stored.size(); ++cut) {
        auto truncated = cmNew<FMemoryStream>();
        truncated->write(stored.data(), int64(cut));
        // Writing leaves the position at the end, where a load would fail whatever the cut was.
        truncated->rewind();
        FUrl broken("");
        UrlTestArchive reader(truncated, false, 1);
        EXPECT_FALSE(broken.load(reader)) << cut;
    }
}

TEST(FUrl, AttributeFormKeepsNoPassword)
{
    urlTestRegister();
    struct Case
    {
        const char* user;
        const char* members;
    };
    // The names are compared in order, so this also proves that no password member is written, and
    // that an empty user gets no member at all.
    for (const Case& c : {Case{"joe", "Protocol Host Port File User"}, Case{"", "Protocol Host Port File"}}) {
        FUrl out("http", "h", 81, "dir/", c.user, "secret");
        auto attributes = cmNew<FAttributes>();
        EXPECT_TRUE(out.storeAttributes(*attributes));
        std::string names;
        for (int32 i = 0; i < attributes->countMembers(); ++i)
            names += std::string(i ? " " : "") + attributes->memberAt(i)->getID();
        EXPECT_EQ(names, c.members);

        // Each part starts with a value of its own. The password "p" has to be cleared, not left
        // over, when the attributes do not have one.
        FUrl in("other", "o", 1, "x", "u", "p");
        EXPECT_TRUE(in.restoreAttributes(*attributes));
        EXPECT_STREQ(in.getFullPathText().getText(), "http://h:81/dir/");
        EXPECT_EQ(in.getPathType(), FPath::kFolder);
        EXPECT_STREQ(in.getUser().getText(), c.user);
        EXPECT_STREQ(in.getPassword().getText(), "") << "a missing member reads as empty";
    }
}

TEST(FUrl, FileUrlsAndNativePathsConvert)
{
    urlTestRegister();
    FUrl url("file:///D:/My%20Files/x.txt");
    // The conversion returns a new object that the caller owns, and adopt takes over that
    // reference without adding another.
    auto native = CmRef<FNPath>::adopt(FUrl::toNativePath(&url));
    ASSERT_TRUE(native);
    EXPECT_STREQ(native->getFullPathText().getText(), "D:\\My Files\\x.txt");
    EXPECT_EQ(native->getPathType(), FPath::kFile);

    auto back = CmRef<FUrl>::adopt(FUrl::fromNativePath(native));
    ASSERT_TRUE(back);
    // The blank is not escaped on the way back, so a round trip keeps the file but not the exact
    // text of the first URL.
    EXPECT_STREQ(back->getFullPathText().getText(), "file:///D:/My Files/x.txt");
    EXPECT_STREQ(back->getNameText().getText(), "x.txt");

    FUrl other("http://h/x");
    FUrl malformed("file:///D:/a%zz");
    // Each conversion returns null for what it cannot use: another protocol, a malformed escape, a
    // path of the wrong kind or no path at all.
    EXPECT_EQ(FUrl::toNativePath(&other), nullptr);
    EXPECT_EQ(FUrl::toNativePath(&malformed), nullptr);
    EXPECT_EQ(FUrl::toNativePath(native), nullptr);
    EXPECT_EQ(FUrl::fromNativePath(&url), nullptr);
    EXPECT_EQ(FUrl::toNativePath(nullptr), nullptr);
}

TEST(FUrl, ComponentInterface)
{
    urlTestRegister();
    auto url = cmNew<FUrl>("");
    FUrlInterface* face = nullptr;
    // A successful query adds a reference, which the release of this interface gives back.
    ASSERT_EQ(url->queryInterface(FUrlInterface::iid.bytes(), reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_EQ(face->setUrlText("http://h:8080/a"), kResultOk);
    char buffer[1024];
    EXPECT_EQ(face->getUrlText(buffer), kResultOk);
    EXPECT_STREQ(buffer, "http://h:8080/a");
    // Setting parts trims the blanks but takes port 0 as it stands. Parsing the same text would
    // have filled in 8123.
    EXPECT_EQ(face->setParts("urltest", " h ", 0, " dir/ "), kResultOk);
    EXPECT_STREQ(url->getFullPathText().getText(), "urltest://h/dir/") << "no default port";
    EXPECT_EQ(url->getPathType(), FPath::kFolder);

    // A pointer that is not null and must not be used, so that the null check shows a failed open
    // clears the caller's variable.
    FStreamInterface* stream = reinterpret_cast<FStreamInterface*>(1);
    EXPECT_EQ(face->openStream(nullptr), kInvalidArgument);
    EXPECT_EQ(face->openStream(&stream), kResultFalse) << "the test handler opens nothing";
    EXPECT_EQ(stream, nullptr);
    face->setParts("ftp", "h", 0, "x");
    EXPECT_EQ(face->openStream(&stream), kResultFalse) << "the assignment dropped the handler; ftp has none";
    face->release();

    // The host class registry hands components a new URL.
    runHostClassRegistrations();
    FInterface* made = getHostClassInstance(FUrlInterface::iid.bytes());
    ASSERT_NE(made, nullptr);
    auto madeUrl = static_cast<FUrlInterface*>(made);
    EXPECT_EQ(madeUrl->getUrlText(buffer), kResultOk);
    // A new URL has no protocol, host or path, which leaves only the separator.
    EXPECT_STREQ(buffer, "://");
    madeUrl->release();
}

class FileUrlTest : public filetest::ScratchFolder
{
protected:
    // A "file" URL of a file in the scratch folder, with the blank of its folder escaped.
    CmRef<FUrl> fileUrl(const std::string& relative)
    {
        std::string text = at(relative);
        for (char& c : text)
            if (c == '\\')
                c = '/';
        // Backslashes are turned into slashes before this, because escaping leaves only slashes as
        // they are. A drive's colon becomes "%3a", so opening the file depends on the path being
        // unescaped again.
        CmCString escaped(text.c_str());
        FUrl::escape(escaped);
        return cmNew<FUrl>(("file:///" + std::string(escaped.getText())).c_str());
    }
    FNFileSystem* fs = FNFileSystem::instance();
};

TEST_F(FileUrlTest, NativeFileSystemOpensFileUrlsForReading)
{
    urlTestRegister();
    CreateDirectoryA(at("My Files").c_str(), nullptr);
    writeFile("My Files\\a.txt", "url content");
    auto url = fileUrl("My Files\\a.txt");

    FStream* stream = fs->openStream(url, kStreamRead, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(url->getHandler()->getStream(), stream);
    // The length of "url content", known before anything is read.
    EXPECT_EQ(url->getHandler()->getContentLength(), 11);
    // Zeroed because the read delivers the 11 bytes without a closing zero. The untouched rest
    // ends the string.
    char text[32] = {};
    EXPECT_EQ(stream->read(text, sizeof text), 11);
    EXPECT_STREQ(text, "url content");
    EXPECT_TRUE(fs->closeStream(stream)); // the caller's reference; the handler keeps its own
    // The handler's own reference is still there after the caller's is closed, so this first close
    // has something to do.
    EXPECT_TRUE(url->getHandler()->close());
    EXPECT_FALSE(url->getHandler()->close()); // nothing left to close
    EXPECT_EQ(url->getHandler()->getStream(), nullptr);

    // Opened again after closing; the URL's end releases the stream it holds.
    FStream* again = fs->openStream(url, kStreamRead | kStreamShareRead, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(fs->closeStream(again));

    struct Case
    {
        const char* what;
        CmRef<FUrl> url;
        int32 mode;
    };
    // The write case names a file that exists, so the mode alone is the reason it is refused. The
    // last path climbs above its root and ends in a Windows device name.
    const Case refused[] = {
        {"for writing", fileUrl("My Files\\a.txt"), kStreamWrite},
        {"missing file", fileUrl("My Files\\none.txt"), kStreamRead},
        {"no handler", cmNew<FUrl>("ftp://h/a.txt"), kStreamRead},
        {"unsafe path", cmNew<FUrl>("file:///C:/x/../../CON"), kStreamRead},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(fs->openStream(c.url, c.mode, nullptr), nullptr) << c.what;
    }
    EXPECT_EQ(fs->openUrlStream(nullptr), nullptr);
}
