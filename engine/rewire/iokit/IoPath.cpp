/*
 * Keeps one path or URL as text in a heap block of kMaxText bytes and edits it as a string, asking
 * IoFileSystem about existence and times and for new folders. New text arrives through setPath,
 * which turns a leading-slash form into a drive path, or through setText, which takes it as given;
 * both end in storeText. The editing methods compose their result in a local buffer and pass it
 * back through these two, so a longer result is cut to 1023 characters. A null text stands for no
 * path, and the separator is worked out anew from the current text.
 */
#include "engine/rewire/iokit/IoPath.h"

#include "engine/rewire/iokit/IoFileSystem.h"
#include "engine/rewire/iokit/IoStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace iopath_detail {

// Copies `length` bytes of `source` into a destination of `size` bytes, always NUL-terminated.
void copyOut(char* destination, int32 size, const char* source, size_t length)
{
    if (!destination || size <= 0)
        return;
    // One byte is kept for the terminator: "hello" into 4 bytes becomes "hel" and a NUL.
    if (length > (size_t)(size - 1))
        length = (size_t)(size - 1);
    if (length)
        memcpy(destination, source, length);
    destination[length] = 0;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace iopath_detail

IoPath::IoPath(const char* initial) : text(nullptr), tag(0), refCount(1) { setPath(initial); }

IoPath::~IoPath() { freeText(); }

void IoPath::destroy() { delete this; }

void IoPath::freeText()
{
    free(text);
    text = nullptr;
}

// The block is allocated at full size on first use and reused afterwards, so the pointer from
// getTextPointer stays the same until a null text frees it. If malloc fails, text stays null and
// the path counts as empty.
void IoPath::storeText(const char* source, size_t length)
{
    if (!text)
        text = (char*)malloc(kMaxText);
    if (!text)
        return;
    if (length > kMaxText - 1)
        length = kMaxText - 1;
    // The source may lie inside our own buffer (composed results): move before clearing the rest.
    memmove(text, source, length);
    memset(text + length, 0, kMaxText - length);
}

void IoPath::setText(const char* source)
{
    if (!source) {
        freeText();
        return;
    }
    storeText(source, strlen(source));
}

void IoPath::getText(char* destination, int32 size) const
{
    iopath_detail::copyOut(destination, size, text ? text : "", text ? strlen(text) : 0);
}

const char* IoPath::getTextPointer() const { return text; }

int32 IoPath::classify(const char* source) const
{
    if (!source)
        return 2;
    size_t length = strlen(source);
    if ((source[0] == '\\' && source[1] == '\\') || (iopath_detail::isAsciiLetter(source[0]) && source[1] == ':'))
        return 1;
    if (source[0] == '/')
        return 3;
    if (strstr(source, "://"))
        return 1;
    if (length >= 4 && length <= 35 && source[length - 4] == '.')
        return 1;
    return 2;
}

void IoPath::setPath(const char* source)
{
    if (!source) {
        freeText();
        return;
    }
    if (classify(source) == 3) {
        char converted[kMaxText];
        size_t length = strlen(source);
        // Two characters for the drive and one for the terminator leave 1021 for the source.
        // "/Music/a.wav" becomes "C:\Music\a.wav".
        if (length > kMaxText - 3)
            length = kMaxText - 3;
        converted[0] = 'C';
        converted[1] = ':';
        for (size_t i = 0; i < length; i++)
            converted[2 + i] = source[i] == '/' ? '\\' : source[i];
        converted[2 + length] = 0;
        setNativePath(converted);
        return;
    }
    // Kind 1, and relative names of kind 2, are kept as they are.
    setText(source);
}

// Two paths without text do not compare equal, and case matters.
bool IoPath::equals(const char* other) const { return text && other && strcmp(text, other) == 0; }

bool IoPath::isEmpty() const { return !text || !text[0]; }

char IoPath::getSeparator() const { return isUrl() ? '/' : '\\'; }

// The result points into text, so it must be used before the text is changed or freed.
const char* IoPath::lastSeparator() const { return text ? strrchr(text, getSeparator()) : nullptr; }

// A text without a separator has no name here: "b.wav" alone gives an empty string, "C:\a\b.wav"
// gives "b.wav".
void IoPath::getName(char* destination, int32 size) const
{
    const char* separator = lastSeparator();
    if (!separator) {
        iopath_detail::copyOut(destination, size, "", 0);
        return;
    }
    iopath_detail::copyOut(destination, size, separator + 1, strlen(separator + 1));
}

void IoPath::setName(const char* name)
{
    const char* separator = lastSeparator();
    if (!separator || !name)
        return;
    char composed[kMaxText];
    // head includes the separator: for "C:\a\x.wav" it is 5, which keeps "C:\a\" in front of the
    // new name.
    size_t head = (size_t)(separator - text) + 1;
    snprintf(composed, sizeof composed, "%.*s%s", (int)head, text, name);
    setText(composed);
}

int32 IoPath::incRef() { return ++refCount; }

int32 IoPath::decRef()
{
    // The count is held in a local because destroy deletes this object, after which refCount can
    // no longer be read.
    int32 remaining = --refCount;
    if (remaining == 0)
        destroy();
    return remaining;
}

void IoPath::getNativePath(char* destination, int32 size) const { getText(destination, size); }

// Stores without classifying, which lets setPath hand over its converted form. A null source or a
// failed allocation answers false.
bool IoPath::setNativePath(const char* source)
{
    setText(source);
    return text != nullptr;
}

void IoPath::append(const char* name)
{
    if (!name)
        return;
    char composed[kMaxText];
    const char* current = text ? text : "";
    size_t length = strlen(current);
    char separator = getSeparator();
    bool hasSeparator = length > 0 && current[length - 1] == separator;
    snprintf(composed, sizeof composed, "%s%s%s", current, hasSeparator ? "" : (separator == '/' ? "/" : "\\"), name);
    setText(composed);
}

// Removes the last part, and for a text without a trailing separator the folder before it as well:
// "C:\a\b\" becomes "C:\a\", and "C:\a\b.wav" becomes "C:\". A root such as "C:\" comes out
// unchanged.
void IoPath::ascend()
{
    if (!text)
        return;
    size_t length = strlen(text);
    if (length < 3)
        return;
    char separator = getSeparator();
    char composed[kMaxText];
    memcpy(composed, text, length + 1);
    char* cut;
    if (composed[length - 1] == separator) {
        composed[length - 1] = 0;
    } else if ((cut = strrchr(composed, separator)) != nullptr) {
        *cut = 0;
    }
    if ((cut = strrchr(composed, separator)) != nullptr)
        *cut = 0;
    length = strlen(composed);
    if (length + 1 < sizeof composed) {
        composed[length] = separator;
        composed[length + 1] = 0;
    }
    setText(composed);
}

// Both ways out go through setPath, not setText, so the joined text is classified again and a
// prefix such as "/Music" gains its drive and backslashes.
void IoPath::prepend(const char* prefix)
{
    if (!prefix)
        return;
    if (isEmpty()) {
        setPath(prefix);
        return;
    }
    char separator = getSeparator();
    size_t length = strlen(text);
    bool hasSeparator = text[length - 1] == separator;
    char composed[kMaxText];
    snprintf(composed, sizeof composed, "%s%s%s", prefix, hasSeparator ? "" : (separator == '/' ? "/" : "\\"), text);
    setPath(composed);
}

// Changes this path before asking for the folder, so it names the new folder even when creation
// fails: "C:\a" with "b" becomes "C:\a\b\".
bool IoPath::createSubFolder(const char* name)
{
    if (!name)
        return false;
    append(name);
    char separator[2] = {getSeparator(), 0};
    size_t length = text ? strlen(text) : 0;
    if (length == 0 || text[length - 1] != separator[0]) {
        char composed[kMaxText];
        snprintf(composed, sizeof composed, "%s%s", text ? text : "", separator);
        setText(composed);
    }
    return IoFileSystem::getInstance()->createFolder(*this);
}

bool IoPath::exists() const { return IoFileSystem::getInstance()->exists(*this); }

// Puts a number before the extension until the name is free: "take.wav" is tried as "take1.wav",
// then "take2.wav". No file is created, so the name is free only as of the last check.
void IoPath::makeUnique()
{
    if (!exists())
        return;
    char name[kMaxText];
    getName(name, sizeof name);
    // Without a separator there is no name to vary.
    if (!lastSeparator())
        return;
    char base[kMaxText];
    char extension[kMaxText];
    char* dot = strrchr(name, '.');
    if (dot) {
        // The extension is copied first, since dot points into name and is about to be overwritten
        // by the terminator.
        snprintf(extension, sizeof extension, "%s", dot);
        *dot = 0;
    } else {
        extension[0] = 0;
    }
    snprintf(base, sizeof base, "%s", name);
    for (int32 number = 1; number > 0; number++) {
        char candidate[kMaxText * 2 + 16];
        snprintf(candidate, sizeof candidate, "%s%d%s", base, (int)number, extension);
        setName(candidate);
        if (!exists())
            return;
    }
}

int32 IoPath::getStoredSize() const { return text ? (int32)strlen(text) + 1 : kMaxText; }

int64 IoPath::getModificationTime() const
{
    if (isEmpty())
        return 0;
    return IoFileSystem::getInstance()->getModificationTime(*this);
}

// The comparison is strict, so equal times are not newer.
bool IoPath::isNewerThan(const IoPath& other) const
{
    if (isEmpty() || other.isEmpty())
        return false;
    return getModificationTime() > other.getModificationTime();
}

int32 IoPath::getTag() const { return tag; }

void IoPath::setTag(int32 value) { tag = value; }

int32 IoPath::getRefCount() const { return refCount; }

bool IoPath::writeTo(IoStream& stream)
{
    // The size is taken before a missing block is allocated: a null text writes 1024 zero bytes,
    // while "ab" writes 3 bytes.
    int32 size = getStoredSize();
    if (!text) {
        text = (char*)calloc(1, kMaxText);
        if (!text)
            return false;
    }
    return stream.writeBuffer(text, size);
}

// Reads a NUL-terminated text of unknown length by taking up to 1024 bytes and then seeking to
// just behind the NUL. With "ab" and its NUL at position 100, the stream ends at 103.
bool IoPath::readFromAndSkip(IoStream& stream)
{
    int64 start = stream.tell();
    int64 remaining = stream.getSize() - start;
    if (start < 0 || remaining <= 0)
        return false;
    int32 count = remaining < kMaxText ? (int32)remaining : (int32)kMaxText;
    char buffer[kMaxText + 1];
    int32 got = stream.read(buffer, count);
    if (got <= 0)
        return false;
    buffer[got] = 0;
    size_t length = strnlen(buffer, (size_t)got);
    if (length > kMaxText - 1)
        length = kMaxText - 1;
    buffer[length] = 0;
    setPath(buffer);
    return stream.seek(start + (int64)length + 1, 0) >= 0;
}

// Expects a fixed field of 1024 bytes. A shorter read fails and leaves the path as it was, though
// the stream may have moved.
bool IoPath::readFrom(IoStream& stream)
{
    char buffer[kMaxText];
    if (stream.read(buffer, kMaxText) != kMaxText)
        return false;
    buffer[kMaxText - 1] = 0;
    setPath(buffer);
    return true;
}

bool IoPath::isUrl() const { return text && strstr(text, "://") != nullptr; }

bool IoPath::getProtocol(char* destination, int32 size) const
{
    const char* marker = text ? strstr(text, "://") : nullptr;
    if (!marker) {
        iopath_detail::copyOut(destination, size, "", 0);
        return false;
    }
    iopath_detail::copyOut(destination, size, text, (size_t)(marker - text));
    return marker != text;
}

bool IoPath::getHost(char* destination, int32 size) const
{
    const char* marker = text ? strstr(text, "://") : nullptr;
    const char* slash = marker ? strchr(marker + 3, '/') : nullptr;
    if (!slash) {
        iopath_detail::copyOut(destination, size, "", 0);
        return false;
    }
    iopath_detail::copyOut(destination, size, marker + 3, (size_t)(slash - (marker + 3)));
    return true;
}

bool IoPath::getUrlPath(char* destination, int32 size) const
{
    const char* marker = text ? strstr(text, "://") : nullptr;
    const char* slash = marker ? strchr(marker + 3, '/') : nullptr;
    if (!slash) {
        iopath_detail::copyOut(destination, size, "", 0);
        return false;
    }
    iopath_detail::copyOut(destination, size, slash + 1, strlen(slash + 1));
    return slash[1] != 0;
}

bool IoPath::setHost(const char* host)
{
    char protocol[kMaxText];
    char urlPath[kMaxText];
    if (!host || !getProtocol(protocol, sizeof protocol) || !getUrlPath(urlPath, sizeof urlPath))
        return false;
    char composed[kMaxText * 3];
    snprintf(composed, sizeof composed, "%s://%s/%s", protocol, host, urlPath);
    setPath(composed);
    return true;
}
