// CFNGameMainDialog: the party-game hall, a full-screen modal scene with a drifting
// tiled background, an animated scene, three titles, a host with a speech bubble
// and a framed game poster. Enter, keypad Enter or a click on the poster runs the
// selected game modally, and when it ends the hall ends too; nothing else leaves
// the hall. The selection stays on the quiz: no input changes it.
//
// Use: construct, Create(0, notify window, x, y) (the 640 by 480 content is laid
// out from (x, y)), DoModal, destroy, then restore the caller's own music: the
// hall plays its own track and leaves it playing.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DibBmp.h"
#include "engine/TgaData.h"
#include "ui/MoveWndCtl.h"
#include "ui/SequenceControls.h"

// The tiles' drift: 0.02 pixels per elapsed millisecond.
double HallScrollDistance(double elapsedMs);

class CFNGameMainDialog : public C_DXDialog {
 public:
  enum { SELECT_TOURNAMENT = 0, SELECT_EATING = 1, SELECT_QUIZ = 2 };
  static constexpr int kTileRows = 5, kTileColumns = 7, kTiles = kTileRows * kTileColumns;
  static constexpr int kTileSize = 150;

  CFNGameMainDialog() = default;
  ~CFNGameMainDialog() override = default;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;

  void RestartTiles();
  void ShowNextPoster();
  void ShowPreviousPoster();
  void UpdateHostText();
  void StartSelectedGame();

  bool IsIntroRunning() const { return m_Intro.IsRunning(); }
  int GetSelection() const { return m_nSelection; }
  POINT GetOrigin() const { return m_ptOrigin; }
  C_DXBitmap& GetTile(int i) { return m_aTile[i]; }
  C_DXBitmap& GetCover() { return m_Cover; }
  C_DXBitmap& GetTint() { return m_Tint; }
  C_DXTGA& GetTitle(int i) { return m_aTitle[i]; }
  C_DXTGA& GetPosterWindow(int i) { return m_aPosterWnd[i]; }
  C_DXFlic& GetScene() { return m_Scene; }
  C_DXFlic& GetFrame() { return m_Frame; }
  C_DXTGA& GetHost() { return m_Host; }
  C_DXTGA& GetBubble(int i) { return m_aBubble[i]; }
  C_DXStaticText& GetBubbleText(int i) { return m_aBubbleText[i]; }

 private:
  // Whether the point lies on the framed poster.
  bool OnPoster(POINT pt) const;

  C_DibBmp m_BgSource;
  bool m_bBgLoaded = false;
  C_DXFlic m_Scene;
  C_DXBitmap m_aTile[kTiles];
  CDXFixedLengthMoveWndCtl m_aTileMove[kTiles];
  C_DXBitmap m_Cover;
  C_DXBitmap m_Tint;
  C_DXTGA m_aTitle[3];
  C_DXFlic m_Frame;
  CTgaData m_aPoster[3];
  C_DXTGA m_aPosterWnd[4];
  C_DXTGA m_Host;
  SequenceControls m_Intro;
  CDXMoveWndCtl m_aUp[4];
  CDXMoveWndCtl m_aDown[4];
  C_DXTGA m_aBubble[2];  // upper, lower
  C_DXStaticText m_aBubbleText[2];
  int m_nSelection = SELECT_QUIZ;
  BYTE m_bToggle = 1;
  POINT m_ptOrigin{0, 0};
  RECT m_rcPosterClip{};
};
