// Basic integer types, result codes and the calling conventions of the framework.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

// COM-style result codes.
typedef int32 tresult;
enum : int32 {
    kResultOk = 0,
    kResultFalse = 1,
    kNoInterface = (int32)0x80004002,
    kInvalidArgument = (int32)0x80070057,
    kResultFailed = (int32)0x80004005,
    kNotImplemented = (int32)0x80004001
};

// Calling convention of every operation of a COM-style interface.
#ifndef CM_COMCALL
#if defined(_WIN32) && !defined(_WIN64)
#define CM_COMCALL __attribute__((stdcall))
#else
#define CM_COMCALL
#endif
#endif
