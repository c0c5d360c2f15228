// The skin manager's loading: skin files from a folder or a resource archive with their include files,
// descriptions and skin archives stored as module resources, reloading, and the validation alert.
#include "ui/skin/UIWizard.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/archive/FVFileSystem.h"
#include "persistence/streams/FCompressionStream.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPath.h"
#include "ui/platform/bitmaps/UResourceRef.h"
#include "ui/skin/UICompiledSkin.h"
#include "ui/skin/UIDescription.h"
#include "ui/skin/UIDescriptionOptions.h"
#include "ui/skin/UIDescriptionReader.h"
#include "ui/skin/UScheme.h"

namespace {

const char* const kInvalidSkinFile = "Invalid Skin File!";

// Does nothing while no default scheme has been set.
void uiResetDefaultScheme()
{
    if (UScheme* scheme = UScheme::getDefault())
        scheme->reset();
}

// The reader's texts of a read: its error text, and "Line %d" where it stopped; an include's line is
// preceded by the include's path ("parts\\more.xml, Line 3").
void uiTakeReaderTexts(const UIDescriptionReader& reader, const FPath& file, int32 depth, CmCString& error,
                       CmCString& context)
{
    error = reader.getErrorText();
    CmCString line;
    reader.getLineText(line);
    context = "";
    if (depth > 0) {
        context = file.getFullPathText();
        context.append(", ");
    }
    context.append(line);
}

// A description file that is not there or nests too deep: "Invalid Skin File!" and the file's path.
void uiTakeFileFailure(const FPath& file, CmCString& error, CmCString& context)
{
    // Used where no reader got to run, so there is no line to report.
    error = CmTranslation::translate(kInvalidSkinFile);
    context = file.getFullPathText();
}

} // namespace

// Splits a skin path into a mounted file system and a description file inside it: "skins/main.xml"
// gives the folder "skins" and the file "main.xml", while a resource archive is mounted itself and
// read from its "skin.xml". The caller receives the reference. Null means another file type, a
// path that cannot ascend to a folder, or a failed mount.
FFileSystem* UIWizard::openSkin(const FPath& skinPath, FPath& descriptionFile)
{
    FResourceArchive::registerType();
    // A private copy, because ascend() and setPathType() change the path.
    CmRef<FPath> path = CmRef<FPath>::adopt(static_cast<FPath*>(skinPath.clone()));
    const FFileType& type = path->getFileType();
    CmRef<FVFileSystem> fileSystem;
    if (type.matches(FXmlParser::getFileType())) {
        // Taken before ascend(), which leaves the file name behind.
        descriptionFile = FPath(path->getName().getText(), "", FPath::kFile);
        if (!path->ascend())
            return nullptr;
        path->setPathType(FPath::kFolder);
        fileSystem = CmRef<FVFileSystem>::adopt(new FVFileSystem(path.get(), true));
    } else if (type.matches(FResourceArchive::getFileType())) {
        fileSystem = CmRef<FVFileSystem>::adopt(new FVFileSystem(path.get(), true));
        descriptionFile = FPath("skin.xml", "", FPath::kFile);
    } else {
        return nullptr;
    }
    if (!fileSystem->isMounted())
        return nullptr;
    return fileSystem.detach();
}

// On failure the current description stays, as setDescription() is reached only with a complete
// one.
bool UIWizard::loadSkin(const FPath& skinPath)
{
    FPath file;
    CmRef<FFileSystem> fileSystem = CmRef<FFileSystem>::adopt(openSkin(skinPath, file));
    if (!fileSystem) {
        errorText = CmTranslation::translate(kInvalidSkinFile);
        return false;
    }
    // A compiled copy of the skin is taken while it is current; a skin read from its text is compiled
    // again. Both only where the "Compiled Skins" folder exists.
    const bool cached = hasCompiledSkinFolder(skinPath);
    if (cached) {
        CmRef<UIDescription> compiled = CmRef<UIDescription>::adopt(loadCompiledSkin(skinPath, false));
        if (compiled) {
            // No parse has set these for a compiled description, and reloadDescription() refuses
            // to run without a file system.
            compiled->setFileSystem(fileSystem.get(), &file);
            setDescription(compiled.get());
            return true;
        }
    }
    CmRef<UIDescription> read = CmRef<UIDescription>::adopt(parseDescription(fileSystem.get(), file, 0));
    if (!read)
        return false;
    setDescription(read.get());
    if (cached)
        saveCompiledSkin(read.get(), skinPath);
    return true;
}

bool UIWizard::hasCompiledSkinFolder(const FPath& skinPath)
{
    // Steps up from the compiled file to its folder, so the answer does not depend on whether this
    // skin already has a compiled copy.
    CmRef<FNPath> cache = CmRef<FNPath>::adopt(compiledSkinPath(skinPath));
    cache->ascend();
    cache->setPathType(FPath::kFolder);
    return FNFileSystem::instance()->exists(cache.get());
}

// Reads one file and, if the options ask for it, its includes by recursion, merging each into the
// description that includes it. One failed include fails the whole read, so no partly loaded skin
// comes out. The caller owns the result.
UIDescription* UIWizard::parseDescription(FFileSystem* fileSystem, const FPath& file, int32 depth)
{
    // The main file has depth 0 and the limit itself is still accepted, so a chain may hold
    // kMaxIncludeDepth + 1 files. The limit also ends files that include each other.
    if (depth > kMaxIncludeDepth || !fileSystem) {
        uiTakeFileFailure(file, errorText, contextText);
        return nullptr;
    }
    // openStream() takes a pointer to a non-const path, so it gets a copy and the caller's path
    // stays as it is.
    FPath opened(file);
    FStream* stream = fileSystem->openStream(&opened, kStreamRead | kStreamShareRead, nullptr);
    if (!stream) {
        uiTakeFileFailure(file, errorText, contextText);
        return nullptr;
    }
    // Once per load and before parsing; included files build on the state the main file left.
    if (depth == 0 && (UIDescriptionOptions & kUIResetDefaultScheme))
        uiResetDefaultScheme();

    // Declared outside the block so that it outlives the reader it is taken from.
    CmRef<UIDescription> description;
    bool includeFailed = false;
    {
        // Buffer and reader work on the stream; the block destroys them before closeStream() is
        // called.
        FCompressedBuffer buffer(stream);
        UIDescriptionReader reader(buffer.getStream(), fileSystem);
        if (reader.parse(this)) {
            description = CmRef<UIDescription>::adopt(reader.take(false));
            description->setFileSystem(fileSystem, &file);
            if (UIDescriptionOptions & kUIProcessIncludes) {
                CmArray includes(0, 10);
                // The array owns the collected paths and frees them after the last recursive call
                // that uses them.
                includes.setOwnership(CmContainer::kOwnsElements);
                description->collectIncludes(&includes, this);
                for (int32 i = 0; i < includes.getCount(); ++i) {
                    UIDescription* included =
                        parseDescription(fileSystem, *static_cast<FPath*>(includes.at(i)), depth + 1);
                    if (!included) {
                        includeFailed = true;
                        break;
                    }
                    description->merge(included); // takes the included description's reference
                }
            }
        }
        // Each level sets the texts after its includes; a failed include's texts stay as it set them.
        if (!includeFailed)
            uiTakeReaderTexts(reader, file, depth, errorText, contextText);
    }
    fileSystem->closeStream(stream);
    if (!description || includeFailed)
        return nullptr;
    // Waits until all includes are merged, so that their templates are present as well.
    if (depth == 0)
        description->resolveTemplates();
    return description.detach();
}

// Reads a description without a file system, so this path collects no includes. The result tells
// whether the parse succeeded.
bool UIWizard::loadDescriptionResource(UResourceRef& resource, bool merge)
{
    FMemoryStream* stream = resource.openStream();
    if (!stream)
        return false;
    bool ok;
    {
        // A merge adds to the skin in use and therefore leaves the default scheme alone.
        if (!merge && (UIDescriptionOptions & kUIResetDefaultScheme))
            uiResetDefaultScheme();
        UIDescriptionReader reader(stream, nullptr);
        ok = reader.parse(this);
        if (ok) {
            CmRef<UIDescription> read = CmRef<UIDescription>::adopt(reader.take(true));
            if (merge) {
                // merge() takes over a reference, hence detach(). With nothing to merge into, the
                // description read becomes the current one directly, without passing through
                // setDescription().
                if (description)
                    description->merge(read.detach());
                else
                    description = read;
            } else {
                setDescription(read.get());
            }
        }
        uiTakeReaderTexts(reader, FPath(), 0, errorText, contextText);
    }
    stream->release();
    return ok;
}

bool UIWizard::loadSkinPackageResource(UResourceRef& resource)
{
    FMemoryStream* stream = resource.openStream();
    if (!stream)
        return false;
    bool loaded = false;
    {
        // The archive reads from the stream, so it must be gone before the stream is released
        // below.
        CmRef<FResourceArchive> archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(stream));
        if (archive->openArchive()) {
            // The archive serves as the file system, so includes are looked up inside it too.
            CmRef<UIDescription> read =
                CmRef<UIDescription>::adopt(parseDescription(archive.get(), FPath("skin.xml", "", FPath::kFile), 0));
            if (read) {
                setDescription(read.get());
                loaded = true;
            }
            archive->closeArchive();
        }
    }
    stream->release();
    return loaded;
}

// Reads the main file again from its remembered file system and path. If that fails, the old
// description stays and no listener is told.
bool UIWizard::reloadDescription()
{
    if (!description || !description->getFileSystem())
        return false;
    // The old description goes when the new one is set: keep what the read needs until then.
    CmRef<FFileSystem> fileSystem(description->getFileSystem());
    const FPath file(description->getPath());
    CmRef<UIDescription> read = CmRef<UIDescription>::adopt(parseDescription(fileSystem.get(), file, 0));
    if (!read)
        return false;
    setDescription(read.get());
    notifyListeners();
    return true;
}

// Answers 1 for a recognised message even when the reload itself failed.
int32 UIWizard::handleMessage(FMessage& message)
{
    if (message.isNamed("ReloadDescription")) {
        reloadDescription();
        return 1;
    }
    return 0;
}

void UIWizard::showValidationError()
{
    CmCString text("Skin validation failed: ");
    text.append(errorText);
    text.append("\n");
    text.append(contextText);
    UAlert::show(text.getText());
}
