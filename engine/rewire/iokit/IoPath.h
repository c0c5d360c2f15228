// Path string of the ReWire bridge's I/O kit: one text of at most 1023 characters naming a native
// Windows path or a URL, with the string operations the kit needs.
#pragma once

#include "core/CmTypes.h"

class IoStream;

class IoPath
{
public:
    enum { kMaxText = 1024 };  // buffer size; texts keep at most kMaxText - 1 characters

    explicit IoPath(const char* text = nullptr);
    virtual ~IoPath();
    IoPath(const IoPath&) = delete;
    IoPath& operator=(const IoPath&) = delete;

    virtual void destroy();  // deletes a path made with new (decRef calls it at 0)
    virtual void setText(const char* text);
    virtual void getText(char* destination, int32 size) const;
    virtual const char* getTextPointer() const;
    virtual void setPath(const char* text);
    virtual bool equals(const char* text) const;
    virtual bool isEmpty() const;
    virtual void getName(char* destination, int32 size) const;
    virtual void setName(const char* name);
    virtual int32 incRef();
    virtual int32 decRef();
    virtual void getNativePath(char* destination, int32 size) const;
    virtual bool setNativePath(const char* text);
    virtual void append(const char* name);
    virtual void ascend();
    virtual void prepend(const char* prefix);
    virtual bool createSubFolder(const char* name);
    virtual bool exists() const;
    virtual void makeUnique();
    virtual int32 getStoredSize() const;
    virtual int64 getModificationTime() const;
    virtual bool isNewerThan(const IoPath& other) const;
    virtual int32 getTag() const;
    virtual void setTag(int32 value);
    virtual int32 getRefCount() const;
    [[nodiscard]] virtual bool writeTo(IoStream& stream);
    [[nodiscard]] virtual bool readFromAndSkip(IoStream& stream);
    [[nodiscard]] virtual bool readFrom(IoStream& stream);
    virtual int32 classify(const char* text) const;
    virtual bool isUrl() const;
    virtual bool getProtocol(char* destination, int32 size) const;
    virtual bool getHost(char* destination, int32 size) const;
    virtual bool setHost(const char* host);
    virtual bool getUrlPath(char* destination, int32 size) const;

    // "/" for URLs, "\" otherwise.
    char getSeparator() const;

private:
    char* text;
    int32 tag;
    int32 refCount;

    void storeText(const char* source, size_t length);
    void freeText();
    const char* lastSeparator() const;
};
