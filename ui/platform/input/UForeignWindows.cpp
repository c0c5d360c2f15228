/*
 * Keeps one list of root windows with their deliveries, which uSetForeignWindow edits and
 * uDeliverForeign searches for each message; the first entry whose root is or contains the
 * message's window gets it.
 */
#include "ui/platform/input/UForeignWindows.h"

#include <vector>

namespace uforeign_windows {

struct Entry
{
    HWND root;
    UForeignDelivery delivery;
    void* context;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

} // namespace uforeign_windows

void uSetForeignWindow(HWND root, UForeignDelivery delivery, void* context)
{
    std::vector<uforeign_windows::Entry>& list = uforeign_windows::entries();
    // Removing the old entry first keeps one entry per root, so registering again replaces the
    // delivery.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].root == root) {
            list.erase(list.begin() + long(i));
            break;
        }
    if (root && delivery)
        list.push_back({root, delivery, context});
}

bool uDeliverForeign(MSG& message)
{
    std::vector<uforeign_windows::Entry>& list = uforeign_windows::entries();
    // Thread messages have no window and match nothing.
    for (size_t i = 0; message.hwnd && i < list.size(); ++i) {
        // A copy: the delivery may register or remove windows.
        const uforeign_windows::Entry entry = list[i];
        if (message.hwnd == entry.root || IsChild(entry.root, message.hwnd)) {
            entry.delivery(entry.context, message);
            return true;
        }
    }
    return false;
}
