// A Zol plug-in that does no work: its processing leaves the output buffers as they are, so that the
// engine's own cost can be measured. The number of outputs comes from ORBELUNE_BENCH_OUTPUTS (default 2).
#include "engine/plugin/ZolInterface.h"

#include <cstdlib>
#include <cstring>

namespace {

int32_t ZOL_CALL benchDispatcher(ZolEffect*, int32_t, int32_t, int32_t, void*, float) { return 0; }
void ZOL_CALL benchProcess(ZolEffect*, float**, float**, int32_t) {}
void ZOL_CALL benchSetParameter(ZolEffect*, int32_t, float) {}
float ZOL_CALL benchGetParameter(ZolEffect*, int32_t) { return 0.0f; }

ZolEffect effect;

} // namespace

extern "C" __declspec(dllexport) ZolEffect* ZOL_CALL ZOLPluginMain(ZolHostCallback)
{
    memset(&effect, 0, sizeof(effect));
    effect.dispatcher = &benchDispatcher;
    effect.processAccumulating = &benchProcess;
    effect.processOverwriting = &benchProcess;
    effect.setParameter = &benchSetParameter;
    effect.getParameter = &benchGetParameter;
    const char* outputs = getenv("ORBELUNE_BENCH_OUTPUTS");
    effect.outputCount = outputs ? atoi(outputs) : 2;
    effect.flags = kZolFlagCanOverwrite;
    effect.pluginId = 0x42656E63;
    return &effect;
}
