/*
 * Turns a structured exception into a text report appended to a log file, and on request into a
 * message box. crashFilter and showCrashMessage both go through crashOnFreshStack, which hands the
 * job to the reporter thread and blocks until it has answered, so the exception pointers stay
 * valid meanwhile. The job finds the paths and link stamp, opens the log and writes header,
 * registers, code bytes and call stack, using IMAGEHLP where it can be loaded and the EBP chain
 * otherwise. Settings, paths and the open log handle sit in one shared CrashState. Paths must be
 * known before the link stamp is read.
 */
#include "platform/crashlog/FCrashLog.h"

#include "core/threads/FLock.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The 32-bit symbol-handling records of IMAGEHLP.
struct CrashAddress32
{
    DWORD offset;
    WORD segment;
    int mode; // 3: flat
};

// Passed by pointer to StackWalk, which keeps its progress in it between calls; it must be zeroed
// before the first call, with only pc, stack and frame filled in.
struct CrashStackFrame32
{
    CrashAddress32 pc;
    CrashAddress32 returnAddress;
    CrashAddress32 frame;
    CrashAddress32 stack;
    void* functionTableEntry;
    DWORD params[4];
    BOOL farFrame;
    BOOL isVirtual;
    DWORD reserved[3];
    DWORD kernelHelp[16];
    CrashAddress32 backingStore;
    DWORD spare[64]; // room for a larger record than ours
};

// The name runs on past its one declared character, so the caller must supply a larger buffer and
// state the extra room in maxNameLength.
struct CrashSymbol32
{
    DWORD sizeOfStruct;
    DWORD address;
    DWORD size;
    DWORD flags;
    DWORD maxNameLength;
    char name[1];
};

// Only the leading fields of the record that ImageLoad returns. The library allocates it and
// ImageUnload takes it back, so this shorter view is enough as long as it is used through the
// pointer and never copied or created here.
struct CrashLoadedImagePrefix
{
    char* moduleName;
    HANDLE file;
    unsigned char* mappedAddress;
    IMAGE_NT_HEADERS32* fileHeader;
};

// These types match procs fetched with GetProcAddress at run time. The program therefore starts
// and still reports without IMAGEHLP, and a wrong signature or calling convention here would not
// be caught by the linker.
typedef BOOL(WINAPI* CrashSymInitialize)(HANDLE, const char*, BOOL);
typedef BOOL(WINAPI* CrashSymCleanup)(HANDLE);
typedef PVOID(WINAPI* CrashSymFunctionTableAccess)(HANDLE, DWORD);
typedef DWORD(WINAPI* CrashSymGetModuleBase)(HANDLE, DWORD);
typedef BOOL(WINAPI* CrashStackWalk)(DWORD, HANDLE, HANDLE, CrashStackFrame32*, PVOID, PVOID, CrashSymFunctionTableAccess,
                                     CrashSymGetModuleBase, PVOID);
typedef BOOL(WINAPI* CrashSymGetSymFromAddr)(HANDLE, DWORD, DWORD*, CrashSymbol32*);
typedef CrashLoadedImagePrefix*(WINAPI* CrashImageLoad)(const char*, const char*);
typedef BOOL(WINAPI* CrashImageUnload)(CrashLoadedImagePrefix*);

// One instance serves the whole process, reached through crashState(). The paths, the log handle
// and the IMAGEHLP pointers are used while a report is written, which happens under
// crashReportLock().
struct CrashState
{
    bool installed = false; // the marker
    // What SetUnhandledExceptionFilter returned at installation. It is called after a report, and
    // removeCrashHandler puts it back.
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
    // Cleared to force the paths to be built again, as installCrashHandler and setLogPath do.
    bool pathsKnown = false;
    char modulePath[MAX_PATH + 1] = {};
    // Longer than modulePath, because makeLogPath may append ".LOG" instead of replacing an
    // extension: 260 characters need 265 bytes with the terminator, and 268 are there.
    char logPath[MAX_PATH + 8] = {};
    bool logPathSet = false; // a test's own log file in place of the one beside the program
    DWORD linkStamp = 0;
    bool haveLinkStamp = false;
    // Tells that the lookup was tried, while haveLinkStamp tells that it succeeded; a failed
    // lookup is thus not repeated at each report.
    bool linkStampKnown = false;
    // Open only while crashFilterHere writes a report; crashWrite drops its text when this is
    // INVALID_HANDLE_VALUE.
    HANDLE logFile = INVALID_HANDLE_VALUE;
    // Set when the box is answered with Cancel. It stops showCrashMessage from writing a report as
    // well as from showing the box, but a direct crashFilter call still writes one.
    volatile bool suppressed = false;
    // Only the pointer is kept, so a name given to setSymbolLibrary must outlive its use here.
    const char* symbolLibrary = "IMAGEHLP.DLL";
    // Holds the system's message for a code that is not in the table of crashExceptionName; the
    // next such lookup overwrites it.
    char exceptionName[1024] = {};
    HANDLE walkedThread = nullptr; // the faulting thread while the reporter writes its report (null: this one)

    FCrashTextFunction version = nullptr;
    FCrashTextFunction build = nullptr;
    FCrashTranslateFunction translate = nullptr;
    FCrashAnswerFunction answer = nullptr;

    // IMAGEHLP during a report.
    CrashSymInitialize symInitialize = nullptr;
    CrashSymCleanup symCleanup = nullptr;
    CrashStackWalk stackWalk = nullptr;
    CrashSymFunctionTableAccess symFunctionTableAccess = nullptr;
    CrashSymGetModuleBase symGetModuleBase = nullptr;
    CrashSymGetSymFromAddr symGetSymFromAddr = nullptr;
};

CrashState& crashState()
{
    static CrashState state;
    return state;
}

// Serialises reports of threads that fault at once. Never destroyed: a fault late in the exit finds it.
FLock& crashReportLock()
{
    static FLock* lock = new FLock("FLock");
    return *lock;
}

// The first "%s" takes the program name and the second the log path. The same text is what the
// translate function receives, so changing its wording also changes what that function is asked
// for.
const char* const kCrashBoxText =
    "A serious problem has occurred: Please try to save your project under another name and then restart %s. If "
    "this problem persists please contact Ravelmont Technical Support with a description of what you do to create "
    "this problem, and the created file %s.";
const char* const kCrashBoxSilenceText =
    "Click 'OK' to be informed about further occurences of serious problems, or 'Cancel' to suppress these "
    "warnings in case of cascading warnings!";

// Tells whether a whole range is committed and readable, or writable, without touching it. It asks
// VirtualQuery region by region, so 8 bytes starting 4 bytes before a region's end are checked in
// both regions. A range that wraps past the top of the address space fails, and a zero length
// passes.
bool crashCanAccess(const void* address, size_t length, bool write)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(address);
    uintptr_t end = p + length;
    if (end < p)
        return false;
    while (p < end) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<void*>(p), &info, sizeof(info)) || info.State != MEM_COMMIT)
            return false;
        // The low byte holds the basic protection; PAGE_GUARD and similar modifiers lie above it.
        // A guard page is refused because reading it would raise an exception of its own inside
        // the report.
        DWORD protect = info.Protect & 0xFF;
        if (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))
            return false;
        bool ok = write ? (protect & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0
                        : (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                      PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
        if (!ok)
            return false;
        // Moves to the first byte after this region, so one query covers all its pages.
        p = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// Fills modulePath and, unless setLogPath chose a file, logPath. It does the work once, until
// pathsKnown is cleared.
void crashKnowPaths()
{
    CrashState& s = crashState();
    if (s.pathsKnown)
        return;
    DWORD n = GetModuleFileNameA(nullptr, s.modulePath, MAX_PATH);
    // A path that fills the whole buffer may come back without a terminator, so one is set in
    // either case; a failed call gives an empty path.
    s.modulePath[n < MAX_PATH ? n : MAX_PATH] = 0;
    if (!s.logPathSet)
        FCrashLogDetail::makeLogPath(s.modulePath, s.logPath, int32(sizeof(s.logPath)));
    s.pathsKnown = true;
}

// The program file's link time stamp, from IMAGEHLP, else from the header of the loaded program.
void crashKnowLinkStamp()
{
    CrashState& s = crashState();
    s.haveLinkStamp = false;
    s.linkStampKnown = true;
    // ImageLoad reads the stamp from the file named by modulePath, so crashKnowPaths must have run
    // before. The image is unloaded before the library that owns it is freed.
    if (HMODULE imagehlp = LoadLibraryA(s.symbolLibrary)) {
        CrashImageLoad load = reinterpret_cast<CrashImageLoad>(GetProcAddress(imagehlp, "ImageLoad"));
        CrashImageUnload unload = reinterpret_cast<CrashImageUnload>(GetProcAddress(imagehlp, "ImageUnload"));
        if (load && unload) {
            if (CrashLoadedImagePrefix* image = load(s.modulePath, nullptr)) {
                if (image->fileHeader) {
                    s.linkStamp = image->fileHeader->FileHeader.TimeDateStamp;
                    s.haveLinkStamp = true;
                }
                unload(image);
            }
        }
        FreeLibrary(imagehlp);
    }
    if (!s.haveLinkStamp) {
        // The module handle of the program is the address of its DOS header, and e_lfanew there
        // gives the distance to the NT headers. Both signatures are checked before the stamp is
        // taken.
        const unsigned char* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
        const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        if (base && dos->e_magic == IMAGE_DOS_SIGNATURE) {
            const IMAGE_NT_HEADERS32* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
            if (nt->Signature == IMAGE_NT_SIGNATURE) {
                s.linkStamp = nt->FileHeader.TimeDateStamp;
                s.haveLinkStamp = true;
            }
        }
    }
}

// Answers the part of modulePath after its last separator of either kind: "C:\Tools/app.exe" gives
// "app.exe", since the slash comes later than the backslash. The pointer leads into modulePath,
// which is empty until crashKnowPaths has run.
const char* crashProgramName()
{
    const char* path = crashState().modulePath;
    const char* slash = std::strrchr(path, '\\');
    const char* other = std::strrchr(path, '/');
    if (other && (!slash || other > slash))
        slash = other;
    return slash ? slash + 1 : path;
}

// Formats one piece of the report on the stack and writes it straight to the log handle, without
// heap memory of its own. Line ends must be given as "\r\n", because WriteFile converts nothing.
void crashWrite(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf answers the length the full text would have had. A text of 2000 characters is cut
    // to the 1023 that are in the buffer.
    if (n >= int(sizeof(buffer)))
        n = int(sizeof(buffer)) - 1;
    HANDLE file = crashState().logFile;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, buffer, DWORD(n), &written, nullptr);
    }
}

const char* crashExceptionName(DWORD code)
{
    static const struct
    {
        DWORD code;
        const char* name;
    } names[] = {
        {0xC0000005, "ACCESS_VIOLATION"},         {0x80000001, "GUARD_PAGE"},
        {0x80000002, "DATATYPE_MISALIGNMENT"},    {0x80000003, "BREAKPOINT"},
        {0x80000004, "SINGLE_STEP"},              {0xC0000006, "IN_PAGE_ERROR"},
        {0xC0000008, "INVALID_HANDLE"},           {0xC000001D, "ILLEGAL_INSTRUCTION"},
        {0xC0000025, "NONCONTINUABLE_EXCEPTION"}, {0xC0000026, "INVALID_DISPOSITION"},
        {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},    {0xC000008D, "FLT_DENORMAL_OPERAND"},
        {0xC000008E, "FLT_DIVIDE_BY_ZERO"},       {0xC000008F, "FLT_INEXACT_RESULT"},
        {0xC0000090, "FLT_INVALID_OPERATION"},    {0xC0000091, "FLT_OVERFLOW"},
        {0xC0000092, "FLT_STACK_CHECK"},          {0xC0000093, "FLT_UNDERFLOW"},
        {0xC0000094, "INT_DIVIDE_BY_ZERO"},       {0xC0000095, "INT_OVERFLOW"},
        {0xC0000096, "PRIV_INSTRUCTION"},         {0xC00000FD, "STACK_OVERFLOW"},
    };
    for (const auto& entry : names)
        if (entry.code == code)
            return entry.name;

    // Other codes are looked up in NTDLL's message table. The buffer starts empty, so a code
    // without a message yields an empty name.
    char* buffer = crashState().exceptionName;
    buffer[0] = 0;
    // Inserts are ignored because no arguments are passed for them.
    FormatMessageA(FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE, GetModuleHandleA("NTDLL.DLL"), code, 0,
                   buffer, 1024, nullptr);
    buffer[1023] = 0;
    size_t n = std::strlen(buffer);
    // System messages end in a line break, which would split the report's line, so trailing breaks
    // and blanks go.
    while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' '))
        buffer[--n] = 0;
    return buffer;
}

// Module, section (from 1) and offset of a code address; section 0, offset 0 and no module when the
// address lies in no module or in none of its sections.
void crashLogicalAddress(const void* address, char* module, DWORD moduleSize, DWORD& section, DWORD& offset)
{
    section = 0;
    offset = 0;
    module[0] = 0;
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(address, &info, sizeof(info)) || !info.AllocationBase)
        return;
    // For an address inside a loaded module, the allocation base is also the module's handle. For
    // other memory, such as a heap block, GetModuleFileNameA answers 0 and the lookup ends with no
    // module.
    const unsigned char* base = static_cast<const unsigned char*>(info.AllocationBase);
    char name[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(reinterpret_cast<HMODULE>(const_cast<unsigned char*>(base)), name, MAX_PATH);
    if (n == 0)
        return;
    name[n < MAX_PATH ? n : MAX_PATH] = 0;

    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The headers are probed before they are read, since an address from a damaged stack can lead
    // anywhere and the report must not fault.
    if (!crashCanAccess(dos, sizeof(*dos), false) || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return;
    const IMAGE_NT_HEADERS32* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (!crashCanAccess(nt, sizeof(*nt), false) || nt->Signature != IMAGE_NT_SIGNATURE)
        return;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    WORD count = nt->FileHeader.NumberOfSections;
    if (!crashCanAccess(sections, sizeof(IMAGE_SECTION_HEADER) * count, false))
        return;
    // Sections are listed by their distance from the module's base. With base 00400000, address
    // 00401234 has distance 1234; a first section starting at 1000 that covers it gives section 1,
    // offset 234.
    DWORD rva = DWORD(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(base));
    for (WORD i = 0; i < count; ++i) {
        DWORD start = sections[i].VirtualAddress;
        // Takes the larger of the size in memory and the size in the file, as either may exceed
        // the other.
        DWORD length = sections[i].Misc.VirtualSize > sections[i].SizeOfRawData ? sections[i].Misc.VirtualSize
                                                                                 : sections[i].SizeOfRawData;
        if (rva >= start && rva <= start + length) {
            section = i + 1;
            offset = rva - start;
            // strncpy sets no terminator when the name fills the buffer, hence the next line.
            std::strncpy(module, name, moduleSize - 1);
            module[moduleSize - 1] = 0;
            return;
        }
    }
}

// Fetches the six procs a symbol walk needs and answers false if one is missing; the caller then
// falls back to the EBP chain and does not use the partly filled set.
bool crashLoadSymbolFunctions(HMODULE library)
{
    CrashState& s = crashState();
    s.symInitialize = reinterpret_cast<CrashSymInitialize>(GetProcAddress(library, "SymInitialize"));
    s.symCleanup = reinterpret_cast<CrashSymCleanup>(GetProcAddress(library, "SymCleanup"));
    s.stackWalk = reinterpret_cast<CrashStackWalk>(GetProcAddress(library, "StackWalk"));
    s.symFunctionTableAccess =
        reinterpret_cast<CrashSymFunctionTableAccess>(GetProcAddress(library, "SymFunctionTableAccess"));
    s.symGetModuleBase = reinterpret_cast<CrashSymGetModuleBase>(GetProcAddress(library, "SymGetModuleBase"));
    s.symGetSymFromAddr = reinterpret_cast<CrashSymGetSymFromAddr>(GetProcAddress(library, "SymGetSymFromAddr"));
    return s.symInitialize && s.symCleanup && s.stackWalk && s.symFunctionTableAccess && s.symGetModuleBase &&
           s.symGetSymFromAddr;
}

// Walks the stack with StackWalk and writes a line per frame, with symbol and distance when
// IMAGEHLP knows one, else with section, offset and module. It needs the six procs loaded and
// symInitialize done.
void crashWriteSymbolStack(const CONTEXT* context)
{
    CrashState& s = crashState();
    crashWrite("\r\nCall stack:\r\n");
    crashWrite("Address   Frame\r\n");

    CONTEXT walkContext = *context; // the walk changes it
    CrashStackFrame32 frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.pc.offset = context->Eip;
    frame.pc.mode = 3;
    frame.stack.offset = context->Esp;
    frame.stack.mode = 3;
    frame.frame.offset = context->Ebp;
    frame.frame.mode = 3;

    HANDLE process = GetCurrentProcess();
    // The union gives the symbol record 512 bytes beyond its own size, which its name field runs
    // into.
    union
    {
        CrashSymbol32 symbol;
        char bytes[sizeof(CrashSymbol32) + 512];
    } symbolBuffer;

    // The bound ends the walk on a damaged stack whose frames never run out.
    for (int depth = 0; depth < 1024; ++depth) {
        // On the reporter thread, GetCurrentThread() would name the reporter itself, so the handle
        // of the faulting thread is used when there is one.
        if (!s.stackWalk(IMAGE_FILE_MACHINE_I386, process, s.walkedThread ? s.walkedThread : GetCurrentThread(),
                         &frame, &walkContext, nullptr,
                         s.symFunctionTableAccess, s.symGetModuleBase, nullptr))
            break;
        if (frame.frame.offset == 0)
            break;
        crashWrite("%08X  %08X  ", unsigned(frame.pc.offset), unsigned(frame.frame.offset));

        std::memset(&symbolBuffer, 0, sizeof(symbolBuffer));
        // The size is that of the bare record, and the room for the name is told separately. Both
        // are set anew after the clearing, once per frame.
        symbolBuffer.symbol.sizeOfStruct = sizeof(CrashSymbol32);
        symbolBuffer.symbol.maxNameLength = 512;
        DWORD displacement = 0;
        if (s.symGetSymFromAddr(process, frame.pc.offset, &displacement, &symbolBuffer.symbol)) {
            // Ends the name even if it filled the whole buffer without a terminator.
            symbolBuffer.bytes[sizeof(symbolBuffer.bytes) - 1] = 0;
            crashWrite("%s+%X\r\n", symbolBuffer.symbol.name, unsigned(displacement));
        } else {
            char module[MAX_PATH + 1];
            DWORD section, offset;
            crashLogicalAddress(reinterpret_cast<void*>(uintptr_t(frame.pc.offset)), module, sizeof(module), section, offset);
            crashWrite("%04X:%08X %s\r\n", unsigned(section), unsigned(offset), module);
        }
    }
}

// Follows the saved EBP chain without any library: at each frame, frame[0] is the caller's EBP and
// frame[1] the return address. The first line is written before any frame is checked, so the
// faulting address appears even when EBP is garbage.
void crashWriteFrameStack(const CONTEXT* context)
{
    OutputDebugStringA("IMAGEHLP.DLL or its exported procs not found");
    crashWrite("\r\nCall stack:\r\n");
    crashWrite("Address   Frame     Logical addr  Module\r\n");

    DWORD pc = context->Eip;
    const DWORD* frame = reinterpret_cast<const DWORD*>(uintptr_t(context->Ebp));
    const DWORD* previous = nullptr;
    for (int depth = 0; depth < 1024; ++depth) {
        char module[MAX_PATH + 1];
        DWORD section, offset;
        crashLogicalAddress(reinterpret_cast<void*>(uintptr_t(pc)), module, sizeof(module), section, offset);
        crashWrite("%08X  %08X  %04X:%08X %s\r\n", unsigned(pc), unsigned(uintptr_t(frame)), unsigned(section),
                   unsigned(offset), module);
        // Only frames that can really be read are followed: the report must not fault itself.
        if ((uintptr_t(frame) & 3) || frame <= previous || !crashCanAccess(frame, 8, true))
            break;
        pc = frame[1];
        previous = frame;
        frame = reinterpret_cast<const DWORD*>(uintptr_t(frame[0]));
        // The new frame is checked before the next line is written, so a return address is printed
        // only when the caller's frame passes too.
        if ((uintptr_t(frame) & 3) || frame <= previous || !crashCanAccess(frame, 8, true))
            break;
    }
}

// Writes the report's parts in order to the already open log. Without an exception record it ends
// after the header; without a context it leaves out registers and call stack but still shows the
// code bytes.
void crashWriteReport(EXCEPTION_POINTERS* pointers)
{
    CrashState& s = crashState();
    const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
    const CONTEXT* context = pointers ? pointers->ContextRecord : nullptr;

    crashWrite("\r\n===================================================================\r\n");
    SYSTEMTIME now;
    GetLocalTime(&now);
    // These call into the application, if setCrashReportSource gave functions; a null function or
    // a null text prints as nothing.
    const char* version = s.version ? s.version() : nullptr;
    const char* build = s.build ? s.build() : nullptr;
    crashWrite("%s Version %s Build %s - %d.%d.%.4d %.d:%02d\r\n", crashProgramName(), version ? version : "",
               build ? build : "", now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute);
    crashWrite("-------------------------------------------------------------------\r\n");

    if (s.haveLinkStamp) {
        time_t stamp = time_t(s.linkStamp);
        // ctime ends its text with a line feed, which is cut from a copy so that the closing
        // bracket stays on the same line. If it answers null, the whole stamp block, path
        // included, is left out.
        if (const char* text = ctime(&stamp)) {
            char date[64];
            std::strncpy(date, text, sizeof(date) - 1);
            date[sizeof(date) - 1] = 0;
            size_t n = std::strlen(date);
            if (n > 0 && date[n - 1] == '\n')
                date[n - 1] = 0;
            crashWrite("Timestamp is %8x (%s)", unsigned(s.linkStamp), date);
            crashWrite("\r\n%s", s.modulePath);
            crashWrite("\r\n-------------------------------------------------------------------\r\n");
        }
    }
    if (!record)
        return;

    crashWrite("Exception code: %08X %s\r\n", unsigned(record->ExceptionCode), crashExceptionName(record->ExceptionCode));
    char module[MAX_PATH + 1];
    DWORD section, offset;
    crashLogicalAddress(record->ExceptionAddress, module, sizeof(module), section, offset);
    crashWrite("Fault address:  %08X %02X:%08X %s", unsigned(uintptr_t(record->ExceptionAddress)), unsigned(section),
               unsigned(offset), module);

    if (context) {
        DWORD flags = context->ContextFlags;
        // Each group constant also carries the processor bit that the others share, so a test for
        // merely nonzero would pass for registers that were not captured. All bits of the group
        // must be set.
        if ((flags & CONTEXT_INTEGER) == CONTEXT_INTEGER) {
            crashWrite("\r\n");
            crashWrite("\r\nRegisters:\r\n");
            crashWrite("EAX=%.8x ECX=%.8x EDX=%.8x EBX=%.8x ESI=%.8x EDI=  %.8x\r\n", unsigned(context->Eax),
                       unsigned(context->Ecx), unsigned(context->Edx), unsigned(context->Ebx), unsigned(context->Esi),
                       unsigned(context->Edi));
        }
        if ((flags & CONTEXT_CONTROL) == CONTEXT_CONTROL)
            crashWrite("EBP=%.8x EIP=%.8x ESP=%.8x CS= %.8x SS= %.8x Flags=%.8x \r\n", unsigned(context->Ebp),
                       unsigned(context->Eip), unsigned(context->Esp), unsigned(context->SegCs), unsigned(context->SegSs),
                       unsigned(context->EFlags));
        if ((flags & CONTEXT_SEGMENTS) == CONTEXT_SEGMENTS)
            crashWrite("DS= %.8x ES= %.8x FS= %.8x GS= %.8x\r\n", unsigned(context->SegDs), unsigned(context->SegEs),
                       unsigned(context->SegFs), unsigned(context->SegGs));
        if ((flags & CONTEXT_FLOATING_POINT) == CONTEXT_FLOATING_POINT) {
            const FLOATING_SAVE_AREA& f = context->FloatSave;
            crashWrite("\r\n");
            crashWrite("Float Save:\r\n");
            crashWrite("Control Word=  %.8x Status Word=   %.8x Tag Word=%.8x\r\nError Offset=  %.8x Error Selector=%.8x\r\n"
                       "Data Offset=   %.8x Data Selector= %.8x\r\nCr0NpxState=   %.8x\r\n",
                       unsigned(f.ControlWord), unsigned(f.StatusWord), unsigned(f.TagWord), unsigned(f.ErrorOffset),
                       unsigned(f.ErrorSelector), unsigned(f.DataOffset), unsigned(f.DataSelector),
                       unsigned(f.Cr0NpxState));
            crashWrite("\r\n");
        }
    }

    // The code bytes; those that cannot be read (a jump to an invalid address) show as "??".
    crashWrite("Bytes at CS:EIP:\r\n");
    const unsigned char* code = static_cast<const unsigned char*>(record->ExceptionAddress);
    for (int line = 0; line < 2; ++line) {
        // A row takes 16 pairs of digits and 15 blanks, 47 characters, plus the terminator.
        char text[16 * 3 + 4];
        int at = 0;
        for (int i = 0; i < 16; ++i) {
            const unsigned char* byte = code + line * 16 + i;
            if (i > 0)
                text[at++] = ' ';
            // Each byte is probed on its own, so a row that runs into unreadable memory still
            // shows its readable part.
            if (crashCanAccess(byte, 1, false))
                at += std::snprintf(text + at, sizeof(text) - at, "%.2x", unsigned(*byte));
            else {
                text[at++] = '?';
                text[at++] = '?';
            }
        }
        text[at] = 0;
        crashWrite("%s\r\n", text);
    }

    if (!context)
        return;
    HMODULE library = LoadLibraryA(s.symbolLibrary);
    // The order matters: the procs are fetched only from a loaded library, and symInitialize is
    // called only when all are there. TRUE makes it load the symbols of the process's modules.
    bool symbols = library && crashLoadSymbolFunctions(library) && s.symInitialize(GetCurrentProcess(), nullptr, TRUE);
    if (symbols) {
        crashWriteSymbolStack(context);
        // Pairs with the successful symInitialize, and must come before FreeLibrary because the
        // proc lives in that library.
        s.symCleanup(GetCurrentProcess());
        crashWrite("\r\n");
    } else {
        crashWriteFrameStack(context);
    }
    if (library)
        FreeLibrary(library);
}

// The reporter: a thread of its own whose fresh stack writes every report and shows every box while the
// faulting thread waits. The faulting thread's stack may be nearly exhausted (a stack overflow), so it
// only hands over the exception and waits. Made when the handler is installed (else at the first report);
// once it has ended (late in the exit) reports are written on the faulting thread again.
typedef int32 (*CrashJob)(EXCEPTION_POINTERS* pointers);

// The submit mutex guards the hand-over: its holder fills job, pointers and faultingThreadId
// before setting request, and reads answer only after done is set.
struct CrashReporter
{
    volatile LONG state = 0; // 0 none, 1 starting, 2 running, 3 unavailable
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE submit = nullptr;  // a mutex: one faulting thread at a time hands over
    HANDLE request = nullptr; // auto-reset events
    HANDLE done = nullptr;
    CrashJob job = nullptr;
    EXCEPTION_POINTERS* pointers = nullptr;
    DWORD faultingThreadId = 0;
    int32 answer = 0;
};

CrashReporter& crashReporter()
{
    static CrashReporter reporter;
    return reporter;
}

// Serves one job per request signal for as long as the thread lives.
DWORD WINAPI crashReporterMain(void*)
{
    CrashReporter& r = crashReporter();
    while (WaitForSingleObject(r.request, INFINITE) == WAIT_OBJECT_0) {
        // A real handle is opened because the faulting thread's own pseudo handle would mean this
        // thread here. If that fails, walkedThread stays null and the walk uses the current
        // thread.
        HANDLE faulting = OpenThread(THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION | THREAD_SUSPEND_RESUME, FALSE,
                                     r.faultingThreadId);
        crashState().walkedThread = faulting;
        r.answer = r.job(r.pointers);
        crashState().walkedThread = nullptr;
        if (faulting)
            CloseHandle(faulting);
        SetEvent(r.done);
    }
    return 0;
}

// Makes the reporter once and answers whether it is usable. The exchange from 0 to 1 lets a single
// caller create it while others wait for the outcome; a failure leaves state 3 and is not retried.
bool crashStartReporter()
{
    CrashReporter& r = crashReporter();
    LONG state = InterlockedCompareExchange(&r.state, 1, 0);
    if (state == 0) {
        r.submit = CreateMutexA(nullptr, FALSE, nullptr);
        r.request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        r.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (r.submit && r.request && r.done)
            r.thread = CreateThread(nullptr, 0, &crashReporterMain, nullptr, 0, &r.threadId);
        InterlockedExchange(&r.state, r.thread ? 2 : 3);
        return r.thread != nullptr;
    }
    while (state == 1) {
        Sleep(1);
        // Exchanging 0 for 0 changes nothing and serves as an atomic read.
        state = InterlockedCompareExchange(&r.state, 0, 0);
    }
    return state == 2;
}

// Runs the job on the reporter's stack and answers its answer; on the reporter itself, or without one,
// runs it here.
int32 crashOnFreshStack(CrashJob job, EXCEPTION_POINTERS* pointers)
{
    CrashReporter& r = crashReporter();
    // The thread test matters for showCrashMessageHere, which calls crashFilter while on the
    // reporter: handing over there would make the reporter wait for itself.
    if (!crashStartReporter() || GetCurrentThreadId() == r.threadId)
        return job(pointers);
    if (WaitForSingleObject(r.submit, INFINITE) == WAIT_FAILED)
        return job(pointers);
    r.job = job;
    r.pointers = pointers;
    r.faultingThreadId = GetCurrentThreadId();
    SetEvent(r.request);
    // The thread handle is waited on too, so a reporter that has ended cannot block this thread
    // forever. With both signalled the lower index is reported, so a finished answer wins.
    HANDLE waits[2] = {r.done, r.thread};
    int32 answer;
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        answer = r.answer;
    } else {
        // The reporter has ended (the exit has begun).
        InterlockedExchange(&r.state, 3);
        answer = job(pointers);
    }
    ReleaseMutex(r.submit);
    return answer;
}

int32 crashFilterHere(EXCEPTION_POINTERS* pointers);
int32 showCrashMessageHere(EXCEPTION_POINTERS* pointers);

LONG WINAPI crashUnhandledFilter(EXCEPTION_POINTERS* pointers) { return crashFilter(pointers); }

// Fills a text that holds "%s" placeholders (a translation may move them) with the given values; no
// other conversion is interpreted, so a translated text cannot steer the formatting.
void crashFillText(char* out, size_t outSize, const char* pattern, const char* first, const char* second)
{
    // Values are used in order of the placeholders, and a third "%s" becomes empty. "%%" gives one
    // percent sign, and "%d" is copied as it stands. Both loops keep one byte for the terminator,
    // so long values are cut; outSize must be at least 1.
    const char* values[2] = {first, second};
    int next = 0;
    size_t at = 0;
    for (const char* p = pattern; *p && at + 1 < outSize; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            const char* v = next < 2 ? values[next++] : "";
            for (; *v && at + 1 < outSize; ++v)
                out[at++] = *v;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out[at++] = '%';
            ++p;
        } else {
            out[at++] = *p;
        }
    }
    out[at] = 0;
}

} // namespace

// Replaces the extension with "LOG": "game.exe" becomes "game.LOG". If the result would equal the
// input apart from case, it appends instead, so "game.log" becomes "game.log.LOG".
void FCrashLogDetail::makeLogPath(const char* modulePath, char* out, int32 outSize)
{
    if (outSize <= 0)
        return;
    out[0] = 0;
    size_t length = std::strlen(modulePath);
    // Reserves room for the longer outcome, ".LOG" and its terminator appended. A path that does
    // not fit gives an empty result.
    if (length + 5 > size_t(outSize))
        return;
    std::memcpy(out, modulePath, length + 1);
    const char* name = modulePath;
    for (const char* p = modulePath; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    // The dot is sought in the file name alone, so "C:\v1.2\tool" becomes "C:\v1.2\tool.LOG" and
    // the folder's dot is left alone.
    const char* dot = std::strrchr(name, '.');
    if (dot) {
        size_t at = size_t(dot - modulePath) + 1;
        std::memcpy(out + at, "LOG", 4);
    }
    // Without an extension, or when the program's own extension is "LOG", the log gets one of its own.
    if (!dot || lstrcmpiA(out, modulePath) == 0) {
        std::memcpy(out, modulePath, length);
        std::memcpy(out + length, ".LOG", 5);
    }
}

// Installs the filter, starts the reporter while the process is still healthy, and looks up paths
// and link stamp ahead of a fault. A second call does nothing, which keeps previousFilter from
// becoming this handler itself.
void installCrashHandler()
{
    CrashState& s = crashState();
    if (s.installed)
        return;
    s.installed = true;
    s.previousFilter = SetUnhandledExceptionFilter(&crashUnhandledFilter);
    crashStartReporter();
    s.pathsKnown = false;
    crashKnowPaths();
    crashKnowLinkStamp();
}

// Restores the earlier filter. The reporter thread stays, so crashFilter and showCrashMessage
// still work, but with previousFilter null crashFilter then answers 1.
void removeCrashHandler()
{
    CrashState& s = crashState();
    if (!s.installed)
        return;
    SetUnhandledExceptionFilter(s.previousFilter);
    s.previousFilter = nullptr;
    s.installed = false;
}

bool isCrashHandlerInstalled() { return crashState().installed; }

int32 crashFilter(_EXCEPTION_POINTERS* pointers) { return crashOnFreshStack(&crashFilterHere, pointers); }

int32 showCrashMessage(_EXCEPTION_POINTERS* pointers) { return crashOnFreshStack(&showCrashMessageHere, pointers); }

namespace {

// Writes one report under the lock, then asks the previous filter. If the log cannot be opened the
// report is skipped, and the answer is found the same way.
int32 crashFilterHere(EXCEPTION_POINTERS* pointers)
{
    CrashState& s = crashState();
    {
        FScopedLock guard(crashReportLock());
        crashKnowPaths();
        if (!s.linkStampKnown)
            crashKnowLinkStamp();
        // OPEN_ALWAYS keeps earlier reports, and the move to the end appends after them.
        // Write-through sends each piece on to the disk, so what was written before a further
        // failure is kept.
        s.logFile = CreateFileA(s.logPath, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (s.logFile != INVALID_HANDLE_VALUE) {
            SetFilePointer(s.logFile, 0, nullptr, FILE_END);
            crashWriteReport(pointers);
            CloseHandle(s.logFile);
            s.logFile = INVALID_HANDLE_VALUE;
        }
    }
    // Called after the log is closed and the lock released.
    if (s.previousFilter)
        return s.previousFilter(pointers);
    return 1;
}

// Writes the report first, so it is in the log before the box waits for the user, then builds the
// box's text from the translated or original wording.
int32 showCrashMessageHere(EXCEPTION_POINTERS* pointers)
{
    CrashState& s = crashState();
    DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    if (code == EXCEPTION_BREAKPOINT || code == EXCEPTION_SINGLE_STEP || s.suppressed)
        return 1;
    // Also runs the previous filter, whose answer is not used here.
    crashFilter(pointers);

    const char* text = s.translate ? s.translate(kCrashBoxText) : nullptr;
    const char* silence = s.translate ? s.translate(kCrashBoxSilenceText) : nullptr;
    char message[3072];
    // The four bytes held back leave room for the two line feeds that snprintf puts before the
    // silence text, which is itself cut if the message is nearly full.
    crashFillText(message, sizeof(message) - 4, text ? text : kCrashBoxText, crashProgramName(), s.logPath);
    size_t n = std::strlen(message);
    std::snprintf(message + n, sizeof(message) - n, "\n\n%s", silence ? silence : kCrashBoxSilenceText);

    int answer = s.answer ? s.answer(message)
                          : MessageBoxA(nullptr, message, nullptr, MB_OKCANCEL | MB_ICONERROR | MB_TOPMOST);
    if (answer == IDCANCEL)
        s.suppressed = true;
    return 1;
}

} // namespace

// Keeps the three function pointers, which are called during later reports; they must stay
// callable until replaced, for instance with null.
void setCrashReportSource(FCrashTextFunction version, FCrashTextFunction build, FCrashTranslateFunction translate)
{
    CrashState& s = crashState();
    s.version = version;
    s.build = build;
    s.translate = translate;
}

FCrashAnswerFunction setCrashMessageHook(FCrashAnswerFunction hook)
{
    FCrashAnswerFunction previous = crashState().answer;
    crashState().answer = hook;
    return previous;
}

// The answer points into the shared state, so its text changes when setLogPath is called.
const char* getCrashLogPath()
{
    crashKnowPaths();
    return crashState().logPath;
}

// Null, an empty path or one of 268 characters or more counts as no choice; clearing pathsKnown
// then makes crashKnowPaths build the log path from the program's path again.
void FCrashLogDetail::setLogPath(const char* path)
{
    CrashState& s = crashState();
    FScopedLock guard(crashReportLock());
    s.logPathSet = path && *path && std::strlen(path) < sizeof(s.logPath);
    if (s.logPathSet)
        std::memcpy(s.logPath, path, std::strlen(path) + 1);
    s.pathsKnown = false;
    crashKnowPaths();
}

bool FCrashLogDetail::isSilenced() { return crashState().suppressed; }
void FCrashLogDetail::setSilenced(bool silenced) { crashState().suppressed = silenced; }
void FCrashLogDetail::setSymbolLibrary(const char* libraryName)
{
    crashState().symbolLibrary = libraryName ? libraryName : "IMAGEHLP.DLL";
}
