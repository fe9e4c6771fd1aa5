/*
 * Keeps a fixed table of paths that a stop signal's handler unlinks before the process ends;
 * callers register a path and later forget its slot.
 */
#include "cli/temporary_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/stop_signals.h"

namespace {

constexpr int kSlots = 4;
constexpr size_t kPathBytes = 4096;

struct Slot {
  std::atomic<bool> used{false};
  char path[kPathBytes];
};

Slot slots[kSlots];
std::atomic<bool> installed{false};

void RemoveTemporaries(int signalNumber) {
  for (Slot& slot : slots) {
    if (slot.used.load()) unlink(slot.path);
  }
  // The default action now: the process ends as the signal asks.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

void InstallTemporaryCleanup() {
  if (installed.exchange(true)) return;
  OnStopSignals(RemoveTemporaries);
}

int RegisterTemporary(const char* path) {
  // The terminating null must fit too, so 4095 bytes is the longest path.
  if (std::strlen(path) >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used.load()) continue;
    std::memcpy(slots[i].path, path, std::strlen(path) + 1);
    // Set last, so that the handler does not take a half-copied path as used.
    slots[i].used.store(true);
    return i;
  }
  return -1;
}

// Accepts the -1 of a failed registration and does nothing.
void ForgetTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].used.store(false);
}
