// Precompiled header: the standard headers and the core headers nearly every source file uses.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include <windows.h>

#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/CmTypes.h"
#include "core/FUID.h"
