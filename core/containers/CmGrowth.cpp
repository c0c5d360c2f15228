/*
 * Keeps one process-wide total of copied bytes; relaxed atomics suffice, as it orders no other
 * data.
 */
#include "core/containers/CmGrowth.h"

#include <atomic>

namespace {

std::atomic<int64> bytesCopied{0};

} // namespace

void cmCountBytesCopied(int64 bytes) { bytesCopied.fetch_add(bytes, std::memory_order_relaxed); }

int64 cmBytesCopied() { return bytesCopied.load(std::memory_order_relaxed); }
