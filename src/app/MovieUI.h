// The video gallery: six videos of the game, each chosen by a caption button, play
// inside a framed area with play and pause, a full-screen view, a way into the
// card library and a return button. Only the start menu opens it. Its members are
// not in the dialog's control list: the gallery updates, feeds and draws them.
#pragma once

#include "engine/AMVideo.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class C_Movie_UI : public CDXDialog {
 public:
  enum { ID_CHOICE = 301, ID_PLAY = 310, ID_FULLSCREEN = 311, ID_LIBRARY = 320, ID_RETURN = 321 };
  static constexpr int kVideos = 6;

  C_Movie_UI();
  ~C_Movie_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  void SelectVideo(int k);
  void LeaveFullScreen();

  C_DXButton m_btnChoice[kVideos];
  C_DXBitmap m_bmpCaption;
  C_DXStaticText m_txtCaption[kVideos];
  C_DXButton m_btnPlay, m_btnFullScreen, m_btnLibrary, m_btnReturn;
  C_AMVideo m_Video[kVideos];
  C_DXBitmap m_bmpFrame;
  int m_nSelVideo = 0;
  BYTE m_bFullScreen = 0;

 private:
  void ResumeMusic();
  void EndGallery(int code);
};
