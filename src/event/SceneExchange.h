// The full-screen scene change: a modal dialog that steps a screen transition from
// one screen picture to another at a fixed period, and the screen captures that
// feed it.
#pragma once

#include "engine/SceneTransition.h"
#include "ui/UIDialog.h"

class CSceneExchange : public CDXDialog {
 public:
  ~CSceneExchange() override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void EndDialog(int code) override { C_DXDialog::EndDialog(code); }
  // Starts the change from one picture to the other with an effect (0 to 7, 8 for
  // one of 0 to 4 at random), one step per period of ms; the dialog covers the screen.
  virtual BOOL Set(C_DibBmp* from, C_DibBmp* to, int effect, int ms);

 private:
  C_SceneTransition m_Transition;
  int m_nPeriod = 0;
  int m_nElapsed = 0;
  C_DibBmp* m_pFrame = nullptr;  // owned by the transition; none at the end
};

// Runs a scene change modally, reporting to notify.
void RunSceneExchange(C_BaseWnd* notify, C_DibBmp* from, C_DibBmp* to, int effect, int ms);

// A new picture of the screen's size holding a copy of the back buffer; the caller
// owns it. None without a display.
C_DibBmp* CaptureScreen();
// Draws the main board once, so that the back buffer holds it without the dialogs
// over it.
void DrawMainProc();
// Draws the board and keeps a capture of it in g_pSceneBitmap (the previous one is
// deleted).
void CaptureSceneBitmap();

// The board screen captured before a square's screen opens; owned, none when none.
extern C_DibBmp* g_pSceneBitmap;
