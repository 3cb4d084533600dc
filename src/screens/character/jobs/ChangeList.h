// CChangeList: the older change-occupation screen. The 31 works stand as icons
// over a list background with frames around the works the player has held or can
// change into, crowns over works held at level 3 or more, a blinking frame on the
// current work, the current work's tip card and type animation, and the player's
// reputation, stamina, intelligence, charm and money. A click on a work from 3 up
// opens its change page; a change confirmed there ends the screen with the work
// (result -1: closed). The screen never changes the player's work itself.
//
// COccupationEntries is what it shares with the job list dialog: the occupation
// list file, each work's entry state, its tip texts and icon rectangle, and the
// change test.
#pragma once

#include <string>

#include "services/BitmapNumber.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXPlayer.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

namespace jobs {

// The entries of the two older occupation screens (index = work number).
struct COccupationEntries {
  static constexpr int kMax = 35;
  enum State { HELD, HIDDEN_UNLOCKED, HIDDEN_LOCKED, ORDINARY };

  // Reads the list file and builds up to `count` entries (31 or 35): pictures get
  // `clip` when given; rectangles are moved by `offset`. False when the work table
  // and the player's works differ in count (the entries then have no texts, type
  // icons or rectangles).
  bool Build(int count, const RECT* clip, POINT offset);
  // The full tip card, unless the entry is a hidden work not yet unlocked.
  bool IsFullCard(int i) const { return !(m_abOpen[i] == 0 && m_abHidden[i] == 1 && m_abKnown[i] == 0); }

  int m_nCount = 0;
  int m_abOpen[kMax] = {};
  int m_abHidden[kMax] = {};
  int m_abKnown[kMax] = {};
  int m_anState[kMax] = {};
  std::string m_strInfo[kMax], m_strName[kMax], m_strValue[kMax];
  C_DXBitmap m_bmpIcon[kMax];
  C_DXBitmap m_bmpTypeIcon[kMax];
  RECT m_rcItem[kMax] = {};
  RECT m_rcItemView[kMax] = {};
};

// Whether the player may change into a work: 3 to 30, not the current work, the
// first requirement row met, the work enabled and every prerequisite held.
int OccupationCanChangeTo(int work);
// The description's line break before text 29 or 30 (see the list screen).
std::string OccupationBreakLine(const std::string& info);

}  // namespace jobs

class CChangeList : public CDXDialog {
 public:
  static constexpr int kEntries = 31;
  enum { ID_EXIT = 34, ID_DETAIL = 35, ID_CHANGE = 36 };

  CChangeList();
  ~CChangeList() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  virtual BOOL SetPosition(int x, int y);
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;

  int CanChangeTo(int work) const { return jobs::OccupationCanChangeTo(work); }
  void SelectJob(int work);
  void ShowTip(int x, int y, BOOL bFull);
  void BakeFrames();
  void LoadJobAnimation();
  void OpenInfoPage(int work);
  void Close(int code) { EndDialog(code); }
  // Command 36: ends with the selected work when the player may take it.
  void ChangeSelected();

  // What the screen shows, for the tests.
  jobs::COccupationEntries& Entries() { return m_Entries; }
  int GetShowIndex() const { return m_nShowIndex; }
  int GetSelected() const { return m_nSelected; }
  int GetHoverIndex() const { return m_nHoverIndex; }
  int GetBlink() const { return m_nBlink; }
  C_DXBitmap& ListBackground() { return m_bmpList; }
  C_DXBitmap& BlinkFrame(int n) { return m_bmpBlink[n]; }
  C_DXBitmap& HoverFrame() { return m_bmpHover; }
  C_DXPlayer& JobAnimation(int n) { return m_plyJob[n]; }
  C_DXStaticText& TipInfo() { return m_txtInfo; }
  C_DXStaticText& TipName() { return m_txtName; }
  C_DXStaticText& TipValue() { return m_txtValue; }
  CBitmapNumber& Number(int n) { return m_aNumber[n]; }

 private:
  jobs::COccupationEntries m_Entries;
  C_DXPlayer m_plyJob[kEntries];
  int m_nShowIndex = 0;
  int m_nSelected = 0;
  int m_nHoverIndex = -1;
  int m_bTipOn = 1;
  int m_nBlink = 0;
  int m_nBlinkTime = 0;
  std::string m_strText122, m_strText124, m_strText123;
  C_DXStaticText m_txtInfo, m_txtName, m_txtValue;
  C_DXBitmap m_bmpTipBack;
  C_DXBitmap m_bmpTipBox;
  C_DXBitmap m_bmpHover;
  C_DXBitmap m_bmpBlink[2];
  C_DXBitmap m_bmpFrame;
  C_DXBitmap m_bmpCrown;
  C_DXBitmap m_bmpClean;
  C_DXBitmap m_bmpList;
  CBitmapNumber m_aNumber[5];
  C_DXButton m_btnExit, m_btnDetail, m_btnChange;
  C_DXSoundBuffer m_sndClick, m_sndHover, m_sndHoverBasic, m_sndSpare;
};
