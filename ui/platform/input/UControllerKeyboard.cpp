// Keys, focus and activation of the UI controller: key translation from the system's virtual keys, the
// two dispatch orders, the navigation keys, the modifier mask and its texts, the focus view and the
// activation of windows by their kind.
#include "ui/platform/input/UController.h"

#include "app/UApplication.h"
#include "core/CmRef.h"
#include "app/menus/UMenuBar.h"
#include "ui/platform/input/UControllerState.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UFocusNavigator.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <cstring>

// Window key messages come in at handleWindowKeyMessage, become a UKeyCode and go to
// dispatchKeyDown or dispatchKeyUp, where handlers are asked in turn until one returns true.
// Navigation keys lead from there through moveFocus and setFocusView to focusWindow, which swaps
// focusView and tells the old and the new view. The modifiers field is shared state: a key carries
// the mask that the last update left in it. saveFocus and restoreFocus work as a pair around an
// interruption, using savedFocusView and the captured window in UControllerState. Handlers may
// destroy views, so views and windows are held with CmRef around calls into them.
CM_DEFINE_IID(UFocusNavigator, 0xA9D4A813, 0x05094B36, 0x99B1F571, 0xE4E8769A);

namespace {

// One row of a translation table. Both fields are a single byte, so a looked-up value above 255
// matches no row.
struct UKeyboardPair
{
    uint8 keyCode;
    uint8 virtualKey;
};

// Keys whose message lacks the extended-key flag; the first pair with the virtual key wins.
const UKeyboardPair ukeyboardNormal[] = {
    {54, VK_SHIFT},     {54, VK_LSHIFT},    {54, VK_RSHIFT},    {55, VK_CONTROL},   {55, VK_LCONTROL},
    {55, VK_RCONTROL},  {56, VK_MENU},      {56, VK_LMENU},     {56, VK_RMENU},     {1, VK_BACK},
    {2, VK_TAB},        {4, VK_RETURN},     {5, VK_PAUSE},      {6, VK_ESCAPE},     {7, VK_SPACE},
    {24, VK_INSERT},    {38, VK_DELETE},    {25, VK_END},       {26, VK_DOWN},      {27, VK_NEXT},
    {28, VK_LEFT},      {29, VK_CLEAR},     {30, VK_RIGHT},     {31, VK_HOME},      {32, VK_UP},
    {33, VK_PRIOR},     {23, VK_HELP},      {24, VK_NUMPAD0},   {25, VK_NUMPAD1},   {26, VK_NUMPAD2},
    {27, VK_NUMPAD3},   {28, VK_NUMPAD4},   {29, VK_NUMPAD5},   {30, VK_NUMPAD6},   {31, VK_NUMPAD7},
    {32, VK_NUMPAD8},   {33, VK_NUMPAD9},   {34, VK_MULTIPLY},  {35, VK_ADD},       {37, VK_SUBTRACT},
    {38, VK_DECIMAL},   {40, VK_F1},        {41, VK_F2},        {42, VK_F3},        {43, VK_F4},
    {44, VK_F5},        {45, VK_F6},        {46, VK_F7},        {47, VK_F8},        {48, VK_F9},
    {49, VK_F10},       {50, VK_F11},       {51, VK_F12},       {52, VK_NUMLOCK},   {53, VK_SCROLL}};

// Keys whose message has the extended-key flag.
const UKeyboardPair ukeyboardExtended[] = {
    {54, VK_SHIFT}, {55, VK_CONTROL}, {56, VK_MENU}, {19, VK_RETURN}, {21, VK_INSERT}, {22, VK_DELETE},
    {9, VK_END},    {14, VK_DOWN},    {16, VK_NEXT}, {11, VK_LEFT},   {13, VK_RIGHT},  {10, VK_HOME},
    {12, VK_UP},    {15, VK_PRIOR},   {39, VK_DIVIDE}, {58, VK_APPS}};

// Application commands: play/pause, stop, previous and next track, volume up and down.
const UKeyboardPair ukeyboardAppCommands[] = {{59, 14}, {60, 13}, {61, 12}, {62, 11}, {63, 10}, {64, 9}};

// These values must stay equal to the codes in the tables above. The arrow and page codes are
// those of the extended table, so an arrow on the numeric pad, such as 28 for VK_LEFT without the
// flag, is not a navigation key.
enum : uint8 {
    kUKeyTab = 2, kUKeyLeft = 11, kUKeyUp = 12, kUKeyRight = 13, kUKeyDown = 14, kUKeyPageUp = 15,
    kUKeyPageDown = 16, kUKeyShift = 54, kUKeyCtrl = 55, kUKeyAlt = 56
};

// Returns 0 when no row matches. That works as "no key" because no table uses 0 as a key code.
template <size_t N> uint8 ukeyboardLookup(const UKeyboardPair (&table)[N], int32 virtualKey)
{
    for (const UKeyboardPair& pair : table)
        if (pair.virtualKey == virtualKey)
            return pair.keyCode;
    return 0;
}

// A key that also carries a character is not counted as a modifier, whatever its code.
bool ukeyboardIsModifierKey(const UKeyCode& key)
{
    return key.character == 0 && (key.keyCode == kUKeyShift || key.keyCode == kUKeyCtrl || key.keyCode == kUKeyAlt);
}

// The deepest view that contains the window point (the front-most child first), or the view itself.
UView* ukeyboardDeepestViewAt(UView* view, UPoint where)
{
    // Goes down one level per round. The point is always in the coordinates of the current view,
    // and is replaced by the child's local point only when that child is hit, so the siblings are
    // all tested from the same start.
    for (;;) {
        UView* hit = nullptr;
        // Later children lie in front of earlier ones, hence the walk from the last index down.
        for (int32 i = view->countChildren() - 1; i >= 0 && !hit; --i) {
            UView* child = view->getChild(i);
            UPoint local(where);
            child->parentToLocal(local);
            if (child->hasFlag(UView::kVisible) && child->hitTest(local)) {
                hit = child;
                where = local;
            }
        }
        if (!hit)
            return view;
        view = hit;
    }
}

bool ukeyboardCanTakeFocus(UView* view, bool controlsOnly)
{
    // The rectangle itself is not used; only the result of getVisibleRect counts, as one more
    // condition beside the view's own flags.
    URect visible;
    return view->isFocusable() && view->isVisible() && view->isEnabled() && view->getVisibleRect(visible) &&
           (!controlsOnly || view->isTypeOf("UControl"));
}

// Offers the key to the view and then to each view around it until one takes it. Each view answers held,
// and the next one is read from it afterwards: a handler may take the view out of its window (its parent
// is then gone) or release it.
bool ukeyboardOfferUpwards(UView* first, const UKeyCode& key, bool down)
{
    // A null first view gives an empty reference, so the loop does not run and the key counts as
    // not taken. findModifierKeyTarget relies on this when there is no document window.
    for (CmRef<UView> view = cmHold(first); view; view = view->getParent())
        if (down ? view->onKeyDown(key) : view->onKeyUp(key))
            return true;
    return false;
}

// The first (forward) or last (backward) view in the subtree that can take the focus, the root included.
UView* ukeyboardFocusableIn(UView* root, bool forward, bool controlsOnly)
{
    // Going forward the root comes before its descendants, going backward after them, so the
    // backward order is the exact reverse of the forward one.
    if (forward && ukeyboardCanTakeFocus(root, controlsOnly))
        return root;
    int32 count = root->countChildren();
    for (int32 n = 0; n < count; ++n) {
        // The index is mirrored for the backward search: with three children, n = 0, 1, 2 visits
        // 2, 1, 0.
        UView* child = root->getChild(forward ? n : count - 1 - n);
        if (UView* found = ukeyboardFocusableIn(child, forward, controlsOnly))
            return found;
    }
    if (!forward && ukeyboardCanTakeFocus(root, controlsOnly))
        return root;
    return nullptr;
}

// Inside the parent's subtree, the view after (before) the child's subtree that can take the focus.
UView* ukeyboardFocusableBeside(UView* parent, UView* child, bool forward, bool controlsOnly)
{
    int32 count = parent->countChildren();
    int32 index = parent->indexOfChild(child);
    // The child's own subtree is skipped. For index 1 of 4 children, forward tries 2 and 3,
    // backward tries only 0; there is no wrapping here, the caller does that.
    for (int32 i = forward ? index + 1 : index - 1; i >= 0 && i < count; i += forward ? 1 : -1)
        if (UView* found = ukeyboardFocusableIn(parent->getChild(i), forward, controlsOnly))
            return found;
    return nullptr;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Modifiers
//------------------------------------------------------------------------------------------------------------

bool UController::isKeyNotTaken() { return UControllerState::get().keyNotTaken; }

// While this is set, handleWindowKeyMessage returns false for every message before translating it,
// so no key reaches the dispatch from there.
void UController::setKeyNotTaken(bool notTaken) { UControllerState::get().keyNotTaken = notTaken; }

int32 UController::updateModifiers()
{
    // Asks for the keys one at a time through isKeyDown, unlike updateModifiersFromMessage, which
    // reads them all from one keyboard state array. Replaces the whole mask, so kMeta is cleared
    // too.
    UInputSource& input = UInputSource::get();
    modifiers = (input.isKeyDown(VK_MENU) ? kAlt : 0) | (input.isKeyDown(VK_CONTROL) ? kCtrl : 0) |
                (input.isKeyDown(VK_SHIFT) ? kShift : 0);
    return modifiers;
}

int32 UController::updateModifiersFromMessage()
{
    // In the state array the high bit, 0x80, means that the key is down; the low bit is a toggle
    // state and must not be tested here. If the array can't be read, the keys are asked for one by
    // one instead.
    uint8 states[256] = {};
    if (!UInputSource::get().getKeyboardState(states))
        return updateModifiers();
    modifiers = ((states[VK_MENU] & 0x80) ? kAlt : 0) | ((states[VK_CONTROL] & 0x80) ? kCtrl : 0) |
                ((states[VK_SHIFT] & 0x80) ? kShift : 0);
    return modifiers;
}

int32 UController::updateModifiersFromPointer(uint32 keys)
{
    // The key flags of a mouse message have bits for Shift and Ctrl but none for Alt. Alt is
    // therefore taken from the keyboard, and counts as down if either the state array or isKeyDown
    // says so.
    UInputSource& input = UInputSource::get();
    uint8 states[256] = {};
    const bool altWithMessage = input.getKeyboardState(states) && (states[VK_MENU] & 0x80) != 0;
    modifiers = ((keys & MK_SHIFT) ? kShift : 0) | ((keys & MK_CONTROL) ? kCtrl : 0) |
                ((altWithMessage || input.isKeyDown(VK_MENU)) ? kAlt : 0);
    return modifiers;
}

// The result lives in one static buffer that the next call overwrites, so a caller that keeps the
// text must copy it. An empty mask gives an empty text, and the names come in table order whatever
// the mask: kAlt | kShift gives "Shift+Alt".
const char* UController::getModifierText(int32 mask)
{
    // The longest text, "Shift+Ctrl+Alt+Meta", needs 20 bytes with its end mark. Check this size
    // when adding a name, since strcat does not.
    static char text[32];
    text[0] = 0;
    const struct
    {
        int32 bit;
        const char* name;
    } names[] = {{kShift, "Shift"}, {kCtrl, "Ctrl"}, {kAlt, "Alt"}, {kMeta, "Meta"}};
    for (auto& n : names)
        if (mask & n.bit) {
            if (text[0])
                strcat(text, "+");
            strcat(text, n.name);
        }
    return text;
}

// Reads back what getModifierText writes and also accepts other key names. It looks for
// case-sensitive substrings, so order and separators don't matter. "Command" means kCtrl, while
// "Control" means kMeta; "Control" does not contain "Ctrl", so the two tests don't overlap.
int32 UController::parseModifiers(const char* text)
{
    if (!text)
        return 0;
    int32 mask = 0;
    if (strstr(text, "Shift"))
        mask |= kShift;
    if (strstr(text, "Alt") || strstr(text, "Option"))
        mask |= kAlt;
    if (strstr(text, "Ctrl") || strstr(text, "Command"))
        mask |= kCtrl;
    if (strstr(text, "Meta") || strstr(text, "Control"))
        mask |= kMeta;
    return mask;
}

//------------------------------------------------------------------------------------------------------------
// Key translation
//------------------------------------------------------------------------------------------------------------

bool UController::translateKey(LPARAM lParam, int32 virtualKey, char& character, int32& keyCode)
{
    // Caps Lock is refused before the outputs are written, so on this path the caller's variables
    // keep their old values.
    if (virtualKey == VK_CAPITAL)
        return false;
    character = 0;
    keyCode = 0;
    // Digits and letters get their virtual key plus 80: '0' (48) becomes 128 and 'Z' (90) becomes
    // 170, above all table codes. waitWhileKeyHeld undoes this by subtracting 80. Bit 24 of lParam
    // is the extended-key flag, which tells the two Enter keys apart: code 19 with it, 4 without.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        keyCode = virtualKey + 80;
    else if (lParam & (1 << 24))
        keyCode = ukeyboardLookup(ukeyboardExtended, virtualKey);
    else
        keyCode = ukeyboardLookup(ukeyboardNormal, virtualKey);

    uint8 real[256] = {};
    UInputSource::get().getKeyboardState(real);
    // The attempts below change the key states, so they work on a copy; the untouched state is
    // needed for the last ToAscii call.
    uint8 copy[256];
    memcpy(copy, real, sizeof copy);
    copy[VK_NUMLOCK] = 0;
    UINT scanCode = UINT((lParam >> 16) & 0xFF);
    WORD out[2] = {};
    int n = ToAscii(UINT(virtualKey), scanCode, copy, out, 0);
    uint8 c = uint8(out[0] & 0xFF);
    // Accepts one printable character, tab, line feed or carriage return. A dead key gives a
    // negative count and Ctrl+A gives character 1, so both go on to the second attempt.
    if (n == 1 && (c >= 32 || c == 9 || c == 10 || c == 13)) {
        character = char(c);
    } else {
        // Translates again as if no modifier were down, so Ctrl+A yields the letter and the
        // modifier stays visible only in the mask. Caps Lock is left in the copy and still decides
        // the letter's case.
        for (int key : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU,
                        VK_RMENU})
            copy[key] = 0;
        out[0] = 0;
        n = ToAscii(UINT(virtualKey), scanCode, copy, out, 0);
        c = uint8(out[0] & 0xFF);
        if (n == 1 && c >= 32)
            character = char(c);
    }
    // Once more with the real state, so that a dead key stays pending in the keyboard layout.
    ToAscii(UINT(virtualKey), scanCode, real, out, 0);
    // Either half is enough: Backspace has code 1 but no character, and a punctuation key has a
    // character but no code. A key with neither is reported as not translated.
    return character != 0 || keyCode != 0;
}

// The key is both input and output. An unknown command leaves its code as the caller set it, and
// the modifiers are only added to, so pass a fresh key unless the old contents should count.
// Command 14 gives code 59.
bool UController::keyFromAppCommand(int32 command, int32 keyState, UKeyCode& key)
{
    if (uint8 code = ukeyboardLookup(ukeyboardAppCommands, command))
        key.keyCode = code;
    if (key.keyCode != 0 && keyState != 0) {
        if (keyState & MK_CONTROL)
            key.modifiers |= UKeyCode::kCtrl;
        if (keyState & MK_SHIFT)
            key.modifiers |= UKeyCode::kShift;
    }
    return key.keyCode != 0;
}

//------------------------------------------------------------------------------------------------------------
// Key dispatch
//------------------------------------------------------------------------------------------------------------

UView* UController::findModifierKeyTarget()
{
    // Modifier keys are offered to the view under the cursor, not to the focus view. If no child
    // of the top document window contains the point, the window itself is the target, even with
    // the cursor outside it.
    UWindow* top = desktop ? desktop->getTopDocumentWindow() : nullptr;
    if (!top)
        return nullptr;
    UPoint where = UInputSource::get().getCursorPosition();
    top->screenToClient(where);
    return ukeyboardDeepestViewAt(top, where);
}

bool UController::dispatchKeyDown(const UKeyCode& key)
{
    if (ukeyboardIsModifierKey(key) && ukeyboardOfferUpwards(findModifierKeyTarget(), key, true))
        return true;
    // The focus view comes before the navigation keys, so a view that uses Tab or the arrows
    // itself keeps them by returning true.
    if (CmRef<UView> focus = cmHold(focusView))
        if (focus->onKeyDown(key))
            return true;
    if (handleNavigationKey(key))
        return true;
    if (CmRef<UWindow> modal = cmHold(desktop ? desktop->getTopModalWindow() : nullptr))
        if (modal->onKeyDown(key))
            return true;
    // Reports the key as taken although no handler took it, so the search ends here and the caller
    // does not treat it as free.
    if (UControllerState::get().holdingWindow || modalOwner)
        return true;
    // The windows behind a modal window take no keys: neither their menus' nor the application's key
    // commands start anything under it.
    if (modalRunning)
        return false;
    // The controller's own application has priority; the global instance stands in for it when
    // none is set.
    UApplication* app = application ? application : UApplication::getInstance();
    if (CmRef<UWindow> document = cmHold(desktop ? desktop->getTopDocumentWindow() : nullptr)) {
        if (document->onKeyDown(key))
            return true;
        // The main menu bar serves every window that has no bar of its own.
        UMenuBar* bar = document->getMenuBar();
        if (!bar)
            bar = menuBar;
        if (bar && bar->handleKey(key))
            return true;
    }
    // Full-screen windows are asked after the top document window and its menu bar, and before the
    // application's key commands.
    if (CmRef<UWindow> fullScreen = cmHold(desktop ? desktop->getTopFullScreenWindow() : nullptr))
        if (fullScreen->onKeyDown(key))
            return true;
    return app ? app->handleKeyCommand(key) : false;
}

// A release goes to the same first receivers as a press, but has no part in navigation, menu keys,
// full-screen windows or application commands, which act on the press.
bool UController::dispatchKeyUp(const UKeyCode& key)
{
    if (ukeyboardIsModifierKey(key) && ukeyboardOfferUpwards(findModifierKeyTarget(), key, false))
        return true;
    if (CmRef<UView> focus = cmHold(focusView))
        if (focus->onKeyUp(key))
            return true;
    if (CmRef<UWindow> modal = cmHold(desktop ? desktop->getTopModalWindow() : nullptr))
        if (modal->onKeyUp(key))
            return true;
    if (CmRef<UWindow> document = cmHold(desktop ? desktop->getTopDocumentWindow() : nullptr))
        if (document->onKeyUp(key))
            return true;
    return false;
}

bool UController::handleWindowKeyMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (UControllerState::get().keyNotTaken)
        return false;
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP)
        return false;
    char character = 0;
    int32 keyCode = 0;
    if (!translateKey(lParam, int32(wParam), character, keyCode))
        return false;
    // Only the embedded mode reads the modifiers here. In the other modes the key gets the mask as
    // it stands, so it must have been updated before the message arrives.
    if (frameMode == kEmbedded)
        updateModifiersFromMessage();
    // The codes fit in a byte, 170 being the highest. The mask is passed on unconverted, so the
    // controller's modifier bits must have the same values as those of UKeyCode.
    UKeyCode key(character, uint8(keyCode), uint8(modifiers));
    return (message == WM_KEYUP || message == WM_SYSKEYUP) ? dispatchKeyUp(key) : dispatchKeyDown(key);
}

// Blocks until the key is up or another key's message is waiting, and keeps handling messages
// meanwhile, so the caller's state may have changed when it returns. The result is true on every
// path and does not tell how the wait ended.
bool UController::waitWhileKeyHeld(const UKeyCode& key)
{
    UInputSource& input = UInputSource::get();
    int32 virtualKey = 0;
    // Undoes the offset from translateKey: code 145 minus 80 is 65, the virtual key of 'A'.
    if (key.keyCode >= 128) {
        virtualKey = key.keyCode - 80;
    } else {
        // Several virtual keys can share a code, so the one that is down right now is chosen: code
        // 28 may come from VK_LEFT or from VK_NUMPAD4. Without the isKeyDown test the wait could
        // watch the wrong one and end at once.
        for (const UKeyboardPair& pair : ukeyboardNormal)
            if (key.keyCode && pair.keyCode == key.keyCode && input.isKeyDown(pair.virtualKey)) {
                virtualKey = pair.virtualKey;
                break;
            }
        if (!virtualKey)
            for (const UKeyboardPair& pair : ukeyboardExtended)
                if (key.keyCode && pair.keyCode == key.keyCode && input.isKeyDown(pair.virtualKey)) {
                    virtualKey = pair.virtualKey;
                    break;
                }
        // The low byte of VkKeyScanA is the virtual key; the high byte holds the shift state and
        // is dropped.
        if (!virtualKey && key.character)
            virtualKey = VkKeyScanA(key.character) & 0xFF;
    }
    if (!virtualKey)
        return true;
    while (input.isKeyDown(virtualKey)) {
        processPendingMessages();
        bool otherKey = false;
        MSG waiting;
        // Looks without removing, so that a message meant for others stays queued for normal
        // handling.
        while (PeekMessageA(&waiting, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
            if ((waiting.message == WM_KEYDOWN || waiting.message == WM_SYSKEYDOWN) &&
                int32(waiting.wParam) == virtualKey) {
                // Auto-repeat presses of the held key are thrown away; left in the queue, they
                // would act as new presses after the wait. The window and message number limit the
                // removal to that kind of message.
                PeekMessageA(&waiting, waiting.hwnd, waiting.message, waiting.message, PM_REMOVE);
                continue;
            }
            otherKey = int32(waiting.wParam) != virtualKey;
            break;
        }
        if (otherKey)
            break;
    }
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Navigation keys
//------------------------------------------------------------------------------------------------------------

bool UController::handleNavigationKey(const UKeyCode& key)
{
    // Shift is let through because Shift+Tab moves backward.
    if (key.modifiers & (UKeyCode::kAlt | UKeyCode::kCtrl | UKeyCode::kMeta))
        return false;
    // While an edit view has the focus, its parent gets the first say on Tab and the vertical
    // keys. If the parent declines, Tab still moves the focus below, while the vertical keys end
    // up as not handled.
    if (focusView && focusView == editFocusView) {
        switch (key.keyCode) {
        case kUKeyTab:
        case kUKeyUp:
        case kUKeyDown:
        case kUKeyPageUp:
        case kUKeyPageDown:
            if (CmRef<UView> parent = cmHold(focusView->getParent()))
                if (parent->onKeyDown(key))
                    return true;
            break;
        default:
            break;
        }
    }
    switch (key.keyCode) {
    case kUKeyTab: return moveFocus(!(key.modifiers & UKeyCode::kShift), false);
    // Left and Right pass true for controlsOnly: they move between controls, whereas Tab reaches
    // every focusable view.
    case kUKeyLeft: return moveFocus(false, true);
    case kUKeyRight: return moveFocus(true, true);
    default: return false;
    }
}

// Returns true only when a new focus was requested. On false, dispatchKeyDown offers the key to
// the remaining handlers.
bool UController::moveFocus(bool forward, bool controlsOnly)
{
    // With no focus yet, Tab starts at the window's first candidate in either direction, and a
    // modal window goes before a document window. The arrows need a control to start from.
    if (!focusView) {
        UWindow* window = desktop ? desktop->getTopModalWindow() : nullptr;
        if (!window && desktop)
            window = desktop->getTopDocumentWindow();
        if (!window || controlsOnly)
            return false;
        UView* first = window->getFirstFocusCandidate();
        if (!first)
            return false;
        setFocusView(first);
        return true;
    }
    if (controlsOnly && !focusView->isTypeOf("UControl"))
        return false;

    // The nearest ancestor with a UFocusNavigator decides first. If it has no answer, the search
    // goes on outwards, and the general order below applies only when no navigator names a view.
    UView* current = focusView;
    for (UView* ancestor = current->getParent(); ancestor; ancestor = ancestor->getParent()) {
        UFocusNavigator* navigator = nullptr;
        if (ancestor->queryInterface(UFocusNavigator::iid.bytes(), reinterpret_cast<void**>(&navigator)) !=
                kResultOk ||
            !navigator)
            continue;
        UView* next = navigator->getNextFocusView(current, forward ? 1 : 0);
        // queryInterface handed out a reference, which must be given back whether or not a view
        // was found.
        navigator->release();
        if (next) {
            URect area;
            next->scrollIntoView(next->getLocalRect(area));
            setFocusView(next);
            return true;
        }
    }

    UWindow* window = current->getWindow();
    if (!window)
        return false;
    if (!controlsOnly) {
        // Depth first over the window's tree, each subtree before its view, wrapping at the ends.
        UView* next = forward ? window->findNext(&UView::canTakeFocus, 0, current)
                              : window->findPrevious(&UView::canTakeFocus, 0, current);
        if (!next)
            next = forward ? window->getFirstFocusCandidate() : window->getLastFocusCandidate();
        // Wrapping round to the same view means that nothing else can take the focus, so the key
        // is left for other handlers.
        if (!next || next == current)
            return false;
        setFocusView(next);
        return true;
    }
    // The arrows stay among the views below the current view's parent. With controls A, B and C
    // there, Right on C finds nothing beside it, so the parent becomes the wrap root and the
    // search from its start finds A.
    UView* child = current;
    UView* wrapRoot = window;
    while (child != window) {
        UView* parent = child->getParent();
        if (!parent)
            break;
        if (UView* found = ukeyboardFocusableBeside(parent, child, forward, controlsOnly)) {
            if (found == current)
                return false;
            setFocusView(found);
            return true;
        }
        if (controlsOnly) {
            wrapRoot = parent;
            break;
        }
        child = parent;
    }
    UView* wrapped = ukeyboardFocusableIn(wrapRoot, forward, controlsOnly);
    if (!wrapped || wrapped == current)
        return false;
    setFocusView(wrapped);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Focus
//------------------------------------------------------------------------------------------------------------

void UController::focusWindow(UWindow* window)
{
    if (!window)
        return;
    UApplication* app = application ? application : UApplication::getInstance();
    if (app && app->isRestoringLayout())
        return;
    // A commit on focus loss or an opening on focus gain may end the window, the view that loses the focus
    // or the one that gains it: each is held until its calls are over.
    CmRef<UWindow> heldWindow = cmHold(window);
    // The window is told on each call, even if its focus view already has the focus. Its focus
    // view is read only afterwards, so a change made in this handler counts.
    window->onFocusGained();
    CmRef<UView> windowFocus = cmHold(window->getFocusView());
    if (windowFocus == focusView)
        return;
    CmRef<UView> old = cmHold(focusView);
    // The field changes before the old view is told, so code run by onFocusLost sees the new
    // focus. The test further down depends on this order to notice a move made meanwhile.
    focusView = windowFocus;
    // An old view that is no longer attached is dropped without a call. The window's focus view
    // may be null, in which case the focus is simply cleared.
    if (old && old->isAttached()) {
        old->drawFocus(false);
        old->onFocusLost();
    }
    // Unless the old view's commit moved the focus on or took the new one out of the window meanwhile.
    if (windowFocus && windowFocus == focusView && windowFocus->getWindow() == window) {
        windowFocus->onFocusGained();
        windowFocus->drawFocus(true);
    }
}

UView* UController::findFirstFocusableView(UView* root) const
{
    return root ? ukeyboardFocusableIn(root, true, false) : nullptr;
}

// A null view changes nothing; to clear the focus, pass the pointer value -1. A view outside any
// window is ignored.
void UController::setFocusView(UView* view)
{
    // Clears the fields without onFocusLost or drawFocus, so the view is not touched at all.
    if (view == reinterpret_cast<UView*>(intptr_t(-1))) {
        if (editFocusView == focusView)
            editFocusView = nullptr;
        focusView = nullptr;
        return;
    }
    if (!view)
        return;
    if (UWindow* window = view->getWindow()) {
        // Must come first, because focusWindow takes the new focus from the window. While a layout
        // is being restored focusWindow returns early, and the choice stays recorded in the window
        // only.
        window->setFocusView(view);
        focusWindow(window);
    }
}

void UController::setEditFocusView(UView* view)
{
    if (view) {
        editFocusView = view;
        return;
    }
    // Clearing the edit view also clears each other focus field that names it, so none goes on
    // pointing to it. No view is told; clearEditFocusView is the one that calls onFocusLost.
    if (savedFocusView == editFocusView)
        savedFocusView = nullptr;
    if (focusView == editFocusView)
        focusView = nullptr;
    editFocusView = nullptr;
}

// There is a single slot, so a second save before restoreFocus overwrites the first, with null if
// the focus was already gone.
void UController::saveFocus()
{
    savedFocusView = focusView;
    if (CmRef<UView> losing = cmHold(focusView)) {
        if (UWindow* window = losing->getWindow()) {
            window->setFocusView(nullptr);
            losing->drawFocus(false);
            losing->onFocusLost(); // a commit may release it: held until here
        }
    }
    focusView = nullptr;
    // The mouse capture is remembered only if its window belongs to this module's instance;
    // otherwise null is stored and restoreFocus leaves the capture alone.
    HWND capture = GetCapture();
    UControllerState::get().capturedWindow =
        capture && reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(capture, GWLP_HINSTANCE)) == instanceHandle ? capture
                                                                                                            : nullptr;
}

void UController::restoreFocus()
{
    focusView = savedFocusView;
    if (CmRef<UView> gaining = cmHold(focusView)) {
        // A hidden view becomes focusView again but gets no calls and is not entered in its
        // window.
        if (gaining->isVisible()) {
            gaining->onFocusGained();
            if (UWindow* window = gaining->getWindow())
                window->setFocusView(gaining);
            gaining->drawFocus(true);
        }
    }
    HWND capture = UControllerState::get().capturedWindow;
    // While a modal loop runs, the capture is not handed back, since that would draw mouse input
    // to a window outside it.
    if (!modalRunning && capture)
        SetCapture(capture);
}

void UController::clearEditFocusView(UWindow* window)
{
    // A null window matches any edit view; otherwise only one inside the given window is ended.
    // The field is cleared after onFocusLost, so the handler still finds itself as the edit view.
    if (editFocusView && (!window || editFocusView->getWindow() == window)) {
        CmRef<UView> losing = cmHold(editFocusView);
        losing->onFocusLost();
        editFocusView = nullptr;
    }
}

//------------------------------------------------------------------------------------------------------------
// Activation
//------------------------------------------------------------------------------------------------------------

void UController::activateWindow(UWindow* window)
{
    // Modal dialogs are left out entirely: neither their order nor the focus changes here.
    if (!window || window->isTypeOf("UModalDialog"))
        return;
    // Restored before the activation, so that the calls below act on a window that is no longer
    // minimized.
    if (window->getState() & UWindow::kMinimized)
        window->setMinimized(false);
    // Documents in an MDI frame are activated through the client window, which manages its
    // children. Dialogs are only raised. A window without a system handle skips this and may still
    // receive the focus.
    if (HWND handle = window->getWindowHandle()) {
        if (frameMode == kMdiFrame && window->isTypeOf("UDocWindow") && clientWindow)
            SendMessageA(clientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(handle), 0);
        else if (window->isTypeOf("UDialog"))
            BringWindowToTop(handle);
        else
            SetForegroundWindow(handle);
    }
    if (!(window->getStyle() & UWindow::kNoFocusOnFirstRedraw))
        focusWindow(window);
}

// The callers check window and desktop first, as nothing is checked here. The focus is not moved;
// activateWindow or focusWindow does that.
bool UController::addWindowToFront(UWindow* window, UWindowPlane* plane)
{
    // The old top window must be looked up and deactivated before the new one is added, because
    // afterwards the document plane may name the new window as its top.
    if (UWindow* top = desktop->getTopDocumentWindow()) {
        top->setActiveState(false);
        top->onFocusLost();
    }
    plane->addView(window);
    window->setActiveState(true);
    return true;
}

bool UController::addFullScreenWindow(UWindow* window)
{
    return window && desktop && addWindowToFront(window, desktop->getFullScreenPlane());
}

bool UController::addDocumentWindow(UWindow* window)
{
    return window && desktop && addWindowToFront(window, desktop->getDocumentPlane());
}

bool UController::addDialogWindow(UWindow* window)
{
    // Dialogs go into the same plane as documents, not one of their own.
    return window && desktop && addWindowToFront(window, desktop->getDocumentPlane());
}

bool UController::addPanel(UWindow* window)
{
    // Unlike the windows above, a panel leaves the active document window active. The result is
    // true even when nothing was added.
    if (window && desktop)
        desktop->getPanelPlane()->addView(window);
    return true;
}

bool UController::addPopupWindow(UWindow* window)
{
    // Handled like a panel: no window is deactivated, and the result does not show whether the
    // popup was added.
    if (window && desktop)
        desktop->getPopupPlane()->addView(window);
    return true;
}
