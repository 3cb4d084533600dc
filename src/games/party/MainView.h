// CMainView: a second, simpler entrance screen of the party games, which nothing
// opens: a scene loop of 29 pictures behind a background that fades out, three
// titles shown one by one, then three game posters and a blinking frame. Up and
// Down rearrange the posters. It starts no game and never ends by itself. It
// draws its pictures itself instead of holding them as children.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"

class CMainView : public C_DXDialog {
 public:
  enum { TIMER_FADE = 1, TIMER_SCENE = 2, TIMER_TITLES = 3, TIMER_BLINK = 4 };
  static constexpr int kScenePictures = 29;

  CMainView() = default;
  ~CMainView() override = default;

  // 0 when the base creation fails, else 1. The view stands at (80, 60) whatever
  // x and y are.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnTimer(UINT* pTimerID) override;
  void OnActivate() override { C_DXDialog::OnActivate(); }

  bool IsReady() const { return m_bReady != 0; }
  int GetFadeLevel() const { return m_nFadeLevel; }
  int GetSceneIndex() const { return m_nScene; }
  int GetTitlesShown() const { return m_nTitlesShown; }
  int GetSelection() const { return m_nSelection; }
  bool GetBlink() const { return m_bBlink != 0; }
  C_DXBitmap& GetBackground() { return m_Background; }
  C_DXTGA& GetTitle(int i) { return m_aTitle[i]; }
  C_DXTGA& GetPoster(int i) { return m_aPoster[i]; }
  C_DXBitmap& GetFrame(int i) { return m_aFrame[i]; }
  C_DXTimer& GetTimer(int id) { return m_aTimer[id - 1]; }

 private:
  void PlacePosters();

  C_DXBitmap m_Background;
  C_DXBitmap m_aScene[kScenePictures];
  C_DXTGA m_aTitle[3];
  C_DXTGA m_aPoster[3];
  C_DXBitmap m_aFrame[2];
  C_DXTimer m_aTimer[4];
  BYTE m_bReady = 0;
  int m_nFadeLevel = 31;
  int m_nScene = 0;
  int m_nTitlesShown = 0;
  int m_nSelection = 1;
  int m_nOriginX = 0, m_nOriginY = 0;
  BYTE m_bBlink = 0;
};
