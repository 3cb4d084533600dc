// CCooking, the event game "zuofan": a dish cooked in three steps, one of four
// options a step chosen from a menu picture by pointing and clicking. The choices
// are written out as a recipe line; four exact recipes make good dishes, anything
// else the failed dish. Sets "zuofan01" (good) or "zuofan02" (failed) as the dish
// is shown.
#pragma once

#include <string>

#include "games/event/Accident.h"

class CCooking : public CEventGame {
 public:
  ~CCooking() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override { CDXDialog::ProcessMouse(); }
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override { CDXDialog::OnCommand(pW, pL); }
  void OnTimer(UINT* pTimerID) override { C_BaseWnd::OnTimer(pTimerID); }

  // The text of option n (1 to 4) of step s (1 to 3).
  static std::string OptionText(int step, int option);

  C_DXTGA m_Dish;
  C_DXTGA m_Menu;
  C_DXTGA m_RecipeFrame;
  C_DXTGA m_Result;  // the won or lost animation over the dish
  C_DXBitmap m_Bar;  // the highlight over the hovered row of the menu
  C_DXStaticText m_Recipe;
  int m_anChoice[3] = {0, 0, 0};
  int m_nStep = 1;
  int m_nOption = 0;  // the option under the mouse, 1 to 4; 0 none

 private:
  void Hover();
  void Choose();
  void ShowDish();
};
