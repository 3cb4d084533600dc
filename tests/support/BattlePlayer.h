// A scripted player of the battle screens that open during a headless run: it
// closes the intro with Enter, clicks the opening talk box, clicks the first hand
// card once the battle runs (the screen's automatic play, when "Server.dat" asks for
// it, does the rest) or presses the escape key whenever the fighter may act, clicks the closing talk box,
// closes the result screen with a click or Enter and pages through the card
// upgrades. Or it ends every battle at its first frame from outside, as the online
// code ends a battle whose link broke. Step runs before each frame; one input record
// a frame, with a pause after each action.
#pragma once

#include <deque>
#include <functional>

#include "platform/WinTypes.h"

class CDXFightDialog2;

namespace support {

class InputDriver;

class BattlePlayer {
 public:
  enum class Plan { kFight, kEscape, kEndAtOnce };

  explicit BattlePlayer(InputDriver& devices) : m_Devices(devices) {}

  void SetPlan(Plan plan, int endCode = 0) {
    m_Plan = plan;
    m_nEndCode = endCode;
  }
  void SetCloseWithEnter(bool bEnter) { m_bCloseWithEnter = bEnter; }
  // Whether the first hand card is picked when the battle starts.
  void SetPickFirstCard(bool bPick) { m_bPickFirstCard = bPick; }
  // While a battle or its intro is on top, each frame moves the clock this far first
  // (0: not at all).
  void SetFrameMs(int ms) { m_nFrameMs = ms; }

  void Step();

  // Gives the battle's hot keys (HotKey4 to HotKey16) the game's defaults, as its
  // start does; the escape key is one of them.
  static void UseDefaultHotKeys();

  // Battles seen on top, and the card upgrade pages turned.
  int Battles() const { return m_nBattles; }
  int UpgradePages() const { return m_nUpgradePages; }

 private:
  void Act(CDXFightDialog2& battle);
  void Click(POINT p);
  void Key(int scanCode);

  InputDriver& m_Devices;
  Plan m_Plan = Plan::kFight;
  int m_nEndCode = 0;
  bool m_bCloseWithEnter = false;
  bool m_bPickFirstCard = true;
  int m_nFrameMs = 0;
  std::deque<std::function<void(InputDriver&)>> m_aInput;
  int m_nWait = 0;
  bool m_bInOpening = false;
  bool m_bPicked = false;
  int m_nBattles = 0;
  int m_nUpgradePages = 0;
};

}  // namespace support
