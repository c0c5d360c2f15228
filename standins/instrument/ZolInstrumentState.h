// Module-wide state of the test instrument: the switches, the call log and the live effects.
#pragma once

#include "standins/instrument/ZolInstrumentConfig.h"
#include "standins/instrument/ZolInstrumentHook.h"

#include <windows.h>

namespace zolinst {

class Instrument;

// Where a log entry went, so that it can be completed later (ignored when the log was cleared meanwhile).
struct LogRef
{
    uint32_t generation = 0;
    int32_t index = -1;
};

void moduleAttach(HINSTANCE instance);
void moduleDetach();
HINSTANCE moduleInstance();

// The switches, read and written under the module lock. The file named by the environment variable
// "ZOL_INSTRUMENT_CONFIG" is applied once, before the first use.
class ConfigAccess
{
public:
    ConfigAccess();
    ~ConfigAccess();
    Config& operator*() { return *cfg; }
    Config* operator->() { return cfg; }

private:
    Config* cfg;
};

void resetConfig();

// Counts a call of the fault point and answers the fault kind to raise now (kFaultNone mostly).
int32_t takeFault(const char* point);
// Raises the fault after logging it; never returns for av and raise.
void raiseFault(int32_t kind, const char* point, int32_t instance);

ZolInstrumentLogEntry makeEntry(int32_t kind, int32_t instance);
void setEntryText(ZolInstrumentLogEntry& e, const char* text);
uint32_t hashBytes(const void* data, int32_t size);

LogRef appendLog(ZolInstrumentLogEntry& e);
void updateLog(const LogRef& ref, const ZolInstrumentLogEntry& e);
// Copies the events of a block into the event log and appends the block's entry.
void appendEventBlock(ZolInstrumentLogEntry& e, const ZolEventBlock* block);
void clearLog();

void registerInstrument(Instrument* inst);
int32_t nextInstanceNumber();
Instrument* findInstrument(ZolEffect* effect);

const ZolInstrumentHook* testHook();

} // namespace zolinst
