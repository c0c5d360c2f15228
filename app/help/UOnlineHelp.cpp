/*
 * Turns help keys into pages of compiled help files and opens manuals. loadHelpMap creates the one
 * process-wide object, reads the map text into the key map and the file list, then swaps in file
 * names of the language in use. showTopic looks a key up, picks the file from the topic's "[n]"
 * prefix and calls the viewer. That number is a position in helpFiles, so the order of the array
 * must not change while the map is in use. openManual works without the object.
 */
#include "app/help/UOnlineHelp.h"

#include "app/help/UHelpViewer.h"
#include "core/CmByteBuffer.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNShell.h"
#include "platform/files/FWholeFile.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace uonlinehelp_detail {

UOnlineHelp* processHelp = nullptr;
int32 shownFileIndex = -1;

FTerminator helpTerminator(&UOnlineHelp::releaseInstance, "UOnlineHelp");

const char* const kMissingManual = "Could not find the manual !\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == 0; }

// The two-letter code of the language in use when help files and manuals have their own for it; else null.
const char* localCode()
{
    const char* code = getLanguageCode(CmLanguage::getLanguage());
    return code && code[0] && std::strcmp(code, "us") != 0 ? code : nullptr;
}

// A topic names a page inside its help file: no way out of it ("..", a drive, a share or a protocol), no
// control characters.
bool isSafeTopic(const char* topic)
{
    if (!topic[0] || (topic[0] == '/' && topic[1] == '/') || (topic[0] == '\\'))
        return false;
    const char* segment = topic;
    for (const char* p = topic;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0 || c == '/' || c == '\\' || c == '#' || c == '?') {
            // Only a segment of exactly two dots is refused: "a/../b.htm" fails at the second
            // slash, where p - segment is 2, while "a..b.htm" is one longer segment and passes.
            if (p - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return false;
            if (c == 0)
                return true;
            if (c == '#' || c == '?')
                return true; // an anchor or query follows the page
            segment = p + 1;
        } else if (c < 32 || c == ':') {
            return false;
        }
    }
}

// The file of the folder with the type's extension as a native path; empty when it does not fit.
std::string typedFilePath(const FNPath& folder, const char* name, const FFileType& type, bool replaceExtension)
{
    FNPath file(folder);
    file.descend(name, FPath::kFile);
    file.setFileType(type);
    file.applyFileTypeExtension(replaceExtension);
    // Zeroed, so that a path that is not written comes back as an empty string, which fileExists
    // and showTopic test for.
    char native[FNPath::kMaxNativePath] = {};
    file.getNativePath(native);
    return native;
}

bool fileExists(const std::string& path)
{
    if (path.empty())
        return false;
    FNPath file(path.c_str(), FPath::kFile);
    return FNFileSystem::instance()->exists(&file);
}

HWND ownerWindow()
{
    UController* ui = UController::getInstance();
    return ui ? ui->getFrameWindow() : nullptr;
}

} // namespace uonlinehelp_detail

namespace uoh = uonlinehelp_detail;

UOnlineHelp::UOnlineHelp()
    : helpFolder(FPath::kFolder), helpMap(kMapBuckets), helpFiles(0, 10), helpCookie(0)
{
    helpMap.setOwnership(CmContainer::kOwnsElements);
    helpFiles.setOwnership(CmContainer::kOwnsElements);
    helpCookie = UHelpViewer::calls().initialize();
}

UOnlineHelp::~UOnlineHelp()
{
    helpMap.removeAll();
    // The windows close before the viewer ends, and the cookie handed back must be the one
    // initialize gave.
    UHelpViewer::calls().closeAll();
    UHelpViewer::calls().uninitialize(helpCookie);
}

UOnlineHelp* UOnlineHelp::getInstance() { return uoh::processHelp; }

int32 UOnlineHelp::getShownFileIndex() { return uoh::shownFileIndex; }

bool UOnlineHelp::releaseInstance()
{
    UOnlineHelp* help = uoh::processHelp;
    // Cleared before the reference is dropped, so that getInstance answers null while the
    // destructor runs.
    uoh::processHelp = nullptr;
    uoh::shownFileIndex = -1;
    if (help)
        help->decRef();
    return true;
}

const FFileType& UOnlineHelp::getHelpFileType()
{
    static const FFileType type("Help File", "chm ", "chm", "chm", "chm", nullptr);
    return type;
}

const FFileType& UOnlineHelp::getManualFileType()
{
    static const FFileType type("PDF File", "PDF ", "pdf", "pdf", "pdf", nullptr);
    return type;
}

bool UOnlineHelp::loadHelpMap()
{
    CmCString program;
    if (!FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program)) {
        // Even without a program folder the object is created: showTopic can then tell the user
        // that the manual is missing, where a null instance would make the help button do nothing.
        if (!uoh::processHelp)
            uoh::processHelp = new UOnlineHelp();
        return false;
    }
    FNPath folder(program.text(), FPath::kFolder);
    folder.descend("Help", FPath::kFolder);
    return loadHelpMap(folder);
}

bool UOnlineHelp::loadHelpMap(const FNPath& folder)
{
    if (!uoh::processHelp)
        uoh::processHelp = new UOnlineHelp();
    FNPath path(folder);
    path.descend("help map.txt", FPath::kFile);
    CmByteBuffer text;
    const FWholeFile::Result read =
        FWholeFile::readFile(*FNFileSystem::instance(), path, FWholeFile::kDataFileLimit, text);
    // A map that does not read whole, one past the bound among them, counts as one that cannot be opened:
    // the previous map stays.
    if (read != FWholeFile::kRead && read != FWholeFile::kEmpty)
        return false;
    UOnlineHelp* help = uoh::processHelp;
    // Folder and map are replaced only after a good read, so a failed one leaves both as they
    // were. An empty file is a good read too and gives an empty map.
    help->helpFolder = folder;
    bool whole = help->readHelpMap(reinterpret_cast<const char*>(text.data), int32(text.fill));
    // Needs the declared names and the new folder, so it runs after the parsing, even when a bad
    // topic cut that short.
    help->useLocalisedFiles();
    return whole;
}

// Scans the text once, item by item: blanks and line ends are skipped, "//" comments dropped,
// "<name>" adds a help file and "key: topic" adds an entry for the file declared last. After
// "<guide>" as the first file, the line "intro : start.htm" is stored as key "intro" with topic
// "[0]start.htm". Entries before the first declaration get no prefix and so belong to file 0.
bool UOnlineHelp::readHelpMap(const char* text, int32 length)
{
    helpMap.removeAll();
    helpFiles.removeAll();
    if (!text)
        length = 0;
    // Holds the "[n]" of the file declared last; 16 bytes take the longest 32-bit number with its
    // brackets and the ending zero.
    char prefix[16] = {};
    int32 pos = 0;
    while (pos < length) {
        while (pos < length && (uoh::isBlank(text[pos]) || uoh::isLineEnd(text[pos])))
            ++pos;
        if (pos >= length)
            break;
        int32 end = pos;
        while (end < length && !uoh::isLineEnd(text[end]))
            ++end;
        if (text[pos] == '/' && pos + 1 < end && text[pos + 1] == '/') {
            pos = end; // a comment
            continue;
        }
        if (text[pos] == '<') {
            int32 close = pos + 1;
            while (close < end && text[close] != '>')
                ++close;
            if (close >= end) {
                pos = end; // no declaration
                continue;
            }
            int32 nameEnd = close;
            while (nameEnd > pos + 1 && uoh::isBlank(text[nameEnd - 1]))
                --nameEnd;
            const int32 nameLength = nameEnd - (pos + 1);
            if (nameLength > 0 && nameLength <= kMaxEntryLength) {
                helpFiles.add(new CmString(text + pos + 1, nameLength));
                std::snprintf(prefix, sizeof prefix, "[%d]", int(helpFiles.getCount() - 1));
            }
            pos = close + 1; // what follows the declaration starts a new entry
            continue;
        }
        int32 colon = pos;
        while (colon < end && text[colon] != ':')
            ++colon;
        if (colon >= end) {
            pos = end;
            continue;
        }
        int32 keyEnd = colon;
        while (keyEnd > pos && uoh::isBlank(text[keyEnd - 1]))
            --keyEnd;
        int32 topic = colon + 1;
        while (topic < end && uoh::isBlank(text[topic]))
            ++topic;
        int32 topicEnd = end;
        while (topicEnd > topic && uoh::isBlank(text[topicEnd - 1]))
            --topicEnd;
        // The key ended at the first ':', so "a: b:c" leaves "b:c" as the topic and ends the
        // reading here, ahead of the length checks below.
        if (std::memchr(text + topic, ':', size_t(topicEnd - topic)))
            return false;
        const int32 keyStart = pos;
        const int32 keyLength = keyEnd - keyStart;
        const int32 topicLength = topicEnd - topic;
        // Moved on before the checks, so that a skipped entry is not read again.
        pos = end;
        if (keyLength <= 0 || topicLength <= 0 || keyLength > kMaxEntryLength || topicLength > kMaxEntryLength)
            continue;
        // The reference frees the key when a duplicate is skipped; detach hands it to the map once
        // the entry is taken.
        auto key = CmRef<CmString>::adopt(new CmString(text + keyStart, keyLength));
        if (helpMap.findAssociation(key.get()))
            continue; // the first entry of a key stays
        std::string stored(prefix);
        stored.append(text + topic, size_t(topicLength));
        helpMap.insert(key.detach(), new CmString(stored.c_str(), int32(stored.size())));
        // The buckets grow with the entries, so that a bucket holds a few of them whatever the map's size.
        if (helpMap.getCount() > 2 * helpMap.getSize())
            (void)helpMap.rehash(4 * helpMap.getCount() + 1);
    }
    return true;
}

// Tries each declared file with the language code appended: with the code "de", "guide" becomes
// "guide_de" if that help file exists in helpFolder, and otherwise keeps its name. The text is
// changed inside the stored string, so the element keeps its index and the prefixes in the map
// still fit.
void UOnlineHelp::useLocalisedFiles()
{
    const char* code = uoh::localCode();
    if (!code)
        return;
    for (int32 i = 0; i < helpFiles.getCount(); ++i) {
        CmString* name = static_cast<CmString*>(helpFiles.at(i));
        std::string local = std::string(name->text()) + "_" + code;
        if (!FNPath::isSafeComponent(local.c_str()))
            continue;
        if (uoh::fileExists(uoh::typedFilePath(helpFolder, local.c_str(), getHelpFileType(), true)))
            *static_cast<CmCString*>(name) = local.c_str();
    }
}

const char* UOnlineHelp::findTopic(const char* key) const
{
    if (!key)
        return nullptr;
    // The dictionary is searched with a string object, so the key is wrapped in one. The text
    // answered belongs to the map and must not be kept past the next readHelpMap.
    CmString lookup(key);
    CmString* topic = static_cast<CmString*>(helpMap.lookup(&lookup));
    return topic ? topic->text() : nullptr;
}

const char* UOnlineHelp::getHelpFile(int32 index) const
{
    if (index < 0 || index >= helpFiles.getCount())
        return nullptr;
    return static_cast<CmString*>(helpFiles.at(index))->text();
}

bool UOnlineHelp::showTopic(const char* key)
{
    if (!key)
        key = "";
    UController* ui = UController::getInstance();
    const int32 all = UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl;
    if (ui && (ui->getModifiers() & all) == all) {
        UAlert::show(key);
        return true;
    }
    if (helpFiles.getCount() == 0) {
        UAlert::show(CmTranslation::translate(uoh::kMissingManual));
        return false;
    }
    const char* topic = findTopic(key);
    // A topic without a prefix uses file 0, and so does a key the map lacks.
    int32 index = 0;
    if (topic && topic[0] == '[') {
        if (const char* close = std::strchr(topic, ']')) {
            index = std::atoi(topic + 1);
            // The number is forced into the list: with two files, "[5]page.htm" opens file 1. The
            // list is not empty at this point, so getHelpFile finds a name for the result.
            if (index < 0)
                index = 0;
            if (index >= helpFiles.getCount())
                index = helpFiles.getCount() - 1;
            topic = close + 1;
        }
    }
    const char* name = getHelpFile(index);
    if (!FNPath::isSafeComponent(name))
        return false;
    const std::string file = uoh::typedFilePath(helpFolder, name, getHelpFileType(), true);
    if (file.empty())
        return false;
    const UHelpViewerCalls& viewer = UHelpViewer::calls();
    // Open windows are closed only when the file changes; another page of the same file leaves
    // them open.
    if (index != uoh::shownFileIndex) {
        viewer.closeAll();
        uoh::shownFileIndex = index;
    }
    // A mapped key ends in this block, even one named "toc" or "index"; those two words get their
    // meaning below only when the map has no entry for them.
    if (topic) {
        if (!uoh::isSafeTopic(topic))
            return false;
        viewer.displayTopic(uoh::ownerWindow(), (file + "::" + topic).c_str());
        return true;
    }
    if (std::strcmp(key, "toc") == 0) {
        viewer.displayContents(uoh::ownerWindow(), file.c_str());
        return true;
    }
    if (std::strcmp(key, "index") == 0) {
        viewer.displayIndex(uoh::ownerWindow(), file.c_str());
        return true;
    }
    return false;
}

bool UOnlineHelp::openManual(const char* name)
{
    CmCString program;
    if (!FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program))
        return false;
    FNPath folder(program.text(), FPath::kFolder);
    folder.descend("documentation", FPath::kFolder);
    return openManual(folder, name);
}

bool UOnlineHelp::openManual(const FNPath& folder, const char* name)
{
    if (!FNPath::isSafeComponent(name))
        return false;
    const FFileType& type = getManualFileType();
    // Stays empty when there is no language code or the local name is refused; fileExists then
    // answers false and the plain name is taken.
    std::string path;
    if (const char* code = uoh::localCode()) {
        const std::string local = std::string(name) + "_" + code;
        if (FNPath::isSafeComponent(local.c_str()))
            path = uoh::typedFilePath(folder, local.c_str(), type, false);
    }
    if (!uoh::fileExists(path))
        path = uoh::typedFilePath(folder, name, type, false);
    if (!uoh::fileExists(path)) {
        std::string message(CmTranslation::translate(uoh::kMissingManual));
        UAlert::show((message + path).c_str());
        return false;
    }
    CmCString folderText;
    FNPath(path.c_str(), FPath::kFile).getFolder(folderText);
    // ShellExecute reports success with a value above 32. The folder passed along is that of the
    // manual found, local or plain.
    return FNShell::calls().execute("open", path.c_str(), nullptr, folderText.text(), SW_SHOW) > 32;
}
