// Helpers of the link and mail tests: the shell replaced by a recorder, and the stand-in mail service
// loaded in place of the system's for the length of a scope, scripted and read through its control
// exports. Wine prefers its own MAPI32.DLL unless the program runs with the DLL override "mapi32=n", as
// ctest runs the tests; by hand: WINEDLLOVERRIDES=mapi32=n tools/wine-run.sh ...
#pragma once

#include "platform/files/FNShell.h"
#include "standins/mapi/StandinMapiControl.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace linktest {

// Every shell call as "<verb> <file> [<parameters>]"; the shell answers 42 (success) unless told.
struct ShellRecorder
{
    ShellRecorder() { previous = FNShell::install({&execute, nullptr}); }
    ~ShellRecorder() { FNShell::install(previous); }
    static std::vector<std::string>& calls()
    {
        static std::vector<std::string> list;
        return list;
    }
    static intptr_t& answer()
    {
        static intptr_t value = 42;
        return value;
    }
    static intptr_t execute(const char* verb, const char* file, const char* parameters, const char*, int32)
    {
        calls().push_back(std::string(verb) + " " + file + (parameters ? std::string(" [") + parameters + "]" : ""));
        return answer();
    }
    FNShellCalls previous;
};

// The stand-in MAPI32.DLL found before Wine's while the scope lasts; the scope holds it loaded, so that its
// script and log outlive each mail's load and free.
struct StandinMail
{
    StandinMail()
    {
        char program[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        std::string folder(program);
        folder = folder.substr(0, folder.find_last_of('\\')) + "\\mapi-standin";
        SetDllDirectoryA(folder.c_str());
        library = LoadLibraryA("MAPI32.DLL");
        script = reinterpret_cast<StandinMapiScriptFunction>(
            reinterpret_cast<void*>(library ? GetProcAddress(library, STANDIN_MAPI_SCRIPT) : nullptr));
        takeLog = reinterpret_cast<StandinMapiTakeLogFunction>(
            reinterpret_cast<void*>(library ? GetProcAddress(library, STANDIN_MAPI_TAKE_LOG) : nullptr));
        if (script)
            script(0, 1, 0);
        log();
    }
    ~StandinMail()
    {
        if (script)
            script(0, 1, 0);
        if (library)
            FreeLibrary(library);
        SetDllDirectoryA(nullptr);
    }
    bool isStandin() const { return script && takeLog; }
    // Skips the test when the stand-in is not what the program finds (a run by hand without the override);
    // where ctest asks for the stand-in, that fails the test instead.
    static const char* requiredNote() { return "the stand-in MAPI32.DLL needs WINEDLLOVERRIDES=mapi32=n"; }
    static bool isRequired() { return std::getenv("ORB_REQUIRE_MAPI_STANDIN") != nullptr; }
    // The lines logged since the last call.
    std::vector<std::string> log()
    {
        std::vector<std::string> lines;
        if (!takeLog)
            return lines;
        std::vector<char> text(65536);
        takeLog(text.data(), int(text.size()));
        std::string all(text.data());
        size_t start = 0;
        for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(all.substr(start, end - start));
        return lines;
    }

    HMODULE library = nullptr;
    StandinMapiScriptFunction script = nullptr;
    StandinMapiTakeLogFunction takeLog = nullptr;
};

// The stand-in is found, or the test ends here (skipped by hand, failed under ctest).
#define REQUIRE_STANDIN_MAIL(mail)                                                                         \
    do {                                                                                                   \
        if (!(mail).isStandin()) {                                                                         \
            if (linktest::StandinMail::isRequired())                                                       \
                FAIL() << linktest::StandinMail::requiredNote();                                           \
            GTEST_SKIP() << linktest::StandinMail::requiredNote();                                         \
        }                                                                                                  \
    } while (0)

} // namespace linktest
