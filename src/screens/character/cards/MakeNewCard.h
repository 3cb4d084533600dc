// C_Make_New_Card: the card forging screen, a modal grid of the player's cards (21
// cells, 7 columns by 3 rows per page) filtered by a category and sorted by a key.
// The player selects a card and forges it: one level up within its stage, and from
// level 98 to level 0 of the next stage (stage 2 is the last). Only cards at level
// 98 are listed here. The card upgrade screens derive from it and replace the rule
// or the cost (UpdataCard.h).
//
// Use: construct, Create(0, owner, 0, 0), DoModal, destroy. The run ends with 0
// from the return button and -1 after Escape or a right click. The screen changes
// the player's cards directly and saves nothing.
#pragma once

#include <memory>
#include <vector>

#include "services/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "screens/common/StatCard.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class CMainNpcData;

class C_Make_New_Card : public CDXDialog {
 public:
  static constexpr int kCells = 21, kColumns = 7;
  // Command ids: categories 30 to 36, sorts 38 to 40, detail 41, forge 42, the
  // overlay view's leave and enter 100 and 101, return 102.
  enum {
    ID_CATEGORY_FIRST = 30,
    ID_CATEGORY_LAST = 36,
    ID_SORT_ATTACK = 38,
    ID_SORT_DEFENCE = 39,
    ID_SORT_LEVEL = 40,
    ID_DETAIL = 41,
    ID_FORGE = 42,
    ID_LEAVE_OVERLAY = 100,
    ID_ENTER_OVERLAY = 101,
    ID_RETURN = 102
  };
  static constexpr unsigned kTextResult = 424, kTextNoCard = 486, kTextLastStage = 586;

  struct Cell {
    SHORT m_nEntry = -1;                  // the player's card number shown, -1 empty
    CCardCalcData* m_pCard = nullptr;     // not owned
    CCardBitmap* m_pPicture = nullptr;    // not owned (one of m_apPicture)
  };

  C_Make_New_Card();
  ~C_Make_New_Card() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT*, POINT*) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT*) override {}

  virtual void ForgeCard(int cell);
  virtual void ConfirmForge(int cell);
  virtual int CanForge() { return 1; }
  virtual void OnLeaveOverlay() {}
  virtual void OnEnterOverlay() {}
  virtual void Close();

  void BuildFilter();
  void AppendList(const CStatCard::CardList& list, bool append);
  void SortShown(int id);
  void RefreshCells();

  // The level code a panel shows a card at: level + 99 x stage.
  static int LevelCode(const CCardCalcData& card) { return card.GetLevel() + 99 * card.GetStage(); }

  CSimpleScrollBar m_ScrollBar;
  CStatCard m_StatCard;
  Cell m_aCell[kCells];
  int m_nLastPage = 0;
  int m_nPage = 0;
  int m_nCategory = -1;
  std::vector<int> m_aShown;
  std::vector<std::unique_ptr<CCardBitmap>> m_apPicture;  // one per card of the player
  CMainNpcData* m_pPlayer;
  int m_nSelected = -1;
  int m_nMinLevel = 99;
  C_DXButton m_btnCategory[7];  // ids 30 to 36; 32 and 33 are never created
  C_DXButton m_btnSortAttack, m_btnSortDefence, m_btnDetail, m_btnForge, m_btnUnused;
  C_DXBitmap m_bmpOverlay[2];
  C_DXStaticText m_txtHelp;
  C_DXStaticText m_txtOverlay;
  C_DXFlic m_flcOverlay;
  C_DXButton m_btnExtra[3];  // the third is the return button 102
  C_DXBitmap m_bmpFrame;
  int m_bKeepList = 0;
  int m_bOverlay = 0;
  int m_nOriginX = 0, m_nOriginY = 0;

 protected:
  // Ends the run with the code: the loader's queued pictures are withdrawn first.
  void EndRun(int code);
  void CancelPictures();
  // The category, sort, detail and forge buttons that were created.
  std::vector<C_DXButton*> CreatedButtons();
  C_DXButton* CategoryButton(int id) { return &m_btnCategory[id - ID_CATEGORY_FIRST]; }
  bool ValidCell(int cell) const { return cell >= 0 && cell < kCells; }
  // Shows a card in a result panel at its level code; the panel runs modally.
  void ShowResult(CCardCalcData* card, CCardBitmap* picture);
};
