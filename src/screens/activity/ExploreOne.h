// The shop clerk's exploration boards. CExploreOne offers up to five tasks of the
// player's task list, drawn by the pass's levels; accepting the selected task opens
// CExploreTwo, the choice of the card that goes on the adventure: the player's
// cards of kind 1 outside the battle deck, ten a page. Confirming a card records
// the task in g_apEventContent and closes both. The board refuses to open while a
// task is under way.
#pragma once

#include <memory>
#include <string>

#include "services/CardBitmap.h"
#include "screens/activity/ClerkBoard.h"
#include "screens/common/StatCard.h"

class CExploreOne : public CClerkBoard {
 public:
  CExploreOne() : CClerkBoard(508, 3, false) {}

  // 0 (after the clerk's refusal) while a task is under way.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void BuildOffers();

  // The clerk's greeting of this opening (kept, not shown).
  const std::string& GetGreeting() const { return m_strGreeting; }

 protected:
  std::string DescriptionOf(int index) const override;

 private:
  void Greet();
  void Accept();

  CStatCard m_StatCard;
  C_DXSoundBuffer m_sndRefuse;
  std::string m_strGreeting;
};

// One cell of the card choice.
struct stCardCell {
  int bUsed = 0;
  CCardBitmap card;
  RECT rect{};
};

class CExploreTwo : public CDXDialog {
 public:
  enum { ID_OK = 30, ID_CANCEL = 31, ID_PREV = 32, ID_NEXT = 33 };
  static constexpr int kCells = 10;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // Runs the choice for a task; 1 when a card was sent.
  virtual int RunForTask(int task);
  void SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, 1); }
  void ShowPage(int page);

  int GetCardCount() const { return m_nCards; }
  int GetPage() const { return m_nPage; }
  int GetLastPage() const { return m_nLastPage; }
  int GetSelected() const { return m_nSelected; }
  stCardCell& GetCell(int i) { return m_aCell[i]; }

 private:
  C_DXBitmap m_Frame;
  C_DXButton m_aButton[4];  // OK, cancel, previous, next
  stCardCell m_aCell[kCells];
  C_DXBitmap m_Selection;
  CStatCard m_StatCard;
  int m_nCards = 0;
  int m_nPage = 0;
  int m_nLastPage = 0;
  int m_nSelected = -1;
  int m_nTask = 0;
  POINT m_ptOrigin{80, 60};
};
