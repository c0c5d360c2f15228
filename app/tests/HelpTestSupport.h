// Helpers for the online help tests: the help viewer, the shell and the alerts replaced by recorders that
// log what would be shown or opened, and a temporary folder with files of the test's choice.
#pragma once

#include "app/help/UHelpViewer.h"
#include "app/help/UOnlineHelp.h"
#include "platform/UAlert.h"
#include "platform/files/FNShell.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace helptest {

typedef std::vector<std::string> Log;

inline Log& log()
{
    static Log entries;
    return entries;
}

inline uint32 recordInitialize()
{
    log().push_back("initialize");
    return 77;
}
inline void recordUninitialize(uint32 cookie) { log().push_back("uninitialize " + std::to_string(cookie)); }
inline void recordCloseAll() { log().push_back("close all"); }
inline void recordTopic(HWND__*, const char* location) { log().push_back(std::string("topic ") + location); }
inline void recordContents(HWND__*, const char* file) { log().push_back(std::string("contents ") + file); }
inline void recordIndex(HWND__*, const char* file) { log().push_back(std::string("index ") + file); }
inline void recordAlert(const char* message) { log().push_back(std::string("alert ") + message); }
inline intptr_t recordExecute(const char* verb, const char* file, const char* parameters, const char* folder,
                              int32 show)
{
    log().push_back(std::string("shell ") + verb + " " + file + " in " + (folder ? folder : "-") +
                    (parameters ? " with parameters" : "") + (show == SW_SHOW ? "" : " hidden"));
    return 42;
}
inline bool refuseStart(const char*, char*, void*) { return false; }

// Every test starts without online help and with recorders in place of the viewer, the shell and alerts.
class HelpFixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        UOnlineHelp::releaseInstance();
        log().clear();
        previousViewer = UHelpViewer::install({&recordInitialize, &recordUninitialize, &recordCloseAll, &recordTopic,
                                               &recordContents, &recordIndex});
        previousShell = FNShell::install({&recordExecute, &refuseStart});
        previousAlert = UAlert::setShowHook(&recordAlert);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "help-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        UOnlineHelp::releaseInstance();
        UHelpViewer::install(previousViewer);
        FNShell::install(previousShell);
        UAlert::setShowHook(previousAlert);
        for (const std::string& file : written)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(folder.c_str());
        uctest::ControllerFixture::TearDown();
    }
    // Writes the file (name inside the folder) with the bytes given.
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        std::string path = folder + "\\" + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        written.push_back(path);
        return path;
    }
    FNPath folderPath() const { return FNPath(folder.c_str(), FPath::kFolder); }
    // The log entries since the last call.
    Log takeLog()
    {
        Log taken;
        taken.swap(log());
        return taken;
    }

    std::string folder;
    std::vector<std::string> written;
    UHelpViewerCalls previousViewer{};
    FNShellCalls previousShell{};
    UAlert::ShowHook previousAlert = nullptr;
};

} // namespace helptest
