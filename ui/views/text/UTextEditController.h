// The controller of a read-only text file window: an "editView" (a text stream viewer in a scroll view)
// and the values "openFile" and "saveFile", which choose a file to show or a file to save a copy of the
// shown text to. The window's title follows the file shown.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/values/UValueList.h"

class FFileType;
class FStream;
class UTextStreamViewer;
class UWindow;

class UTextEditController : public UValueList, public CmObject
{
    CM_CLASS_UNREGISTERED(UTextEditController, CmObject)
public:
    enum : int32 { kOpenFile = 0, kSaveFile = 1 };
    // Open modes: reading (shared), and writing a new file.
    enum : int32 { kOpenMode = 5, kCreateMode = 7 };
    // The scroll view's style and header height.
    enum : int32 { kScrollStyle = 0x93, kHeaderHeight = 16 };

    // Retains the stream (null allowed).
    explicit UTextEditController(FStream* stream = nullptr);
    UTextEditController(const UTextEditController&) = delete;
    ~UTextEditController();

    // The "Text File" type: "TXT", extension "txt".
    static const FFileType& textFileType();

    // Shows the stream (counted) in the viewer and names the window after it.
    void setStream(FStream* newStream);
    FStream* getStream() const { return stream; }
    UTextStreamViewer* getViewer() const { return viewer; }
    // The window whose controller this is; null when none.
    UWindow* getWindow() const;
    // The window's title: the name given, else the stream's file name, else "Untitled".
    void setWindowTitle(const char* title = nullptr);

    //--- UHandler: references and the object are the controller's.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    // "Before Open" names the window and is taken.
    int32 handleMessage(FMessage& message) override;
    // "editView": the viewer over the stream inside a scroll view of the element's frame.
    UView* createView(UIElement* element, UIDescription* description) override;

    // "openFile" and "saveFile" set above 0 run their dialogs.
    void update(CmObject* subject, int32 code) override;

private:
    void openFile();
    void saveFile();

    FStream* stream;
    UTextStreamViewer* viewer;
    CmLinkedList fileTypes;
};
