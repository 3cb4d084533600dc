// CGame_Sword: the three-round memory game around a watermelon (game 2 of the game
// square). In each round a sequence of arrow symbols (4, 6, then 8) is shown one at
// a time, then the player repeats it with the arrow keys. A round without a wrong
// key ends with a sword cut through the melon and is won; a wrong key lets the
// melon fall and break. The end screen gives badges and intelligence by the rounds
// won.
#pragma once

#include <deque>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "games/timed/SGameBase.h"

class CGame_Sword : public CSGameBase {
 public:
  // Sprite ids.
  enum : int {
    ID_BACK_ANIM = 1,
    ID_SPLIT = 3,
    ID_LOSE = 4,
    ID_WIN = 5,
    ID_PANEL = 6,
    ID_FALLING_PANEL = 7,
    ID_PANEL_AFTER = 8,
    ID_BACK = 9,
    ID_FLASH = 10,
    ID_CUT = 11,
    ID_RIGHT_MARK = 12,
    ID_READY = 200,
    ID_WON_ROUNDS = 201,
    ID_SMALL_WIN = 202
  };
  // Symbol codes, the order of the pictures in the strips and of the key test.
  enum : unsigned { SYMBOL_UP = 0, SYMBOL_DOWN = 1, SYMBOL_LEFT = 2, SYMBOL_RIGHT = 3 };
  static constexpr int kRounds = 3;
  static constexpr int kPlayMs = 1800000;
  static constexpr int kJudgeMs = 500;
  static constexpr int kSlotY = 200;

  CGame_Sword();
  ~CGame_Sword() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // Without the software cursor.
  int DoModal() override;
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  // Judges the round: the cut when every key was right, else the fall.
  void OnCountdownEnd() override;
  // The melon slides in, the panel drops and stops, the falling panel breaks, and
  // the entered keys are shown once the sequence has been.
  void RunStep() override;

  // A round's start: the lists emptied, the panel cleaned, the background, the
  // markers, the melon and the round's symbols drawn.
  void StartRound();
  // The arrow presses of a frame, by symbol code; they count only while the panel
  // stands, the sequence has been shown and symbols are still expected, and are
  // taken in the order up, down, left, right.
  void TakeArrowPresses(const bool pressed[4]);
  // Where entry i of a sequence of `length` stands on the panel (x in the panel).
  int SlotX(int i) const;
  void DrawWonRounds();
  // The symbols shown one by one in the middle of the screen, growing.
  void DrawPresentation();
  void ShowEntries();

  C_DXFlic m_flicBack;
  C_DXFlic m_flicWin;
  C_DXFlic m_flicCut;
  C_DXFlic m_flicSplit;
  C_DXFlic m_flicLose;
  C_DXFlic m_flicReady;
  C_DXFlic m_flicFlash;
  C_DXFlic m_flicRightMark;
  C_DXBitmap m_bmpSymbols;       // up, down, left, right side by side
  C_DXBitmap m_bmpWrongSymbols;  // the same, marking a wrong key
  C_DXBitmap m_bmpEmptySlot;
  C_DXBitmap m_bmpPanel;
  C_DXBitmap m_bmpBroken;
  C_DXBitmap m_bmpPanelClean;
  C_DXBitmap m_bmpBack;
  C_DXBitmap m_bmpSmallWin;
  C_DXBitmap m_bmpWonStrip;  // four equal pictures for 0 to 3 won rounds
  std::deque<unsigned> m_anExpected;
  std::deque<unsigned> m_anQueue;  // still to be shown
  std::deque<unsigned> m_anEntered;
  std::deque<int> m_anResults;  // per entered key: 1 right, 0 wrong
  int m_nSequenceLength = 0;
  BOOL m_bPanelInPlace = 0;
  BOOL m_bEntryDisplay = 1;
  int m_nRound = 0;
  int m_nWon = 0;
  int m_nZoom = 0;
  int m_nPresentDraws = 0;
  BYTE m_bRoundEnd = 0;
  int m_nTimeAccum = 0;  // ms

 private:
  // The clean melon picture back on the panel.
  void ResetPanel();
  // Symbol c of a strip onto the panel at (x, y).
  void DrawSymbolOnPanel(C_DXBitmap& strip, unsigned c, int x, int y);
  // The right-key mark at the slot of the last result.
  void ShowRightMark();
};
