// How long a test waits for another thread or process before it takes the wait for a hang.
#pragma once

namespace testwait {

// Minutes: far beyond what any wait needs, even emulated on a loaded machine with two cores. A slow
// machine never fails a test (no test measures time); only a hang ends the wait.
constexpr unsigned long kHangGuardMs = 180000;

} // namespace testwait
