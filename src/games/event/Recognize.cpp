/*
 * Runs one guessing round through m_nState. Create picks a picture and the button that names it;
 * in state 1 the picture emerges while the bar shrinks, and an answer or an empty bar leads to 10
 * (right) or 20 (wrong or too late). The handlers leave the outcome to the next Update, which sets
 * label and result, shows the push prompt and settles in 30, where a mouse release ends the game.
 * Draw shows the transition step in state 1 and the whole picture after it.
 */
#include "games/event/Recognize.h"

#include <string>

#include "engine/DirtyRect.h"
#include "platform/Rand.h"

namespace {

const std::string kRecognizeFolder = "UIData\\zoq\\recognize\\";

std::string RecognizePath(const std::string& name) { return kRecognizeFolder + name; }

constexpr int kRecognizeButtonX = 515;
constexpr int kRecognizeButtonY[CRecognize::kAnswers] = {149, 193, 237, 281};
constexpr int kRecognizeBarStep = 5;  // pixels the bar loses every 100 ms
constexpr unsigned kRecognizeBarMs = 100;
constexpr int kRevealMs = 20000;

enum : UINT { RECOGNIZE_TEXT_OPENING = 861, RECOGNIZE_TEXT_RIGHT = 862, RECOGNIZE_TEXT_WRONG = 863 };

}  // namespace

CRecognize::~CRecognize() = default;

int CRecognize::ButtonPicture(int picture, int rightButton, int button) {
  if (button == rightButton) return picture;
  // The wrong buttons take the following pictures in their id order.
  const int nth = button < rightButton ? button : button - 1;
  // Counts from 0 for the modulo, then back from 1. With picture 7 and right button 2, button 1
  // gets 8, button 3 gets 1 and button 4 gets 2, so the four buttons name different pictures.
  return (picture - 1 + nth) % kPictures + 1;
}

BOOL CRecognize::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  m_nPicture = plat::rand() % kPictures + 1;
  m_nRight = plat::rand() % kAnswers + 1;
  m_Blank.Create(RecognizePath("null.bmp").c_str(), kCardX, kCardY, FALSE);
  m_Picture.Create(RecognizePath(std::to_string(m_nPicture) + ".bmp").c_str(), kCardX, kCardY, FALSE);
  m_BarBack.Create(RecognizePath("hpbk.bmp").c_str(), 425, 69, FALSE);
  m_Bar.Create(RecognizePath("hp.bmp").c_str(), 425, 69, FALSE);
  m_Frame.Load(RecognizePath("kuang.tgl").c_str(), FALSE);
  m_Frame.MoveTo(97, 69, FALSE);
  for (int b = 1; b <= kAnswers; ++b) {
    const std::string name = "btn" + std::to_string(ButtonPicture(m_nPicture, m_nRight, b)) + ".bmp";
    CreateButton(m_aAnswer[b - 1], b, kRecognizeButtonX, kRecognizeButtonY[b - 1], RecognizePath(name).c_str());
  }
  // The picture builds up over 20 seconds in randomly ordered blocks.
  m_Show.SetSurface(m_Blank.GetSurface(), m_Picture.GetSurface(), nullptr, nullptr, 0, 0, 2000, true, true);
  // Has to follow SetSurface, which supplies the pictures and the work surface; the kind and the
  // 2000 ms given there are replaced here. The clock starts at the first ShowStep, not at this
  // call.
  m_Show.SetShowChange(3, kRevealMs, true, true);
  m_BarTimer.Create(TIMER_BAR, this, kRecognizeBarMs, TRUE);
  CreateLabel(RECOGNIZE_TEXT_OPENING, 36);
  m_nState = 1;
  return 1;
}

RECT CRecognize::CardRect() const {
  return RECT{kCardX, kCardY, kCardX + m_Picture.m_nWidth, kCardY + m_Picture.m_nHeight};
}

void CRecognize::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  m_BarTimer.Update(pElapsedMs);
  // The card changes every frame while the picture builds up, and once more when
  // it is shown whole.
  const RECT card = CardRect();
  if (m_nState == 1 || m_nState == 10 || m_nState == 20) AddDirtyRect(&card);
  if (m_nState == 10) {
    SetLabel(RECOGNIZE_TEXT_RIGHT);
    SetResult("caitupian01");
    ShowPush(TRUE);
    m_nState = 30;
  } else if (m_nState == 20) {
    SetLabel(RECOGNIZE_TEXT_WRONG);
    SetResult("caitupian02");
    ShowPush(TRUE);
    m_nState = 30;
  }
}

void CRecognize::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  // Once the state has left 1 the bar stays as it stands.
  if (*pTimerID != TIMER_BAR || m_nState != 1) return;
  RECT bar;
  m_Bar.GetSrcRect(&bar);
  const RECT shorter{0, 0, bar.right - kRecognizeBarStep, 25};
  m_Bar.SetSrcRect(&shorter, TRUE, FALSE);
  m_Bar.GetSrcRect(&bar);
  // The bar's width is the time limit: it loses 5 pixels a tick, and with none left the game
  // counts as wrong.
  if (bar.right < 1) m_nState = 20;
}

void CRecognize::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id < 1 || id > kAnswers) return;
  m_nState = id == m_nRight ? 10 : 20;
  for (C_DXButton& answer : m_aAnswer) answer.Enable(FALSE);
}

void CRecognize::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& answer : m_aAnswer) answer.ProcessMouse();
}

int CRecognize::Draw() {
  if (!DrawStage()) return 0;
  m_Frame.Draw();
  m_BarBack.Draw();
  m_Bar.Draw();
  m_Label.Draw();
  LPDIRECTDRAWSURFACE7 step = nullptr;
  // A step may fail and return 0; the whole picture is then drawn, so the card is not left empty.
  if (m_nState == 1 && m_Show.ShowStep(&step, SPEC_TIME_FROM_CLOCK) != 0 && step) {
    DrawShowStep(*step, kCardX, kCardY);
  } else {
    // Answered, too late, or the effect could not draw: the picture itself.
    m_Picture.Draw();
  }
  for (C_DXButton& answer : m_aAnswer) answer.Draw();
  return 0;
}

void CRecognize::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 30) EndGame();
}
