// The settings store the audio engine, the MIDI glue and the program keep their values in: the
// process-wide store, or a store of its own that a test puts in its place. Readers take values through the
// store's typed reads, which refuse what their field does not hold.
#pragma once

class FDefaultPool;

class OrbeluneSettings
{
public:
    // The store set with setStore, else the process-wide settings store.
    static FDefaultPool* getStore();
    // Null goes back to the process-wide settings store.
    static void setStore(FDefaultPool* store);
};
