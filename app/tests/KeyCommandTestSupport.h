// Helpers of the key-command storage tests: a fixture with a user settings folder of its own (removed
// afterwards) and an empty command registry, the bindings of the manager as texts, and text files written
// and read through the native file system.
#pragma once

#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmCString.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace keytest {

// "category/name=key" for each active binding, in the manager's order (English key texts).
inline std::vector<std::string> bindingsOf(GCommandManager& manager)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < manager.getKeyCommandCount(); ++i) {
        GKeyCommand* binding = manager.getKeyCommandAt(i);
        CmCString key;
        binding->getKey().toString(key, false);
        out.push_back(std::string(binding->getCategory().text()) + "/" + binding->getName().text() + "=" + key.text());
    }
    return out;
}

inline UKeyCode keyOf(const char* text)
{
    UKeyCode key;
    key.fromString(text, false);
    return key;
}

inline UKeyCode ctrl(char letter) { return UKeyCode(letter, uint8(letter + UKeyCode::kCharacterBase), UKeyCode::kCtrl); }

// Writes the bytes as the whole file; true when written.
inline bool writeFile(const FNPath& path, const std::string& bytes)
{
    FNPath target(path);
    FStream* stream = FNFileSystem::instance()->createStream(&target, kStreamWrite, nullptr);
    if (!stream)
        return false;
    const bool written = bytes.empty() || stream->write(bytes.data(), int64(bytes.size())) == int64(bytes.size());
    return FNFileSystem::instance()->closeStream(stream) && written;
}

inline std::string readFile(const FNPath& path)
{
    FNPath source(path);
    FStream* stream = FNFileSystem::instance()->openStream(&source, kStreamRead, nullptr);
    std::string bytes;
    if (!stream)
        return bytes;
    char buffer[4096];
    int64 got = 0;
    while ((got = stream->read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, size_t(got));
    FNFileSystem::instance()->closeStream(stream);
    return bytes;
}

// A test with an application, an empty registry (macro support as asked) and a user settings folder of
// its own.
class KeyStoreFixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        static int counter = 0;
        previousFolderName = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("keys-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
        manager()->setMacroSupport(true);
    }
    void TearDown() override
    {
        manager()->setMacroSupport(false);
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousFolderName.text());
        uctest::ControllerFixture::TearDown();
    }
    GCommandManager* manager() { return cmdtest::ManagerScope::manager(); }
    FNPath userPath(const char* name) const
    {
        return FNPath(name, FNPath(userFolder.c_str(), FPath::kFolder), FPath::kFile);
    }

    cmdtest::ManagerScope scope;
    CmCString previousFolderName;
    std::string userFolder;
};

} // namespace keytest
