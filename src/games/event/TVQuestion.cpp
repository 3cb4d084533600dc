/*
 * Runs a quiz as a state machine in m_nState, which Update, OnTimer, OnCommand and OnLButtonUp
 * push forward. A click takes state 1 to 10, where a transition runs; 20 loads the next pair of
 * pictures, and 30 holds the picture until a timer tick returns to 10. After the last transition,
 * 40 lays out the overview and opens the answers, and 50 shrinks the time bar. 70 and 80 set the
 * result and lead to 1000, where a click closes the game.
 */
#include "games/event/TVQuestion.h"

#include <string>

#include "data/LanguageText.h"
#include "engine/DirtyRect.h"
#include "platform/Rand.h"

namespace {

const std::string kTVFolder = "UIData\\zoq\\TVquestion\\";

std::string TVPath(const std::string& name) { return kTVFolder + name; }
std::string TVPicture(int number) { return TVPath(std::to_string(number) + ".bmp"); }

// The base prices add up to 13950. SetPrices shifts two of them by 10, so the total comes out as
// 13930, 13950 or 13970, and these three have to stay among the answer totals below.
constexpr int kTVBasePrice[CTVQuestion::kGoods] = {1770, 1910, 3250, 1920, 720, 140, 3440, 650, 150};
constexpr int kTVAnswerTotal[CTVQuestion::kAnswers] = {13930, 13940, 13950, 13960, 13970};
// Indexed by good, not in reading order: good 0 sits at the left of the middle row and good 8 in
// the centre of the grid.
constexpr POINT kTVOverviewPlace[CTVQuestion::kGoods] = {{114, 216}, {314, 216}, {314, 289}, {214, 289}, {114, 289},
                                                         {314, 143}, {114, 143}, {214, 143}, {214, 216}};
constexpr POINT kTVPriceOnPicture = {200, 180};
constexpr int kTVLastGood = 9;  // the picture after it shows all goods together
constexpr int kTVBarStep = 5;
constexpr int kTVShowMs = 2000;
constexpr COLORREF kTVInfoColour = 0x000189FF;
constexpr COLORREF kTVPriceColour = 0x000A0AF0;
constexpr COLORREF kTVOverviewPriceColour = 0x00FFFFFF;

enum : UINT { TV_TEXT_INFO = 864, TV_TEXT_OPENING = 865, TV_TEXT_RIGHT = 866, TV_TEXT_WRONG = 867 };

}  // namespace

CTVQuestion::~CTVQuestion() = default;

int CTVQuestion::AnswerTotal(int button) {
  // A button outside 1 to 5 gives 0, which cannot equal a real total.
  return button >= 1 && button <= kAnswers ? kTVAnswerTotal[button - 1] : 0;
}

BOOL CTVQuestion::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  m_Current.Create(TVPicture(1).c_str(), kCardX, kCardY, FALSE);
  m_Next.Create(TVPicture(2).c_str(), kCardX, kCardY, FALSE);
  m_BarBack.Create(TVPath("hpbk.bmp").c_str(), 112, 80, FALSE);
  m_Bar.Create(TVPath("hp.bmp").c_str(), 112, 80, FALSE);
  m_Frame.Load(TVPath("kuang.tgl").c_str(), FALSE);
  m_Frame.MoveTo(436, 62, FALSE);
  for (int b = 0; b < kAnswers; ++b) {
    // OnCommand gets these ids, 1 to 5, back. The buttons stay disabled until ShowOverview, so no
    // answer can come during the show.
    CreateButton(m_aAnswer[b], b + 1, 515, 161 + 36 * b, TVPath("btn" + std::to_string(b + 1) + ".bmp").c_str());
    m_aAnswer[b].Enable(FALSE);
  }
  StartShow();
  m_Info.Create(LoadResString(TV_TEXT_INFO).c_str(), 280, 90, 0, 0, 0, nullptr);
  m_Info.MoveTo(438, 64, TRUE);
  m_Info.SetTextColor(kTVInfoColour);
  m_Info.SetFont("Arial", 700, 20, 0);
  CreateLabel(TV_TEXT_OPENING, 36);
  // A click starts the show.
  ShowPush(TRUE);
  // Paused at once, because the first transition waits for a click and not for a tick;
  // NextPictures resumes it.
  m_Timer.Create(TIMER_SHOW, this, 1000, FALSE);
  m_Timer.Pause();
  plat::rand();
  plat::rand();
  // The labels below are made from m_anPrice, so the prices must be final by then.
  SetPrices();
  for (int i = 0; i < kGoods; ++i) {
    m_aPrice[i].Create(std::to_string(m_anPrice[i]).c_str(), 80, 40, 0, 0, 0, nullptr);
    m_aPrice[i].SetTextColor(kTVPriceColour);
    m_aPrice[i].SetFont("Arial", 700, 24, 16);
  }
  DrawPrice(0, m_Current);
  DrawPrice(1, m_Next);
  // Picture 2 already waits in m_Next, so the first NextPictures call makes it the current one and
  // loads picture 3.
  m_nNext = 2;
  m_nState = 1;
  return 1;
}

void CTVQuestion::SetPrices() {
  m_nTotal = 0;
  for (int i = 0; i < kGoods; ++i) m_anPrice[i] = kTVBasePrice[i];
  // One index from 0 to 4 and one from 5 to 8, so no good is shifted twice. Two raises give 13970,
  // two cuts 13930, one of each 13950.
  const int first = plat::rand() % 5;
  m_anPrice[first] += plat::rand() % 2 == 1 ? 10 : -10;
  const int second = 5 + plat::rand() % 4;
  m_anPrice[second] += plat::rand() % 2 == 1 ? 10 : -10;
  for (int price : m_anPrice) m_nTotal += price;
}

void CTVQuestion::StartShow() {
  // Hands over the surfaces the two pictures have at this moment, so NextPictures calls it after
  // loading both files.
  m_Show.SetSurface(m_Current.GetSurface(), m_Next.GetSurface(), nullptr, nullptr, 0, plat::rand() % 14 + 1,
                    kTVShowMs, true, true);
}

void CTVQuestion::DrawPrice(int item, C_DXBitmap& picture) {
  m_aPrice[item].DrawTo(picture.GetSurface(), kTVPriceOnPicture.x, kTVPriceOnPicture.y);
}

RECT CTVQuestion::CardRect() const {
  return RECT{kCardX, kCardY, kCardX + m_Current.m_nWidth, kCardY + m_Current.m_nHeight};
}

void CTVQuestion::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  m_Timer.Update(pElapsedMs);
  const RECT card = CardRect();
  switch (m_nState) {
    case 10:
      AddDirtyRect(&card);
      if (m_Show.ShowStepAt(SPEC_TIME_FROM_CLOCK) == 2) m_nState = 20;
      break;
    case 20:
      AddDirtyRect(&card);
      // m_nNext is 10 once the transition from picture 9 to the overview picture has run.
      if (m_nNext > kTVLastGood) {
        m_nState = 40;
        break;
      }
      NextPictures();
      break;
    case 40:
      AddDirtyRect(&card);
      ShowOverview();
      break;
    case 70: ShowOutcome(TV_TEXT_RIGHT, "tvshop01"); break;
    case 80: ShowOutcome(TV_TEXT_WRONG, "tvshop02"); break;
    default: break;
  }
}

// The picture just shown becomes the current one; after a second's stand the
// next transition runs.
void CTVQuestion::NextPictures() {
  // Picture k shows good k - 1, as goods count from 0. For k = 3, m_Current becomes picture 3 with
  // price 2, and m_Next picture 4 with price 3.
  const int k = m_nNext;
  m_Current.LoadFile(TVPicture(k).c_str(), FALSE);
  DrawPrice(k - 1, m_Current);
  m_Next.LoadFile(TVPicture(k + 1).c_str(), FALSE);
  // The picture after the last good carries no price of its own, and index 9 would lie past the
  // end of m_aPrice.
  if (k != kTVLastGood) DrawPrice(k, m_Next);
  ++m_nNext;
  StartShow();
  m_Timer.Resume();
  m_nState = 30;
}

// All goods together, their prices in their places, and the answers open.
void CTVQuestion::ShowOverview() {
  m_Current.LoadFile(TVPicture(kTVLastGood + 1).c_str(), FALSE);
  for (int i = 0; i < kGoods; ++i) {
    m_aPrice[i].MoveTo(kTVOverviewPlace[i].x, kTVOverviewPlace[i].y, TRUE);
    m_aPrice[i].SetTextColor(kTVOverviewPriceColour);
  }
  for (C_DXButton& answer : m_aAnswer) answer.Enable(TRUE);
  // The timer that paced the pauses now drives the bar: 5 pixels per 100 ms tick, or 50 pixels a
  // second.
  m_Timer.Start(100, FALSE);
  m_Timer.SetRepeat(TRUE);
  m_Timer.Resume();
  m_nState = 50;
}

void CTVQuestion::ShowOutcome(UINT text, const char* result) {
  SetLabel(text);
  SetResult(result);
  ShowPush(TRUE);
  m_nState = 1000;
}

void CTVQuestion::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  if (*pTimerID != TIMER_SHOW) return;
  if (m_nState == 30) m_nState = 10;
  RECT bar;
  m_Bar.GetSrcRect(&bar);
  // The width of the bar's source rectangle is itself the time left; there is no separate counter.
  // It is read back so that the test below sees the new width.
  if (m_nState == 50) {
    const RECT shorter{0, 0, bar.right - kTVBarStep, 25};
    m_Bar.SetSrcRect(&shorter, TRUE, FALSE);
    m_Bar.GetSrcRect(&bar);
  }
  if (bar.right < 1) m_nState = 80;
}

void CTVQuestion::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id < 1 || id > kAnswers) return;
  m_nState = m_nTotal == AnswerTotal(id) ? 70 : 80;
}

void CTVQuestion::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& answer : m_aAnswer) answer.ProcessMouse();
}

int CTVQuestion::Draw() {
  if (!DrawStage()) return 0;
  m_BarBack.Draw();
  m_Bar.Draw();
  for (C_DXButton& answer : m_aAnswer) answer.Draw();
  m_Frame.Draw();
  m_Info.Draw();
  m_Label.Draw();
  LPDIRECTDRAWSURFACE7 step = nullptr;
  // In state 30 the current picture is drawn instead. It is the one the last transition ended on,
  // so the card stands still.
  if (m_nState == 10 && m_Show.ShowStep(&step, SPEC_TIME_FROM_CLOCK) != 0 && step)
    DrawShowStep(*step, kCardX, kCardY);
  else
    m_Current.Draw();
  // Before the overview the prices are drawn into the pictures themselves, so the labels must not
  // appear on top.
  if (m_nState >= 40)
    for (C_DXStaticText& price : m_aPrice) price.Draw();
  return 0;
}

void CTVQuestion::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 1) {
    ShowPush(FALSE);
    m_nState = 10;
  } else if (m_nState == 1000) {
    EndGame();
  }
}
