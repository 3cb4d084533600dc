// The two modal intros of a local battle, run by the battle screen before the
// fight starts while it is hidden; each shows the battle screen again when it ends.
//
// CDXBeginFight, the "VS" screen: two halves slide in from the sides with each
// fighter's portrait, name, level, starting hit points, attack and defence, bounce
// back, slide in again, then a looping VS animation comes up and the screen closes
// 5000 ms later, on a click or on Escape; Enter, Space and keypad Enter close it
// at any time.
//
// CDXBeginFight2, the final battle's intro: a backdrop, two pictures that slide in
// and, after 2000 ms, a title; it closes the same way, 5000 ms after it opened.
#pragma once

#include "battle/engine/FightCommand.h"
#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "ui/UIDialog.h"

class CDXBeginFight : public CDXDialog {
 public:
  static constexpr int kStartOffset = 320;
  static constexpr unsigned kShowMs = 5000;
  static constexpr int kTimerID = 1;
  // The label of each half: name, level, hit points, attack, defence.
  enum : int { LABEL_NAME, LABEL_LEVEL, LABEL_HP, LABEL_ATTACK, LABEL_DEFENCE, LABELS };

  CDXBeginFight();
  ~CDXBeginFight() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnTimer(UINT* pTimerID) override;
  void OnActivate() override;
  // Moves the dialog and places both halves `offset` pixels out from their places.
  virtual void SlideTo(int offset, int y);

  // The own side (the record's fighter) on the right, its opponent on the left.
  void SetData(const FightSetData& record);

  BOOL IsEnded() const { return m_bEnded; }
  int GetOffset() const { return m_nOffset; }
  int GetStage() const { return m_nStage; }
  BOOL IsSliding() const { return m_bSliding; }
  BOOL IsBouncing() const { return m_bBounce; }
  C_DXFlic& VS() { return m_flcVS; }
  C_DXStaticText& LeftLabel(int i) { return *m_apLeft[i]; }
  C_DXStaticText& RightLabel(int i) { return *m_apRight[i]; }
  C_DXBitmap& LeftBack() { return m_bmpLeftBack; }
  C_DXBitmap& RightBack() { return m_bmpRightBack; }
  C_DXBitmap& LeftPortrait() { return m_bmpLeftPortrait; }
  C_DXBitmap& RightPortrait() { return m_bmpRightPortrait; }

 private:
  void End();

  C_DXFlic m_flcVS;
  C_DXBitmap m_bmpLeftBack;
  C_DXBitmap m_bmpLeftPortrait;
  C_DXStaticText m_txtLeftName, m_txtLeftLevel, m_txtLeftHP, m_txtLeftAttack, m_txtLeftDefence;
  C_DXBitmap m_bmpRightBack;
  C_DXBitmap m_bmpRightPortrait;
  C_DXStaticText m_txtRightName, m_txtRightLevel, m_txtRightHP, m_txtRightAttack, m_txtRightDefence;
  C_DXTimer m_Timer;
  int m_bEnded = 0;
  int m_nOffset = kStartOffset;
  int m_bSliding = 1;
  int m_bBounce = 0;
  int m_nStage = 0;
  C_DXBitmap m_bmpFrame;
  C_DXStaticText* m_apLeft[LABELS] = {&m_txtLeftName, &m_txtLeftLevel, &m_txtLeftHP, &m_txtLeftAttack,
                                      &m_txtLeftDefence};
  C_DXStaticText* m_apRight[LABELS] = {&m_txtRightName, &m_txtRightLevel, &m_txtRightHP, &m_txtRightAttack,
                                       &m_txtRightDefence};
};

class CDXBeginFight2 : public CDXDialog {
 public:
  static constexpr unsigned kShowMs = 5000;
  static constexpr unsigned kSlideMs = 2000;
  // The intro opens with the pictures this far into their slide.
  static constexpr unsigned kStartMs = 500;
  static constexpr int kTimerID = 1;

  CDXBeginFight2();
  ~CDXBeginFight2() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnTimer(UINT* pTimerID) override;
  void OnActivate() override;
  virtual void SlideTo(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }

  BOOL IsEnded() const { return m_bEnded; }
  unsigned GetElapsed() const { return m_nElapsed; }
  C_DXTGA& Title() { return m_tgaTitle; }
  C_DXTGA& Back() { return m_tgaBack; }
  C_DXTGA& Left() { return m_tgaLeft; }
  C_DXTGA& Right() { return m_tgaRight; }

 private:
  void End();
  void PlacePictures();

  C_DXTGA m_tgaTitle;
  C_DXTGA m_tgaBack;
  C_DXTGA m_tgaLeft;
  C_DXTGA m_tgaRight;
  C_DXTimer m_Timer;
  int m_bEnded = 0;
  unsigned m_nElapsed = 0;
};
