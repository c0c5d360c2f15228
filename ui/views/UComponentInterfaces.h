// The COM-style tables through which loadable components supply values, controllers, views, files and
// table models, and through which they reach the host's view objects. Every operation is stdcall with the
// interface pointer first; slot order is part of the binary contract. Results: 0 success, 0x80004002 no
// such interface, 0x80004005 failure, 0x80070057 invalid argument, 1 for "no" or "not handled". Texts are
// zero-terminated 8-bit strings; rectangles are four int32 (left, top, right, bottom), points two (x, y).
// Identifiers are given as their four source words (FUID order). Components are built on this header
// alone.
#pragma once

#include "core/FInterface.h"

// Heard by a host value over a component parameter.
class UPlugValueListener : public FInterface
{
public:
    // 0 and the parameter (no reference added) when the name is the value's, else null and 1.
    virtual tresult CM_COMCALL findParameter(const char* name, FInterface** parameter) = 0; // 3
    virtual tresult CM_COMCALL parameterChanged() = 0;                                      // 4

    static constexpr uint32 iidWords[4] = {0x0466B781, 0xA08611D5, 0xBECC00A0, 0xC9A636BC};

protected:
    ~UPlugValueListener() {}
};

// A component parameter that tells its listeners of changes itself.
class UPlugValueNotifier : public FInterface
{
public:
    virtual tresult CM_COMCALL addListener(UPlugValueListener* listener) = 0;    // 3
    virtual tresult CM_COMCALL removeListener(UPlugValueListener* listener) = 0; // 4

    static constexpr uint32 iidWords[4] = {0x6A1937C8, 0x5B9B4C5F, 0xBAA6082C, 0xEEAB330F};

protected:
    ~UPlugValueNotifier() {}
};

// Flags of a component parameter; the host only switches its signals (flag 1).
class UPlugValueFlags : public FInterface
{
public:
    virtual tresult CM_COMCALL reservedFlags1() = 0;                  // 3, never called
    virtual tresult CM_COMCALL reservedFlags2() = 0;                  // 4, never called
    virtual tresult CM_COMCALL setFlag(int32 which, bool on) = 0;     // 5

    static constexpr uint32 iidWords[4] = {0xAF872C18, 0x62314AFF, 0xB5865060, 0x90323835};

protected:
    ~UPlugValueFlags() {}
};

// The component's controller (held as given; it has no identifier of its own).
class UPlugControllerInterface : public FInterface
{
public:
    // 0 and a parameter (a reference for the caller), else a failure.
    virtual tresult CM_COMCALL getParameter(const char* name, FInterface** parameter) = 0; // 3

protected:
    ~UPlugControllerInterface() {}
};

class UPlugConditionInterface : public FInterface
{
public:
    // 0 means the condition holds.
    virtual tresult CM_COMCALL testCondition(const char* name) = 0; // 3

    static constexpr uint32 iidWords[4] = {0x4C9BD1A4, 0x68FB4D77, 0x8DEDCCF9, 0x4F01415D};

protected:
    ~UPlugConditionInterface() {}
};

class UPlugSubControllerInterface : public FInterface
{
public:
    // 0 and a controller (a reference for the caller).
    virtual tresult CM_COMCALL getSubController(const char* name, FInterface** controller) = 0; // 3

    static constexpr uint32 iidWords[4] = {0xE9E38A1D, 0xBFA84FBF, 0xA35B5F00, 0x907B66E1};

protected:
    ~UPlugSubControllerInterface() {}
};

class UPlugApplyInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL apply() = 0; // 3

    static constexpr uint32 iidWords[4] = {0x4E1CA221, 0x835F4145, 0xAA605EE8, 0x1C07BE14};

protected:
    ~UPlugApplyInterface() {}
};

// A value target that answers this identifier is sent the edit brackets.
constexpr uint32 kUPlugEditInterfaceWords[4] = {0xFD4E5827, 0xC8984306, 0xB49DF0B7, 0x8A80AF22};

// What a component sees of a skin view element while it makes a view for it.
class UPlugElementInterface : public FInterface
{
public:
    // "name", "title" and "tip": the empty text when absent.
    virtual const char* CM_COMCALL getName() = 0;                                         // 3
    virtual const char* CM_COMCALL getTitle() = 0;                                        // 4
    virtual const char* CM_COMCALL getTip() = 0;                                          // 5
    // The attribute's text, empty for an attribute without value, null when absent.
    virtual const char* CM_COMCALL getAttribute(const char* name) = 0;                    // 6
    // Decimal, or hexadecimal after a leading "#"; the default when absent.
    virtual int32 CM_COMCALL getIntAttribute(const char* name, int32 defaultValue) = 0;   // 7
    virtual int32 CM_COMCALL countProperties() = 0;                                       // 8
    virtual const char* CM_COMCALL getPropertyName(int32 index) = 0;                      // 9
    virtual const char* CM_COMCALL getPropertyData(int32 index) = 0;                      // 10
    virtual const char* CM_COMCALL findPropertyData(const char* name) = 0;                // 11

    static constexpr uint32 iidWords[4] = {0xCE305C6E, 0xBE1E4179, 0xA81FD2A3, 0xC87F983B};

protected:
    ~UPlugElementInterface() {}
};

class UPlugElementViewFactory : public FInterface
{
public:
    // *element comes in as the element's interface and goes out as the view made (a reference), or null.
    virtual tresult CM_COMCALL createView(const char* name, const int32* rect, FInterface** element) = 0; // 3

    static constexpr uint32 iidWords[4] = {0x53D29FE8, 0xED00400B, 0x9E6D4DD8, 0x0444B116};

protected:
    ~UPlugElementViewFactory() {}
};

class UPlugViewFactory : public FInterface
{
public:
    virtual tresult CM_COMCALL createView(const char* name, const int32* rect, FInterface** view) = 0; // 3
    virtual tresult CM_COMCALL testCondition(const char* name) = 0;                                   // 4

    static constexpr uint32 iidWords[4] = {0x5DB44BA4, 0xF1F741D5, 0xBD3121B9, 0x58BA994B};

protected:
    ~UPlugViewFactory() {}
};

class UPlugNativeViewProvider : public FInterface
{
public:
    virtual tresult CM_COMCALL getViewRect(const char* name, int32* rect) = 0;                        // 3
    virtual tresult CM_COMCALL createView(const char* name, const int32* rect, FInterface** view) = 0; // 4

    static constexpr uint32 iidWords[4] = {0xBB0E69FE, 0x9D7242C8, 0xB875F92A, 0xBE66FAAA};

protected:
    ~UPlugNativeViewProvider() {}
};

class UPlugDescriptionProvider : public FInterface
{
public:
    // Size of the template-name buffer the host passes.
    enum : int32 { kTemplateNameSize = 128 };

    virtual tresult CM_COMCALL getController(const char* name, FInterface** controller) = 0; // 3
    // With a template-name buffer of kTemplateNameSize characters and a length: the name and the
    // text's length (with its terminator); with a text buffer: the text.
    virtual tresult CM_COMCALL getDescription(const char* name, char* templateName, char* text, int32* length) = 0; // 4

    static constexpr uint32 iidWords[4] = {0x0466B783, 0xA08611D5, 0xBECC00A0, 0xC9A636BC};

protected:
    ~UPlugDescriptionProvider() {}
};

class UPlugFileSystemInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL reservedFiles1() = 0; // 3, never called
    virtual tresult CM_COMCALL reservedFiles2() = 0; // 4, never called
    // Without a buffer: the file's size into *size. With one: at most *size bytes of the file.
    virtual tresult CM_COMCALL readFile(const char* path, void* buffer, int32* size) = 0; // 5

    static constexpr uint32 iidWords[4] = {0x4B99140E, 0x67E44D4C, 0xA93F8F4F, 0xCEE79F70};

protected:
    ~UPlugFileSystemInterface() {}
};

// A component's view with a native window of its own content.
class UPlugViewInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL attached(void* windowHandle) = 0;                                  // 3
    virtual tresult CM_COMCALL removed() = 0;                                                     // 4
    virtual tresult CM_COMCALL onIdle() = 0;                                                      // 5
    virtual tresult CM_COMCALL onWheel(float distance) = 0;                                       // 6
    virtual tresult CM_COMCALL onKeyDown(int32 character, int32 keyCode, int32 modifiers) = 0;    // 7
    virtual tresult CM_COMCALL setRect(const int32* rect) = 0;                                    // 8

    static constexpr uint32 iidWords[4] = {0xAA3E50FF, 0xB78840EE, 0xADCD48E8, 0x094CEDB7};

protected:
    ~UPlugViewInterface() {}
};

class UPlugViewExInterface : public UPlugViewInterface
{
public:
    virtual tresult CM_COMCALL setFocus(bool on) = 0;                                             // 9
    virtual tresult CM_COMCALL getRect(int32* rect) = 0;                                          // 10
    virtual tresult CM_COMCALL setFrame(FInterface* frame) = 0;                                   // 11
    virtual tresult CM_COMCALL onKeyUp(int32 character, int32 keyCode, int32 modifiers) = 0;      // 12

    static constexpr uint32 iidWords[4] = {0x69BB5DEC, 0xACA84AE3, 0xAC557263, 0x9397C636};

protected:
    ~UPlugViewExInterface() {}
};

// The host's side of a component view: the component asks for a new size.
class UPlugFrameInterface : public FInterface
{
public:
    // 0 when done; 1 when the view is not the host's component view or the rect is null.
    virtual tresult CM_COMCALL resizeView(FInterface* view, const int32* rect) = 0; // 3

    static constexpr uint32 iidWords[4] = {0x5D47C04F, 0xFEBF47D8, 0xB98DA156, 0x9CA40721};

protected:
    ~UPlugFrameInterface() {}
};
