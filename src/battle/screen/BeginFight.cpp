/*
 * Draws two animated intros to a battle and hands back to the window that is notified. The first
 * moves both sides' pictures and labels by one shared offset: Create and SetData fill them, Update
 * steps the offset through slide, bounce and second slide, and SlideTo places everything from it.
 * The second works out its picture positions from the elapsed time, which OnActivate sets going.
 * Both mark the end of the movement in m_bEnded; a click or the timer closes them only after that,
 * Enter or Space also before, and these ways out meet in EndIntro.
 */
#include "battle/screen/BeginFight.h"

#include <algorithm>
#include <string>

#include "battle/widgets/FightNpc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"

namespace {

int ScreenWidth() { return g_rcScreen.right - g_rcScreen.left; }
int ScreenHeight() { return g_rcScreen.bottom - g_rcScreen.top; }

constexpr const char* kVS = "Data\\trw\\Fight\\Begin\\vs.flc";
constexpr const char* kLeftBack = "Data\\trw\\Fight\\Begin\\ditu-l.bmp";
constexpr POINT kLeftBackKey{405, 0};
constexpr const char* kRightBack = "Data\\trw\\Fight\\Begin\\ditu-r.bmp";
constexpr POINT kRightBackKey{0, 120};
constexpr const char* kFrame = "Data\\trw\\Fight\\zhezhaokuang.bmp";
constexpr POINT kFrameKey{15, 15};
constexpr POINT kFrameAt{550, 130};
constexpr COLORREF kLabelColour = 59644;  // red 252, green 232

// Each half's labels: size, and place with the half slid in.
struct LabelPlace {
  SIZE size;
  POINT left, right;
};
// The rows follow the LABEL_ indexes, because Create and SlideTo use the row number for the label
// arrays too.
constexpr LabelPlace kLabels[CDXBeginFight::LABELS] = {
    {{98, 17}, {169, 209}, {543, 209}},   // name
    {{48, 17}, {272, 389}, {590, 389}},   // level (the right one is 51 wide)
    {{123, 17}, {203, 412}, {522, 412}},  // hit points
    {{48, 17}, {272, 438}, {591, 438}},   // attack
    {{48, 17}, {272, 462}, {591, 462}},   // defence
};
constexpr int kRightLevelWidth = 51;
constexpr POINT kLeftPortrait{166, 130};
constexpr POINT kRightPortrait{555, 130};

// The offset's steps while sliding in (larger far from the goal) and bouncing out.
int SlideStep(int offset) {
  // Example: 320 shrinks by 50 a frame to 20, then by 10 to 0, in 8 frames. No step exceeds the
  // offset it is taken from, so the slide lands on 0 exactly.
  if (offset >= 50) return 50;
  if (offset >= 10) return 10;
  if (offset > 2) return 2;
  return offset > 0 ? 1 : 0;
}

constexpr const char* kFinalTitle = "Data\\trw\\Fight\\finalbattle\\004.tgl";
constexpr const char* kFinalBack = "Data\\trw\\Fight\\finalbattle\\001.tgl";
constexpr const char* kFinalLeft = "Data\\trw\\Fight\\finalbattle\\002.tgl";
constexpr const char* kFinalRight = "Data\\trw\\Fight\\finalbattle\\003.tgl";
constexpr unsigned kSlideStepMs = 40;
constexpr int kSlideSteps = 50;

// The board's music again, as the intro opens.
void RestartBoardMusic() {
  const std::string music = g_MainNpc.GetMusicFile();
  g_BGWavePlayer.Play(music.c_str(), 1, nullptr, 2);
}

bool KeyPressed(int key) { return g_pInput && g_pInput->IsKeyPressed(key); }

// Enter, Space and keypad Enter end an intro at any time; Escape only once ended.
bool EndKey(BOOL bEnded) {
  return (bEnded && KeyPressed(DIK_ESCAPE)) || KeyPressed(DIK_RETURN) || KeyPressed(DIK_SPACE) ||
         KeyPressed(DIK_NUMPADENTER);
}

// The click, key and timer handlers get here through End only while m_bEndModal is clear, so an
// intro already closing is not closed twice.
void EndIntro(CDXDialog& intro) {
  intro.EndDialog(-1);
  if (C_BaseWnd* screen = intro.GetNotifyWnd()) screen->Show(TRUE);
  AddDirtyRect(nullptr);
}

std::string Number(int n) { return std::to_string(n); }

}  // namespace

// ---------------------------------------------------------------------------
// CDXBeginFight

CDXBeginFight::CDXBeginFight() = default;
CDXBeginFight::~CDXBeginFight() = default;

BOOL CDXBeginFight::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  SetSize(ScreenWidth(), ScreenHeight());
  m_bmpLeftBack.Create(kLeftBack, 0, 0, FALSE);
  m_bmpLeftBack.SetColorKey(kLeftBackKey.x, kLeftBackKey.y, TRUE);
  m_bmpRightBack.Create(kRightBack, 0, 0, FALSE);
  m_bmpRightBack.SetColorKey(kRightBackKey.x, kRightBackKey.y, TRUE);
  m_bmpFrame.Create(kFrame, kFrameAt.x, kFrameAt.y, FALSE);
  m_bmpFrame.SetColorKey(kFrameKey.x, kFrameKey.y, TRUE);
  m_flcVS.SetNotifyWnd(this);
  m_flcVS.Load(kVS, FALSE);
  m_flcVS.SetPlayFlags(IMAGELIST_LOOP);
  m_flcVS.Play();
  for (int i = 0; i < LABELS; ++i) {
    for (int side = 0; side < 2; ++side) {
      C_DXStaticText& label = side ? *m_apRight[i] : *m_apLeft[i];
      const int width = side && i == LABEL_LEVEL ? kRightLevelWidth : kLabels[i].size.cx;
      label.Create("Label", width, kLabels[i].size.cy, 0, 0, 0, nullptr);
      label.SetTextColor(kLabelColour);
      label.SetFont("Arial", 700, 15, 0);
    }
  }
  m_Timer.Create(kTimerID, this, kShowMs, TRUE);
  // Held until the second slide-in is done, so kShowMs counts from the moment the halves stand
  // still.
  m_Timer.Pause();
  SlideTo(m_nOffset, 0);
  return 1;
}

void CDXBeginFight::SetData(const FightSetData& r) {
  // The number indexes the record's per-side arrays and gives the other side as 1 - own, so
  // anything but 0 or 1 leaves the intro unchanged.
  if (r.m_nFighter != 0 && r.m_nFighter != 1) return;
  const int own = r.m_nFighter, other = 1 - own;
  auto fill = [&](C_DXStaticText* const* labels, C_DXBitmap& portrait, int s, bool ownSide) {
    labels[LABEL_NAME]->SetText(r.m_astrName[s].c_str());
    // Levels count from 0 in the record, so 0 is shown as 1.
    labels[LABEL_LEVEL]->SetText(Number(r.m_anLevel[s] + 1).c_str());
    labels[LABEL_HP]->SetText(Number(r.m_anHP[s]).c_str());
    labels[LABEL_ATTACK]->SetText(Number(r.m_anAttack[s]).c_str());
    labels[LABEL_DEFENCE]->SetText(Number(r.m_anDefence[s]).c_str());
    // The own side takes the player portrait whatever its flag says; the other side follows its
    // flag.
    const BOOL player = ownSide || r.m_abyPlayer[s];
    const int type = r.m_abyType[s];
    const std::string path = FighterPortraitPath(player, type, 0);
    if (path.empty() || !portrait.Create(path.c_str(), portrait.GetX(), portrait.GetY(), FALSE)) return;
    const POINT key = player ? POINT{0, 0} : MonsterPortraitKey(type);
    portrait.SetColorKey(key.x, key.y, TRUE);
  };
  fill(m_apRight, m_bmpRightPortrait, own, true);
  fill(m_apLeft, m_bmpLeftPortrait, other, false);
  SlideTo(m_nOffset, 0);
}

// One offset moves the halves apart: at 320 the left name stands at 169 - 320 = -151 and the right
// one at 543 + 320 = 863, at 0 both are at their table places. Only the dialog itself uses y.
void CDXBeginFight::SlideTo(int offset, int y) {
  CDXDialog::MoveTo(offset, y, TRUE);
  // The frame that sets m_bEnded still calls this once, which centres the animation before it is
  // first drawn.
  if (m_bEnded) {
    const SIZE vs = m_flcVS.GetSize();
    m_flcVS.MoveTo((ScreenWidth() - vs.cx) / 2, (ScreenHeight() - vs.cy) / 2, TRUE);
  }
  m_bmpLeftBack.MoveTo(-offset, 0, TRUE);
  m_bmpLeftPortrait.MoveTo(kLeftPortrait.x - offset, kLeftPortrait.y, TRUE);
  const SIZE back = m_bmpRightBack.GetSize();
  m_bmpRightBack.MoveTo(ScreenWidth() - back.cx + offset, 0, TRUE);
  m_bmpRightPortrait.MoveTo(kRightPortrait.x + offset, kRightPortrait.y, TRUE);
  m_bmpFrame.MoveTo(kFrameAt.x + offset, kFrameAt.y, TRUE);
  for (int i = 0; i < LABELS; ++i) {
    m_apLeft[i]->MoveTo(kLabels[i].left.x - offset, kLabels[i].left.y, TRUE);
    m_apRight[i]->MoveTo(kLabels[i].right.x + offset, kLabels[i].right.y, TRUE);
  }
}

void CDXBeginFight::OnActivate() { RestartBoardMusic(); }

// The slide counts frames: the halves come in from 320 pixels out, spring back
// about 20 pixels and come in again; then the VS animation and its timer start.
void CDXBeginFight::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_flcVS.Update(pElapsedMs);
  if (m_bEnded) {
    if (pElapsedMs) m_Timer.Update(pElapsedMs);
    return;
  }
  if (m_bSliding) {
    m_nOffset -= SlideStep(m_nOffset);
    if (m_nOffset <= 0) {
      m_nOffset = 0;
      m_bSliding = 0;
      // The stage tells the two arrivals at 0 apart: the first starts the bounce, the second ends
      // the movement.
      if (m_nStage == 0) {
        m_bBounce = 1;
        m_nStage = 1;
      } else if (m_nStage == 1) {
        m_bEnded = 1;
        m_Timer.Resume();
        // The notify window is shown already here, while the intro is still open; EndIntro shows
        // it again.
        if (m_pNotifyWnd) m_pNotifyWnd->Show(TRUE);
        m_nStage = 2;
      }
    }
  }
  if (m_bBounce) {
    // Begins in the same frame as the first arrival, so offset 0 is not placed then: the offsets
    // are 3, 6, 11, 16 and 21. The next frame only switches back to sliding, and 21 returns by 11
    // and 1 to 0.
    if (m_nOffset < 6) {
      m_nOffset += 3;
    } else if (m_nOffset < 20) {
      m_nOffset += 5;
    } else {
      m_bSliding = 1;
      m_bBounce = 0;
    }
  }
  SlideTo(m_nOffset, 0);
}

void CDXBeginFight::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (!m_bEndModal && EndKey(m_bEnded)) End();
}

int CDXBeginFight::Draw() {
  // The order makes the layers: the left half lies under the right one, the VS animation over
  // both, and the frame on top.
  CDXDialog::Draw();
  m_bmpLeftBack.Draw();
  m_bmpLeftPortrait.Draw();
  for (C_DXStaticText* label : m_apLeft) label->Draw();
  m_bmpRightBack.Draw();
  m_bmpRightPortrait.Draw();
  for (C_DXStaticText* label : m_apRight) label->Draw();
  if (m_bEnded) m_flcVS.Draw();
  m_bmpFrame.Draw();
  return 0;
}

void CDXBeginFight::OnLButtonUp(UINT*, POINT*) {
  if (m_bEnded && !m_bEndModal) End();
}

void CDXBeginFight::OnTimer(UINT* pTimerID) {
  if (pTimerID && *pTimerID == kTimerID && m_bEnded && !m_bEndModal) End();
}

void CDXBeginFight::End() { EndIntro(*this); }

// ---------------------------------------------------------------------------
// CDXBeginFight2

CDXBeginFight2::CDXBeginFight2() = default;
CDXBeginFight2::~CDXBeginFight2() = default;

BOOL CDXBeginFight2::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  SetSize(ScreenWidth(), ScreenHeight());
  m_tgaBack.Load(kFinalBack, FALSE);
  m_tgaBack.MoveTo(0, 0, FALSE);
  m_Timer.Create(kTimerID, this, kShowMs, TRUE);
  // Runs from OnActivate on, so the slide counts towards kShowMs here, unlike in the first intro.
  m_Timer.Pause();
  m_tgaLeft.Load(kFinalLeft, FALSE);
  m_tgaRight.Load(kFinalRight, FALSE);
  m_tgaTitle.Load(kFinalTitle, FALSE);
  const SIZE title = m_tgaTitle.GetSize();
  m_tgaTitle.MoveTo((ScreenWidth() - title.cx) / 2, (ScreenHeight() - title.cy) / 2, FALSE);
  m_tgaTitle.Show(FALSE);
  PlacePictures();
  return 1;
}

void CDXBeginFight2::OnActivate() {
  RestartBoardMusic();
  m_Timer.Resume();
  m_nElapsed = kStartMs;
}

// With k = elapsed / 40 (0 to 50) the left picture comes in from the left edge
// and the right one rises in from the bottom right corner.
void CDXBeginFight2::PlacePictures() {
  // The square makes the pictures start slowly and speed up. Halfway, k = 25 gives 625 of 2500: on
  // the left a picture 400 wide stands at -300, on the right 100 of its pixels are in view. The
  // right one moves sideways only, its lower edge on the bottom of the screen.
  const int k = static_cast<int>(std::min(m_nElapsed, kSlideMs) / kSlideStepMs);
  const int k2 = k * k, full = kSlideSteps * kSlideSteps;
  const SIZE left = m_tgaLeft.GetSize(), right = m_tgaRight.GetSize();
  m_tgaLeft.MoveTo(left.cx * (k2 - full) / full, 0, TRUE);
  m_tgaRight.MoveTo(ScreenWidth() - right.cx * k2 / full, ScreenHeight() - right.cy, TRUE);
}

void CDXBeginFight2::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (pElapsedMs) m_Timer.Update(pElapsedMs);
  m_tgaTitle.Update(pElapsedMs);
  m_tgaLeft.Update(pElapsedMs);
  m_tgaRight.Update(pElapsedMs);
  if (m_bEnded) return;
  // A null or negative time adds nothing; cast to unsigned, a negative one could wrap the sum to a
  // huge value.
  m_nElapsed += pElapsedMs && *pElapsedMs > 0 ? static_cast<unsigned>(*pElapsedMs) : 0u;
  if (m_nElapsed > kSlideMs) {
    // Clamping before the last PlacePictures leaves the pictures at their final places; later
    // frames return above.
    m_nElapsed = kSlideMs;
    m_bEnded = 1;
    m_tgaTitle.Show(TRUE);
  }
  PlacePictures();
}

void CDXBeginFight2::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (!m_bEndModal && EndKey(m_bEnded)) End();
}

int CDXBeginFight2::Draw() {
  CDXDialog::Draw();
  m_tgaBack.Draw();
  m_tgaLeft.Draw();
  m_tgaRight.Draw();
  m_tgaTitle.Draw();
  return 0;
}

void CDXBeginFight2::OnLButtonUp(UINT*, POINT*) {
  if (m_bEnded && !m_bEndModal) End();
}

void CDXBeginFight2::OnTimer(UINT* pTimerID) {
  // The timer runs during the slide too; a tick before m_bEnded is set closes nothing.
  if (pTimerID && *pTimerID == kTimerID && m_bEnded && !m_bEndModal) End();
}

void CDXBeginFight2::End() { EndIntro(*this); }
