// What the player character opens of the character and card screens: the card
// mixing screen, the new-card screen and the animation of attribute changes. Until
// those screens exist these are stand-ins that record each run; the card screens
// replace this file pair with their own classes.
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

// Kind bits: 1 fame, 2 charm, 4 intelligence, 8 stamina, 16 money, 32 favour.
class C_PlayPropertyAnimation {
 public:
  struct Item {
    int kind;
    int up;
    int amount;
    bool operator==(const Item&) const = default;
  };
  int Create(C_BaseWnd* top) { return 1; }
  void AddProperty(int kind, int up, int amount) { m_aItem.push_back({kind, up, amount}); }
  int DoModal();

  std::vector<Item> m_aItem;
};

// Stand-in record of the runs: "mix:<card>", "appear:<card>" and one entry per
// animation run with its queued items.
std::vector<std::string>& CardScreenLog();
std::vector<std::vector<C_PlayPropertyAnimation::Item>>& PropertyAnimationRuns();
