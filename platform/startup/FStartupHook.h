// What every start-up and termination hook runs: a function without arguments that answers success.
#pragma once

typedef bool (*FHookFunction)();
