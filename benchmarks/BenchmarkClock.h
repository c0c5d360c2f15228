// The clock of the benchmark programs: seconds of the performance counter.
#pragma once

#include <windows.h>

inline double benchmarkSeconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) / double(frequency.QuadPart);
}
