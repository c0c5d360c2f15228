// The host object for a compression engine that a component module offers: it holds the framework
// wrapper around the component (which keeps the module loaded) and the engine's COM-style face, and makes
// coders that hold the engine in turn. Registered as the adapter of the category "Compression Engine".
#pragma once

#include "persistence/streams/FCompressionEngine.h"

class FComponentDescription;
class FCompressionEngineInterface;

class FComponentCompressionEngine : public FCompressionEngine
{
    CM_CLASS_UNREGISTERED(FComponentCompressionEngine, FCompressionEngine)
public:
    // Takes a reference to the wrapper and holds the engine interface (one reference, handed in).
    FComponentCompressionEngine(CmObject* wrapper, FCompressionEngineInterface* engine);
    ~FComponentCompressionEngine();

    FCompressionEncoder* createEncoder() override;
    FCompressionDecoder* createDecoder() override;
    void getClassId(FUID& id) override;
    int32 getEngineKind() override;
    bool setKey(const FEncryptionKey& key) override;
    bool getKey(FEncryptionKey& key) override;

    // The adapter: an engine object for a wrapper whose component answers the engine interface.
    static CmObject* adapt(CmObject* wrapper, FComponentDescription* description);
    // Registers the adapter with the component registry (once).
    static void registerAdapter();

private:
    FComponentCompressionEngine(const FComponentCompressionEngine&) = delete;

    CmObject* wrapper;
    FCompressionEngineInterface* engine;
};
