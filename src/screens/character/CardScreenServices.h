// What the player character opens of the card screens: the card mixing screen and
// the new-card screen. Until those screens exist these are stand-ins that record
// each run; the card screens replace this file pair with their own classes.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

class C_BaseWnd;
class CCardCalcData;

class C_MixCard_UI {
 public:
  // 0 when a card is missing.
  int SetCards(const CCardCalcData* oldCard, const CCardCalcData* added, const CCardCalcData* result);
  int Create(C_BaseWnd* parent, C_BaseWnd* top) { return 1; }
  int DoModal();  // runs only when the cards were set

 private:
  int m_nResultIndex = -1;
};

class C_CardAppear_UI {
 public:
  void SetCard(const CCardCalcData* card, int flag);
  int Create(C_BaseWnd* parent, C_BaseWnd* top) { return 1; }
  int DoModal();  // plays "sound\kapian01.wav" and runs only when a card is set

 private:
  int m_nCardIndex = -1;
};

// Stand-in record of the runs: "mix:<card>" and "appear:<card>".
std::vector<std::string>& CardScreenLog();
