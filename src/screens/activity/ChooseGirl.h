// The heroine choosers: one picture button per heroine (persons 22, 24, 23 and 25)
// with her name from the opponent table, enabled only for the heroines the player
// has met. A button ends the run with its person number, Escape with 0.
//
// CChooseGirlEvent fades in over about a second (20 steps of 50 ms) before its
// buttons show; the event runner opens it for the interface command "C-girls" and
// sets the chosen heroine's switch. CChooseGirl is the plain variant, shown at
// once; no screen of the game opens it.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CChooseGirlEvent : public CDXDialog {
 public:
  static constexpr int kSteps = 20;
  static constexpr int kStepMs = 50;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  int GetStep() const { return m_nStep; }
  // Heroine k in the order 22, 24, 23, 25.
  C_DXButton& GetButton(int k) { return m_aButton[k]; }
  C_DXStaticText& GetName(int k) { return m_aName[k]; }

 private:
  C_DXBitmap m_Ground;
  C_DXBitmap m_Frame;
  C_DXBitmap m_Circle;
  C_DXStaticText m_Title;
  C_DXStaticText m_Prompt;
  C_DXButton m_aButton[4];
  C_DXBitmap m_aStill[4];  // the normal strip of each button, shown while fading in
  C_DXStaticText m_aName[4];
  int m_nStep = 0;
  int m_nStepTimer = 0;
};

class CChooseGirl : public CDXDialog {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  C_DXButton& GetButton(int k) { return m_aButton[k]; }
  C_DXStaticText& GetLabel(int k) { return m_aLabel[k]; }

 private:
  C_DXBitmap m_Panel;
  C_DXButton m_aButton[4];
  C_DXStaticText m_aLabel[4];
  C_DXBitmap m_aBacking[4];
};
