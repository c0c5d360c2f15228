// The controller of a find window over a text editor buffer: the text to find with its options, a
// search history kept in the settings group of the controller's name ("FindHistory", "Match Case",
// "Match Whole Word"), and the find and close buttons. The search runs in the view that shows the buffer.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UValueList.h"

#include <string>
#include <unordered_map>

class CmLinkedList;
class FDefaults;
class UStringListValue;
class UStringValue;
class UTextEditorBuffer;
class UValue;
class UDesktop;
class UWindow;

class UTextFindConroller : public FController
{
    CM_CLASS_UNREGISTERED(UTextFindConroller, FController)
public:
    // Value tags.
    enum : int32 { kFindText = 0, kMatchCase = 1, kMatchWholeWord = 2, kFindNext = 3, kClose = 4, kHistory = 5 };
    // The history shows at most this many stored entries; a selection shorter than kShortSelection
    // becomes the text to find.
    enum : int32 { kShownHistory = 31, kShortSelection = 50 };

    // Retains the buffer; reads the settings group of the name (made when missing) for the history and
    // the options.
    UTextFindConroller(UTextEditorBuffer* buffer, const char* groupName);
    UTextFindConroller(const UTextFindConroller&) = delete;
    ~UTextFindConroller();

    CmObject* getObjectByName(const char* name) override { return values.getObjectByName(name); }
    // A value changed: "findText" or a pressed "findNext" searches, a pressed "close" closes the window and
    // stores history and options.
    void update(CmObject* subject, int32 code) override;
    // "ModelCompare" (1 for the buffer) and "Windowized" (focus to the find field; always taken).
    int32 handleMessage(FMessage& message) override;

    // The find window: the view of the template (null: the built-in "FindTextDialog", merged into the skin
    // description when the description lacks it) built with this controller, titled with the controller's
    // name, in a panel, centred and shown, on the desktop (null: the global one). Answers the window, or
    // null when the template gave no view.
    UWindow* openDialog(UDesktop* desktop = nullptr, const char* templateName = nullptr);
    // The built-in template's skin text.
    static const char* getBuiltInTemplateText();

    UValueList& getValues() { return values; }
    // The history in the settings group, last search first.
    CmLinkedList* getHistory() const { return history.get(); }
    const CmCString& getName() const { return name; }
    // The window this controller drives, or null.
    UWindow* getWindow() const;

private:
    // The text moves to the top of the history value.
    void remember(const char* text);
    // Counts the history value's entries by key again.
    void keyHistory();
    void search(bool fromFindText);
    void close();
    // The first focusable control below the view whose value is the value.
    static UView* findControlOf(UView* view, UValue* value);

    CmRef<UTextEditorBuffer> buffer;
    CmCString name;
    CmRef<CmLinkedList> history;
    UValueList values;
    UStringValue* findText;
    UValue* matchCase;
    UValue* matchWholeWord;
    UValue* findNext;
    UStringListValue* historyValue;
    // The history value's entries by their text with ASCII case folded (the key of equal texts in either
    // case mode), and how many entries the counts cover: a search whose key is missing is not walked for.
    std::unordered_map<std::string, int32> historyKeys;
    int32 historyKeyed = 0;
};
