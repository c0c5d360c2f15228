// A child run of the engine test program: the program started again with one test of its own, which it
// runs within the turn of the test that started it (the turn's holder waits for it). The child takes its
// orders from the environment, and its output is kept so that the test that started it can show it.
//
// The child starts the program file as it lies on the disk now: one built anew since this run started
// (a build while the tests run) is another program, whose tests do not match the running ones. The child
// knows the image of the program and of the module beside it that the parent runs with, and refuses to
// stand in for them when its own differ.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace enginetest {

struct ChildRun
{
    bool started = false;
    bool ended = false;    // false: it had not ended within the hang guard and was ended
    DWORD exitCode = 0;
    std::string output;    // what it wrote to its standard output and error
};

// Runs this program with only `test` (a full test name), with the variables added to its environment,
// and waits for its end (the hang guard of the tests at most). `module` is the module beside the program
// that the child is to load: the child checks that it is the same image.
ChildRun runThisProgram(const char* test, const std::vector<std::pair<std::string, std::string>>& environment,
                        HMODULE module);

// In a child run: true. The turn of the test that started it is held for it.
bool isChildRun();
// In a child run: whether this program is the image of the run that started it, and the module loaded at
// `module` the image that run holds; false, with the reason in `why`, when either was built anew since.
bool isTheParentsImage(HMODULE module, std::string& why);

} // namespace enginetest
