// CTransform_Transparence, the cross-fade window: a transparent modal dialog that
// blends one picture over the screen behind it, raising the level (fade in) or
// lowering it (fade out) in 30 steps over a given time, and ends its modal run
// when the time is up. The title screen fades its panels with it, the ending
// screens their pictures. The caller owns the picture; the window only borrows it.
//
//   CTransform_Transparence fade;
//   fade.Create(0, this, 0, 0);
//   fade.SetFade(&picture, 1, 500);  // in, over 500 ms
//   fade.DoModal();
#pragma once

#include "ui/UIDialog.h"

class CTransform_Transparence : public CDXDialog {
 public:
  static constexpr int kTopLevel = 30;

  void Update(int* pElapsedMs) override;
  int Draw() override;

  // Nothing when the picture is none or not loaded; else the picture, the
  // direction (1 in, anything else out) and the length in ms, from the start.
  void SetFade(C_DXBitmap* bitmap, int direction, int durationMs);
  void AddElapsed(int ms) { m_nElapsed += ms; }
  // Moves the level to the elapsed time; 0 (nothing changed) once the time is up.
  int StepFade();

  C_DXBitmap* m_pBitmap = nullptr;  // not owned
  int m_nLevel = 0;                 // 0 (nothing drawn) to 30
  int m_nDirection = 0;
  int m_nDuration = 1000;
  int m_nElapsed = 0;
};
