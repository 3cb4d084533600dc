// C_Regulate_UI: the full-screen deck arrangement the main board opens from its
// command 12. Along the top stand the player's kind-0 cards (always in the deck);
// below, up to 18 deck slots (as many usable as the current work allows, the rest
// sealed) and a reserve of at most 43 positions, 20 in view, that scrolls by one
// column. Cards move between the deck and the reserve by dragging, double clicks
// and the two arrow buttons; both lists sort by kind, experience, attack or
// defence. OK, Escape and a right click write the arrangement into the deck.
//
//   C_Regulate_UI deck;
//   deck.Create(0, owner, 0, 0);
//   deck.DoModal();
#pragma once

#include <memory>
#include <vector>

#include "services/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "screens/common/StatCard.h"
#include "ui/UIDialog.h"

class CRoleCalcData;

class C_Regulate_UI : public CDXDialog {
 public:
  static constexpr int kDeckSlots = 18;
  static constexpr int kReserveView = 20;
  static constexpr int kReserveMax = 43;
  enum { ROW_NONE = -1, ROW_DECK = 0, ROW_RESERVE = 1 };
  enum { KEY_KIND = 0, KEY_EXP = 1, KEY_ATTACK = 2, KEY_DEFENCE = 3 };

  // A card being dragged, and the ends of an exchange.
  struct DragRecord {
    BYTE flag = 0;
    int card = -1;  // position in the player's card list
    int slot = 0;
    int row = ROW_NONE;
    int offsetX = 0, offsetY = 0;
  };

  C_Regulate_UI();
  ~C_Regulate_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnActivate() override;

  // The capacity of the deck for a work index (0 for a work outside the table).
  static int CapacityOf(int work);

  void InitLists();
  void Layout(int part);
  void RefreshAll();
  void ApplyDeck();
  void ApplyAndClose();
  void Close();
  int CanMoveCard(int cardIndex) const;

  int FindDropSlot(const std::vector<RECT>& rects);
  void ExchangeCards(const DragRecord& source, const DragRecord& target);
  int PutIntoDeck(int card, int slot);
  int PutIntoReserve(int card, int slot);
  int AppendToDeck(int card);
  int AppendToReserve(int card);
  void EndDrag();
  void MoveSelectedToDeck();
  void MoveSelectedToReserve();
  void ScrollReserveLeft();
  void ScrollReserveRight();
  void CompactReserve();
  void UpdateScrollThumb();
  void OpenSortBar();
  void SortByKind() { SortAll(KEY_KIND); }
  void SortByExperience() { SortAll(KEY_EXP); }
  void SortByAttack() { SortAll(KEY_ATTACK); }
  void SortByDefence() { SortAll(KEY_DEFENCE); }
  void SortList(std::vector<int>& list, int key);

  CCardBitmap* Picture(int card) const;

  C_DXButton m_btnFirst, m_btnOK, m_btnSort, m_btnLeft, m_btnRight, m_btnUp, m_btnDown;
  C_DXTGA m_aniUp, m_aniDown;
  C_DXButton m_btnKey[4];
  C_DXTGA m_tgaSortBar, m_tgaBack, m_tgaSeal, m_tgaSelect;
  std::vector<int> m_aStrip, m_aDeck, m_aReserve;
  std::vector<std::unique_ptr<CCardBitmap>> m_apPicture;
  CStatCard m_StatCard;
  CRoleCalcData* m_pPlayer;
  int m_bSortBar = 0;
  int m_bScrollMode = 0;
  int m_nOffset = 0;
  int m_nSelDeck = -1;
  int m_nSelReserve = -1;
  int m_nCapacity = 0;
  std::vector<RECT> m_aDeckRect, m_aReserveRect;
  DragRecord m_Drag, m_Source, m_Target;
  RECT m_rcDeckArea{}, m_rcReserveArea{};
  C_DXTGA m_tgaBarLeft, m_tgaBarRight, m_tgaBarMid;
  int m_nThumbX = 0, m_nThumbWidth = 0;  // the shown part of the bar's middle
  std::unique_ptr<C_DXBitmap> m_pShade;
  C_DXSoundBuffer m_sndDrop, m_sndPick, m_sndNotice;
  // The deck help page is shown on the next activation when set; nothing sets it.
  static int s_bDeckHelp;

 private:
  void SortAll(int key);
  void PlaceStrip();
  void PlaceDeck();
  void PlaceReserve();
  void CancelPictures();
  bool IsReserveCardLocked(int card) const;
  void ProcessCardTips(std::vector<int>& list, int from, int to);
  void DrawTips(std::vector<int>& list, int from, int to);
  void ClearSelections();
};
