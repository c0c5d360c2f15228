/*
 * Connects two action values, a stream and its viewer to the file dialogs. Setting one of the
 * values above 0 reaches update, which runs the open or the save dialog. A file opened there goes
 * through setStream, which swaps the counted stream, passes it to the viewer and renames the
 * window. Saving copies the stream through a file replacement and reports a failure in an alert.
 * The viewer pointer stays null until createView has built the view, so setStream also works
 * before that.
 */
#include "ui/views/text/UTextEditController.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FFileStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/tables/UScrollView.h"
#include "ui/views/text/UTextStreamViewer.h"

namespace {

const UTranslatableText kTextNotSaved = {"The text could not be saved as \"%s\"."};

} // namespace

UTextEditController::UTextEditController(FStream* shown) : stream(shown), viewer(nullptr)
{
    addBoolValue(this, kOpenFile, "openFile");
    addBoolValue(this, kSaveFile, "saveFile");
    if (stream)
        stream->addRef();
    fileTypes.setOwnership(CmContainer::kOwnsElements);
    // The list owns and deletes its elements, so it gets a copy of the shared static type, not its
    // address.
    fileTypes.append(new FFileType(textFileType()));
}

UTextEditController::~UTextEditController()
{
    // Targets are cleared before the list lets go of its values, so a value still held elsewhere
    // no longer points to this controller.
    setAllTargets(nullptr);
    removeAll();
    if (stream)
        stream->release();
}

const FFileType& UTextEditController::textFileType()
{
    static const FFileType type("Text File", "TXT", "txt", "txt", nullptr);
    return type;
}

UWindow* UTextEditController::getWindow() const
{
    UDesktop* desktop = UDesktop::getInstance();
    return desktop ? desktop->findWindowForController(this) : nullptr;
}

void UTextEditController::setWindowTitle(const char* title)
{
    UWindow* window = getWindow();
    if (!window)
        return;
    CmCString text;
    // A given title wins even when it is empty: "" ends as "Untitled" and does not fall back to
    // the stream's file name.
    if (title) {
        text = title;
    } else if (stream && stream->isTypeOf("FFileStream")) {
        if (FPath* path = static_cast<FFileStream*>(stream)->getPath())
            text = path->getName();
    }
    if (text.isEmpty())
        text = "Untitled";
    window->setTitle(text.getText());
}

void UTextEditController::setStream(FStream* newStream)
{
    if (newStream != stream) {
        // The new stream is retained before the old one is released, in case the old one holds the
        // last reference to it.
        if (newStream)
            newStream->addRef();
        if (stream)
            stream->release();
        stream = newStream;
    }
    if (viewer)
        viewer->setStream(stream);
    setWindowTitle();
}

int32 UTextEditController::handleMessage(FMessage& message)
{
    if (message.isNamed("Before Open")) {
        // Titles set before the window could be found were dropped by setWindowTitle, so the name
        // is applied again here.
        setWindowTitle();
        return 1;
    }
    return CmObject::handleMessage(message);
}

UView* UTextEditController::createView(UIElement* element, UIDescription*)
{
    if (!element || element->getName() != "editView" || !element->isType(UIViewElement::kType))
        return nullptr;
    URect frame;
    static_cast<UIViewElement*>(element)->getRect(frame);
    // The viewer's rectangle starts at 0, 0 because it lies inside the scroll view, which takes
    // the element's position.
    viewer = new UTextStreamViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), stream);
    return new UScrollView(frame, kScrollStyle, 0, viewer, kHeaderHeight);
}

void UTextEditController::update(CmObject* subject, int32 code)
{
    UValue* value = static_cast<UValue*>(subject);
    // The order of the tests matters: getValue is reached after the subject has proved to be a
    // UValue from this controller's own list. Anything else, and a value at 0 or below, goes to
    // the base class.
    if (!subject || !subject->isTypeOf("UValue") || indexOf(value) < 0 || value->getValue() <= 0) {
        CmObject::update(subject, code);
        return;
    }
    if (value->getTag() == kOpenFile)
        openFile();
    else if (value->getTag() == kSaveFile)
        saveFile();
}

void UTextEditController::openFile()
{
    FNFileSystem* system = FNFileSystem::instance();
    FPath* path = system->chooseFileToOpen(CmTranslation::translate("Open File"),
                                           fileTypes.getCount() ? &fileTypes : nullptr, 0, nullptr, nullptr, 0,
                                           getWindow());
    if (!path)
        return;
    // setStream takes its own reference, so the one from openStream is given back afterwards. When
    // opening fails, the stream shown before stays in place.
    if (FStream* opened = system->openStream(path, kOpenMode, nullptr)) {
        setStream(opened);
        opened->release();
    }
    path->release();
}

void UTextEditController::saveFile()
{
    if (!stream)
        return;
    FNFileSystem* system = FNFileSystem::instance();
    FPath* path = system->chooseFileToSave(CmTranslation::translate("Save File"),
                                           fileTypes.getCount() ? &fileTypes : nullptr, 0, nullptr, nullptr, 0,
                                           getWindow());
    if (!path)
        return;
    // The shown file itself already holds the text. Any other file is replaced by a whole copy only: a
    // copy that fails is told and leaves the file as it was.
    FPath* shownPath = stream->isTypeOf("FFileStream") ? static_cast<FFileStream*>(stream)->getPath() : nullptr;
    // The path comparison comes first, so choosing the shown file counts as saved without
    // replacing the file that is being read. Otherwise the result of copyFrom tells the
    // replacement whether the copy is whole.
    const bool saved = (shownPath && shownPath->isEqual(path)) ||
                        FFileReplacement::write(
                            path, [this](FStream& copy) { return copy.copyFrom(stream); }, nullptr, kCreateMode);
    if (saved) {
        setWindowTitle(path->getName().getText());
    } else {
        CmCString text;
        text.format(kTextNotSaved.getText(), path->getFullPathText().text());
        UAlert::show(text.text());
    }
    path->release();
}
