// The small screens the main board opens over itself, each made on its opener's
// stack, run modally and destroyed: the world map, the stage information, the
// level-up and job-change pop-up and the school-stage notice. The rolling money
// counter of the money dialog is in screens/activity/NewCounterDlg.h.
#pragma once

#include <memory>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "engine/DibBmp.h"
#include "ui/UIDialog.h"

// The world map: the board map's thumbnail stretched over the screen, with a
// looping arrow where the player stands. Any key or mouse-button release ends it
// with 0.
class CMapDialog : public CDXDialog {
 public:
  static constexpr const char* kArrow = "uidata\\pvd\\comm_dialog\\arrow.FLC";

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // With the scene-change effect, the board hidden meanwhile; 0.
  int DoModal() override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override { EndDialog(0); }
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override { EndDialog(0); }
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override { EndDialog(0); }

  // The arrow's place for the player at (tx, ty) on a thumbnail of mw by mh, on
  // pass `pass`, for an arrow aw wide.
  static POINT ArrowPlace(POINT player, SIZE thumbnail, int arrowWidth, int pass);

  std::unique_ptr<C_DibBmp> m_pPicture;  // none without a board map
  C_DXFlic m_flicArrow;
};

// The stage information: the picture of the pass just entered, centred over the
// board. Escape, Enter, Space, keypad Enter or a mouse-button release end it with 1.
class CDialogActInfor : public CDXDialog {
 public:
  static constexpr const char* kFolder = "Data\\BITMAP\\trw\\GuanKa\\";

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override { EndDialog(1); }
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override { EndDialog(1); }

  // The stage picture's file name of a pass number; empty for a number without one.
  static const char* PictureOf(int pass);

  C_DXBitmap m_bmpStage;
};

// The level-up (kind 0), stage level-up (kind 1) and job-change (kind 2) pop-up:
// a main animation, then, for a job change, the job's own animation over a dark
// backdrop; a caption that rises. It ends with the end of its animations; a job
// change whose job animation did not load ends with its main animation.
class CLVUPDialog : public C_DXDialog {
 public:
  enum : int { KIND_LEVEL = 0, KIND_STAGE = 1, KIND_JOB = 2 };
  static constexpr int kRiseSteps = 20;
  static constexpr int kRiseStepMs = 40;

  CLVUPDialog();
  ~CLVUPDialog() override;

  // The kind's pictures and sound, and for a job change the job's animation (the
  // third value is not used).
  void Setup(int kind, int job, int unused);
  int DoModal() override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}

  int m_nKind = KIND_LEVEL;
  int m_nJob = 0;
  C_DXTGA m_tgaMain;
  C_DXTGA m_tgaCaption;
  C_DXFlic m_flicJob;
  C_DXBitmap m_bmpBackdrop;
  C_DXSoundBuffer m_Sound;
  int m_nRiseLeft = kRiseSteps;
  int m_nRiseTime = 0;

 private:
  void OnMainEnded();
};

// The school-stage notice: the picture of the player's stage and level, which
// grants the stage's work-skill bonus when it is made. A mouse-button release, or
// its 5000 ms, ends it with 0.
class CDXWorkUpgrade : public CDXDialog {
 public:
  static constexpr const char* kFolder = "Data\\BITMAP\\trW\\StudentUpgrade\\";
  static constexpr unsigned kShowMs = 5000;

  // 0 for a work or level without a picture (then nothing else is done).
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int DoModal() override;
  void Update(int* pElapsedMs) override;
  void OnTimer(UINT* pTimerID) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override { EndDialog(0); }
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override { EndDialog(0); }

  // The picture of a school stage (work 0 to 2) at a level; none for others.
  static const char* PictureOf(int work, int level);

  C_DXTimer m_Timer;
};
