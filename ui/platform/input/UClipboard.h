// The program's own clipboard: one process-wide data package holding the objects copied last, so that a
// paste inside the program gets the objects themselves. An object with a text form ("Text File" through
// the converter registry) is also put on the Windows clipboard as plain text for other programs. Pasting
// inside the program reads the package only. Static operations exchange plain data with the Windows
// clipboard directly.
#pragma once

#include "ui/platform/input/UDataPackage.h"

class CmString;

class UClipboard : public UDataPackage
{
    CM_CLASS_UNREGISTERED(UClipboard, UDataPackage)
public:
    // The kinds of data of the static operations: CF_TEXT, "Rich Text Format", CF_BITMAP.
    enum Kind : int32 { kText = 0, kRichText = 1, kBitmap = 2 };
    // The largest text read from the Windows clipboard.
    enum : uint32 { kMaxTextBytes = 16u * 1024u * 1024u };

    UClipboard() {}
    UClipboard(const UClipboard& other) : UDataPackage(other) {}
    ~UClipboard() {}

    // The one clipboard of the process, made empty before start-up and destroyed at exit.
    static UClipboard* getInstance();

    // The item's text form, when it has one, replaces the Windows clipboard's content; the item is
    // appended whether or not.
    bool addItem(CmObject* item) override;
    // Empties the Windows clipboard when it still holds what this program put there last, then releases
    // every item.
    void removeAll() override;

    // Kinds 0 and 1: a CmString's text with its zero, added without emptying first; false for anything
    // else (a bitmap is not written) or when the clipboard cannot be opened.
    static bool putText(CmObject* object, int32 kind);
    static bool hasFormat(int32 kind);
    // A new string of the text of the kind (at most the data's real size, up to its zero); null for a
    // bitmap, missing data, or when the clipboard cannot be opened.
    static CmString* getText(int32 kind);
    // This program put the clipboard's current content there.
    static bool holdsOwnContent();

private:
    static uint32 formatOf(int32 kind);
    static void noteOwnContent();
};
