// The skin manager's loading: skin files from a folder or a resource archive with their include files,
// descriptions and skin archives stored as module resources, reloading, and the validation alert.
#include "ui/skin/builder/UIWizard.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/archive/FVFileSystem.h"
#include "persistence/streams/FCompressionStream.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPath.h"
#include "ui/platform/bitmaps/UResourceRef.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"

namespace {

const char* const kInvalidSkinFile = "Invalid Skin File!";
const char* const kTooManyIncludes = "Too many include files!";

// A file that cannot be read as a description (not there, too large, nesting too deep): "Invalid Skin
// File!" and the file's path.
void uiTakeFileFailure(const FPath& file, CmCString& error, CmCString& context)
{
    error = CmTranslation::translate(kInvalidSkinFile);
    context = file.getFullPathText();
}

// The size a description file reads as: the unpacked size of a packed one.
int64 uiReadSize(FFileSystem* fileSystem, const FPath& file, FStream* stream)
{
    if (stream->isTypeOf("FCompressionStream"))
        return static_cast<FCompressionStream*>(stream)->getUnpackedSize();
    FPath sized(file);
    return fileSystem->getFileSize(&sized);
}

} // namespace

FFileSystem* UIWizard::openSkin(const FPath& skinPath, FPath& descriptionFile)
{
    FResourceArchive::registerType();
    CmRef<FPath> path = CmRef<FPath>::adopt(static_cast<FPath*>(skinPath.clone()));
    const FFileType& type = path->getFileType();
    CmRef<FVFileSystem> fileSystem;
    if (type.matches(FXmlParser::getFileType())) {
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
            compiled->setFileSystem(fileSystem.get(), &file);
            compiled->applySchemeToDefault(true);
            setDescription(compiled.get());
            return true;
        }
    }
    CmRef<UIDescription> read = CmRef<UIDescription>::adopt(parseDescription(fileSystem.get(), file, 0));
    if (!read)
        return false;
    setDescription(read.get());
    // The compiled copy only speeds later loads: one not written leaves the text to be read again.
    if (cached)
        (void)saveCompiledSkin(read.get(), skinPath);
    return true;
}

bool UIWizard::hasCompiledSkinFolder(const FPath& skinPath)
{
    CmRef<FNPath> cache = CmRef<FNPath>::adopt(compiledSkinPath(skinPath));
    cache->ascend();
    cache->setPathType(FPath::kFolder);
    return FNFileSystem::instance()->exists(cache.get());
}

UIDescription* UIWizard::readDescriptionFile(FFileSystem* fileSystem, const FPath& file, UIWizard* conditions,
                                             bool namedContext, CmCString& error, CmCString& context)
{
    if (!fileSystem) {
        uiTakeFileFailure(file, error, context);
        return nullptr;
    }
    FPath opened(file);
    FStream* stream = fileSystem->openStream(&opened, kStreamRead | kStreamShareRead, nullptr);
    if (!stream) {
        uiTakeFileFailure(file, error, context);
        return nullptr;
    }
    UIDescription* read = nullptr;
    if (uiReadSize(fileSystem, file, stream) > kMaxSkinFileSize) {
        uiTakeFileFailure(file, error, context);
    } else {
        FCompressedBuffer buffer(stream);
        UIDescriptionReader reader(buffer.getStream(), fileSystem);
        if (reader.parse(conditions)) {
            read = reader.take(false);
            read->setFileSystem(fileSystem, &file);
        }
        error = reader.getErrorText();
        CmCString line;
        reader.getLineText(line);
        context = "";
        if (namedContext) {
            context = file.getFullPathText();
            context.append(", ");
        }
        context.append(line);
    }
    fileSystem->closeStream(stream);
    return read;
}

UIDescription* UIWizard::parseDescription(FFileSystem* fileSystem, const FPath& file, int32 depth)
{
    if (depth == 0)
        filesInLoad = 0;
    if (depth > kMaxIncludeDepth) {
        uiTakeFileFailure(file, errorText, contextText);
        return nullptr;
    }
    // However often the files include each other, one load reads a bounded number of them.
    if (++filesInLoad > kMaxLoadFiles) {
        errorText = CmTranslation::translate(kTooManyIncludes);
        contextText = file.getFullPathText();
        return nullptr;
    }
    CmCString error;
    CmCString context;
    CmRef<UIDescription> description =
        CmRef<UIDescription>::adopt(readDescriptionFile(fileSystem, file, this, depth > 0, error, context));
    if (description && (UIDescriptionOptions & kUIProcessIncludes)) {
        CmArray includes(0, 10);
        includes.setOwnership(CmContainer::kOwnsElements);
        description->collectIncludes(&includes, this);
        for (int32 i = 0; i < includes.getCount(); ++i) {
            UIDescription* included = parseDescription(fileSystem, *static_cast<FPath*>(includes.at(i)), depth + 1);
            if (!included)
                return nullptr; // the include's texts stay as it set them
            description->merge(included); // takes the included description's reference
        }
    }
    // Each level sets the texts after its includes.
    errorText = error;
    contextText = context;
    if (!description)
        return nullptr;
    if (depth == 0) {
        description->resolveTemplates();
        // Loaded whole: only now does its scheme reach the look.
        description->applySchemeToDefault(true);
    }
    return description.detach();
}

bool UIWizard::loadDescriptionResource(UResourceRef& resource, bool merge)
{
    FMemoryStream* stream = resource.openStream();
    if (!stream)
        return false;
    bool ok;
    {
        UIDescriptionReader reader(stream, nullptr);
        ok = reader.parse(this);
        if (ok) {
            CmRef<UIDescription> read = CmRef<UIDescription>::adopt(reader.take(true));
            read->applySchemeToDefault(!merge);
            if (merge) {
                if (description)
                    description->merge(read.detach());
                else
                    description = read;
            } else {
                setDescription(read.get());
            }
        }
        errorText = reader.getErrorText();
        reader.getLineText(contextText);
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
        CmRef<FResourceArchive> archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(stream));
        if (archive->openArchive()) {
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

int32 UIWizard::handleMessage(FMessage& message)
{
    if (message.isNamed("ReloadDescription")) {
        // A description from a file that no longer reads stays; the person learns why.
        const bool fromFile = description && description->getFileSystem();
        if (!reloadDescription() && fromFile)
            showValidationError();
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
