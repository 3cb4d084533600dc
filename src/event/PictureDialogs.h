// The story's picture and animation pop-ups: CPlayBmpDlg shows one picture centred
// on the screen until its display time has passed or the player clicks or presses
// Enter or Escape (C_PlayBmpDlg is the same without its opening sound);
// CPlayFlicDlg plays one animation centred until it stops.
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXPlayer.h"
#include "ui/UIDialog.h"

class CPlayBmpDlg : public CDXDialog {
 public:
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // Plays the shared picture sound, then runs.
  int DoModal() override;
  // Loads the picture (with bKey, its colour key from its pixel at x, y) and
  // centres the dialog on the screen at its size; 0 when it cannot be loaded.
  virtual int LoadPicture(const std::string& file, BOOL bKey, int x, int y);

  void SetShowTime(int ms) { m_nShowTime = ms; }
  C_DXBitmap& GetPicture() { return m_Picture; }

 protected:
  // The run itself: the display time counts from its start.
  int RunPicture();

 private:
  void Finish();

  int m_nShowTime = 8000;
  C_DXBitmap m_Picture;
  int m_bClickArmed = 0;  // a button went down during this run
  int m_nElapsed = 0;
};

class C_PlayBmpDlg : public CPlayBmpDlg {
 public:
  int DoModal() override;
};

// Shows an event picture modally, with the opening sound when bSound is set; a
// picture that cannot be loaded shows "Can't play <file>" instead.
void ShowEventPicture(const std::string& file, BOOL bSound);

class CPlayFlicDlg : public CDXDialog {
 public:
  void Update(int* pElapsedMs) override;
  int Draw() override;
  // Plays the shared animation sound from its start, then runs.
  int DoModal() override;
  // Loads a frame file (".lra", ".tgl") or a FLIC, plays it with the flags (1 loop,
  // 2 reverse) centred on the screen; 0 when nothing could be loaded.
  virtual int LoadFlic(const std::string& file, int flags);

  C_DXPlayer& GetPlayer() { return m_Player; }

 private:
  C_DXPlayer m_Player;
};
