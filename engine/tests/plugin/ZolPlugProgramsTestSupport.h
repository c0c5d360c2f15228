// Byte-level helpers for the program and bank file tests.
#pragma once

#include "engine/tests/plugin/ZolPlugTestSupport.h"

#include "persistence/streams/FMemoryStream.h"

#include <cstdint>
#include <vector>

namespace zolplug_test {

typedef std::vector<uint8_t> Bytes;

// Big-endian pieces of an expected file.
void putWord(Bytes& out, uint32_t value);
void putTag(Bytes& out, const char* tag);
void putFloat(Bytes& out, float value);
void putName(Bytes& out, const char* name);
uint32_t wordAt(const Bytes& bytes, size_t offset);
void setWordAt(Bytes& bytes, size_t offset, uint32_t value);
// FNV-1a, as the instrument hashes chunk data in its log.
uint32_t hashOf(const uint8_t* data, size_t size);

// What the writer produced (the writer's answer in *result).
Bytes writeProgramOf(ZolPlug* plug, int32_t* result = nullptr);
Bytes writeBankOf(ZolPlug* plug, int32_t* result = nullptr);
// Reads from a stream over the bytes; the stream's position afterwards in *position.
int32_t readProgramFrom(ZolPlug* plug, const Bytes& bytes, int64_t* position = nullptr);
int32_t readBankFrom(ZolPlug* plug, const Bytes& bytes, int64_t* position = nullptr);

// The plug-in's current parameter values, asked through its getParameter.
std::vector<float> parametersOf(ZolPlug* plug);
void setParameters(ZolPlug* plug, const std::vector<float>& values);

} // namespace zolplug_test
