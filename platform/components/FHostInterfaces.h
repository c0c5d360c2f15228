// What the host offers to components through COM-style tables: the host context handed to a component
// when it is initialised (four interface parts), the object comparer and the list of interface pointers
// that a component creates through the host. Every operation is stdcall with the interface pointer first,
// except where a class says otherwise; results are 0 success, 0x80070057 invalid argument, 0x80004005
// failure, 0x80004002 no such interface. Components are built on this header alone.
#pragma once

#include "core/FInterface.h"

class FPathInterface;

class FHostInterface : public FInterface
{
public:
    virtual const char* CM_COMCALL getApplicationName() = 0;
    virtual const char* CM_COMCALL getApplicationVersion() = 0;
    virtual const char* CM_COMCALL getApplicationBuild() = 0;
    // Writes the program folder (at most 259 characters) into the buffer whose address *buffer holds.
    virtual tresult CM_COMCALL getProgramFolder(char** buffer) = 0;
    virtual tresult CM_COMCALL getFrameWindow(void** window) = 0;
    virtual tresult CM_COMCALL getLanguage(char* buffer) = 0;
    virtual tresult CM_COMCALL translate(const char* key, char* buffer, int32 size) = 0;
    virtual tresult CM_COMCALL command(const char* category, const char* name, bool execute) = 0;
    virtual tresult CM_COMCALL openFile(const char* path, const char* projectFolder) = 0;
    virtual tresult CM_COMCALL callHostExtension(void* argument) = 0;

    // Both identifiers answer this part.
    static constexpr uint32 iidWords[4] = {0xCC0B7716, 0x362B4EE5, 0x89EE5F41, 0x5458463F};
    static constexpr uint32 iid2Words[4] = {0x14129EE3, 0x811948A8, 0x83C6B4BA, 0x6FBAE976};

protected:
    ~FHostInterface() {}
};

class FHostDocumentInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL openDocument(FPathInterface* path, FPathInterface* projectFolder) = 0;

    static constexpr uint32 iidWords[4] = {0x43B13CC1, 0x1B754432, 0xA09CD952, 0x7C1DD0AC};

protected:
    ~FHostDocumentInterface() {}
};

class FHostNoticeInterface : public FInterface
{
public:
    virtual void CM_COMCALL showInitializing(const char* text) = 0;

    static constexpr uint32 iidWords[4] = {0x5A104B3A, 0x09D34D46, 0xA3979A37, 0x5775A157};

protected:
    ~FHostNoticeInterface() {}
};

class FHostClassInterface : public FInterface
{
public:
    // 0 with a new instance (or a singleton's interface), 1 and null when the host has no such class.
    virtual tresult CM_COMCALL createInstance(const char* iid16, void** obj) = 0;

    static constexpr uint32 iidWords[4] = {0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B};

protected:
    ~FHostClassInterface() {}
};

class FHostObjectComparerInterface : public FInterface
{
public:
    // 0 when both lead to the same object, 1 otherwise.
    virtual tresult CM_COMCALL isSameObject(FInterface* a, FInterface* b) = 0;
    // The framework objects' comparison (-1, 0, 1) into *result.
    virtual tresult CM_COMCALL compareObjects(FInterface* a, FInterface* b, int32* result) = 0;

    static constexpr uint32 iidWords[4] = {0x0407EB04, 0x37134E28, 0x9A8234AB, 0x4877B109};

protected:
    ~FHostObjectComparerInterface() {}
};

// A list of interface pointers. The first three operations are stdcall; the list operations use the
// member-function convention (the interface pointer is the implicit object).
class UHostListInterface : public FInterface
{
public:
    virtual int32 count() = 0;
    // Null outside 0 .. count-1.
    virtual FInterface* at(int32 index) = 0;
    // Takes a reference of its own; a null pointer is not added.
    virtual tresult add(FInterface* element) = 0;
    // Removes the first entry holding the pointer and releases it.
    virtual void remove(FInterface* element) = 0;

    static constexpr uint32 iidWords[4] = {0x8E8562D8, 0x67F54576, 0x817561CF, 0xC2B134E3};

protected:
    ~UHostListInterface() {}
};

// The application's menu bar as a component asks for it by this identifier: command items a component
// adds to a menu of the bar, marked with its tag. Asked for the menu bar interface, it answers the bar's
// own.
class UHostMenuBarInterface : public FInterface
{
public:
    // Adds an item for the command (registered when missing) to the bar's menu of that name, at the
    // separator with that number among the menu's separators (appended when there is none).
    virtual tresult CM_COMCALL insertCommandItem(int32 tag, const char* menuName, const char* title, int32 separatorIndex,
                                                 const char* category, const char* name) = 0;
    // Removes every item that insertCommandItem added with the tag.
    virtual tresult CM_COMCALL removeCommandItems(int32 tag) = 0;

    static constexpr uint32 iidWords[4] = {0x231C02C4, 0x81A04725, 0x9C48705D, 0x5EDC66B3};

protected:
    ~UHostMenuBarInterface() {}
};
