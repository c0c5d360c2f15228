// A crash log of the running test's own, for tests that fault on purpose: their reports go to a file in
// the temporary folder named for the process and the test, not into the log beside the test program. The
// file is removed again at the end.
#pragma once

#include "platform/crashlog/FCrashLog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <string>

class FCrashLogTestFile
{
public:
    FCrashLogTestFile()
    {
        char folder[MAX_PATH + 1] = {};
        GetTempPathA(MAX_PATH, folder);
        std::string test = "test";
        if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
            test = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : test)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
                c = '_';
        path = std::string(folder) + "crash-" + runId() + "-" + test + ".LOG";
        DeleteFileA(path.c_str());
        FCrashLogDetail::setLogPath(path.c_str());
    }
    ~FCrashLogTestFile()
    {
        FCrashLogDetail::setLogPath(nullptr);
        DeleteFileA(path.c_str());
    }
    FCrashLogTestFile(const FCrashLogTestFile&) = delete;
    FCrashLogTestFile& operator=(const FCrashLogTestFile&) = delete;

    const std::string& getPath() const { return path; }

private:
    // The process id of the test program, handed to the processes it starts (death tests report from
    // a child process into the parent's file).
    static std::string runId()
    {
        char id[32] = {};
        if (!GetEnvironmentVariableA("ORB_TEST_RUN", id, sizeof(id))) {
            std::snprintf(id, sizeof(id), "%lu", static_cast<unsigned long>(GetCurrentProcessId()));
            SetEnvironmentVariableA("ORB_TEST_RUN", id);
        }
        return id;
    }

    std::string path;
};
