// The two ending screens that the game's end runs reporting to the board:
// C_EndDlg, the ending (five picture pages, a roll of the jobs mastered and the
// cards held that scrolls up over the screen, an end picture), and C_LoopGame_UI,
// the short ending of a game that starts over (two pictures with animations and a
// fade to black). Both play their whole sequence inside their first frame update,
// through nested modal fades and pop-ups and plain pauses, and then end their run
// with 0; the player cannot skip them.
//
//   C_EndDlg ending;
//   ending.Create(0, board, 0, 0);
//   ending.DoModal();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class CCardCalcData;

// One job of the roll: its icon, name, up to three level pictures and the text of
// the grade reached.
struct EndJobEntry {
  C_DXTGA icon;
  C_DXStaticText name;
  C_DXBitmap level[3];
  int levels = 0;  // the level pictures in use
  C_DXStaticText text;
};

// One card of the roll: its face and seven labels.
struct EndCardEntry {
  static constexpr int kLabels = 7;
  C_DXBitmap picture;
  C_DXStaticText label[kLabels];
};

// The roll: a tall picture (or a frame animation) that moves a pixel a step up (or
// down) over the screen until it has left it, with an overlay drawn over it. No
// input reaches it.
class C_EndDlg_Effect_1 : public CDXDialog {
 public:
  C_EndDlg_Effect_1();
  ~C_EndDlg_Effect_1() override;

  void Update(int* pElapsedMs) override;
  // Either may be a C_DXBitmap or a C_DXTGA (not owned); speed in pixels per 100 ms.
  void SetObjects(C_BaseWnd* roll, C_BaseWnd* overlay, int direction, int speed);
  // Where the roll starts; a roll already set goes there.
  void SetRollStart(int x, int y);
  void SetOverlayPos(int x, int y);

  C_DXBitmap* m_pRollBitmap = nullptr;
  C_DXTGA* m_pRollAnim = nullptr;
  C_DXBitmap* m_pOverlayBitmap = nullptr;
  C_DXTGA* m_pOverlayAnim = nullptr;
  int m_nDirection = 0;  // 0 up, 1 down
  int m_nStep = 1;
  int m_nRollWidth = 0, m_nRollHeight = 0;
  int m_nRollX = 0, m_nRollY = 0;
  int m_nOverlayX = 0, m_nOverlayY = 0;
  int m_nCountdown = 0;
  int m_nPeriod = 100;

 private:
  C_BaseWnd* Roll() const;
  bool RollLoaded() const;
};

class C_EndDlg : public CDXDialog {
 public:
  static constexpr const char* kFolder = "uidata\\pvd\\_end";
  // At most this many sections of the job list are read.
  static constexpr int kMaxListSections = 31;
  static constexpr int kFirstJob = 3, kLastJob = 30;
  static constexpr int kJobRowHeight = 273, kJobRollExtra = 213, kRollGap = 400;
  static constexpr int kCardRowHeight = 120, kCardRollExtra = 40;
  static constexpr int kRollSpeed = 5;

  C_EndDlg();
  ~C_EndDlg() override;

  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;

  // Draws a picture, frame animation or label onto a picture's surface at (x, y);
  // the target, or none when either is missing or the target has no surface.
  static C_DXBitmap* DrawOnto(C_BaseWnd* target, C_BaseWnd* source, int x, int y);

  void PlaySequence();
  void LoadJobEntries();
  void LoadCardEntries();
  // The two parts of the roll; none without entries.
  std::unique_ptr<C_DXBitmap> BuildJobRoll();
  std::unique_ptr<C_DXBitmap> BuildCardRoll();
  // The whole roll from the two parts; none when both are none.
  static std::unique_ptr<C_DXBitmap> BuildRoll(C_DXBitmap* jobs, C_DXBitmap* cards);

  // The job list's sections: icon file and the texts of grades 1 to 3.
  struct ListSection {
    std::string icon;
    std::string level[3];
  };
  // The sections of "list_info.txt", from [list0] until the first without an icon
  // file, at most kMaxListSections; none when the file cannot be read, and then
  // *readable (when given) is false.
  static std::vector<ListSection> ReadJobList(bool* readable = nullptr);

  int m_bFirstUpdate = 1;
  C_DXBitmap m_bmpPage;
  std::vector<std::unique_ptr<EndJobEntry>> m_aJob;
  std::vector<std::unique_ptr<EndCardEntry>> m_aCard[4];

 private:
  void AddCardEntry(const CCardCalcData& card, int group);
  void Fade(C_DXBitmap& picture, int direction, int ms);
  void ShowPage(int page);

  C_DXTGA m_tgaGrow;
  C_DXBitmap m_bmpBlack;
  std::unique_ptr<class CTransform_Transparence> m_pFade;
};

class C_LoopGame_UI : public CDXDialog {
 public:
  static constexpr const char* kFolder = "uidata\\pvd\\loopgameui";

  void Update(int* pElapsedMs) override;
  void PlaySequence();

  int m_bFirstUpdate = 1;
};
