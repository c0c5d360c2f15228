// The controller of one file or folder path for dialogs built from descriptions: the value "pathString"
// edits the path as text and "browse" opens the system's file or folder dialog. A typed path that must
// exist and does not is refused: the text shows the current path again. Dependants of the path hear
// code 1 whenever it takes a text or a chosen path. As a handler it adds no reference to itself.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/controls/values/UValueList.h"

class FPath;
class UStringValue;

class UPathController : public UValueList, public CmObject
{
    CM_CLASS_UNREGISTERED (UPathController, CmObject)
public:
    enum : int32 { kPathStringTag = 100, kBrowseTag = 101 };
    enum PathKind : int32 { kFileKind = 0, kFolderKind = 1 };
    // Option bits.
    enum : int32 { kPathMustExist = 0x01 };

    // Takes the path (see setPath); without one a new empty folder path.
    explicit UPathController(FPath* path = nullptr);
    // A new empty path of the kind.
    explicit UPathController(int32 pathKind);
    // Its own values (targeting the copy), the same path with a reference of its own, kind and options.
    UPathController(const UPathController& other);
    ~UPathController();

    FPath* getPath() const { return path.get(); }
    // Null leaves no path and changes nothing else; a path sets the kind by whether it is a folder, and
    // the text follows it.
    void setPath(FPath* newPath);
    int32 getPathKind() const { return pathKind; }
    int32 getOptions() const { return options; }
    void setOptions(int32 bits) { options = bits; }
    UStringValue* getTextValue() const { return textValue; }

    // From the values: a text typed into "pathString" is applied; "browse" set above 0 runs the dialog.
    void update(CmObject* subject, int32 changeCode) override;

private:
    UPathController& operator=(const UPathController&) = delete;

    void addValues();
    bool isFolderKind() const { return pathKind == kFolderKind; }
    bool mustExist() const { return (options & kPathMustExist) != 0; }
    // The text of "pathString" as a path of the kind: taken (the path signals 1) or refused (the text
    // shows the current path again). Nothing without a path.
    void applyText();
    // "pathString" takes the path's full text when it differs.
    void updateText();
    void browse();

    CmRef<FPath> path;
    int32 pathKind;
    int32 options;
    UStringValue* textValue;
};
