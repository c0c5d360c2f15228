// A path field: a text edit that shows and edits a file or folder path as text, an optional label beside
// or above it and an optional button that opens the system's file or folder dialog. A typed path that must
// exist and does not is refused: the field shows the current path again.
#pragma once

#include "core/containers/CmLinkedList.h"
#include "ui/views/layout/UView.h"

class FFileType;
class FPath;
class UControl;
class UValue;

class UPathSelectorView : public UView
{
    CM_CLASS_UNREGISTERED (UPathSelectorView, UView)
public:
    // Style words of a skin's "pathselector" element.
    enum Style : int32 {
        kLabelTop = 0x01,        // "lable-top"
        kHideInactive = 0x02,    // "hide-inactive"
        kPathMustExist = 0x04,   // "path-must-exists"
        kAllowOpenPackages = 0x08, // "allow-open-packages"
        kFilesOnly = 0x10,       // "files-only"
        kDirsOnly = 0x20         // "dirs-only"
    };
    // The tag of the browse button's value.
    enum : int32 { kBrowseTag = 101 };

    UPathSelectorView();
    // A given value (a text value) gives the path from its text and the path argument is not used;
    // without one a new text value shows the path argument or a new empty path of the style's type.
    UPathSelectorView(const URect& frame, int32 style, FPath* path, const char* label, const char* buttonText,
                      UValue* value);
    // Style, path, value and file types, without children or button.
    UPathSelectorView(const UPathSelectorView& other);
    ~UPathSelectorView();

    FPath* getPath() const { return path; }
    // Null does nothing; the text follows the path.
    void setPath(FPath* newPath);
    // The path's full text is not empty.
    bool hasPath() const;
    // Offered to the file dialog (a reference of the list's own).
    void addFileType(FFileType* type);
    const CmLinkedList& getFileTypes() const { return fileTypes; }
    // The value's and the button's enabled state.
    void setEnabled(bool enabled) override;

    //--- Slot after those of UView.
    virtual bool isValueEnabled() const;

    // Folder paths unless the bits 0xF0 of the style are exactly "files-only".
    bool isFolderType() const;
    // True unless the path must exist; else whether the file (or folder, for the folder type) exists.
    bool pathExists(FPath* candidate) const;
    // Whether the native file system holds the path as a folder (or as a file); false for null.
    static bool existsAs(FPath* candidate, bool folder);
    // The text made a native path of the type; `current` takes it over (name, type, file type and folder)
    // unless it must exist and does not, which answers false and leaves `current` as it was.
    static bool takeTypedPath(FPath& current, const char* text, bool folder, bool mustExist);
    // The dialog the button opens: open or save a file with "files-only", else an existing folder or one
    // created when missing; the existing kinds with "path-must-exists".
    int32 getBrowseKind() const;

    int32 getStyle() const { return style; }
    UValue* getValue() const { return value; }
    UControl* getBrowseButton() const { return browseButton; }

    // The text of the value changed: the button's state and the path follow, then the view signals 1; a
    // press of the browse button runs the file dialog.
    void update(CmObject* subject, int32 changeCode) override;
    // The children keep their places while the frame is fitted.
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;

protected:
    void takePathAndValue(FPath* givenPath, UValue* givenValue);
    void layout(const char* label, const char* buttonText);
    // The value's text as a path of the view's type: taken when it may be, else the current text put back.
    void applyText();
    // The value's text through its interface from the path, then signal 1.
    void updateText();
    void browse();

    int32 style;
    FPath* path;
    UValue* value;
    UControl* browseButton;
    CmLinkedList fileTypes;
};
