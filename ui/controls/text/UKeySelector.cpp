/*
 * Turns key presses into a growing prefix and moves a list's selection to a matching entry.
 * selectByKey asks the client to compute the match and otherwise walks the entries itself. While
 * lastKeyTime holds a time the selector is an idle receiver, and handleMessage uses those passes
 * to drop an old prefix. Joining and leaving the idle receivers must therefore go with each change
 * of typing state.
 */
#include "ui/controls/text/UKeySelector.h"

#include "core/FMessage.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UKeyCode.h"

#include <cctype>
#include <cstring>

namespace key_selector {

char lower(char c)
{
    // tolower is defined only for unsigned char values and EOF, so a negative char has to become a
    // uint8 first.
    const uint8 u = uint8(c);
    if (u >= 'A' && u <= 'Z')
        return char(u + 32);
    return char(tolower(u));
}

void joinIdle(CmObject* receiver)
{
    if (UController* controller = UController::getInstance())
        controller->addIdleReceiver(receiver);
}

void leaveIdle(CmObject* receiver)
{
    if (UController* controller = UController::getInstance())
        controller->removeIdleReceiver(receiver);
}

} // namespace key_selector

UKeySelector::UKeySelector(UKeySelectorClient* selectorClient) : client(selectorClient), lastKeyTime(kNotTyping) {}

UKeySelector::UKeySelector(const UKeySelector& other)
    : CmObject(other), client(other.client), typed(other.typed), lastKeyTime(other.lastKeyTime)
{
    // A copy made in mid-prefix needs idle messages of its own, or no idle pass would expire its
    // prefix.
    if (isTyping())
        key_selector::joinIdle(this);
}

UKeySelector::~UKeySelector()
{
    if (isTyping())
        key_selector::leaveIdle(this);
}

void UKeySelector::endTyping()
{
    if (isTyping())
        key_selector::leaveIdle(this);
    typed.clear();
    lastKeyTime = kNotTyping;
}

bool UKeySelector::selectByKey(const UKeyCode& key)
{
    const uint8 code = uint8(key.character);
    if (key.modifiers != 0 || !client || code < 0x20 || code > 0x7E) {
        endTyping();
        return false;
    }
    const char c = key_selector::lower(key.character);
    void* context = nullptr;
    int32 index = -1;
    const char* text = client->getFirstEntry(&index, &context);
    if (!text)
        return false;
    int32 start = index;
    const size_t n = typed.size();
    const std::string prefix = typed + c;
    int32 found = -1;
    // With a prefix the current entry may still match and is searched too; a first key starts
    // after it, so that the same letter moves on after a pause.
    if (client->findEntry(prefix.c_str(), &start, n > 0, &found)) {
        if (found < 0) {
            client->selectEntry(-1, context);
            return false;
        }
        index = found;
    } else {
        if (n == 0) {
            text = client->getNextEntry(&index, context);
            if (index == start) {
                client->selectEntry(-1, context);
                return false;
            }
        }
        for (int32 walked = 1;; ++walked) {
            if (!text || walked > kMaxWalked) {
                client->selectEntry(-1, context);
                return false;
            }
            // With "ba" typed and 'r' pressed, "Bart" matches: it is longer than 2, its character
            // 2 is 'r', and the two before it equal the prefix.
            bool match = strlen(text) > n && key_selector::lower(text[n]) == c;
            for (size_t i = 0; match && i < n; ++i)
                match = key_selector::lower(text[i]) == typed[i];
            if (match)
                break;
            text = client->getNextEntry(&index, context);
            if (index == start) {
                client->selectEntry(-1, context);
                return false;
            }
        }
    }
    // Must precede the new lastKeyTime, which isTyping reads; so each prefix joins once.
    if (!isTyping())
        key_selector::joinIdle(this);
    lastKeyTime = UInputSource::get().getTickCount();
    typed += c;
    client->selectEntry(index == start ? -1 : index, context);
    return true;
}

int32 UKeySelector::handleMessage(FMessage& message)
{
    if (!message.isNamed("Idle"))
        return 0;
    // The unsigned difference survives a wrap of the tick counter: 0x00000100 - 0xFFFFFF00 is 512.
    if (isTyping() && UInputSource::get().getTickCount() - lastKeyTime <= kForgetAfter)
        return 1;
    endTyping();
    return 1;
}
