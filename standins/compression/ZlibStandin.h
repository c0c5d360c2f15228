// The stand-in compression engine component: one class of the category "Compression Engine" that packs
// with deflate (zlib format, so damaged data is detected) behind the engine's COM-style interface. The
// module exports "GetPluginFactory" like any component module.
#pragma once

#include "core/CmTypes.h"

// The module file beside the program and the class identifier's source words.
#define ZLIB_STANDIN_MODULE "ZlibCompressionEngine.dll"
#define ZLIB_STANDIN_CLASS_NAME "Zlib Compression"
constexpr uint32 kZlibStandinClassWords[4] = {0x9A3E5C10, 0x7B2D4F61, 0xA1C3E5F7, 0x02468ACE};
