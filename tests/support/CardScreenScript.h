// Clicks the card mixing and new-card screens that open during a headless run.
// While the mixing is on top the mouse begins a click on the middle of the screen
// whenever the mixing's progress is at most mixClickUntil (a click begun is
// finished, two frames later); after that it lets the mixing play to its end. On the new-card screen it clicks over
// and over until the screen ends. Each click released is noted with the screen's
// progress at that moment. Step runs before each frame.
#pragma once

#include <vector>

#include "support/InputDriver.h"

namespace support {

class CardScreenScript {
 public:
  CardScreenScript(InputDriver& devices, int mixClickUntil = 0) : m_Devices(devices), m_nMixClickUntil(mixClickUntil) {}

  void Step();

  // The progress of each screen at the releases of the clicks on it.
  const std::vector<int>& MixClicks() const { return m_aMixClick; }
  const std::vector<int>& AppearClicks() const { return m_aAppearClick; }
  // The last progress seen of each screen (-1 none seen).
  int LastMixProgress() const { return m_nLastMix; }
  int LastAppearProgress() const { return m_nLastAppear; }

 private:
  // One step of a click: move, press, release.
  bool Click();

  InputDriver& m_Devices;
  int m_nMixClickUntil;
  int m_nPhase = 0;
  std::vector<int> m_aMixClick;
  std::vector<int> m_aAppearClick;
  int m_nLastMix = -1;
  int m_nLastAppear = -1;
};

}  // namespace support
