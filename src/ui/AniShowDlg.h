// CAniShowDlg: a modal pop-up that plays one animation (a frame file or a FLIC
// animation) and closes at its end, or on a click or key when asked. Built on the
// stack, loaded, optionally given end options, run and destroyed.
#pragma once

#include <string>

#include "engine/DXDialog.h"
#include "engine/DXPlayer.h"

class CAniShowDlg : public C_DXDialog {
 public:
  CAniShowDlg();
  ~CAniShowDlg() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // The end code, or 0 at once when nothing is loaded.
  int DoModal() override;

  // Whether a key or button release ends the pop-up, and the least time in
  // milliseconds it stays after the animation has ended.
  void SetEndOptions(int bEndByInput, unsigned minTimeMs);
  // Loads the file from its first frame and places it at (x, y); whether it loaded.
  BOOL LoadAnimation(const std::string& file, int x, int y, int playFlags);
  // As LoadAnimation, centred on the screen in the directions asked for.
  BOOL LoadAnimationCentered(const std::string& file, int bCentreX, int bCentreY, int playFlags);

  C_DXPlayer m_Player;
  int m_bEndByInput = 0;
  unsigned m_nMinTime = 0;
  unsigned m_nElapsed = 0;

 private:
  void EndByInput();
  // The end of the animation was reported before the least time had passed.
  bool m_bEndReported = false;
};
