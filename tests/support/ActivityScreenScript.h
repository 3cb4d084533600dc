// Answers the bag screen, the flight chooser and the letter that open during a
// headless board run, through their own operations rather than the mouse, so that
// the board's tests need not click their way through them. Each run is noted as
// "<class> <id>" (the id the screen was created with).
//
// The bag: it is slid in at once, the next scripted tool kind is selected and used
// (the tool must be in the bag), and it is slid out at once; -1, a kind the bag
// does not hold, or no script left close it. The flight chooser: the next scripted node is chosen and flown to;
// null, or no script left, cancel. The letter: closed with the right button. The
// money screens: see StepMoneyScreens.
// Step runs before each frame.
#pragma once

#include <string>
#include <vector>

#include "map/PathGraph.h"

class CDXDialog;

namespace support {

class ActivityScreenScript {
 public:
  void SetBagUses(std::vector<int> kinds) {
    m_aBagUse = std::move(kinds);
    m_nBagUse = 0;
  }
  void SetFlights(std::vector<QUARTERTREE*> nodes) {
    m_aFlight = std::move(nodes);
    m_nFlight = 0;
  }
  void Step();

  const std::vector<std::string>& Log() const { return m_aLog; }
  int Runs(const std::string& entry) const;
  void ClearLog() { m_aLog.clear(); }
  // Off: the wage counter, the certificate, the money roll and the conversion are
  // left for the test to play.
  void AnswerMoneyScreens(bool bOn) { m_bAnswerMoneyScreens = bOn; }

 private:
  void StepMoneyScreens(CDXDialog& dialog);
  bool m_bAnswerMoneyScreens = true;
  std::vector<int> m_aBagUse;
  std::size_t m_nBagUse = 0;
  std::vector<QUARTERTREE*> m_aFlight;
  std::size_t m_nFlight = 0;
  std::vector<std::string> m_aLog;
};

}  // namespace support
