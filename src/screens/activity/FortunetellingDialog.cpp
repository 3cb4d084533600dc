/*
 * Runs one fortune-telling visit: a greeting, a question with its answers, the reply, and the
 * animated change of the player's attributes. The constructor picks the question and lays it out;
 * Create then loads pictures and timers, and refuses when there is nothing to answer. After that,
 * flags carry the order: m_bGreeting covers the question, Choose sets m_bAnswered and resumes the
 * arming timer, that timer sets m_bArmed, and the next button release runs Apply, which sets
 * m_bRunning. Step flies the digits of one changed attribute after another until the greeting
 * label returns, and a press then closes the dialog.
 */
#include "screens/activity/FortunetellingDialog.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/MainNpcData.h"
#include "data/QuestionBank.h"
#include "engine/DirtyRect.h"
#include "engine/ImageList.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"

namespace {

constexpr const char* kFortuneUiFolder = "uidata\\pvd\\predict_ui\\";
constexpr UINT kFortuneFirstGreeting = 131;
constexpr UINT kFortuneLastGreeting = 135;
constexpr UINT kFortuneClosingText = 136;
constexpr COLORREF kFortuneQuestionColour = 0x01DEFF;
constexpr COLORREF kFortuneAnswerColour = 0x00B3FD;
constexpr int kFortuneFontSize = 18;
constexpr int kFortuneTextWidth = 397;
constexpr int kFortuneTextHeight = 300;
constexpr int kFortuneAnswerWidth = 280;
constexpr int kFortuneAnswerHeight = 100;
constexpr int kFortuneButtonX = 359;
constexpr int kFortuneAnswerX = 379;
constexpr int kFortuneScrollStep = 20;
// Scrolling down stops once the content's bottom has come up to this line.
constexpr int kFortuneScrollLimit = 359;
// A gain starts above the attribute's animation and flies up, a loss starts below it and flies
// down; Step sets the direction.
constexpr int kFortuneGainY = 215;
constexpr int kFortuneLossY = 335;
constexpr int kFortuneAnimationY = 260;

// Per attribute, in the animation order: where it shows and its animations (the
// loss animations of charm and stamina differ in case between the first attribute
// animated and a later one).
struct FortuneAttribute {
  int x;
  const char* up;
  const char* downFirst;
  const char* downLater;
};
// The entries follow the ATTR_ indexes as ShowNumber does: intelligence, charm, stamina,
// reputation. StartNextAnimation goes through them in this order, so it is also the order on
// screen.
constexpr FortuneAttribute kFortuneAttributes[CFortunetellingDialog::ATTR_COUNT] = {
    {555, "SMART_UP.FLC", "SMART_D.FLC", "SMART_D.FLC"},
    {640, "MEI_UP.FLC", "MEI_d.FLC", "MEI_D.FLC"},
    {471, "BODY_UP.FLC", "BODY_D.FLC", "BODY_d.FLC"},
    {389, "ROLE_UP.FLC", "ROLE_D.FLC", "ROLE_D.FLC"},
};
// The pair of the answer's values each attribute reads (0 is the first pair).
constexpr int kFortunePair[CFortunetellingDialog::ATTR_COUNT] = {1, 2, 0, 3};

// The number displays: reputation, stamina, intelligence, charm, money.
struct FortuneNumberPlace {
  int index, x, width, height;
};
// Money has no attribute index and uses ATTR_COUNT, the place after the last attribute, so loops
// over the displays run up to and including ATTR_COUNT.
constexpr FortuneNumberPlace kFortuneNumbers[] = {
    {CFortunetellingDialog::ATTR_REPUTATION, 396, 68, 15},
    {CFortunetellingDialog::ATTR_STAMINA, 480, 60, 17},
    {CFortunetellingDialog::ATTR_INTELLIGENCE, 564, 60, 17},
    {CFortunetellingDialog::ATTR_CHARM, 649, 60, 17},
    {CFortunetellingDialog::ATTR_COUNT, 730, 60, 17},
};

std::string FortuneUiPath(const std::string& name) { return std::string(kFortuneUiFolder) + name; }

// The right and bottom edges lie outside: a rectangle from y 200 to 220 takes 200 to 219.
bool FortuneInside(const RECT& r, const POINT& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A text label of the screen's font, clipped to the text area.
void FortuneText(C_DXStaticText& text, const std::string& s, int width, int height, int x, int y,
                 C_BaseWnd* owner, COLORREF colour) {
  // A label of no size has no picture to render into: an empty text keeps one pixel.
  text.Create(s.c_str(), std::max(width, 1), std::max(height, 1), x, y, 0, owner);
  text.SetFont("Arial", 400, kFortuneFontSize, 0);
  text.SetTextColor(colour);
  text.SetAlign(0);
  text.SetLineSpace(3);
  const RECT& a = CFortunetellingDialog::kTextArea;
  // Scrolled labels are cut at the edges of the text area instead of running over the rest of the
  // screen.
  text.SetClipRect(a.left, a.top, a.right, a.bottom);
}

// The height of a text in the screen's font within a box.
SIZE FortuneMeasure(C_DXStaticText& probe, const std::string& s, int width, int height) {
  // The probe has to carry the screen's font already, which is why LayOut runs FortuneText on a
  // label before measuring with it.
  return probe.CalcTextSize(s.c_str(), width, height);
}

int FortuneValue(const CQuesBDataAnsw& answer, int index) { return answer.m_Values.m_anValue[index]; }

int FortuneClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, -INT_MAX, INT_MAX)); }

}  // namespace

// The first visit greets with text 131, later ones with one of 131 to 135, as the remainder is 0
// to 4. Visit and question are both used up here, even if the dialog is never opened.
CFortunetellingDialog::CFortunetellingDialog() {
  const int visits = g_MainNpc.m_nSpiritVisits;
  const UINT greeting = visits == 0 ? kFortuneFirstGreeting : kFortuneLastGreeting - plat::rand() % 5;
  g_MainNpc.m_nSpiritVisits = visits + 1;
  m_strGreeting = LoadResString(greeting);
  m_nQuestion = PickQuestion();
  m_txtGreeting.Create(m_strGreeting.c_str(), kFortuneTextWidth, kFortuneTextHeight, 349, 100, 0, this);
  m_txtGreeting.SetLineSpace(4);
  // -1 stands for an empty question bank: nothing is laid out, and Create refuses later.
  if (m_nQuestion >= 0) LayOut();
}

CFortunetellingDialog::~CFortunetellingDialog() = default;

// Draws without putting back: a question leaves the player's pool when it is picked, so none
// repeats until the pool has run empty and is refilled. With a pool of {0, 2}, position 1 picks
// question 2 and leaves {0}.
int CFortunetellingDialog::PickQuestion() {
  const int n = static_cast<int>(g_apQuesBData.size());
  if (n <= 0) return -1;
  std::vector<int>& pool = g_MainNpc.m_aQuesBPool;
  // A pool from another bank (a save of a bigger one) keeps only what this bank has.
  std::erase_if(pool, [n](int q) { return q < 0 || q >= n; });
  if (pool.empty())
    for (int i = 0; i < n; ++i) pool.push_back(i);
  const std::size_t at = static_cast<std::size_t>(plat::rand()) % pool.size();
  const int question = pool[at];
  pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  return question;
}

void CFortunetellingDialog::LayOut() {
  const CQuesBData& q = *g_apQuesBData[static_cast<std::size_t>(m_nQuestion)];
  const int left = kTextArea.left, top = kTextArea.top;
  // The question's label measures before it is created at its measured height.
  FortuneText(m_txtQuestion, "", kFortuneTextWidth, kFortuneTextHeight, left, top, this, kFortuneQuestionColour);
  const int h1 = FortuneMeasure(m_txtQuestion, q.m_strText1, kFortuneTextWidth, kFortuneTextHeight).cy;
  FortuneText(m_txtQuestion, q.m_strText1, kFortuneTextWidth, h1, left, top, this, kFortuneQuestionColour);
  const int h2 = FortuneMeasure(m_txtQuestion, q.m_strText2, kFortuneTextWidth, kFortuneTextHeight).cy;
  FortuneText(m_txtSecond, q.m_strText2, kFortuneTextWidth, h2 + 10, left, top + h1 + 5, this,
              kFortuneQuestionColour);
  // With heights of 40 and 20 the second text starts 45 below the top and the first answer 80
  // below it (40 + 5 + 20 + 15).
  int y = top + h1 + 5 + h2 + 15;
  // A question with more answers than rows shows the first ones.
  m_nRows = std::min(static_cast<int>(q.m_aAnswer.size()), kRows);
  for (int i = 0; i < m_nRows; ++i) {
    const std::string& text = q.m_aAnswer[static_cast<std::size_t>(i)]->m_strText1;
    Row& row = m_aRow[i];
    FortuneText(row.text, "", kFortuneAnswerWidth, kFortuneAnswerHeight, kFortuneAnswerX, y, this,
                kFortuneAnswerColour);
    const int tall = FortuneMeasure(row.text, text, kFortuneTextWidth, kFortuneAnswerHeight).cy;
    // One row reaching past the bottom edge is enough to turn on both arrows for the whole
    // question.
    if (y + tall > kTextArea.bottom) m_bScroll = 1;
    row.bEnabled = 1;
    // The row number is the button's command id, and OnCommand uses it as the index of the answer.
    row.button.CreateButton(i, this, kFortuneButtonX, y, FortuneUiPath("xuanxinag.bmp").c_str(), FALSE);
    row.button.SetColorKey(TRUE, 0, 0);
    row.button.SetArea(&kTextArea);
    const SIZE size = FortuneMeasure(row.text, text, kFortuneAnswerWidth, kFortuneAnswerHeight);
    FortuneText(row.text, text, size.cx, size.cy, kFortuneAnswerX, y, this, kFortuneAnswerColour);
    // Covers the text only, as the button sends its own command. MoveContent has to shift this
    // rectangle whenever the row moves.
    row.rcHit = RECT{kFortuneAnswerX, y, kFortuneAnswerX + size.cx, y + size.cy};
    y += size.cy + 5;
  }
  // m_nBottom keeps the unscrolled position; m_nScrolledBottom moves with the content, and
  // OnCommand compares the two.
  m_nBottom = m_nScrolledBottom = y;
}

BOOL CFortunetellingDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  // Cleared first, so that each early return below leaves the dialog marked as not created.
  m_bCreated = 0;
  if (m_nQuestion < 0) {
    WriteRunLogLine("CFortunetellingDialog::Create(): question bank B is empty");
    return 0;
  }
  // A question without answers would leave the screen without a way out.
  if (m_nRows == 0) {
    WriteRunLogLine("CFortunetellingDialog::Create(): question " + std::to_string(m_nQuestion) +
                    " of bank B has no answers");
    return 0;
  }
  if (!LoadBackground("uidata\\pvd\\sprit\\JM-ditu.bmp")) {
    WriteRunLogLine("CFortunetellingDialog::Create(): the background did not load");
    return 0;
  }
  MoveTo(0, 0, FALSE);
  m_bmpTeller.Create("uidata\\pvd\\role_bmp\\zhanpu0002.bmp", 26, 115, FALSE);
  m_bmpTeller.SetColorKey(0, 0, TRUE);
  m_flicLight.Create(0, this, 50, 60);
  if (m_flicLight.Load(FortuneUiPath("LIGHT.FLC").c_str(), FALSE)) m_flicLight.MoveTo(50, 60, FALSE);
  m_btnUp.CreateButton(kScrollUp, this, 733, 426, "uidata\\pvd\\sprit\\up-icon.bmp", FALSE);
  m_btnUp.SetColorKey(TRUE, 0, 0);
  m_btnDown.CreateButton(kScrollDown, this, 733, 443, "uidata\\pvd\\sprit\\down-icon.bmp", FALSE);
  m_btnDown.SetColorKey(TRUE, 0, 0);
  for (const FortuneNumberPlace& p : kFortuneNumbers) {
    CBitmapNumber& number = m_numValue[p.index];
    number.LoadDigits("uidata\\pvd\\train_grid\\221.bmp");
    number.m_nWidth = p.width;
    number.m_nHeight = p.height;
    number.SetAlign(CBitmapNumber::ALIGN_VCENTER);
    number.MoveTo(p.x, 27, FALSE);
  }
  for (int a = 0; a <= ATTR_COUNT; ++a) ShowNumber(a);
  // Both timers are paused at once: Choose resumes this one, and Apply resumes the step timer.
  m_tmArming.Create(kArmingTimer, this, 500, FALSE);
  m_tmArming.Pause();
  m_tmStep.Create(kStepTimer, this, 20, TRUE);
  m_tmStep.Pause();
  for (int a = 0; a < ATTR_COUNT; ++a) {
    m_aChange[a] = Change{};
    m_abAnimating[a] = 0;
  }
  // -1 means that no attribute is being animated; Step and the digit part of Draw do nothing until
  // StartAnimation sets an index.
  m_nCurrent = -1;
  m_nAnimated = m_nStep = 0;
  std::fill(std::begin(m_abDigit), std::end(m_abDigit), 0);
  m_flicLight.Play();
  // The greeting covers the question at first, so the buttons stay hidden until the press that
  // dismisses it.
  ShowRows(false);
  return CUIDialog::Create(id, notify, x, y);
}

// The player's value of an attribute (ATTR_COUNT: money) in its number display.
void CFortunetellingDialog::ShowNumber(int attr) {
  const int values[ATTR_COUNT + 1] = {g_MainNpc.GetIntelligence(), g_MainNpc.GetCharm(), g_MainNpc.GetStamina(),
                                      g_MainNpc.GetReputation(), g_MainNpc.GetMoney()};
  m_numValue[attr].SetNumber(values[attr]);
}

// The rows' buttons and the arrows take the mouse only while they show: not over
// the greeting, not once an answer is chosen.
void CFortunetellingDialog::ShowRows(bool bShow) {
  for (int i = 0; i < m_nRows; ++i) m_aRow[i].button.Show(bShow && m_aRow[i].bEnabled);
  m_btnUp.Show(bShow && m_bScroll);
  m_btnDown.Show(bShow && m_bScroll);
}

bool CFortunetellingDialog::AnimationPlaying() const {
  // The created flag is tested first, since the attribute animation is not created until
  // StartAnimation runs.
  return m_flicAttribute.m_bCreated && m_flicAttribute.GetPlayState() == IMAGELIST_PLAYING;
}

void CFortunetellingDialog::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_flicLight.Update(pElapsedMs);
  // Read once, before the animation advances. The digits therefore begin to fly in the update
  // after the one that ends the animation, and the two never advance together.
  const bool playing = AnimationPlaying();
  if (m_bRunning && playing) m_flicAttribute.Update(pElapsedMs);
  if (m_bAnswered) m_tmArming.Update(pElapsedMs);
  if (m_bRunning && !playing) m_tmStep.Update(pElapsedMs);
}

void CFortunetellingDialog::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (int i = 0; i < m_nRows; ++i)
    if (m_aRow[i].button.m_bVisible) m_aRow[i].button.ProcessMouse();
  if (m_btnUp.m_bVisible) m_btnUp.ProcessMouse();
  if (m_btnDown.m_bVisible) m_btnDown.ProcessMouse();
}

int CFortunetellingDialog::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_bmpTeller.Draw();
  if (m_flicLight.m_bCreated) m_flicLight.Draw();
  for (CBitmapNumber& number : m_numValue) number.Draw();
  // While the greeting label is up, the question, the rows and the digits are all left out.
  if (m_bGreeting) {
    m_txtGreeting.Draw();
    return 0;
  }
  m_txtQuestion.Draw();
  m_txtSecond.Draw();
  for (int i = 0; i < m_nRows; ++i) {
    if (!m_aRow[i].bEnabled) continue;
    m_aRow[i].button.Draw();
    m_aRow[i].text.Draw();
  }
  if (m_bScroll) {
    m_btnUp.Draw();
    m_btnDown.Draw();
  }
  if (!m_bRunning || m_nCurrent < 0) return 0;
  // The digit pictures go by the flight's stage: all three while the animation
  // plays and while the units fly (steps 1 to 19), the tens and hundreds while the
  // tens fly (9 to 26), the hundreds while they fly (17 to 35). A picture the amount
  // did not load is empty or has flown off with an earlier attribute.
  const bool playing = AnimationPlaying();
  const int n = m_nStep;
  // The step ranges here repeat those of Step; changing one without the other hides a digit in
  // flight or draws one that has stopped.
  const bool all = playing || (m_abDigit[DIGIT_UNITS] && n < 20);
  const bool upper = all || (m_abDigit[DIGIT_TENS] && n > 8 && n < 27);
  const bool hundreds = upper || (m_abDigit[DIGIT_HUNDREDS] && n > 16 && n < kLastStep);
  const bool shown[3] = {hundreds, upper, all};
  for (int d = 0; d < 3; ++d)
    if (shown[d]) m_bmpDigit[d].Draw();
  // Drawn after the digits, so the animation lies over them.
  if (playing) m_flicAttribute.Draw();
  return 0;
}

void CFortunetellingDialog::OnLButtonDown(UINT*, POINT* pPoint) {
  if (m_bGreeting) {
    // m_bArmed tells the two greetings apart. Before an answer a press uncovers the question;
    // after it the press ends the dialog. The lines below still run then, but Choose has disabled
    // the rows and scrolling, so no button comes back.
    if (m_bArmed) {
      if (g_pMainProc) g_pMainProc->UpdateStatus();
      EndDialog(0);
    }
    m_bGreeting = 0;
    ShowRows(true);
    AddDirtyRect(nullptr);
    return;
  }
  if (!pPoint) return;
  for (int i = 0; i < m_nRows; ++i)
    if (m_aRow[i].bEnabled && FortuneInside(m_aRow[i].rcHit, *pPoint)) {
      Choose(i);
      return;
    }
}

void CFortunetellingDialog::OnLButtonUp(UINT*, POINT*) {
  // The answer takes effect on a release, once the 500 ms of the arming timer have passed. Apply
  // sets m_bRunning, so a second release does not add the changes again.
  if (m_bArmed && !m_bRunning) Apply();
}

void CFortunetellingDialog::OnMouseMove(UINT*, POINT* pPoint) {
  if (!pPoint) return;
  for (int i = 0; i < m_nRows; ++i) {
    Row& row = m_aRow[i];
    if (row.bEnabled)
      row.text.SetTextColor(FortuneInside(row.rcHit, *pPoint) ? kFortuneQuestionColour : kFortuneAnswerColour);
  }
}

void CFortunetellingDialog::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  // Ids below 800 are row numbers, so the two scroll ids have to be 800 or more to reach their
  // branches.
  if (id < 800) {
    if (id < m_nRows && m_aRow[id].bEnabled) Choose(id);
  } else if (id == kScrollDown) {
    // The limit is tested before the move, so the last step can pass it: a bottom of 400 goes to
    // 380, 360 and 340, then stops. Scrolling up takes the same steps of 20 and so ends exactly at
    // m_nBottom.
    if (m_nScrolledBottom > kFortuneScrollLimit) MoveContent(-kFortuneScrollStep);
  } else if (id == kScrollUp) {
    if (m_nScrolledBottom < m_nBottom) MoveContent(kFortuneScrollStep);
  }
}

// Labels, buttons and hit rectangles move by the same amount; a rectangle left behind would take
// clicks meant for another answer.
void CFortunetellingDialog::MoveContent(int dy) {
  for (C_DXStaticText* t : {&m_txtQuestion, &m_txtSecond}) t->MoveTo(t->m_nX, t->m_nY + dy, TRUE);
  for (int i = 0; i < m_nRows; ++i) {
    Row& row = m_aRow[i];
    row.button.MoveTo(row.button.m_nX, row.button.m_nY + dy, TRUE);
    row.text.MoveTo(row.text.m_nX, row.text.m_nY + dy, TRUE);
    row.rcHit.top += dy;
    row.rcHit.bottom += dy;
  }
  m_nScrolledBottom += dy;
}

// Reached from a row's button and from a click on its text; m_bAnswered lets only the first choice
// count. The reply replaces the question at the top of the text area, wherever the content had
// been scrolled to.
void CFortunetellingDialog::Choose(int i) {
  if (m_bAnswered || i < 0 || i >= m_nRows) return;
  for (int r = 0; r < m_nRows; ++r) m_aRow[r].bEnabled = 0;
  m_bScroll = 0;
  ShowRows(false);
  m_txtSecond.SetText("");
  const CQuesBData& q = *g_apQuesBData[static_cast<std::size_t>(m_nQuestion)];
  const std::string& reply = q.m_aAnswer[static_cast<std::size_t>(i)]->m_strText2;
  FortuneText(m_txtQuestion, reply, kFortuneTextWidth, kFortuneTextHeight, kTextArea.left, kTextArea.top, this,
              kFortuneQuestionColour);
  // Apply reads the chosen row later to find the answer's values.
  m_nChosen = i;
  m_bAnswered = 1;
  m_tmArming.Resume();
  AddDirtyRect(nullptr);
}

void CFortunetellingDialog::OnTimer(UINT* pTimerID) {
  if (!pTimerID) return;
  if (*pTimerID == kArmingTimer)
    m_bArmed = 1;
  else if (*pTimerID == kStepTimer)
    Step();
}

// Changes the player's attributes at once, while the number displays still show the old values;
// Step refreshes each one when its digits have flown. Choose must have run before, as m_nChosen is
// used as an index without a test.
void CFortunetellingDialog::Apply() {
  m_bRunning = 1;
  m_tmStep.Resume();
  const CQuesBDataAnsw& answer =
      *g_apQuesBData[static_cast<std::size_t>(m_nQuestion)]->m_aAnswer[static_cast<std::size_t>(m_nChosen)];
  // A raise wins over a lower; the fifth pair (money) is not read here.
  for (int a = 0; a < ATTR_COUNT; ++a) {
    // Pair p has its raise at 2p and its lower at 2p + 1. Intelligence has pair 1 and reads values
    // 2 and 3; stamina has pair 0 and reads 0 and 1. A pair of 5 and 3 gives +5, a pair of 0 and 3
    // gives -3.
    const int raise = FortuneValue(answer, 2 * kFortunePair[a]);
    const int lower = FortuneValue(answer, 2 * kFortunePair[a] + 1);
    Change& c = m_aChange[a];
    c = raise ? Change{1, 1, raise} : lower ? Change{1, 0, lower} : Change{};
  }
  // The delta is taken in a wider type: the negation of the lowest int has no int.
  auto delta = [this](int a) {
    const Change& c = m_aChange[a];
    return FortuneClampToInt(c.bGain ? 0LL + c.nAmount : 0LL - c.nAmount);
  };
  if (m_aChange[ATTR_INTELLIGENCE].bChange) g_MainNpc.AddIntelligence(delta(ATTR_INTELLIGENCE));
  if (m_aChange[ATTR_CHARM].bChange) g_MainNpc.AddCharm(delta(ATTR_CHARM));
  if (m_aChange[ATTR_STAMINA].bChange) g_MainNpc.AddStamina(delta(ATTR_STAMINA));
  if (m_aChange[ATTR_REPUTATION].bChange) g_MainNpc.AddReputation(delta(ATTR_REPUTATION));
  // An answer that changes nothing goes straight back to the greeting text. m_bArmed is already
  // set, so the next press closes the dialog.
  if (!StartNextAnimation(0)) {
    m_tmStep.Pause();
    m_bGreeting = 1;
    m_txtGreeting.SetText(m_strGreeting.c_str());
    AddDirtyRect(nullptr);
  }
}

// Starts the first changed attribute at or after the given index and skips the unchanged ones.
// False means that none is left, with m_nCurrent back at -1.
bool CFortunetellingDialog::StartNextAnimation(int from) {
  for (int a = from; a < ATTR_COUNT; ++a)
    if (m_aChange[a].bChange) {
      StartAnimation(a);
      return true;
    }
  m_nCurrent = -1;
  return false;
}

// 345 splits into 3, 4 and 5. 1234 shows as 9, 3 and 4, because only the hundreds are capped; the
// player still gets the full amount.
void CFortunetellingDialog::SplitDigits(int amount, int digits[3]) {
  // No picture exists for a hundreds digit above 9: amounts from 1000 on show 9.
  digits[DIGIT_HUNDREDS] = std::min(amount / 100, 9);
  digits[DIGIT_TENS] = (amount % 100) / 10;
  digits[DIGIT_UNITS] = amount % 10;
}

// Expects the m_abDigit flags at 0, as Create and Step leave them; a flag still set from an
// earlier attribute would load leading zeros.
void CFortunetellingDialog::StartAnimation(int attr) {
  const Change& c = m_aChange[attr];
  const FortuneAttribute& place = kFortuneAttributes[attr];
  m_nCurrent = attr;
  m_abAnimating[attr] = 1;
  m_nStep = 0;
  int digits[3];
  SplitDigits(c.nAmount, digits);
  const int y = c.bGain ? kFortuneGainY : kFortuneLossY;
  auto load = [&](int d) {
    char name[32];
    std::snprintf(name, sizeof name, "A%d.bmp", digits[d]);
    // The digits stand 20 apart around the attribute's x: for 555 the hundreds are at 535, the
    // tens at 555 and the units at 575.
    m_bmpDigit[d].Create(FortuneUiPath(name).c_str(), place.x - 20 + 20 * d, y, FALSE);
    m_bmpDigit[d].SetColorKey(0, 0, TRUE);
    m_bmpDigit[d].MoveTo(place.x - 20 + 20 * d, y, FALSE);
  };
  // Each digit loaded brings in all the lower ones, so inner zeros show and leading ones do not:
  // 305 loads 3, 0 and 5, 40 loads 4 and 0, and 7 loads the units alone.
  if (digits[DIGIT_HUNDREDS] != 0) {
    std::fill(std::begin(m_abDigit), std::end(m_abDigit), 1);
    load(DIGIT_HUNDREDS);
  }
  if (m_abDigit[DIGIT_HUNDREDS] || digits[DIGIT_TENS] != 0) {
    m_abDigit[DIGIT_TENS] = m_abDigit[DIGIT_UNITS] = 1;
    load(DIGIT_TENS);
  }
  if (m_abDigit[DIGIT_TENS] || digits[DIGIT_UNITS] != 0) {
    m_abDigit[DIGIT_UNITS] = 1;
    load(DIGIT_UNITS);
  }
  // m_nAnimated counts the attributes animated so far, and is raised only after the file is
  // chosen, so 0 here means the first one.
  const char* file = c.bGain ? place.up : m_nAnimated == 0 ? place.downFirst : place.downLater;
  ++m_nAnimated;
  m_flicAttribute.Create(0, this, place.x, kFortuneAnimationY);
  if (m_flicAttribute.Load(FortuneUiPath(file).c_str(), FALSE))
    m_flicAttribute.MoveTo(place.x, kFortuneAnimationY, FALSE);
  m_flicAttribute.SetPlayFlags(0);
  // Cuts the delay to about six tenths, dividing first: 100 becomes 60, and 55 becomes 30.
  m_flicAttribute.SetFrameDelay((m_flicAttribute.GetFrameDelay() / 10) * 6);
  m_flicAttribute.SetFrame(0);
  m_flicAttribute.Play();
  AddDirtyRect(nullptr);
}

// One tick of the flight. The units leave first, the tens from step 9 and the hundreds from step
// 17, each faster with every step; at kLastStep the attribute is finished and the next one starts.
void CFortunetellingDialog::Step() {
  if (m_nCurrent < 0) return;
  const int n = ++m_nStep;
  const int dir = m_aChange[m_nCurrent].bGain ? -1 : 1;
  auto move = [this](int d, int dy) {
    C_DXBitmap& b = m_bmpDigit[d];
    b.MoveTo(b.m_nX, b.m_nY + dy, TRUE);
  };
  if (n < 20) move(DIGIT_UNITS, dir * 2 * n);
  // The sign inside makes gains move faster than losses: at step 9 the tens go up by 26 (18 + 8)
  // but down by 10 (18 - 8).
  if (n > 8 && n < 27) move(DIGIT_TENS, dir * (2 * n - dir * 8));
  if (n > 16 && n < kLastStep) move(DIGIT_HUNDREDS, dir * (2 * n - dir * 16));
  AddDirtyRect(nullptr);
  if (n < kLastStep) return;
  // The step count and digit flags are cleared before the next attribute starts, so that its
  // amount alone decides which digits load.
  m_nStep = 0;
  std::fill(std::begin(m_abDigit), std::end(m_abDigit), 0);
  m_abAnimating[m_nCurrent] = 0;
  ShowNumber(m_nCurrent);
  // Searching from the next index keeps an attribute from being animated twice. When none is left,
  // the closing text takes the greeting's place and waits for the press that ends the dialog.
  if (!StartNextAnimation(m_nCurrent + 1)) {
    m_tmStep.Pause();
    m_bGreeting = 1;
    m_txtGreeting.SetText(LoadResString(kFortuneClosingText).c_str());
  }
}
