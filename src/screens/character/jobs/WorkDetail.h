// The detail pages of a work (occupation): its picture, its three work skills with
// their categories, the title, value and requirement numbers of each of its three
// levels and the names of its prerequisite works. C_NewListInfo is the view-only
// page of the occupation overview (previous and next page through the works and
// tell the opener with notification 1225); C_NewListInfo_Second is the page of the
// occupation-change screen, which slides in and out and whose change button asks
// the opener to take the work (notification 1226). Both send the work number in the
// high word of wParam. A skill button opens the job and skill arrangement.
//
//   C_NewListInfo_Second page;
//   page.Create(work, tree, 0, 0);
//   page.DoModal();
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

enum : UINT { MSG_DETAIL_WORK_CHANGED = 1225, MSG_DETAIL_ACCEPT = 1226 };

// The content controls of a work's detail, shared by the pages and the work list.
struct _WorkDetail {
  C_DXBitmap picture;
  C_DXButton skillButton[3];
  C_DXStaticText skillText[3];
  C_DXStaticText levelTitle[3];
  C_DXStaticText levelValue[3];
  C_DXStaticText require[3][4];
  C_DXStaticText prerequisites;

  // Creates the controls at the page's own places, adds them to the dialog and
  // makes `opener` (may be null) the skill buttons' target.
  void Build(CDXDialog& dialog);
  // Shows a work: `undiscovered` puts "?" everywhere. Nothing for a work outside
  // the work table.
  void Show(int work, bool undiscovered);
  // Places the controls for a page whose detail origin is (x, y): picture at
  // (x + px, y + py) and so on by the offsets the caller gives.
  struct Layout {
    POINT picture, skillButton, skillText, levelTitle, levelValue, require, prerequisites;
  };
  void Place(const Layout& at);
};

// The category text of a skill: text 889 + group, 895 for a skill of no group.
std::string GetWorkSkillCategoryText(int skill);
// Whether a work counts as undiscovered on a detail page: not 0 to 2, not the
// current work, and the player's entry not enabled.
bool IsWorkUndiscovered(int work);

class C_NewListInfo : public CDXDialog {
 public:
  C_NewListInfo();
  ~C_NewListInfo() override;

  BOOL Create(int work, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void ProcessMouse() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  virtual void Close(int code) { EndDialog(code); }
  virtual void OnExit() { Close(0); }

  void OnPrevWork();
  void OnNextWork();
  void OnChangeWork();
  void OpenSkillArrangement();
  void ShowWork(int work);

  int GetWork() const { return m_nWork; }
  _WorkDetail& Detail() { return m_Detail; }
  C_DXButton& ChangeButton() { return m_btnChange; }
  C_DXButton& ExitButton() { return m_btnExit; }
  C_DXButton& PrevButton() { return m_btnPrev; }
  C_DXButton& NextButton() { return m_btnNext; }

 protected:
  void SendWork(UINT msg);
  void ExitCallback() { OnExit(); }

  _WorkDetail m_Detail;
  int m_nWork = 0;
  C_DXButton m_btnChange;
  C_DXButton m_btnExit;
  C_DXButton m_btnPrev;
  C_DXButton m_btnNext;
};

class C_NewListInfo_Second : public C_NewListInfo {
 public:
  BOOL Create(int work, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void OnExit() override;
  // One slide step.
  using C_NewListInfo::OnTimer;
  void OnTimer();

  int GetSlideX() const { return m_nSlideX; }
  int IsArrived() const { return m_bArrived; }

 private:
  int m_bArrived = 0;
  int m_nSlideX = -460;
  int m_nSlideY = 100;
  int m_nTime = 0;
};
