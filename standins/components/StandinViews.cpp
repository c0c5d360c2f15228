// The stand-in view component module (see StandinViews.h); built on the interface headers alone, without
// the framework.
#include "standins/components/StandinViews.h"

#include "app/commands/GCommandInterfaces.h"
#include "platform/components/FPluginFactoryInterface.h"
#include "standins/StandinIdentifier.h"
#include "standins/components/StandinCounted.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/views/plugins/UComponentInterfaces.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace standinviews {

typedef StandinIdentifier Identifier;

// The full value interface's identifier and the messenger's receiver interface (its identifier and slot).
constexpr uint32 kValueWords[4] = {0x7996D80C, 0x0C444221, 0xBD9EA6D8, 0x79F33A3E};
constexpr uint32 kReceiverWords[4] = {0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03};

// Its method takes the first slot after those of FInterface. Another virtual method put before it
// would shift the slot that callers use.
class Receiver : public FInterface
{
public:
    virtual int32 CM_COMCALL handleMessage(FInterface* message) = 0;

protected:
    // Protected, so nobody can delete an object through this interface; it ends by release.
    ~Receiver() {}
};

// One log for all objects of the module, in the order of the calls. Tests read and empty it
// through the probe.
std::string gLog;
// Parameters count as well as the objects that own them, so a new controller raises this by four:
// itself and its three parameters.
volatile LONG gLive = 0;

// Adds one entry to the log. The formatted text is cut at 255 characters, but the closing
// semicolon is appended separately and so is there even after a cut.
void note(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gLog += line;
    gLog += ';';
}

// Only the first five characters matter, with their case: "Crash" and "CrashLater" match, "crash"
// and null do not.
bool crashes(const char* name) { return name && std::strncmp(name, "Crash", 5) == 0; }

// Writes to address zero to raise an access violation inside the module. The volatile keeps the
// compiler from dropping a write whose result nobody reads.
void fault() { *static_cast<volatile int32*>(nullptr) = 1; }

// Tells whether iid is the identifier of interface I. The pointer leads to raw identifier bytes,
// not to a terminated text, so it must not go to string functions.
template <class I> bool asks(const char* iid) { return Identifier(I::iidWords).is(iid); }
bool asks(const char* iid, const uint32 (&words)[4]) { return Identifier(words).is(iid); }

// Hands out a reference that the caller must release. The cast at the call site matters: an object
// with several interface bases has a different address for each, and the one passed here is the
// one stored.
template <class I> tresult answer(I* part, void** obj)
{
    part->addRef();
    *obj = part;
    return kResultOk;
}

// Clears the caller's pointer, so that a refused query leaves no stale address behind.
tresult refuse(void** obj)
{
    *obj = nullptr;
    return kNoInterface;
}

// Every object of the module counts as alive until its last release; the probe and the factory do not.
class Counted : public StandinCounted
{
protected:
    // With false the base gets no counter and gLive stays untouched, while the object's own
    // references are still counted.
    explicit Counted(bool counted = true) : StandinCounted(counted ? &gLive : nullptr) {}
};

//------------------------------------------------------------------------------------------------------------
// Parameters
//------------------------------------------------------------------------------------------------------------

class Parameter : public UValueInterface, public UPlugValueNotifier, private Counted
{
public:
    // The kind decides what queryInterface admits to: kFull the value interface and the notifier,
    // kFlagged the value interface and the flags part, kBasic neither of them, only the unknown
    // identifier.
    enum Kind { kFull, kBasic, kFlagged };
    Parameter(const char* name, Kind kind, int32 value, int32 minimum, int32 maximum)
        : flagsPart(this), name(name), kind(kind), value(value), minimum(minimum), maximum(maximum)
    {
    }
    ~Parameter()
    {
        // Gives back the references of listeners that were not removed before the parameter ended.
        for (UPlugValueListener* listener : listeners)
            listener->release();
    }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // The unknown identifier yields the same address as the value interface. A basic parameter
        // therefore hands out the same kind of pointer, but refuses when it is asked for the full
        // interface by name.
        if (asks(iid, kStandinUnknownWords))
            return answer(static_cast<UValueInterface*>(this), obj);
        if (kind != kBasic && asks(iid, kValueWords))
            return answer(static_cast<UValueInterface*>(this), obj);
        // Asking a parameter of another kind for the notifier or the flags falls through to the
        // refusal at the end.
        if (kind == kFull && asks<UPlugValueNotifier>(iid))
            return answer(static_cast<UPlugValueNotifier*>(this), obj);
        if (kind == kFlagged && asks<UPlugValueFlags>(iid))
            return answer(static_cast<UPlugValueFlags*>(&flagsPart), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    // What the component does when its parameter moves by itself.
    void change(int32 to)
    {
        // The value is stored before the listeners are called, so one that reads it back sees the
        // new number. Nothing is logged here, and the setters below in turn call no listener.
        value = to;
        for (UPlugValueListener* listener : listeners)
            listener->parameterChanged();
    }
    const std::string& getName() const { return name; }

    // UValueInterface
    void CM_COMCALL getStringBuffer(char* buffer128) override
    {
        note("%s.getStringBuffer", name.c_str());
        // The size matches the 128 characters that the parameter's name promises; a longer text is
        // cut.
        std::snprintf(buffer128, 128, "%s=%d", name.c_str(), int(value));
    }
    void CM_COMCALL setString(const char* text) override
    {
        note("%s.setString(%s)", name.c_str(), text ? text : "null");
        // Null is logged and leaves the value alone. Text without a leading number gives 0, so
        // "abc" sets 0.
        if (text)
            value = std::atoi(text);
    }
    int32 CM_COMCALL getIntValue() override { return value; }
    void CM_COMCALL setIntValue(int32 to) override
    {
        note("%s.setIntValue(%d)", name.c_str(), int(to));
        // Stored as received, without clamping to the range: 99 sent to a parameter from 0 to 10
        // reads back as 99.
        value = to;
    }
    int32 CM_COMCALL getIntMin() override { return minimum; }
    int32 CM_COMCALL getIntMax() override { return maximum; }
    void CM_COMCALL setComponentTarget(UValueTargetInterface*, int32) override {}
    int32 CM_COMCALL getType() override { return kTypeInt; }
    int32 CM_COMCALL getTag() override { return 0; }
    void CM_COMCALL setSignalsEnabled(bool on) override { note("%s.setSignalsEnabled(%d)", name.c_str(), on ? 1 : 0); }
    void CM_COMCALL setEnabled(bool) override {}
    bool CM_COMCALL isEnabled() override { return true; }
    void CM_COMCALL edit(bool begin) override
    {
        note("%s.edit(%d)", name.c_str(), begin ? 1 : 0);
        editing = begin;
    }
    bool CM_COMCALL isInEdit() override { return editing; }
    void CM_COMCALL getString(char* buffer, int32* size) override
    {
        // A long text, so that the host must ask for the size first.
        char text[160];
        std::snprintf(text, sizeof text, "%s is at %d of %d (a text longer than any fixed buffer of the host's, "
                      "to be fetched whole)", name.c_str(), int(value), int(maximum));
        // First of two calls: without a buffer only the size is answered, with room for the
        // terminator. "Level" at 5 of 10 gives a text of 92 characters, so the answer is 93.
        if (!buffer) {
            note("%s.getString(size)", name.c_str());
            if (size)
                *size = int32(std::strlen(text)) + 1;
            return;
        }
        // The room offered by the host goes into the log, and -1 stands for a null size.
        note("%s.getString(%d)", name.c_str(), size ? int(*size) : -1);
        if (!size || *size <= 0)
            return;
        // Writes at most *size characters including the terminator, so a smaller buffer gets a
        // shortened but terminated text.
        std::snprintf(buffer, size_t(*size), "%s", text);
    }
    void CM_COMCALL setStringEx(const char*, bool) override {}
    void CM_COMCALL setIntValueEx(int32 to, bool updateTarget) override
    {
        note("%s.setIntValueEx(%d,%d)", name.c_str(), int(to), updateTarget ? 1 : 0);
        value = to;
    }
    void CM_COMCALL setIntMin(int32 to) override
    {
        note("%s.setIntMin(%d)", name.c_str(), int(to));
        minimum = to;
    }
    void CM_COMCALL setIntMax(int32 to) override
    {
        note("%s.setIntMax(%d)", name.c_str(), int(to));
        maximum = to;
    }
    float CM_COMCALL getFloatValue() override { return float(value); }
    void CM_COMCALL setFloatValue(float, bool) override {}
    float CM_COMCALL getFloatMin() override { return float(minimum); }
    float CM_COMCALL getFloatMax() override { return float(maximum); }
    void CM_COMCALL setFloatMin(float) override {}
    void CM_COMCALL setFloatMax(float) override {}
    float CM_COMCALL getNormalized() override
    {
        // The position within the range, so 5 between 0 and 10 gives 0.5. An empty or reversed
        // range gives 0 instead of a division by zero.
        return maximum > minimum ? float(value - minimum) / float(maximum - minimum) : 0.0f;
    }
    void CM_COMCALL setNormalizedEx(float fraction, bool updateTarget) override
    {
        note("%s.setNormalizedEx(%.2f,%d)", name.c_str(), double(fraction), updateTarget ? 1 : 0);
        // The conversion cuts the fraction off. For a range from 1 to 4, a fraction of 0.5 gives 3
        // * 0.5 = 1.5, cut to 1, and so the value 2.
        value = minimum + int32(float(maximum - minimum) * fraction);
    }
    uint32 CM_COMCALL getFlags() override { return 0; }
    bool CM_COMCALL resetToDefault() override { return false; }
    void CM_COMCALL setFloatDefault(float) override {}
    bool CM_COMCALL getFloatDefault(float*) override { return false; }
    bool CM_COMCALL hasFlag(int32) override { return false; }
    void CM_COMCALL setFlag(int32 which, bool on) override
    {
        note("%s.setFlag(%d,%d)", name.c_str(), int(which), on ? 1 : 0);
    }

    // UPlugValueNotifier
    tresult CM_COMCALL addListener(UPlugValueListener* listener) override
    {
        if (!listener)
            return kInvalidArgument;
        FInterface* found = nullptr;
        // Calls back into the listener before taking it on, to see whether it finds this parameter
        // by name. "finds" needs the very same interface address, not just a successful answer, so
        // the host must already know the parameter when it registers.
        note("%s.addListener(%s)", name.c_str(),
             listener->findParameter(name.c_str(), &found) == kResultOk && found == static_cast<UValueInterface*>(this)
                 ? "finds"
                 : "lost");
        // This reference is given back by removeListener or by the destructor. A listener added
        // twice is stored twice, with a reference for each.
        listener->addRef();
        listeners.push_back(listener);
        return kResultOk;
    }
    tresult CM_COMCALL removeListener(UPlugValueListener* listener) override
    {
        // Takes out the first match only, so a listener that was added twice needs two removals.
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i] == listener) {
                note("%s.removeListener", name.c_str());
                // The entry leaves the list before the release, because that release may end the
                // listener.
                listeners.erase(listeners.begin() + long(i));
                listener->release();
                return kResultOk;
            }
        // An unknown listener changes nothing and leaves no log entry.
        return kResultFalse;
    }

private:
    // The flags interface counts on the parameter.
    class FlagsPart : public UPlugValueFlags
    {
    public:
        // The flags are a part of their own because both this interface and UValueInterface have a
        // setFlag with the same arguments but different return types, which one class cannot
        // override together.
        explicit FlagsPart(Parameter* owner) : owner(owner) {}
        // Queries go to the parameter too, so the part and the parameter act as one object, and a
        // reference to the part keeps the whole parameter alive.
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override { return owner->queryInterface(iid, obj); }
        uint32 CM_COMCALL addRef() override { return owner->addRef(); }
        uint32 CM_COMCALL release() override { return owner->release(); }
        tresult CM_COMCALL reservedFlags1() override { return kNotImplemented; }
        tresult CM_COMCALL reservedFlags2() override { return kNotImplemented; }
        tresult CM_COMCALL setFlag(int32 which, bool on) override
        {
            // The word "flags" in the entry tells this call from setFlag of the value interface.
            // The parameter's value stays as it is.
            note("%s.flags.setFlag(%d,%d)", owner->name.c_str(), int(which), on ? 1 : 0);
            return kResultOk;
        }

    private:
        Parameter* owner;
    };

    // Stores only the owner's address while it is built, so it may come first, before the other
    // members exist.
    FlagsPart flagsPart;
    std::string name;
    Kind kind;
    int32 value;
    int32 minimum;
    int32 maximum;
    bool editing = false;
    std::vector<UPlugValueListener*> listeners;
};

//------------------------------------------------------------------------------------------------------------
// Views
//------------------------------------------------------------------------------------------------------------

class View;
// The view made last, for the probe's requests. It holds no reference; the view's destructor
// clears it. An older view that is still alive does not move back into its place.
View* gLastView = nullptr;

// A component view: it opens a child window of its own inside the window it is given.
class View : public UPlugViewExInterface, private Counted
{
public:
    // The faulting flag affects onWheel and onKeyDown only; the other calls work as in a normal
    // view.
    explicit View(bool faulting) : faulting(faulting) { gLastView = this; }
    ~View()
    {
        // A newer view may have taken the place meanwhile, and its entry must stay.
        if (gLastView == this)
            gLastView = nullptr;
        // Covers a view that ends without a call of removed(), which sets own to null and so
        // prevents a second destruction.
        if (own)
            DestroyWindow(own);
        if (frame)
            frame->release();
    }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // One address serves all three identifiers, since the extended view interface derives from
        // the plain one.
        if (asks(iid, kStandinUnknownWords) || asks<UPlugViewInterface>(iid) || asks<UPlugViewExInterface>(iid))
            return answer(static_cast<UPlugViewExInterface*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    tresult CM_COMCALL attached(void* windowHandle) override
    {
        note("view.attached(%s)", windowHandle ? "window" : "null");
        given = static_cast<HWND>(windowHandle);
        if (given) {
            RECT r = {};
            // A client rectangle starts at 0,0, so right and bottom are its width and height and
            // the child fills the whole window.
            GetClientRect(given, &r);
            // "STATIC" is a window class of the system, so the module has none to register.
            own = CreateWindowExA(0, "STATIC", "standin view", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, given,
                                  nullptr, nullptr, nullptr);
        }
        // Success is answered even for a null window; the log entry is what tells the two cases
        // apart.
        return kResultOk;
    }
    tresult CM_COMCALL removed() override
    {
        note("view.removed");
        // Only the child belongs to the view. The window it was given is just forgotten, after
        // which resizeGiven answers false.
        if (own)
            DestroyWindow(own);
        own = nullptr;
        given = nullptr;
        return kResultOk;
    }
    tresult CM_COMCALL onIdle() override
    {
        note("view.onIdle");
        return kResultOk;
    }
    tresult CM_COMCALL onWheel(float distance) override
    {
        // The fault comes before the log entry, so a call that crashes leaves no trace in the log.
        if (faulting)
            fault();
        note("view.onWheel(%.1f)", double(distance));
        // Only a positive distance counts as handled; zero and negative ones answer kResultFalse,
        // which lets a test see both outcomes.
        return distance > 0 ? kResultOk : kResultFalse;
    }
    tresult CM_COMCALL onKeyDown(int32 character, int32 keyCode, int32 modifiers) override
    {
        if (faulting)
            fault();
        note("view.onKeyDown(%d,%d,%d)", int(character), int(keyCode), int(modifiers));
        // Claims the capital letter A and leaves every other key to the host.
        return character == 'A' ? kResultOk : kResultFalse;
    }
    tresult CM_COMCALL setRect(const int32* rect) override
    {
        // The rectangle is only logged; the view's own child window keeps the size it got in
        // attached().
        note("view.setRect(%d,%d,%d,%d)", int(rect[0]), int(rect[1]), int(rect[2]), int(rect[3]));
        return kResultOk;
    }
    tresult CM_COMCALL setFocus(bool on) override
    {
        note("view.setFocus(%d)", on ? 1 : 0);
        return kResultOk;
    }
    tresult CM_COMCALL getRect(int32* rect) override
    {
        rect[0] = 0;
        rect[1] = 0;
        // A fixed size of 120 by 80, whatever window the view was given.
        rect[2] = 120;
        rect[3] = 80;
        return kResultOk;
    }
    tresult CM_COMCALL setFrame(FInterface* newFrame) override
    {
        note("view.setFrame(%s)", newFrame ? "frame" : "null");
        // The new frame is referenced before the old one is released, so setting the same frame
        // again cannot end it in between.
        if (newFrame)
            newFrame->addRef();
        if (frame)
            frame->release();
        frame = newFrame;
        return kResultOk;
    }
    tresult CM_COMCALL onKeyUp(int32 character, int32 keyCode, int32 modifiers) override
    {
        note("view.onKeyUp(%d,%d,%d)", int(character), int(keyCode), int(modifiers));
        return character == 'A' ? kResultOk : kResultFalse;
    }

    bool resizeGiven(int32 width, int32 height)
    {
        if (!given)
            return false;
        // Resizes the window the host gave, not the view's own child, and does so without asking
        // the frame. SWP_NOMOVE makes the two zeros for the position meaningless.
        SetWindowPos(given, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    int32 askFrame(int32 width, int32 height)
    {
        // Answers -1 when there is no frame or when it lacks the frame interface; otherwise the
        // result is the frame's own answer to the wish for a new size.
        if (!frame)
            return -1;
        FInterface* frameInterface = nullptr;
        if (frame->queryInterface(Identifier(UPlugFrameInterface::iidWords).b, reinterpret_cast<void**>(&frameInterface)) !=
            kResultOk)
            return -1;
        const int32 rect[4] = {0, 0, width, height};
        // The query stored the address of the frame interface in a plain FInterface pointer, so
        // this cast leads back to the right type.
        tresult result = static_cast<UPlugFrameInterface*>(frameInterface)->resizeView(static_cast<UPlugViewInterface*>(this), rect);
        // Ends only the reference from the query; the one taken in setFrame stays.
        frameInterface->release();
        return result;
    }
    HWND ownWindow() const { return own; }

private:
    bool faulting;
    HWND given = nullptr;
    HWND own = nullptr;
    FInterface* frame = nullptr;
};

//------------------------------------------------------------------------------------------------------------
// Controllers
//------------------------------------------------------------------------------------------------------------

class Controller;
// Every new controller takes this place, including sub controllers and described ones. After "Sub"
// has been asked for, changeParameter therefore acts on the sub controller. No reference is held.
Controller* gLastController = nullptr;

// One object with one reference count behind all these interfaces. A failing controller differs in
// three points: it refuses the element view factory, it refuses the editor's command interface,
// and its apply fails.
class Controller : public UPlugControllerInterface,
                   public UPlugConditionInterface,
                   public UPlugSubControllerInterface,
                   public UPlugApplyInterface,
                   public UPlugViewFactory,
                   public UPlugElementViewFactory,
                   public Receiver,
                   public GCommandHandlerInterface,
                   public GEditorCommandHandlerInterface,
                   private Counted
{
public:
    // The label is kept as a pointer and not copied, so it must outlive the controller; the
    // callers here pass string literals.
    explicit Controller(bool failing, const char* label = "controller") : failing(failing), label(label)
    {
        // Each parameter starts with one reference, which this list owns. The three cover the
        // three kinds, with different ranges.
        parameters.push_back(new Parameter("Level", Parameter::kFull, 5, 0, 10));
        parameters.push_back(new Parameter("Basic", Parameter::kBasic, 2, 1, 4));
        parameters.push_back(new Parameter("Flagged", Parameter::kFlagged, 0, 0, 1));
        gLastController = this;
    }
    ~Controller()
    {
        // Clears the place only if no newer controller has taken it.
        if (gLastController == this)
            gLastController = nullptr;
        // Gives up only the list's reference, so a parameter the host still holds outlives its
        // controller.
        for (Parameter* p : parameters)
            p->release();
    }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // Each interface base brings its own FInterface, so one of them has to be chosen. Taking
        // the same one each time gives the object a stable identity.
        if (asks(iid, kStandinUnknownWords))
            return answer(static_cast<UPlugControllerInterface*>(this), obj);
        if (asks<UPlugConditionInterface>(iid))
            return answer(static_cast<UPlugConditionInterface*>(this), obj);
        if (asks<UPlugSubControllerInterface>(iid))
            return answer(static_cast<UPlugSubControllerInterface*>(this), obj);
        if (asks<UPlugApplyInterface>(iid))
            return answer(static_cast<UPlugApplyInterface*>(this), obj);
        if (asks<UPlugViewFactory>(iid))
            return answer(static_cast<UPlugViewFactory*>(this), obj);
        // When this is refused, the plain view factory above is still there for the host to use.
        if (asks<UPlugElementViewFactory>(iid) && !failing)
            return answer(static_cast<UPlugElementViewFactory*>(this), obj);
        if (asks(iid, kReceiverWords))
            return answer(static_cast<Receiver*>(this), obj);
        if (asks<GCommandHandlerInterface>(iid))
            return answer(static_cast<GCommandHandlerInterface*>(this), obj);
        if (asks<GEditorCommandHandlerInterface>(iid) && !failing)
            return answer(static_cast<GEditorCommandHandlerInterface*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    // Commands: "Done" and the editor's commands carried out (available), "Fail" failed, "NotImplemented"
    // and "BadArgument" answer those codes, any other name is not the component's.
    tresult CM_COMCALL interpretCommand(const char* category, const char* name, bool checkOnly) override
    {
        // Checked before the log entry, so a crashing command is not recorded, neither as a check
        // nor as an execution.
        if (crashes(name))
            fault();
        note("%s.%s(%s/%s)", label, checkOnly ? "check" : "do", shown(category), shown(name));
        // A null name becomes an empty one, which matches no command and ends in kResultFalse.
        const std::string command(name ? name : "");
        // Names are compared with their case, and "Editor" only as a beginning: "EditorCopy" is
        // carried out, "Edit" is not. The checkOnly flag changes the log entry but not the answer,
        // so checking "Fail" fails as well.
        if (command == "Done" || command.compare(0, 6, "Editor") == 0)
            return kResultOk;
        if (command == "Fail")
            return kResultFailed;
        if (command == "NotImplemented")
            return kNotImplemented;
        if (command == "BadArgument")
            return kInvalidArgument;
        return kResultFalse;
    }
    // The editor takes the commands whose names start with "Editor".
    tresult CM_COMCALL canEditorInterpret(const char* category, const char* name) override
    {
        note("%s.editor(%s/%s)", label, shown(category), shown(name));
        // Null is answered like a foreign name, with kResultFalse.
        return name && std::strncmp(name, "Editor", 6) == 0 ? kResultOk : kResultFalse;
    }

    tresult CM_COMCALL getParameter(const char* name, FInterface** out) override
    {
        if (crashes(name))
            fault();
        note("%s.getParameter(%s)", label, name);
        *out = nullptr;
        // Exact comparison, case included. The output was cleared before, so an unknown name
        // leaves null there.
        for (Parameter* p : parameters)
            if (p->getName() == name) {
                // The list keeps its own reference; this one is for the caller.
                p->addRef();
                *out = static_cast<UValueInterface*>(p);
                return kResultOk;
            }
        return kResultFalse;
    }
    tresult CM_COMCALL testCondition(const char* name) override
    {
        if (crashes(name))
            fault();
        note("%s.testCondition(%s)", label, name);
        // "Yes" is the one condition that holds; any other name that does not crash is false.
        return std::strcmp(name, "Yes") == 0 ? kResultOk : kResultFalse;
    }
    tresult CM_COMCALL getSubController(const char* name, FInterface** out) override
    {
        note("%s.getSubController(%s)", label, name);
        *out = nullptr;
        // Only "Sub" exists. Its controller is made anew on each request and comes with its
        // creation reference, so no addRef is needed.
        if (std::strcmp(name, "Sub") != 0)
            return kResultFalse;
        *out = static_cast<UPlugControllerInterface*>(new Controller(false, "sub"));
        return kResultOk;
    }
    tresult CM_COMCALL apply() override
    {
        note("%s.apply", label);
        // Lets a test see how the host deals with a component that cannot apply its changes.
        return failing ? kResultFailed : kResultOk;
    }
    // Both view factories: the element factory's call comes with the element's interface in *out.
    tresult CM_COMCALL createView(const char* name, const int32* rect, FInterface** out) override
    {
        // This one method overrides createView of both factories, since their signatures are the
        // same.
        if (crashes(name))
            fault();
        note("%s.createView(%s,%d,%d,%d,%d)", label, name, int(rect[0]), int(rect[1]), int(rect[2]), int(rect[3]));
        // The output is read before it is written, so the caller must set it to null or to an
        // element beforehand. The incoming element is borrowed and not released here.
        if (FInterface* incoming = *out)
            describeElement(incoming);
        *out = nullptr;
        // "Native" gives a normal view and "Faulting" one that crashes later, on wheel and key
        // input. The view's creation reference passes to the caller; other names get null and
        // kResultFalse.
        if (std::strcmp(name, "Native") == 0 || std::strcmp(name, "Faulting") == 0)
            *out = static_cast<UPlugViewExInterface*>(new View(std::strcmp(name, "Faulting") == 0));
        return *out ? kResultOk : kResultFalse;
    }
    // Receiver
    int32 CM_COMCALL handleMessage(FInterface* message) override
    {
        note("%s.receive(%s)", label, message ? "message" : "null");
        return 1;
    }

    bool change(const char* name, int32 value)
    {
        // Moves the parameter as if the component had done it, listeners included. An unknown name
        // answers false.
        for (Parameter* p : parameters)
            if (p->getName() == name) {
                p->change(value);
                return true;
            }
        return false;
    }

private:
    // Null must not reach a %s in the format, where it is undefined.
    static const char* shown(const char* text) { return text ? text : "null"; }
    void describeElement(FInterface* incoming)
    {
        // An incoming object without the element interface is passed over silently, and createView
        // goes on as usual.
        UPlugElementInterface* element = nullptr;
        if (incoming->queryInterface(Identifier(UPlugElementInterface::iidWords).b, reinterpret_cast<void**>(&element)) !=
            kResultOk)
            return;
        // Asks for present and absent things alike: "missing" once as text and once as a number
        // with 77 handed in, and the properties at 0 and 5. Long texts may lose the end of this
        // entry, since note cuts it.
        note("element(%s|%s|%s|style=%s|missing=%s|count=%d|default=%d|props=%d|%s=%s|find=%s|none=%s)",
             shown(element->getName()), shown(element->getTitle()), shown(element->getTip()),
             shown(element->getAttribute("style")), shown(element->getAttribute("missing")),
             int(element->getIntAttribute("count", -1)), int(element->getIntAttribute("missing", 77)),
             int(element->countProperties()), shown(element->getPropertyName(0)), shown(element->getPropertyData(0)),
             shown(element->findPropertyData("color")), shown(element->getPropertyName(5)));
        element->release();
    }

    bool failing;
    const char* label;
    std::vector<Parameter*> parameters;
};

} // namespace standinviews

namespace standinviews {

//------------------------------------------------------------------------------------------------------------
// Providers
//------------------------------------------------------------------------------------------------------------

class NativeProvider : public UPlugNativeViewProvider, private Counted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (asks(iid, kStandinUnknownWords) || asks<UPlugNativeViewProvider>(iid))
            return answer(static_cast<UPlugNativeViewProvider*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    tresult CM_COMCALL getViewRect(const char* name, int32* rect) override
    {
        if (crashes(name))
            fault();
        note("native.getViewRect(%s)", name);
        // "NoView" gets a rectangle here, but createView below makes nothing for it. That tests a
        // host that has reserved the place and then receives no view.
        if (std::strcmp(name, "Editor") != 0 && std::strcmp(name, "NoView") != 0)
            return kResultFalse;
        rect[0] = 10;
        rect[1] = 20;
        rect[2] = 210;
        rect[3] = 120;
        return kResultOk;
    }
    tresult CM_COMCALL createView(const char* name, const int32* rect, FInterface** out) override
    {
        note("native.createView(%s,%d,%d,%d,%d)", name, int(rect[0]), int(rect[1]), int(rect[2]), int(rect[3]));
        *out = std::strcmp(name, "Editor") == 0 ? static_cast<UPlugViewExInterface*>(new View(false)) : nullptr;
        // A new view carries its creation reference to the caller; null goes with kResultFalse.
        return *out ? kResultOk : kResultFalse;
    }
};

// An array and not a pointer, so that sizeof gives the length of the text including its
// terminator. getDescription relies on that.
const char kDescription[] = "<skin><templates><template name=\"" STANDIN_VIEW_TEMPLATE "\" width=\"100\" height=\"40\">"
                            "<view name=\"inner\"/></template></templates></skin>";

// The description and its files are two interfaces of one object and share its reference count, so
// holding either keeps both.
class DescriptionProvider : public UPlugDescriptionProvider, public UPlugFileSystemInterface, private Counted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (asks(iid, kStandinUnknownWords) || asks<UPlugDescriptionProvider>(iid))
            return answer(static_cast<UPlugDescriptionProvider*>(this), obj);
        if (asks<UPlugFileSystemInterface>(iid))
            return answer(static_cast<UPlugFileSystemInterface*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    tresult CM_COMCALL getController(const char* name, FInterface** out) override
    {
        // Every name is accepted, and each call makes a new controller whose only reference is the
        // caller's.
        note("description.getController(%s)", name);
        *out = static_cast<UPlugControllerInterface*>(new Controller(false, "described"));
        return kResultOk;
    }
    tresult CM_COMCALL getDescription(const char* name, char* templateName, char* text, int32* length) override
    {
        if (crashes(name))
            fault();
        if (std::strcmp(name, "Panel") != 0 && std::strcmp(name, "LongName") != 0 && std::strcmp(name, "HugePanel") != 0)
            return kResultFalse;
        // A template name buffer marks the first of two calls. On entry *length is the room for
        // that name, on return the size of the description, which the host needs for its second
        // call.
        if (templateName) {
            // The template name fills the room the host gives, and no more.
            note("description.templateName(%s,%d)", name, length ? int(*length) : -1);
            if (!length || *length <= 0)
                return kInvalidArgument;
            // All of the room is filled and no terminator is written, so the host has to end this
            // name itself.
            if (std::strcmp(name, "LongName") == 0)
                for (int32 i = 0; i < *length; ++i)
                    templateName[i] = 'N';
            else
                std::snprintf(templateName, size_t(*length), "%s", STANDIN_VIEW_TEMPLATE);
            // "HugePanel" announces a text of the greatest length there is.
            *length = std::strcmp(name, "HugePanel") == 0 ? int32(0x7FFFFFFF) : int32(sizeof kDescription);
            return kResultOk;
        }
        note("description.text(%s,%d)", name, length ? int(*length) : -1);
        if (!text)
            return kInvalidArgument;
        // Without a length the buffer is taken to hold the whole description. With one, the text
        // is cut to it and terminated.
        const int32 room = length ? *length : int32(sizeof kDescription);
        std::snprintf(text, size_t(room), "%s", kDescription);
        return kResultOk;
    }

    tresult CM_COMCALL reservedFiles1() override { return kNotImplemented; }
    tresult CM_COMCALL reservedFiles2() override { return kNotImplemented; }
    // Follows the same two steps as other sized reads: a null buffer asks for the size, a second
    // call fetches the bytes. No terminator is counted or written, as this is file content.
    tresult CM_COMCALL readFile(const char* path, void* buffer, int32* size) override
    {
        note("files.readFile(%s,%s)", path, buffer ? "buffer" : "size");
        // "shrunk.txt" shrinks between the two calls: it fills fewer bytes than it announced.
        if (std::strstr(path, "shrunk.txt") && size) {
            if (!buffer) {
                *size = 64;
                return kResultOk;
            }
            // Of the 64 bytes announced at most 5 arrive, and fewer if there is less room: with
            // room for 3 the buffer gets "sho" and *size becomes 3.
            const int32 count = *size < 5 ? *size : 5;
            std::memcpy(buffer, "short", size_t(count));
            *size = count;
            return kResultOk;
        }
        // The names may stand anywhere in the path. An empty file is found and has the length 0,
        // whereas null means that there is no such file.
        const char* file = std::strstr(path, STANDIN_VIEW_FILE) ? STANDIN_VIEW_FILE_TEXT
                           : std::strstr(path, "empty.txt")      ? ""
                                                                   : nullptr;
        if (!file || !size)
            return kResultFalse;
        const int32 length = int32(std::strlen(file));
        if (!buffer) {
            *size = length;
            return kResultOk;
        }
        // Copies the smaller of file and room, and *size then tells how many bytes were really
        // written.
        const int32 count = length < *size ? length : *size;
        std::memcpy(buffer, file, size_t(count));
        *size = count;
        return kResultOk;
    }
};

class MatrixModel : public UPlugMatrixModel, private Counted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (asks(iid, kStandinUnknownWords))
            return answer(static_cast<UPlugMatrixModel*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    tresult CM_COMCALL getText(int32 row, const char* column, const char** text) override
    {
        note("model.getText(%d,%s)", int(row), column);
        // Rows 0 and 2 have a text, row 1 refuses, and the range is checked before the row is used
        // as an index.
        if (row == 1 || row < 0 || row > 2)
            return kResultFalse;
        // Each row has one buffer for all its columns, so a pointer handed out earlier changes
        // with the next call for the same row. Column "Name" in row 2 gives "Name 2".
        std::snprintf(texts[row], sizeof texts[row], "%s %d", column, int(row));
        *text = texts[row];
        return kResultOk;
    }
    tresult CM_COMCALL setText(int32 row, const char* column, const char* text) override
    {
        note("model.setText(%d,%s,%s)", int(row), column, text);
        // The text is logged but not stored, so getText keeps answering its made-up text. "refuse"
        // lets a test see a rejected edit.
        return std::strcmp(text, "refuse") == 0 ? kResultFalse : kResultOk;
    }
    tresult CM_COMCALL getFlag(int32 row, const char* column, uint8* flag) override
    {
        note("model.getFlag(%d,%s)", int(row), column);
        // Unlike getText, this answers for row 1 too, so that row has a flag but no text.
        if (row < 0 || row > 2)
            return kResultFalse;
        *flag = flags[row];
        return kResultOk;
    }
    tresult CM_COMCALL setFlag(int32 row, const char* column, uint8 flag) override
    {
        note("model.setFlag(%d,%s,%d)", int(row), column, int(flag));
        if (row == 2)
            return kResultFalse;
        flags[row] = flag;
        return kResultOk;
    }

private:
    char texts[3][64] = {};
    // Only the first row starts with its flag set.
    uint8 flags[3] = {1, 0, 0};
};

class HostClient;
// The client made last, to which the probe passes a polygon. As with the last view, no reference
// is held and the destructor clears it.
HostClient* gLastClient = nullptr;

class HostClient : public UHostViewClient, public UPlugViewExInterface, private Counted
{
public:
    HostClient() { gLastClient = this; }
    ~HostClient()
    {
        if (gLastClient == this)
            gLastClient = nullptr;
        if (polygon)
            polygon->release();
    }
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // The unknown identifier leads to the client interface, the view identifiers to the other
        // base. Both addresses share one reference count.
        if (asks(iid, kStandinUnknownWords))
            return answer(static_cast<UHostViewClient*>(this), obj);
        if (asks<UPlugViewInterface>(iid) || asks<UPlugViewExInterface>(iid))
            return answer(static_cast<UPlugViewExInterface*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    tresult CM_COMCALL draw(FInterface* drawInterface, const int32* update) override
    {
        note("client.draw(%d,%d,%d,%d)", int(update[0]), int(update[1]), int(update[2]), int(update[3]));
        UHostDrawInterface* port = nullptr;
        // Without the drawing interface nothing is drawn and the call fails; its log entry has
        // been written by then.
        if (!drawInterface ||
            drawInterface->queryInterface(Identifier(UHostDrawInterface::iidWords).b, reinterpret_cast<void**>(&port)) !=
                kResultOk)
            return kResultFailed;
        const int32 blue[4] = {0, 0, 10, 10};
        port->setBrush(0x0000FF, 1.0f);
        port->drawRect(blue, 1);
        const int32 none[4] = {20, 0, 30, 10};
        port->setPen(0xFF0000, 1, 1.0f);
        port->drawRect(none, 3);
        port->setBrush(0x00FF00, 1.0f);
        // Drawn only after the probe has given a polygon.
        if (polygon)
            port->drawPolygon(polygon, 1);
        // Passes the client itself, which is no polygon, to see that the host copes with a foreign
        // object.
        port->drawPolygon(static_cast<UHostViewClient*>(this), 1);
        int32 width = 0;
        port->getStringWidth("abc", &width);
        // The exact width depends on the font, so the log only tells whether there was one.
        note("client.width(%s)", width > 0 ? "some" : "none");
        // Ends the reference from the query above; the port is not kept between draws.
        port->release();
        return kResultOk;
    }
    tresult CM_COMCALL onMouseDown(int32 x, int32 y, int32 modifiers) override
    {
        note("client.onMouseDown(%d,%d,%d)", int(x), int(y), int(modifiers));
        // The left part takes the click: 49 is handled, 50 is not.
        return x < 50 ? kResultOk : kResultFalse;
    }

    tresult CM_COMCALL attached(void* windowHandle) override
    {
        // Opens no window of its own, unlike View, since this client draws through the host.
        note("client.attached(%s)", windowHandle ? "window" : "null");
        return kResultOk;
    }
    tresult CM_COMCALL removed() override
    {
        note("client.removed");
        return kResultOk;
    }
    tresult CM_COMCALL onIdle() override
    {
        note("client.onIdle");
        return kResultOk;
    }
    tresult CM_COMCALL onWheel(float distance) override
    {
        note("client.onWheel(%.1f)", double(distance));
        return kResultOk;
    }
    tresult CM_COMCALL onKeyDown(int32 character, int32 keyCode, int32 modifiers) override
    {
        note("client.onKeyDown(%d,%d,%d)", int(character), int(keyCode), int(modifiers));
        return character == 'A' ? kResultOk : kResultFalse;
    }
    tresult CM_COMCALL setRect(const int32* rect) override
    {
        note("client.setRect(%d,%d,%d,%d)", int(rect[0]), int(rect[1]), int(rect[2]), int(rect[3]));
        return kResultOk;
    }
    tresult CM_COMCALL setFocus(bool on) override
    {
        note("client.setFocus(%d)", on ? 1 : 0);
        return kResultOk;
    }
    tresult CM_COMCALL getRect(int32* rect) override
    {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = 64;
        rect[3] = 32;
        return kResultOk;
    }
    // The frame is neither kept nor logged, so there is nothing to release later.
    tresult CM_COMCALL setFrame(FInterface*) override { return kResultOk; }
    tresult CM_COMCALL onKeyUp(int32 character, int32 keyCode, int32 modifiers) override
    {
        note("client.onKeyUp(%d,%d,%d)", int(character), int(keyCode), int(modifiers));
        return kResultOk;
    }

    void takePolygon(FInterface* given)
    {
        // Referenced before the old one is released, so giving the same polygon again is harmless.
        // Null just drops the current one.
        if (given)
            given->addRef();
        if (polygon)
            polygon->release();
        polygon = given;
    }

private:
    FInterface* polygon = nullptr;
};

//------------------------------------------------------------------------------------------------------------
// Probe, factory
//------------------------------------------------------------------------------------------------------------

// A command fired through the host's manager on a thread of the module.
struct CommandCall
{
    // Borrowed pointers without references or copies; they have to stay valid until the thread has
    // ended.
    GCommandManagerInterface* manager;
    const char* category;
    const char* name;
    tresult result;

    // Static and WINAPI, as CreateThread requires; the call's data comes in through the argument.
    // The command's answer goes into result, not into the thread's exit code.
    static DWORD WINAPI run(void* argument)
    {
        CommandCall* call = static_cast<CommandCall*>(argument);
        call->result = call->manager->executeCommand(call->category, call->name);
        return 0;
    }
};

class Probe : public StandinViewProbe, private Counted
{
public:
    Probe() : Counted(false) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (asks(iid, kStandinUnknownWords) || asks<StandinViewProbe>(iid))
            return answer(static_cast<StandinViewProbe*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    // A log longer than the buffer is cut and terminated, and reading does not empty it.
    void CM_COMCALL getLog(char* buffer, int32 size) override { std::snprintf(buffer, size_t(size), "%s", gLog.c_str()); }
    void CM_COMCALL clearLog() override { gLog.clear(); }
    int32 CM_COMCALL liveObjects() override { return int32(gLive); }
    bool CM_COMCALL resizeOwnWindow(int32 width, int32 height) override
    {
        // False when there is no view, or when the last one has no window at the moment.
        return gLastView && gLastView->resizeGiven(width, height);
    }
    int32 CM_COMCALL askFrameForSize(int32 width, int32 height) override
    {
        // The answer -1 covers a missing view as well as a missing frame.
        return gLastView ? gLastView->askFrame(width, height) : -1;
    }
    void* CM_COMCALL lastViewWindow() override { return gLastView ? gLastView->ownWindow() : nullptr; }
    bool CM_COMCALL changeParameter(const char* name, int32 value) override
    {
        return gLastController && gLastController->change(name, value);
    }
    void CM_COMCALL giveClientPolygon(FInterface* polygon) override
    {
        // Without a client the polygon is ignored and gets no reference.
        if (gLastClient)
            gLastClient->takePolygon(polygon);
    }
    tresult CM_COMCALL executeOnThread(FInterface* manager, const char* category, const char* name) override
    {
        // The manager is cast and not queried, so the caller must pass a pointer to exactly that
        // interface. The result starts as failed.
        CommandCall call = {static_cast<GCommandManagerInterface*>(manager), category, name, kResultFailed};
        HANDLE thread = CreateThread(nullptr, 0, &CommandCall::run, &call, 0, nullptr);
        if (!thread)
            return kResultFailed;
        // The thread works on call, which lies on this stack, so the method must not return
        // earlier. The calling thread is blocked meanwhile, and a command that waits for it would
        // not finish.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        return call.result;
    }
};

struct ClassEntry
{
    const uint32* words;
    const char* name;
};

// The order counts: the position of a class here is the index by which make() creates it.
const ClassEntry kClasses[] = {
    {kStandinViewControllerWords, "View Controller"},
    {kStandinViewFailingWords, "Failing Controller"},
    {kStandinViewNativeWords, "Native Views"},
    {kStandinViewDescriptionWords, "Described Views"},
    {kStandinViewMatrixModelWords, "Table Model"},
    {kStandinViewHostClientWords, "Host View Client"},
    {kStandinViewProbeClassWords, "View Probe"},
};
// Follows the table by itself, at present 7.
const int32 kClassCount = int32(sizeof kClasses / sizeof kClasses[0]);

// Makes the class at an index of kClasses, with one reference for the caller. Its cases must be
// kept in step with the table.
FInterface* make(int32 index)
{
    switch (index) {
    case 0:
        // The cast chooses one of several FInterface bases, as the conversion would otherwise be
        // ambiguous. Classes with a single interface base need none.
        return static_cast<UPlugControllerInterface*>(new Controller(false));
    case 1:
        return static_cast<UPlugControllerInterface*>(new Controller(true, "failing"));
    case 2:
        return new NativeProvider();
    case 3:
        return static_cast<UPlugDescriptionProvider*>(new DescriptionProvider());
    case 4:
        return new MatrixModel();
    case 5:
        return static_cast<UHostViewClient*>(new HostClient());
    // Stands for index 6, the probe. A class appended to the table without a case of its own would
    // end up here too.
    default:
        return new Probe();
    }
}

class Factory : public FPluginFactoryInterface, private Counted
{
public:
    Factory() : Counted(false) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (asks(iid, kStandinUnknownWords))
            return answer(static_cast<FPluginFactoryInterface*>(this), obj);
        return refuse(obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    tresult CM_COMCALL getFactoryInfo(FFactoryInfo* info) override
    {
        // Zeroes the fields that are not set below, so the host reads empty texts there.
        std::memset(info, 0, sizeof *info);
        std::snprintf(info->vendor, sizeof info->vendor, "Standin Works");
        return kResultOk;
    }
    int32 CM_COMCALL countClasses() override { return kClassCount; }
    tresult CM_COMCALL getClassInfo(int32 index, FClassInfo* info) override
    {
        // Checked before the table is read; valid indexes run from 0 to 6.
        if (index < 0 || index >= kClassCount)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        // The identifier is copied as 16 raw bytes in the form that createInstance compares with
        // later.
        std::memcpy(info->cid, Identifier(kClasses[index].words).b, 16);
        info->cardinality = 0x7FFFFFFF;
        std::snprintf(info->category, sizeof info->category, "%s", STANDIN_VIEW_CATEGORY);
        // Names and categories are cut to the field's size and stay terminated.
        std::snprintf(info->name, sizeof info->name, "%s", kClasses[index].name);
        return kResultOk;
    }
    tresult CM_COMCALL createInstance(const char* cid, const char* iid, void** obj) override
    {
        *obj = nullptr;
        for (int32 i = 0; i < kClassCount; ++i) {
            if (!Identifier(kClasses[i].words).is(cid))
                continue;
            FInterface* made = make(i);
            // A successful query adds the caller's reference, and the release then drops the one
            // from creation. If the interface is refused, that release is the last one and the new
            // object ends at once.
            tresult result = made->queryInterface(iid, obj);
            made->release();
            return result;
        }
        // No class has this identifier; the caller's pointer was set to null at the start.
        return kResultFailed;
    }
};

} // namespace standinviews

// Each call makes a new factory, whose single reference belongs to the caller. It does not show in
// gLive.
extern "C" FPluginFactoryInterface* CM_COMCALL GetPluginFactory() { return new standinviews::Factory(); }
