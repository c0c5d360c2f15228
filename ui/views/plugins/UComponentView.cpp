/*
 * Turns a component and a view name into a view tree. createComponentView first asks the component
 * for a description provider and tries a native view provider only when that interface is absent,
 * so a description that fails gives null and is not retried natively. The description path reads
 * the text into a UIDescription, lends it the component's files, and lets the registered gBuilder
 * make the view with a UPluginController. The native path wraps the component's own view in a
 * UPlugView inside a UBaseView.
 */
#include "ui/views/plugins/UComponentView.h"

#include "core/CmRef.h"
#include "platform/files/FPath.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/views/plugins/UComponentInterfaces.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/plugins/UPlugFileSys.h"
#include "ui/views/plugins/UPlugView.h"
#include "ui/views/plugins/UPluginController.h"

#include <vector>

namespace {

UComponentViewBuilder gBuilder = nullptr;

UView* viewFromDescription(FInterface* component, UPlugDescriptionProvider* provider, const char* name, UHandler* parent)
{
    // The template-name buffer's size goes in through the length; whatever the component writes, the
    // name ends within the buffer.
    char templateName[UPlugDescriptionProvider::kTemplateNameSize] = {};
    int32 length = UPlugDescriptionProvider::kTemplateNameSize;
    // The first of two calls fetches the template name and the length; the text is fetched by the
    // second, once a buffer of that length exists. Zero, negative and oversized lengths end here,
    // before anything is allocated.
    if (plugCall<tresult>(kResultFailed, [&] { return provider->getDescription(name, templateName, nullptr, &length); }) !=
            kResultOk ||
        length <= 0 || length > kMaxComponentDescriptionLength)
        return nullptr;
    templateName[UPlugDescriptionProvider::kTemplateNameSize - 1] = '\0';
    std::vector<char> text(size_t(length) + 1, '\0');
    // A copy goes to the component, so that whatever it writes back leaves the bounds used below
    // at the length that sized the buffer.
    int32 textLength = length;
    if (plugCall<tresult>(kResultFailed, [&] { return provider->getDescription(name, nullptr, text.data(), &textLength); }) !=
        kResultOk)
        return nullptr;
    text[size_t(length)] = '\0';
    FInterface* controller = nullptr;
    plugRun([&] { provider->getController(name, &controller); });
    UPlugHold<FInterface> heldController(controller);

    // The text may end before the announced length: with 100 announced and a zero at index 60, the
    // reader gets 60 characters.
    int32 textSize = 0;
    while (textSize < length && text[size_t(textSize)])
        ++textSize;
    UIDescriptionReader reader(text.data(), textSize);
    // A parse that stops early still yields a description if the reader has one; only the scheme
    // step below depends on a whole parse.
    const bool whole = reader.parse(nullptr);
    CmRef<UIDescription> description = CmRef<UIDescription>::adopt(reader.take(true));
    if (!description || !gBuilder)
        return nullptr;
    if (whole)
        description->applySchemeToDefault(false);

    UPlugHold<UPlugFileSystemInterface> files(plugQuery<UPlugFileSystemInterface>(component));
    CmRef<FFileSystem> fileSystem;
    // The file system and path are kept before the swap, because they are put back once the view
    // is built.
    CmRef<FFileSystem> previous(description->getFileSystem());
    FPath previousPath(description->getPath());
    if (files) {
        fileSystem = CmRef<FFileSystem>::adopt(new UPlugFileSys(files.get()));
        description->setFileSystem(fileSystem.get(), &previousPath);
    }
    auto pluginController = new UPluginController(controller, nullptr);
    pluginController->setParent(parent);
    UView* view = gBuilder(description.get(), templateName, pluginController);
    // Gives up the reference from new, also when the builder answered null.
    pluginController->release();
    if (files)
        description->setFileSystem(previous.get(), &previousPath);
    return view;
}

UView* viewFromNativeProvider(UPlugNativeViewProvider* provider, const char* name)
{
    int32 rect[4] = {0, 0, 0, 0};
    if (plugCall<tresult>(kResultFailed, [&] { return provider->getViewRect(name, rect); }) != kResultOk)
        return nullptr;
    FInterface* made = nullptr;
    plugRun([&] { provider->createView(name, rect, &made); });
    if (!made)
        return nullptr;
    UPlugViewInterface* view = plugQuery<UPlugViewInterface>(made);
    // The queried view interface carries its own reference, so the object's first one can go.
    plugRelease(made);
    if (!view)
        return nullptr;
    const URect frame(rect[0], rect[1], rect[2], rect[3]);
    auto holder = new UBaseView(frame, 0, nullptr);
    // The inner view starts at the holder's origin: a rectangle of 10, 20, 110, 70 gives a child
    // of 0, 0, 100, 50.
    holder->addView(new UPlugView(URect(0, 0, frame.getWidth(), frame.getHeight()), "", view));
    return holder;
}

} // namespace

UComponentViewBuilder setComponentViewBuilder(UComponentViewBuilder builder)
{
    UComponentViewBuilder old = gBuilder;
    gBuilder = builder;
    return old;
}

UView* createComponentView(FInterface* component, const char* name, UHandler* parent)
{
    const char* text = name ? name : "";
    UPlugHold<UPlugDescriptionProvider> descriptions(plugQuery<UPlugDescriptionProvider>(component));
    if (descriptions)
        return viewFromDescription(component, descriptions.get(), text, parent);
    UPlugHold<UPlugNativeViewProvider> natives(plugQuery<UPlugNativeViewProvider>(component));
    if (natives)
        return viewFromNativeProvider(natives.get(), text);
    return nullptr;
}
