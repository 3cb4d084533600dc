// CAccident: the stage every event mini-game stands on. A wallpaper of 7 by 5
// tiles drifts up and to the right one pixel every 80 ms, a picture frame fills
// the upper part of the screen, a talk box the lower part, and a small looping
// animation (the push sign) shows, when a game turns it on, that a click ends it.
//
// CEventGame: what every event mini-game shares on top of its dialog: the stage,
// the message label in the talk box, the state number and the closing click.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "ui/UIDialog.h"

class CAccident : public C_BaseWnd {
 public:
  static constexpr int kColumns = 7;
  static constexpr int kRows = 5;
  static constexpr int kTiles = kColumns * kRows;
  static constexpr int kPitch = 150;  // the wallpaper picture is this many pixels square
  static constexpr int kScrollTimer = 1;

  ~CAccident() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override {}
  int Draw() override;
  void OnTimer(UINT* pTimerID) override;

  // Where tile i (stored column by column) lies when the wallpaper has not drifted.
  static POINT GridPlace(int tile);
  // One drift step: one pixel right and up, or, once tile 0 stands at x -1, the
  // whole grid back to its places (the same picture, one pixel further on).
  void ScrollStep();

  C_DXBitmap m_aTile[kTiles];
  C_DXTGA m_TalkBox;
  C_DXTGA m_Frame;
  C_DXTimer m_ScrollTimer;
  C_DXFlic m_Push;
};

class CEventGame : public CDXDialog {
 public:
  // The closing click: the run ends with 1 and the whole screen is redrawn.
  void EndGame();

  int GetState() const { return m_nState; }
  CAccident& GetStage() { return m_Stage; }
  C_DXStaticText& GetLabel() { return m_Label; }

 protected:
  // CUIDialog::Create, then the stage (id 1 at (0, 0), reporting to the game).
  BOOL CreateStage(int id, C_BaseWnd* notify, int x, int y);
  // A button reporting to the game, its colour key taken from its pixel (0, 0).
  void CreateButton(C_DXButton& button, int id, int x, int y, const char* picture);
  // The message label in the talk box with its opening text: 600 by 200 at
  // (100, 380), blue-orange bold "Arial" of the given height.
  void CreateLabel(UINT text, int fontHeight);
  void SetLabel(UINT text);
  void ShowPush(BOOL bShow) { m_Stage.m_Push.Show(bShow); }
  // Sets a result switch to 1.
  static void SetResult(const char* name);
  // CDXDialog::Draw and the stage; false when the game is not visible.
  bool DrawStage();

  CAccident m_Stage;
  C_DXStaticText m_Label;
  int m_nState = 1;
};

// The mouse point of the input object; (-1, -1) without one.
POINT EventGameMousePoint();
