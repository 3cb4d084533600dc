#include "net/NetSettings.h"

NetSettings& GetNetSettings() {
  static NetSettings settings;
  return settings;
}

void ResetNetSettings() {
  const NetSettings defaults;
  NetSettings& s = GetNetSettings();
  s.nDirectLinkPort = defaults.nDirectLinkPort.load();
  s.nChatRoomPort = defaults.nChatRoomPort.load();
  s.dwConnectLimitMs = defaults.dwConnectLimitMs.load();
  s.dwAgingWakeMs = defaults.dwAgingWakeMs.load();
  s.dwSendResultWaitMs = defaults.dwSendResultWaitMs.load();
  s.dwLinkSendMostBytes = defaults.dwLinkSendMostBytes.load();
  s.dwLinkSendStallMs = defaults.dwLinkSendStallMs.load();
  s.dwLinkWindowStallMs = defaults.dwLinkWindowStallMs.load();
}
