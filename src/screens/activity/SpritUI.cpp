/*
 * Runs a visit with a single question: a greeting, the question with its answers, the reply to the
 * chosen answer, and then the changes to the player's properties. The constructor draws greeting
 * and question, Create builds the widgets, and LayOut stacks the texts by their measured heights.
 * A press removes the greeting, a choice puts the reply in the question's place, and a later
 * button release starts RunResult, which plays the changes in a nested modal run. They come back
 * as messages to WindowProc, and ApplyChange then alters the global player data.
 */
#include "screens/activity/SpritUI.h"

#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/QuestionBank.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"
#include "screens/activity/FortunetellingDialog.h"
#include "screens/common/PlayPropertyAnimation.h"

namespace {

constexpr const char* kSpritFolder = "uidata\\pvd\\sprit\\";
constexpr const char* kSpritTeller = "uidata\\pvd\\role_bmp\\zhanpu0002.bmp";
constexpr const char* kSpritOption = "uidata\\pvd\\predict_ui\\xuanxinag.bmp";
constexpr const char* kSpritDigits = "uidata\\pvd\\train_grid\\221.bmp";
constexpr const char* kSpritHoverSound = "sound\\suanming02.wav";
constexpr const char* kSpritClickSound = "sound\\suanming01.wav";
constexpr UINT kSpritFirstGreeting = 131;
constexpr UINT kSpritLastGreeting = 135;
constexpr int kSpritTextX = 326, kSpritTextY = 203;
constexpr int kSpritTextWidth = 370, kSpritTextHeight = 240;
constexpr int kSpritAnswerX = 346;
constexpr int kSpritAnswerWidth = 350, kSpritAnswerHeight = 100;
constexpr int kSpritScrollStep = 20;

// The order the changes play in, with the pair of the bank's values each reads:
// pairs are stored reputation, intelligence, charm, stamina, money.
struct SpritChange {
  unsigned kind;
  int pair;
};
constexpr SpritChange kSpritChanges[] = {
    {PROPERTY_ANI_INTELLIGENCE, 1}, {PROPERTY_ANI_CHARM, 2}, {PROPERTY_ANI_REPUTATION, 0},
    {PROPERTY_ANI_STAMINA, 3},      {PROPERTY_ANI_MONEY, 4},
};

bool SpritInside(const RECT& r, const POINT& p) {
  // The right and bottom edges lie outside, so two rectangles that touch do not both claim a
  // point.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A text of the screen: Arial 12, 3 pixels between lines, clipped to the text
// area. Answers the size it takes: the measured width, and the measured height h
// plus (h / 15) x 3 for the line spacing.
SIZE SpritText(C_DXStaticText& text, C_BaseWnd* notify, const std::string& s, int x, int y, int width, int height,
               COLORREF colour) {
  text.Create(s.c_str(), width, height, x, y, 0, notify);
  text.SetFont("Arial", 400, 12, 0);
  text.SetTextColor(colour);
  // Top-left: the texts are stacked by their measured heights.
  text.SetAlign(0);
  const RECT& area = C_Sprit_UI::kTextArea;
  text.SetClipRect(area.left, area.top, area.right, area.bottom);
  // Measured without line spacing, because the spacing is added by the formula below. A measured
  // height of 45 gives 45 + 45 / 15 * 3 = 54; a height of 40 gives 46, since the division drops
  // the rest.
  text.SetLineSpace(0);
  const SIZE measured = text.CalcTextSize(s.c_str(), width, height);
  text.SetLineSpace(3);
  return SIZE{measured.cx, measured.cy + measured.cy / 15 * 3};
}

void SpritNumber(CBitmapNumber& number, int x, int y, int width, int height) {
  number.LoadDigits(kSpritDigits);
  number.m_nWidth = width;
  number.m_nHeight = height;
  number.SetAlign(4);
  number.MoveTo(x, y, FALSE);
}

// Nobody waits for their end: no notify window.
void SpritSound(C_DXSoundBuffer& sound, const char* file) {
  sound.Init(0, &g_DXSound, nullptr);
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

}  // namespace

C_Sprit_UI::C_Sprit_UI() {
  const bool first = g_MainNpc.m_nSpiritVisits == 0;
  // Later visits draw from 135 - 0 to 135 - 4, that is 131 to 135, so the first greeting can come
  // up again.
  m_nGreetingString = first ? kSpritFirstGreeting : kSpritLastGreeting - static_cast<UINT>(plat::rand() % 5);
  // Raised only after the test above, or the first visit would not be recognised. It counts the
  // construction, even if Create then returns 0.
  g_MainNpc.m_nSpiritVisits += 1;
  m_bGreeting = true;
  m_nQuestion = PickQuestion();
}

C_Sprit_UI::~C_Sprit_UI() = default;

// The older fortune teller asks from the same pool with the same draw.
int C_Sprit_UI::PickQuestion() { return CFortunetellingDialog::PickQuestion(); }

BOOL C_Sprit_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bCreated = 0;
  // LayOut, Choose and RunResult index the bank without testing again, so they rely on this check.
  // On failure m_bCreated stays 0 and no widget has been built.
  if (m_nQuestion < 0 || m_nQuestion >= static_cast<int>(g_apQuesBData.size()) ||
      !g_apQuesBData[static_cast<std::size_t>(m_nQuestion)])
    return 0;
  // A question without an answer could never be left: the screen has no other exit.
  if (g_apQuesBData[static_cast<std::size_t>(m_nQuestion)]->m_aAnswer.empty()) {
    char line[96];
    std::snprintf(line, sizeof line, "C_Sprit_UI::Create: question %d has no answer", m_nQuestion);
    WriteRunLogLine(line);
    return 0;
  }
  LoadBackground(std::string(kSpritFolder) + "JM-ditu.bmp");
  m_bmpTeller.Create(kSpritTeller, 26, 115, FALSE);
  m_bmpTeller.SetColorKey(0, 0, TRUE);
  m_tgaFrame.Create(0, this, 310, 187);
  m_tgaFrame.Load((std::string(kSpritFolder) + "zimu.tgl").c_str(), FALSE);
  m_tgaFrame.MoveTo(310, 187, FALSE);
  m_btnUp.CreateButton(ID_SCROLL_UP, this, 710, 388, (std::string(kSpritFolder) + "up-icon.tgl").c_str(), FALSE);
  m_btnDown.CreateButton(ID_SCROLL_DOWN, this, 718, 426, (std::string(kSpritFolder) + "down-icon.tgl").c_str(), FALSE);
  SpritNumber(m_numReputation, 351, 27, 68, 15);
  SpritNumber(m_numStamina, 443, 47, 60, 17);
  SpritNumber(m_numIntelligence, 554, 25, 60, 17);
  SpritNumber(m_numCharm, 641, 45, 60, 17);
  SpritNumber(m_numMoney, 730, 27, 60, 17);
  RefreshNumbers();
  SpritText(m_txtGreeting, this, LoadResString(m_nGreetingString), kSpritTextX, kSpritTextY, kSpritTextWidth,
            kSpritTextHeight, kTextColour);
  LayOut();
  SpritSound(m_sndHover, kSpritHoverSound);
  SpritSound(m_sndClick, kSpritClickSound);
  CUIDialog::Create(id, notify, x, y);
  // Created with this dialog as its notify window, which is how the changes it shows reach
  // WindowProc.
  m_pAnimation = std::make_unique<C_PlayPropertyAnimation>();
  m_pAnimation->Create(0, this, 0, 0);
  m_bCreated = 1;
  AddDirtyRect(nullptr);
  return 1;
}

void C_Sprit_UI::LayOut() {
  const CQuesBData& q = *g_apQuesBData[static_cast<std::size_t>(m_nQuestion)];
  const int h1 = SpritText(m_txtQuestion, this, q.m_strText1, kSpritTextX, kSpritTextY, kSpritTextWidth,
                           kSpritTextHeight, kTextColour)
                     .cy;
  const int h2 =
      SpritText(m_txtSecond, this, q.m_strText2, kSpritTextX, 215 + h1, kSpritTextWidth, kSpritTextHeight, kTextColour)
          .cy;
  // The rows past the 20th are left out.
  m_nAnswers = static_cast<int>(std::min<std::size_t>(q.m_aAnswer.size(), kMaxAnswers));
  // Gaps of 12 pixels separate the blocks: with h1 = 54 and h2 = 18 the second text starts at 215
  // + 54 = 269 and ends at 287, and the answers start at 299.
  int y = 227 + h1 + h2;
  for (int i = 0; i < m_nAnswers; ++i) {
    AnswerRow& row = m_aRow[i];
    const CQuesBDataAnsw* answer = q.m_aAnswer[static_cast<std::size_t>(i)].get();
    // The row index serves as the button's id; OnCommand uses it directly to find the row.
    row.button.CreateButton(i, this, kTextArea.left, y, kSpritOption, FALSE);
    row.button.SetColorKey(TRUE, 0, 0);
    // The option buttons have the screen's pair the other way about: hovering one
    // sounds like a press on an answer's text, pressing it like hovering that text.
    row.button.SetSelfSound(/*click*/ kSpritHoverSound, /*hover*/ kSpritClickSound);
    row.button.SetArea(&kTextArea);
    // The options stay hidden behind the greeting until ShowQuestion.
    row.button.Show(FALSE);
    // The text sits i / 3 pixels below the row's top: 0 for rows 0 to 2, 1 for rows 3 to 5. A null
    // answer keeps its row, with an empty text.
    const SIZE size = SpritText(row.text, this, answer ? answer->m_strText1 : std::string(), kSpritAnswerX, y + i / 3,
                                kSpritAnswerWidth, kSpritAnswerHeight, kAnswerColour);
    // Only as wide as the measured text, so a press to the right of a short answer does not choose
    // it.
    row.rcHit = RECT{kSpritAnswerX, y, kSpritAnswerX + size.cx, y + size.cy};
    row.bEnabled = 1;
    // One row reaching below the text area is enough to turn the scroll arrows on for the whole
    // visit.
    if (y + size.cy > kTextArea.bottom) m_bScroll = true;
    y += size.cy + 5;
  }
  // m_nBottom keeps the unscrolled end of the rows, including the 5 pixels after the last one,
  // while m_nScrolledBottom moves with them. OnCommand compares the two to know when the top is
  // reached again.
  m_nBottom = m_nScrolledBottom = y;
  m_btnUp.Show(FALSE);
  m_btnDown.Show(FALSE);
}

void C_Sprit_UI::RefreshNumbers() {
  m_numReputation.SetNumber(g_MainNpc.m_nReputation);
  m_numStamina.SetNumber(g_MainNpc.m_nStamina);
  m_numIntelligence.SetNumber(g_MainNpc.m_nIntelligence);
  m_numCharm.SetNumber(g_MainNpc.m_nCharm);
  m_numMoney.SetNumber(g_MainNpc.m_nMoney);
}

void C_Sprit_UI::ShowQuestion() {
  m_bGreeting = false;
  for (int i = 0; i < m_nAnswers; ++i) m_aRow[i].button.Show(TRUE);
  m_btnUp.Show(m_bScroll);
  m_btnDown.Show(m_bScroll);
  AddDirtyRect(nullptr);
}

// Only the part of a row inside the text area shows, and only that part answers:
// a row scrolled out of it cannot be chosen unseen.
int C_Sprit_UI::HitAnswer(const POINT& p) const {
  if (!SpritInside(kTextArea, p)) return -1;
  for (int i = 0; i < m_nAnswers; ++i)
    if (m_aRow[i].bEnabled && SpritInside(m_aRow[i].rcHit, p)) return i;
  return -1;
}

void C_Sprit_UI::Choose(int i) {
  for (int k = 0; k < m_nAnswers; ++k) {
    // Disabling all rows makes the choice final: HitAnswer, OnCommand, ProcessMouse and Draw pass
    // over a disabled row.
    m_aRow[k].bEnabled = 0;
    m_aRow[k].button.Show(FALSE);
  }
  m_btnUp.Show(FALSE);
  m_btnDown.Show(FALSE);
  m_txtSecond.SetText("");
  const CQuesBDataAnsw* answer =
      g_apQuesBData[static_cast<std::size_t>(m_nQuestion)]->m_aAnswer[static_cast<std::size_t>(i)].get();
  // The question's widget is reused for the reply. It goes back to the top because scrolling may
  // have moved it.
  m_txtQuestion.MoveTo(kSpritTextX, kSpritTextY, FALSE);
  m_txtQuestion.SetSize(kSpritTextWidth, kSpritTextHeight);
  m_txtQuestion.SetText(answer ? answer->m_strText2.c_str() : "");
  // From here on OnMouseMove does nothing, and RunResult reads the answer by this index.
  m_nChosen = i;
  AddDirtyRect(nullptr);
}

void C_Sprit_UI::RunResult() {
  // Disarmed before the nested run, so that the next release cannot enter RunResult again.
  m_bResultArmed = false;
  const CQuesBDataAnsw* answer =
      g_apQuesBData[static_cast<std::size_t>(m_nQuestion)]->m_aAnswer[static_cast<std::size_t>(m_nChosen)].get();
  if (answer) {
    const int* values = answer->m_Values.m_anValue;
    for (const SpritChange& c : kSpritChanges) {
      // Each pair holds the raise first and the reduction second: charm is pair 2 and reads values
      // 4 and 5. If both are set only the raise is played.
      const int raise = values[2 * c.pair], lower = values[2 * c.pair + 1];
      if (raise != 0)
        m_pAnimation->AddProperty(c.kind, 1, raise);
      else if (lower != 0)
        m_pAnimation->AddProperty(c.kind, 0, lower);
    }
  }
  m_pAnimation->DoModal();
  EndDialog(0);
  // Comes after the modal run, because the player's values change while that run is going on.
  if (g_pMainProc) g_pMainProc->UpdateStatus();
  AddDirtyRect(nullptr);
}

void C_Sprit_UI::ApplyChange(unsigned kind, int amount, int up) {
  // The amount comes without a sign and `up` supplies it: 5 with up = 0 becomes -5.
  const int change = up ? amount : -amount;
  switch (kind) {
    case PROPERTY_ANI_REPUTATION: g_MainNpc.AddReputation(change); break;
    case PROPERTY_ANI_CHARM: g_MainNpc.AddCharm(change); break;
    case PROPERTY_ANI_INTELLIGENCE: g_MainNpc.AddIntelligence(change); break;
    case PROPERTY_ANI_STAMINA: g_MainNpc.AddStamina(change); break;
    case PROPERTY_ANI_MONEY: g_MainNpc.AddMoney(change); break;
    // An unknown kind changes nothing, so the numbers are not refreshed.
    default: return;
  }
  RefreshNumbers();
  AddDirtyRect(nullptr);
}

BOOL C_Sprit_UI::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_PROPERTY_SHOWN) {
    const auto w = static_cast<DWORD>(*pW);
    // The high word carries the kind, the low word the amount and lParam the direction. An amount
    // of 300 with lParam 0 lowers the property by 300; the low word limits one change to 65535.
    ApplyChange(HIWORD(w), LOWORD(w), *pL != 0);
    return 1;
  }
  return CDXDialog::WindowProc(pMsg, pW, pL);
}

void C_Sprit_UI::Scroll(int dy) {
  m_txtQuestion.MoveTo(m_txtQuestion.GetX(), m_txtQuestion.GetY() + dy, FALSE);
  m_txtSecond.MoveTo(m_txtSecond.GetX(), m_txtSecond.GetY() + dy, FALSE);
  for (int i = 0; i < m_nAnswers; ++i) {
    AnswerRow& row = m_aRow[i];
    row.button.MoveTo(row.button.GetX(), row.button.GetY() + dy, FALSE);
    row.text.MoveTo(row.text.GetX(), row.text.GetY() + dy, FALSE);
    // The hit rectangle must move with the button and text, or presses and hovering would answer
    // at the old place.
    row.rcHit.top += dy;
    row.rcHit.bottom += dy;
  }
  m_nScrolledBottom += dy;
  AddDirtyRect(nullptr);
}

void C_Sprit_UI::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id == ID_SCROLL_DOWN) {
    // Tested before the step, so the last one can carry the end of the rows up to 19 pixels above
    // the area's lower edge.
    if (m_nScrolledBottom > kTextArea.bottom) Scroll(-kSpritScrollStep);
  } else if (id == ID_SCROLL_UP) {
    // Steps up and down have the same size, so scrolling back stops exactly at the original
    // layout.
    if (m_nScrolledBottom < m_nBottom) Scroll(kSpritScrollStep);
  } else if (id >= 0 && id < m_nAnswers && m_aRow[id].bEnabled) {
    Choose(id);
    // A choice by option button arms the result at once, and the next release handled by
    // OnLButtonUp runs it.
    m_bResultArmed = true;
  }
}

void C_Sprit_UI::OnLButtonDown(UINT*, POINT* pPoint) {
  if (m_bGreeting) {
    ShowQuestion();
    return;
  }
  if (!pPoint) return;
  const int hit = HitAnswer(*pPoint);
  if (hit < 0) return;
  Choose(hit);
  m_sndClick.Play(FALSE, FALSE);
  // A press on the text only notes the choice. Its own release must not run the result, or the
  // reply would vanish before it could be read.
  m_bAnswered = true;
}

void C_Sprit_UI::OnLButtonUp(UINT*, POINT*) {
  // The armed state is tested first because m_bAnswered stays set: after a press on an answer's
  // text the first release arms the result and the second runs it.
  if (m_bResultArmed)
    RunResult();
  else if (m_bAnswered)
    m_bResultArmed = true;
}

void C_Sprit_UI::OnMouseMove(UINT*, POINT* pPoint) {
  if (m_bGreeting || m_nChosen >= 0 || !pPoint) return;
  for (int i = 0; i < m_nAnswers; ++i) {
    AnswerRow& row = m_aRow[i];
    if (!row.bEnabled) continue;
    const bool inside = SpritInside(row.rcHit, *pPoint) && SpritInside(kTextArea, *pPoint);
    // Acts only when the pointer crosses a row's edge, so the sound plays once per entry and not
    // on every move.
    if (inside == row.bHover) continue;
    row.bHover = inside;
    row.text.SetTextColor(inside ? kTextColour : kAnswerColour);
    if (inside) m_sndHover.Play(FALSE, FALSE);
    row.text.Invalidate();
  }
}

void C_Sprit_UI::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_tgaFrame.Update(pElapsedMs);
  for (int i = 0; i < m_nAnswers; ++i) m_aRow[i].button.Update(pElapsedMs);
  m_btnUp.Update(pElapsedMs);
  m_btnDown.Update(pElapsedMs);
}

// Only the option buttons take the mouse, and the arrows once the question shows.
// The press that takes the greeting away does only that: the buttons it shows do
// not take it as well.
void C_Sprit_UI::ProcessMouse() {
  // Read before the base call, since that call can lead to OnLButtonDown, which clears
  // m_bGreeting.
  const bool greeting = m_bGreeting;
  CDXDialog::ProcessMouse();
  if (greeting) return;
  for (int i = 0; i < m_nAnswers; ++i) {
    if (m_bEndModal || !m_bVisible) return;  // the result ended the screen
    // Tested anew for each row: a button's command can reach Choose, which disables the rows still
    // to come in this loop.
    if (m_aRow[i].bEnabled) m_aRow[i].button.ProcessMouse();
  }
  if (m_bEndModal || m_bGreeting || !m_bScroll) return;
  m_btnUp.ProcessMouse();
  m_btnDown.ProcessMouse();
}

int C_Sprit_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_bmpTeller.Draw();
  m_tgaFrame.Draw();
  for (CBitmapNumber* n : {&m_numReputation, &m_numStamina, &m_numIntelligence, &m_numCharm, &m_numMoney}) n->Draw();
  if (m_bGreeting) {
    m_txtGreeting.Draw();
    return 0;
  }
  // After a choice this widget holds the reply, the second text is empty and the disabled rows
  // below are skipped, so the reply stands alone.
  m_txtQuestion.Draw();
  m_txtSecond.Draw();
  for (int i = 0; i < m_nAnswers; ++i) {
    if (!m_aRow[i].bEnabled) continue;
    m_aRow[i].button.Draw();
    m_aRow[i].text.Draw();
  }
  if (m_bScroll) {
    m_btnUp.Draw();
    m_btnDown.Draw();
  }
  return 0;
}
