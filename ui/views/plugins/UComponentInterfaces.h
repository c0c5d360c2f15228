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

// A component's table model: cells by row and column name.
class UPlugMatrixModel : public FInterface
{
public:
    // 0 and a zero-terminated text the component keeps.
    virtual tresult CM_COMCALL getText(int32 row, const char* column, const char** text) = 0; // 3
    // 0 when the new text was taken.
    virtual tresult CM_COMCALL setText(int32 row, const char* column, const char* text) = 0;  // 4
    // 0 and a byte flag (checked, marked, bitmap shown).
    virtual tresult CM_COMCALL getFlag(int32 row, const char* column, uint8* flag) = 0;       // 5
    // 0 when the flag was taken; any other answer counts as handled without a redraw.
    virtual tresult CM_COMCALL setFlag(int32 row, const char* column, uint8 flag) = 0;        // 6

protected:
    ~UPlugMatrixModel() {}
};

// The host's table value as a component reaches it. Yes/no answers are 0 for yes, 1 for no.
class UPlugMatrixInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL setModel(UPlugMatrixModel* model) = 0;              // 3
    virtual tresult CM_COMCALL setRowCount(int32 count) = 0;                       // 4
    virtual tresult CM_COMCALL invalidateRow(int32 row) = 0;                       // 5
    // -1: every row.
    virtual tresult CM_COMCALL selectRow(int32 row) = 0;                           // 6
    virtual tresult CM_COMCALL deselectRow(int32 row) = 0;                         // 7
    virtual int32 CM_COMCALL getRowCount() = 0;                                    // 8
    virtual tresult CM_COMCALL isRowSelected(int32 row) = 0;                       // 9
    // -1 without a selection or a view.
    virtual int32 CM_COMCALL getFirstSelectedRow() = 0;                            // 10
    // Scrolls the cell of the first column of that name (else column 0) into view.
    virtual tresult CM_COMCALL showCell(const char* column, int32 row) = 0;        // 11

    static constexpr uint32 iidWords[4] = {0x27394E7F, 0x5D124630, 0x9A0A04BB, 0xC58F9AAF};

protected:
    ~UPlugMatrixInterface() {}
};

// The host class a component creates a table value by (the answer is the value's UValueInterface).
constexpr uint32 kUMatrixValueClassWords[4] = {0x41D044E8, 0x3C8641ED, 0x8C35949E, 0xA64E65FF};

// The component's side of a host view: it draws and takes presses; the same object answers the component
// view interfaces for everything else.
class UHostViewClient : public FInterface
{
public:
    // drawInterface: a UHostDrawInterface valid during the call; updateRect: local coordinates.
    virtual tresult CM_COMCALL draw(FInterface* drawInterface, const int32* updateRect) = 0; // 3
    // 0 when handled.
    virtual tresult CM_COMCALL onMouseDown(int32 x, int32 y, int32 modifiers) = 0;           // 4

protected:
    ~UHostViewClient() {}
};

// A view in the host's view tree that a component draws through.
class UHostViewInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL setClient(UHostViewClient* client) = 0;       // 3
    // Null: the whole view.
    virtual tresult CM_COMCALL invalidate(const int32* rect) = 0;            // 4
    virtual tresult CM_COMCALL redraw(const int32* rect) = 0;                // 5
    // 1 primary, 2 middle, 4 secondary; also the answer.
    virtual int32 CM_COMCALL getMouseButtons(int32* buttons) = 0;            // 6
    // Local coordinates.
    virtual tresult CM_COMCALL getMousePosition(int32* x, int32* y) = 0;     // 7
    // The view's scheme part, without a reference.
    virtual tresult CM_COMCALL getScheme(FInterface** scheme) = 0;           // 8

    static constexpr uint32 iidWords[4] = {0xFE89F65F, 0xC2784099, 0xAD9C9424, 0xA61BC938};

protected:
    ~UHostViewInterface() {}
};

class UHostCoordinateInterface : public FInterface
{
public:
    // A point (x, y) converted in place; 0.
    virtual tresult CM_COMCALL localToWindow(int32* point) = 0; // 3
    virtual tresult CM_COMCALL localToScreen(int32* point) = 0; // 4

    static constexpr uint32 iidWords[4] = {0xD47F0778, 0x0AAA4C74, 0x897CA808, 0xAC43B590};

protected:
    ~UHostCoordinateInterface() {}
};

// The current scheme of a host view: 0 with the answer, 1 for an index or name it does not know.
class UHostSchemeInterface : public FInterface
{
public:
    // Colours as 0x00RRGGBB.
    virtual tresult CM_COMCALL getColor(int32 index, uint32* colour) = 0;            // 3
    virtual tresult CM_COMCALL getMetric(const char* name, int32* value) = 0;        // 4
    // The scheme's font of that role, with a reference for the caller.
    virtual tresult CM_COMCALL getFont(const char* name, FInterface** font) = 0;     // 5

    static constexpr uint32 iidWords[4] = {0xA142ACAC, 0xFCE644C3, 0x9771DD29, 0x5901F67F};

protected:
    ~UHostSchemeInterface() {}
};

// Drawing during one draw call of a host view. Colours are 0x00RRGGBB, pen and brush alphas 0 .. 1; modes of the
// shapes: 0 frame, 1 fill, 2 both (fill first). Every operation answers 0.
class UHostDrawInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL setPen(uint32 colour, int32 width, float alpha) = 0;                          // 3
    virtual tresult CM_COMCALL setBrush(uint32 colour, float alpha) = 0;                                      // 4
    // A null or empty face keeps the current font's face.
    virtual tresult CM_COMCALL setFont(const char* face, int32 size, int32 style, float scale) = 0;          // 5
    virtual tresult CM_COMCALL setFontObject(FInterface* font) = 0;                                           // 6
    virtual tresult CM_COMCALL setTextColor(uint32 colour) = 0;                                               // 7
    virtual tresult CM_COMCALL drawLine(const int32* from, const int32* to) = 0;                              // 8
    virtual tresult CM_COMCALL drawRect(const int32* rect, int32 mode) = 0;                                   // 9
    virtual tresult CM_COMCALL drawEllipse(const int32* rect, int32 mode) = 0;                                // 10
    virtual tresult CM_COMCALL drawPolygon(FInterface* polygon, int32 mode) = 0;                              // 11
    virtual tresult CM_COMCALL drawPolyline(FInterface* polygon) = 0;                                         // 12
    virtual tresult CM_COMCALL drawString(const char* text, const int32* rect, int32 alignment, int32 flags) = 0; // 13
    virtual tresult CM_COMCALL getStringWidth(const char* text, int32* width) = 0;                            // 14
    virtual tresult CM_COMCALL drawBitmapRect(FInterface* bitmap, const int32* source, const int32* target) = 0; // 15
    virtual tresult CM_COMCALL drawBitmap(FInterface* bitmap, const int32* point) = 0;                        // 16
    virtual tresult CM_COMCALL setClipRect(const int32* rect) = 0;                                            // 17
    virtual tresult CM_COMCALL getClipRect(int32* rect) = 0;                                                  // 18
    virtual tresult CM_COMCALL scrollRect(const int32* rect, const int32* offset) = 0;                        // 19
    virtual tresult CM_COMCALL drawBitmapAlpha(FInterface* bitmap, const int32* source, const int32* target, int32 alpha) = 0; // 20

    static constexpr uint32 iidWords[4] = {0x16F6C1B5, 0x6D8948E9, 0xAAF45D33, 0xB5EE82F2};

protected:
    ~UHostDrawInterface() {}
};

// A polygon a component builds for drawing.
class UHostPolygonInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL addPoint(const int32* point) = 0; // 3
    virtual tresult CM_COMCALL clear() = 0;                      // 4

    static constexpr uint32 iidWords[4] = {0x5C208435, 0xB7864DC6, 0xBD23ED67, 0x324F04E1};

protected:
    ~UHostPolygonInterface() {}
};
