// Preference tests keep the settings store's file in a user folder of their own (removed afterwards) and
// give their settings groups names of their own process, so that runs side by side do not meet.
#pragma once

#include "app/preferences/GPreferenceManager.h"
#include "core/CmCString.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UValue.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace preftest {

// One call of an owner's change callback: the value's tag, the code and the value's number then.
struct CallbackCall
{
    int32 tag;
    int32 code;
    int32 number;
    bool operator==(const CallbackCall& other) const
    {
        return tag == other.tag && code == other.code && number == other.number;
    }
};

inline std::ostream& operator<<(std::ostream& out, const CallbackCall& call)
{
    return out << "{tag " << call.tag << ", code " << call.code << ", value " << call.number << "}";
}

// An owner that keeps one integer setting: code 0 writes it into the value, code 1 takes it.
struct Owner
{
    static int32& setting()
    {
        static int32 number = 0;
        return number;
    }
    static std::vector<CallbackCall>& calls()
    {
        static std::vector<CallbackCall> list;
        return list;
    }
    static void callback(UValue* value, int32 code)
    {
        if (code == 0)
            value->setValue(setting());
        else
            setting() = value->getValue();
        calls().push_back(CallbackCall{value->getTag(), code, value->getValue()});
    }
    static void reset(int32 number)
    {
        setting() = number;
        calls().clear();
    }
};

// While it lives the settings folder is a file, so the settings file cannot be written; the folder comes
// back empty afterwards.
struct SettingsFolderBlocked
{
    explicit SettingsFolderBlocked(const std::string& settingsFolder) : folder(settingsFolder)
    {
        FNPath path(folder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&path, true);
        HANDLE file = CreateFileA(folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        blocked = file != INVALID_HANDLE_VALUE;
        if (blocked)
            CloseHandle(file);
    }
    ~SettingsFolderBlocked()
    {
        DeleteFileA(folder.c_str());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    std::string folder;
    bool blocked = false;
};

// What the person was told while it lives.
struct AlertsSeen
{
    AlertsSeen() : previous(UAlert::setShowHook(&record)) { seen().clear(); }
    ~AlertsSeen() { UAlert::setShowHook(previous); }
    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static void record(const char* text) { seen().push_back(text ? text : ""); }
    UAlert::ShowHook previous;
};

class SettingsStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        previousApplication = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("preferences-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
        group = "PrefTest" + std::to_string(GetCurrentProcessId());
        pool()->removeDefaults(group.c_str(), 0);
        if (!pool()->isLoaded())
            pool()->restoreAutoSavers();
        Owner::reset(0);
    }
    void TearDown() override
    {
        pool()->removeDefaults(group.c_str(), 0);
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousApplication.text());
    }

    static FDefaultPool* pool() { return FDefaultPool::instance(); }
    FDefaults* settings() { return pool()->getDefaults(group.c_str(), 0, true); }
    // The store written to its file "Defaults" and read back from it, as the next start finds it.
    void reloadStore()
    {
        ASSERT_TRUE(pool()->save(false));
        pool()->removeDefaults(group.c_str(), 0);
        ASSERT_TRUE(pool()->load());
    }

    CmCString previousApplication;
    std::string userFolder;
    std::string group;
};

// The process-wide manager of a test, released at its end.
struct PreferenceManagerScope
{
    GPreferenceManager* manager;
    GPreferenceManager* previous;
    PreferenceManagerScope() : manager(new GPreferenceManager()), previous(GPreferenceManager::getInstance())
    {
        GPreferenceManager::setInstance(manager);
    }
    ~PreferenceManagerScope()
    {
        GPreferenceManager::setInstance(previous);
        manager->release();
    }
};

} // namespace preftest
