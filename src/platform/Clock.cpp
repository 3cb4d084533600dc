/*
 * Serves ticks and sleeps from the steady clock or an atomic counter, as a flag read on each call
 * decides.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace plat {

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<DWORD> g_virtualTicks{0};  // unsigned, so adding wraps at 2^32
std::atomic<void (*)()> g_hook{nullptr};

void Advanced() {
  // Loaded once, so the pointer tested is the one called even if another thread swaps it.
  if (auto hook = g_hook.load()) hook();
}

}  // namespace

DWORD GetTickCount() {
  if (g_virtual.load()) return g_virtualTicks.load();
  auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  // The cast keeps the low 32 bits: 4294967301 ms reads as 5.
  return static_cast<DWORD>(static_cast<std::uint64_t>(ms));
}

void Sleep(DWORD ms) {
  if (g_virtual.load()) {
    g_virtualTicks.fetch_add(ms);
    Advanced();
    return;
  }
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UseVirtualClock(DWORD startTicks) {
  // Stored before the flag, so a thread that sees the virtual clock on finds startTicks already
  // there.
  g_virtualTicks.store(startTicks);
  g_virtual.store(true);
}

void UseRealClock() { g_virtual.store(false); }

bool IsVirtualClock() { return g_virtual.load(); }

void AdvanceVirtualClock(DWORD ms) {
  g_virtualTicks.fetch_add(ms);
  Advanced();
}

void SetVirtualClockHook(void (*hook)()) { g_hook.store(hook); }

}  // namespace plat
