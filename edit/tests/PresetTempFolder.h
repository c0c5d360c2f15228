// A folder of a test's own in the temporary folder, removed with its content, and the file helpers the
// preset file tests use on it.
#pragma once

#include "core/CmRef.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

// Setup and cleanup run around each test, so a test starts with an empty folder of its own and can
// leave files behind.
class PresetTempFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        // The process id keeps parallel runs apart and the counter keeps the tests of one process
        // apart: process 4120 gets presets-4120-1, then presets-4120-2.
        std::string name = "presets-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        outer = CmRef<FNPath>::adopt(new FNPath(name.c_str(), 2, FPath::kFolder, nullptr, false));
        // A fatal failure here skips the test body, though TearDown still runs.
        ASSERT_TRUE(FNFileSystem::instance()->createFolder(outer));
    }
    void TearDown() override
    {
        if (outer)
            FNFileSystem::instance()->removeFolder(outer, true);
    }

    static std::string fileIn(const FNPath& where, const char* name)
    {
        return FNPath(name, where, FPath::kFile).getFullPathText().text();
    }
    // True for folders as well as files.
    static bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static std::string contentOf(const std::string& path)
    {
        // Binary mode keeps line ends as stored. A file that can't be opened gives an empty
        // string, so check exists first where that matters.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void writeFile(const std::string& path, const std::string& text)
    {
        // Replaces earlier content; the stream closes on return, so the text can be read back at
        // once.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    CmRef<FNPath> outer;
};
