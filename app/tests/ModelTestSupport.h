// Helpers of the application-model tests: an application model that records what the model asks of
// itself, a document class that the object archive reads and writes, and a fixture that keeps the settings
// store's files in a folder of the test's own and leaves the process-wide model state as it found it.
#pragma once

#include "app/model/GApplication.h"
#include "app/model/GDocument.h"
#include "app/model/GRecentDocumentPaths.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "core/tests/CmTestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace modeltest {

// A document with one text, written as a counted string. A text "fail" makes writing fail.
class TextDocument : public GDocument
{
    CM_CLASS(TextDocument, GDocument)
public:
    TextDocument() {}
    explicit TextDocument(const char* content) : content(content) {}
    TextDocument(const TextDocument& other) = default;
    ~TextDocument() {}

    bool save(FArchive& archive) override
    {
        if (content == "fail")
            return false;
        return archive.getStream() && content.writeTo(*archive.getStream());
    }
    bool load(FArchive& archive) override { return archive.getStream() && content.readFrom(*archive.getStream()); }
    bool open() override
    {
        ++opens;
        return refuseOpen ? false : GDocument::open();
    }
    void documentLoaded(int32 reason) override { log.push_back("loaded " + std::to_string(reason)); }
    void documentSaved() override { log.push_back("saved"); }
    void close() override
    {
        log.push_back("closed");
        GDocument::close();
    }
    bool canSave() override { return savable; }

    CmCString content;
    int32 opens = 0;
    bool savable = true;
    std::vector<std::string> log;
    static inline bool refuseOpen = false;
};

// What the model asked of itself, in order: "new", "load <path or dialog> <reload>", "options".
class ModelApp : public GApplication
{
    CM_CLASS_UNREGISTERED(ModelApp, GApplication)
public:
    explicit ModelApp(int32 mode = UController::kHiddenFrame)
        : GApplication(mode, uctest::processAppName("GApplicationTestApp"), false)
    {
    }

    CmObject* newDocument(CmObject* templateDocument) override
    {
        calls.push_back("new");
        return GApplication::newDocument(templateDocument);
    }
    CmObject* loadDocument(FPath* path, bool reload) override
    {
        calls.push_back(std::string("load ") + (path ? path->getFullPathText().text() : "<dialog>") +
                        (reload ? " reload" : ""));
        return GApplication::loadDocument(path, reload);
    }
    void showOpenDocumentOptions() override
    {
        calls.push_back("options");
        if (realOptions)
            GApplication::showOpenDocumentOptions();
    }
    CmObject* getActiveDocument() override { return active; }
    bool canQuit() override { return allowQuit; }
    void startup() override
    {
        GApplication::startup();
        if (onStartup)
            onStartup();
    }
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("Idle"))
            ++idles;
        if (message.isNamed("StartupAction"))
            startupMessages.push_back(message.getInt("Type"));
        return GApplication::handleMessage(message);
    }

    std::vector<std::string> calls;
    std::vector<int64> startupMessages;
    CmObject* active = nullptr;
    bool allowQuit = true;
    bool realOptions = false; // the real dialog, or only the record
    int32 idles = 0;
    std::function<void()> onStartup;
};

// The file dialogs of a test: each answers the next scripted path (none: cancelled) and is logged as its
// kind, title and the full paths of start and initial path.
struct DialogScript
{
    std::vector<std::string> answers;
    std::vector<std::string> asked;
    static DialogScript& get()
    {
        static DialogScript script;
        return script;
    }
    static int32 run(const FFileSelectorRequest& request, CmLinkedList& chosen)
    {
        DialogScript& s = get();
        std::string line = std::to_string(request.kind) + " " + (request.title ? request.title : "") + " start " +
                           (request.startPath ? request.startPath->getFullPathText().text() : "-") + " initial " +
                           (request.initialPath ? request.initialPath->getFullPathText().text() : "-");
        s.asked.push_back(line);
        if (s.answers.empty())
            return 0;
        chosen.append(new FNPath(s.answers.front().c_str(), FPath::kFile));
        s.answers.erase(s.answers.begin());
        return 1;
    }
};

// Settings in a folder of the test's own, an empty command registry, file dialogs answered by the script,
// the drag delay and tool tips as they were, the recent list and the settings group "GApplication" empty
// before and after, and one model application (made by the test through `make`).
class ModelFixture : public preftest::SettingsStoreFixture
{
protected:
    void SetUp() override
    {
        preftest::SettingsStoreFixture::SetUp();
        settingsFolderName = FFolderLocations::getApplicationFolderName();
        commandLine = UController::getCommandLine();
        UController::setCommandLine("");
        GRecentDocumentPaths::instance().getPaths().removeAll();
        pool()->removeDefaults(GApplication::kSettingsGroup, 0);
        TextDocument::refuseOpen = false;
        dragDelay = UController::getDragDelay();
        toolTips = UController::getToolTipsEnabled();
        DialogScript::get() = DialogScript();
        previousRunner = setFileSelectorRunner(&DialogScript::run);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "model-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        if (app)
            app->destroy(1);
        app = nullptr;
        GRecentDocumentPaths::instance().getPaths().removeAll();
        pool()->removeDefaults(GApplication::kSettingsGroup, 0);
        for (const std::string& file : written)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(folder.c_str());
        UController::setCommandLine(commandLine.c_str());
        setFileSelectorRunner(previousRunner);
        UController::setDragDelay(dragDelay);
        UController::setToolTipsEnabled(toolTips);
        preftest::SettingsStoreFixture::TearDown();
    }

    ModelApp& make(int32 mode = UController::kHiddenFrame)
    {
        if (app)
            app->destroy(1);
        app = new ModelApp(mode);
        // The controller names the settings folder after the application: the test's folder stays.
        FFolderLocations::setApplicationFolderName(settingsFolderName.text());
        return *app;
    }
    UController* controller() { return UController::getInstance(); }

    // A path of the test's folder (the file is removed after the test).
    std::string fileOf(const std::string& name)
    {
        std::string path = folder + "\\" + name;
        written.push_back(path);
        return path;
    }
    CmRef<FNPath> pathOf(const std::string& name)
    {
        return CmRef<FNPath>::adopt(new FNPath(fileOf(name).c_str(), FPath::kFile));
    }
    // A document file holding the text, written by the model.
    CmRef<FNPath> writeDocument(const std::string& name, const char* text)
    {
        CmRef<FNPath> path = pathOf(name);
        auto document = CmRef<TextDocument>::adopt(new TextDocument(text));
        EXPECT_TRUE(app->saveDocument(document, path));
        return path;
    }
    static std::string readFile(const std::string& path) { return testfiles::readAllOr(path, "<missing>"); }

    cmdtest::ManagerScope commands;
    ModelApp* app = nullptr;
    std::string folder;
    std::vector<std::string> written;
    std::string commandLine;
    CmCString settingsFolderName;
    FFileSelectorRunner previousRunner = nullptr;
    int32 dragDelay = 0;
    bool toolTips = true;
};

} // namespace modeltest
