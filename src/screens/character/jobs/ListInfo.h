// The older work information pages. CListInfo shows one work: its type picture,
// its three level titles and values, its requirements per level, its prerequisite
// works' names on plates drawn into the background, and its three skills, whose
// descriptions show in a tip box under the mouse. Previous and next step through
// the works 3 to 30 in a fixed order and tell the opener (1225, the work in the
// high word of wParam); a work the player has not unlocked shows "?" everywhere.
// Close, Escape or a right click end it with 0.
//
// CChange_ListInfo is the change page of the older occupation list: it slides in
// from the left, and its change button asks the opener to change into the shown
// work (1226, the same wParam) and ends at once.
//
//   CChange_ListInfo page;
//   page.Create(work, list, 0, 0);
//   page.DoModal();
#pragma once

#include <memory>
#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "screens/character/jobs/WorkDetail.h"
#include "ui/UIDialog.h"

class CListInfo : public CDXDialog {
 public:
  enum { ID_PREV = 10, ID_NEXT = 11, ID_CLOSE = 12 };
  static constexpr int kOrderCount = 28;

  CListInfo();
  ~CListInfo() override;

  // 0 when the work is not in the browsing order.
  BOOL Create(int work, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual void Close() { EndDialog(0); }

  void ShowWork(int position);
  int FindInOrder(int work);

  // What the page shows, for the tests.
  int GetOrderPos() const { return m_nOrderPos; }
  int GetShownWork() const { return m_pOrder ? m_pOrder[m_nOrderPos] : -1; }
  int IsBackDirty() const { return m_bBackDirty; }
  int GetSkillHover() const { return m_nSkillHover; }
  C_DXStaticText& Title(int k) { return m_txtTitle[k]; }
  C_DXStaticText& Value(int k) { return m_txtValue[k]; }
  C_DXStaticText& Requirement(int column, int level) { return m_txtReq[3 * column + level]; }
  C_DXStaticText& Skill(int k) { return m_txtSkill[k]; }
  C_DXStaticText& SkillTip() { return m_txtTip; }
  C_DXBitmap& SkillTipBox() { return m_bmpTip; }
  C_DXBitmap& WorkPicture() { return m_bmpWork; }

 protected:
  // Draws one plate with its text into the background at (x, y); false when
  // nothing of it falls on the background.
  bool DrawPlate(const std::string& text, int x, int y);
  void Notify(UINT msg);

  std::unique_ptr<int[]> m_pOrder;
  int m_nOrderCount = 0;
  int m_nOrderPos = 0;
  C_DXButton m_btnPrev, m_btnNext, m_btnClose;
  C_DXBitmap m_bmpPlate;
  C_DXBitmap m_bmpWork;
  BYTE m_bBackDirty = 0;
  C_DXStaticText m_txtTip;
  C_DXStaticText m_txtPlate;
  C_DXStaticText m_txtTitle[3], m_txtValue[3];
  C_DXStaticText m_txtReq[12];
  int m_nBaseX = -13, m_nBaseY = 94;
  int m_nPlateX = 364, m_nPlateY = 63;
  C_DXBitmap m_bmpCleanBack;
  std::string m_strCleanBack;
  C_DXStaticText m_txtSkill[3];
  int m_nSkillHover = -1;
  C_DXBitmap m_bmpTip;
};

class CChange_ListInfo : public CListInfo {
 public:
  enum { ID_CHANGE = 13 };

  BOOL Create(int work, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  void Close() override { StartClose(); }

  void StartClose();

  int IsReady() const { return m_bReady; }
  int GetPosX() const { return m_nPosX; }
  C_DXButton& ChangeButton() { return m_btnChange; }

 private:
  int m_bReady = 0;
  C_DXButton m_btnChange;
  C_DXTimer m_timerSlide;
  int m_bSlideDone = 0;
  int m_nPosX = -460, m_nPosY = 100;
};
