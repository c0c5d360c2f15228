// How the faults that tests cause on purpose arrive, on every machine the tests run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testfaults {

// A write or read through a bad pointer is an access violation where the processor runs the program's
// code itself. Where the kernel cannot run 32-bit code, Wine's 32-bit side runs under qemu's user-mode
// emulator, which hands Wine's fault handler no trap number: Wine then reports the same fault as an
// illegal instruction, without the address that was accessed. Either code is the bad access; where the
// code faulted, the registers and the call stack are the same on both kinds of machine.
inline bool isAccessFault(uint32_t code) { return code == 0xC0000005u || code == 0xC000001Du; }

// The reports of such faults in a crash log's text, by their exception lines.
inline size_t countAccessFaultReports(const std::string& text)
{
    static const char* const lines[] = {"Exception code: C0000005 ACCESS_VIOLATION\r\n",
                                        "Exception code: C000001D ILLEGAL_INSTRUCTION\r\n"};
    size_t count = 0;
    for (const char* line : lines)
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
    return count;
}

inline bool reportsAccessFault(const std::string& report) { return countAccessFaultReports(report) > 0; }

// The crash report's line of the fault address: where the code faulted, by module, section and offset.
inline std::string faultAddressLine(const std::string& report)
{
    size_t at = report.find("Fault address:  ");
    return at == std::string::npos ? std::string() : report.substr(at, report.find("\r\n", at) - at);
}

} // namespace testfaults
