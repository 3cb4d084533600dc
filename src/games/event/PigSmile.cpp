/*
 * Plays a vote on four spinning reels as a state machine in m_nState. A vote button sets 10 and
 * starts the reels (20), the stop button sets 30 and lets them run out (40), and once each rests
 * on a whole face, 50 draws the scores. Counting shows these step by step through 60 to 64, 70
 * compares the voted score with the best, and 80 or 90 sets the result before 100 waits for a
 * click. Update does the single steps between phases, while one timer drives spinning, stopping
 * and counting.
 */
#include "games/event/PigSmile.h"

#include <algorithm>
#include <string>

#include "data/LanguageText.h"
#include "platform/Rand.h"

namespace {

const std::string kPigSmileFolder = "UIData\\zoq\\pigsmile\\";

std::string PigSmilePath(const std::string& name) { return kPigSmileFolder + name; }

// Pixels a reel moves per tick. Each step must bring the window's bottom exactly onto a multiple
// of kFaceHeight, because Stopping tests for equality and would otherwise run past the face.
constexpr int kReelSteps[CPigSmile::kPigs] = {20, 10, 18, 9};
constexpr int kColumnPitch = 162;  // reels and frames; the digits stand 163 apart
constexpr int kDigitWidth = 18, kDigitHeight = 22;
constexpr COLORREF kBoxTextColour = 0x000189FF;

enum : UINT { PIGSMILE_TEXT_OPENING = 843, TEXT_VOTE = 844, TEXT_SPINNING = 845, PIGSMILE_TEXT_WON = 846, PIGSMILE_TEXT_LOST = 847 };

// The score of a face: base + rand() % range.
const struct {
  int range, base;
} kScores[4] = {{10, 80}, {5, 95}, {10, 90}, {10, 85}};

const RECT kFirstFace{0, 0, CPigSmile::kFaceWidth, CPigSmile::kFaceHeight};

}  // namespace

CPigSmile::~CPigSmile() = default;

int CPigSmile::ReelStep(int pig) { return kReelSteps[pig]; }

int CPigSmile::FaceOf(int pig) const {
  const int face = m_arcWindow[pig].top / kFaceHeight + 1;
  // A window whose top is at four face heights shows the strip's fifth face, which counts as face
  // 1.
  return face == 5 ? 1 : face;
}

BOOL CPigSmile::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  for (int i = 0; i < kPigs; ++i) {
    m_aReel[i].Create(PigSmilePath("pig" + std::to_string(i + 1) + ".bmp").c_str(), 90 + kColumnPitch * i, 60, FALSE);
    SetWindow(i, kFirstFace);
  }
  m_ScoreBox.Load(PigSmilePath("kuang.tgl").c_str(), FALSE);
  m_ScoreBox.MoveTo(270, 323, FALSE);
  for (int i = 0; i < kPigs; ++i) {
    m_aEdge[i].Load(PigSmilePath("edge.tgl").c_str(), FALSE);
    m_aEdge[i].MoveTo(85 + kColumnPitch * i, 55, FALSE);
  }
  const RECT zero{0, 0, kDigitWidth, kDigitHeight};
  for (int i = 0; i < 2 * kPigs; ++i) {
    C_DXTGA& digit = m_aDigit[i];
    digit.Load("UIData\\zoq\\number1.tgl", FALSE);
    // Digits come in pairs, tens then units: i 5 is the units digit of pig 2, at 135 + 326 + 22 =
    // 483.
    digit.MoveTo(135 + 163 * (i / 2) + 22 * (i % 2), 291, FALSE);
    digit.SetSrcRect(&zero, FALSE, TRUE);
  }
  m_Perfect.Load(PigSmilePath("perfect.tgl").c_str(), FALSE);
  m_Perfect.Play();
  for (int i = 0; i < kPigs; ++i)
    CreateButton(m_aButton[i], i + 1, 117 + kColumnPitch * i, 247, PigSmilePath("btnvote.bmp").c_str());
  CreateButton(m_aButton[kPigs], ID_STOP, 603, 330, PigSmilePath("stop.bmp").c_str());
  m_aButton[kPigs].SetState(C_DXButton::STATE_DISABLED);
  CreateLabel(PIGSMILE_TEXT_OPENING, 36);
  m_BoxText.Create(LoadResString(TEXT_VOTE).c_str(), 240, 40, 0, 0, 0, nullptr);
  m_BoxText.MoveTo(272, 325, TRUE);
  m_BoxText.SetTextColor(kBoxTextColour);
  m_BoxText.SetFont("Arial", 700, 20, 0);
  m_BoxText.SetBkColor(1);
  m_ReelTimer.Create(TIMER_REEL, this, 20, TRUE);
  m_ReelTimer.Pause();
  m_nState = 1;
  return 1;
}

// The stored rectangle and the picture's source must change together, since FaceOf and the next
// step read only the stored one.
void CPigSmile::SetWindow(int pig, const RECT& window) {
  m_arcWindow[pig] = window;
  m_aReel[pig].SetSrcRect(&window, TRUE, TRUE);
}

void CPigSmile::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  m_ReelTimer.Update(pElapsedMs);
  m_Perfect.Update(pElapsedMs);
  switch (m_nState) {
    case 10:
      m_BoxText.SetText(LoadResString(TEXT_SPINNING).c_str());
      m_aButton[kPigs].SetState(C_DXButton::STATE_NORMAL);
      for (int i = 0; i < kPigs; ++i) m_aButton[i].SetState(C_DXButton::STATE_DISABLED);
      m_ReelTimer.Resume();
      m_nState = 20;
      break;
    case 30:
      m_aButton[kPigs].SetState(C_DXButton::STATE_DISABLED);
      m_nState = 40;
      break;
    case 50:
      // Needs every reel at rest, because a score depends on the face at the window's top.
      DrawScores();
      m_ReelTimer.Start(10, FALSE);
      m_nState = 60;
      break;
    case 70: {
      m_ReelTimer.Pause();
      const int best = *std::max_element(std::begin(m_anScore), std::end(m_anScore));
      // A tie for the best score still wins: with 92, 92, 88 and 81, a vote for either of the
      // first two leads to 80.
      m_nState = m_anScore[m_nVote - 1] == best ? 80 : 90;
      break;
    }
    case 80: ShowOutcome(PIGSMILE_TEXT_WON, "xiaozhu01"); break;
    case 90: ShowOutcome(PIGSMILE_TEXT_LOST, "xiaozhu02"); break;
    default: break;
  }
}

void CPigSmile::ShowOutcome(UINT text, const char* result) {
  SetLabel(text);
  SetResult(result);
  ShowPush(TRUE);
  m_nState = 100;
}

void CPigSmile::DrawScores() {
  for (int i = 0; i < kPigs; ++i) {
    const auto& s = kScores[FaceOf(i) - 1];
    // Face 2, for example, gives rand() % 5 + 95, so 95 to 99; no face passes 99, which keeps
    // every score within two digits.
    m_anScore[i] = plat::rand() % s.range + s.base;
  }
}

void CPigSmile::Spin() {
  for (int i = 0; i < kPigs; ++i) {
    RECT w = m_arcWindow[i];
    // The end of the strip is tested before moving, so the last window stays for one tick and the
    // next tick returns to the first face.
    if (w.bottom >= kStripHeight) {
      w = kFirstFace;
    } else {
      OffsetRect(&w, 0, kReelSteps[i]);
    }
    SetWindow(i, w);
  }
}

// Each reel runs on to the next whole face and stays there.
void CPigSmile::Stopping() {
  bool all = true;
  for (int i = 0; i < kPigs; ++i) {
    if (m_abStopped[i]) continue;
    RECT w = m_arcWindow[i];
    if (w.bottom % kFaceHeight == 0) {
      m_abStopped[i] = 1;
      continue;
    }
    all = false;
    OffsetRect(&w, 0, kReelSteps[i]);
    SetWindow(i, w);
  }
  if (all) m_nState = 50;
}

// The pigs count in turn, the voted one left out until last.
void CPigSmile::Counting() {
  if (m_nState >= 60 && m_nState <= 63) {
    // States 60 to 63 stand for pigs 0 to 3. With vote 2, state 61 moves on without counting and
    // pig 1 counts in 64.
    const int pig = m_nState - 60;
    if (pig + 1 == m_nVote || CountStep(pig)) ++m_nState;
  } else if (m_nState == 64) {
    if (CountStep(m_nVote - 1)) m_nState = 70;
  }
}

bool CPigSmile::CountStep(int pig) {
  if (m_anCounter[pig] == m_anScore[pig]) return true;
  ++m_anCounter[pig];
  ShowCounter(pig);
  return false;
}

void CPigSmile::ShowCounter(int pig) {
  const int digits[2] = {m_anCounter[pig] / 10, m_anCounter[pig] % 10};
  for (int k = 0; k < 2; ++k) {
    // The digits are stacked 22 pixels apart in the picture: 87 takes the rows starting at 176 and
    // 154.
    const RECT src{0, kDigitHeight * digits[k], kDigitWidth, kDigitHeight * digits[k] + kDigitHeight};
    m_aDigit[2 * pig + k].SetSrcRect(&src, TRUE, TRUE);
  }
}

void CPigSmile::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& button : m_aButton) button.ProcessMouse();
}

int CPigSmile::Draw() {
  if (!DrawStage()) return 0;
  for (C_DXBitmap& reel : m_aReel) reel.Draw();
  for (C_DXTGA& edge : m_aEdge) edge.Draw();
  m_ScoreBox.Draw();
  for (C_DXButton& button : m_aButton) button.Draw();
  m_BoxText.Draw();
  m_Label.Draw();
  for (int i = 0; i < kPigs; ++i) {
    if (m_anCounter[i] < kPerfect) {
      m_aDigit[2 * i].Draw();
      m_aDigit[2 * i + 1].Draw();
      continue;
    }
    // One picture serves all pigs, so it is moved to each place right before being drawn.
    m_Perfect.MoveTo(110 + 163 * i, 285, FALSE);
    m_Perfect.Draw();
  }
  return 0;
}

void CPigSmile::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 100) EndGame();
}

void CPigSmile::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= 1 && id <= kPigs) {
    m_nVote = id;
    m_nState = 10;
  } else if (id == ID_STOP) {
    m_nState = 30;
  }
}

void CPigSmile::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  if (*pTimerID != TIMER_REEL) return;
  if (m_nState == 20) Spin();
  else if (m_nState == 40) Stopping();
  else Counting();
}
