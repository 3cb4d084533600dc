/*
 * Holds the process's one settings object, built on first use, and beside it the direct-link port
 * that a reset goes back to.
 */
#include "net/NetSettings.h"

namespace {

std::atomic<WORD>& DefaultDirectLinkPort() {
  static std::atomic<WORD> port{NetSettings().nDirectLinkPort.load()};
  return port;
}

}  // namespace

NetSettings& GetNetSettings() {
  static NetSettings settings;
  return settings;
}

void ResetNetSettings() {
  const NetSettings defaults;
  NetSettings& s = GetNetSettings();
  // Taken from the kept default, not from defaults: after SetDefaultDirectLinkPort(0) a reset
  // gives 0, not 9999.
  s.nDirectLinkPort = DefaultDirectLinkPort().load();
  s.nChatRoomPort = defaults.nChatRoomPort.load();
  s.dwConnectLimitMs = defaults.dwConnectLimitMs.load();
  s.dwAgingWakeMs = defaults.dwAgingWakeMs.load();
  s.dwSendResultWaitMs = defaults.dwSendResultWaitMs.load();
  s.dwLinkSendMostBytes = defaults.dwLinkSendMostBytes.load();
  s.dwLinkSendStallMs = defaults.dwLinkSendStallMs.load();
  s.dwLinkWindowStallMs = defaults.dwLinkWindowStallMs.load();
}

void SetDefaultDirectLinkPort(WORD port) {
  DefaultDirectLinkPort() = port;
  GetNetSettings().nDirectLinkPort = port;
}
