/*
 * Builds the whole score table hidden and reveals it in steps on each modal run. OnActivate starts
 * the fade, its end shows table and portraits, and StartWait then starts the wait timer, whose
 * callback closes the dialog. AddLoser and AddResult are called between runs; the same object
 * serves the whole tournament, so crosses and bracket lines pile up from run to run. The number of
 * stored results also tells StartWait whether the final is over.
 */
#include "games/party/BJCResultDialog.h"

namespace {

// A bracket line's picture and place; the place is used as it stands, while the dim layer and the
// table shift with Create's x and y.
struct BjcLine {
  const char* file;
  int x, y;
};
// In the order of CBJCResultDialog's LINE_ values.
constexpr BjcLine kBjcLines[CBJCResultDialog::LINE_COUNT] = {
    {"data\\fngame\\baojianchui\\biao\\shang.bmp", 220, 122},
    {"data\\fngame\\baojianchui\\biao\\shang1.bmp", 379, 122},
    {"data\\fngame\\baojianchui\\biao\\xia.bmp", 134, 283},
    {"data\\fngame\\baojianchui\\biao\\xia1.bmp", 218, 283},
    {"data\\fngame\\baojianchui\\biao\\xia.bmp", 459, 283},
    {"data\\fngame\\baojianchui\\biao\\xia1.bmp", 543, 283},
};
constexpr int kBjcPortraitX[4] = {69, 225, 394, 564};
constexpr int kBjcPortraitY = 408;
constexpr const char* kBjcPortraitFile[4] = {
    "data\\fngame\\baojianchui\\biao\\player1.tgl", "data\\fngame\\baojianchui\\biao\\player2.tgl",
    "data\\fngame\\baojianchui\\biao\\player3.tgl", "data\\fngame\\baojianchui\\biao\\player4.tgl"};

}  // namespace

// ---------------------------------------------------------------------------
// CShineControl

void CShineControl::Finish() {
  if (m_pWnd) m_pWnd->Show(TRUE);
}

void CShineControl::Action() {
  // Toggles from the window's present visibility, with no phase of its own, which is why Finish
  // has to force it visible at the end.
  if (m_pWnd) m_pWnd->Show(m_pWnd->IsVisible() ? FALSE : TRUE);
}

// ---------------------------------------------------------------------------
// CBJCResultDialog

BOOL CBJCResultDialog::Create(int id, C_BaseWnd* notify, int x, int y, CBaoJianChuiGame::Lists lists,
                              CBaoJianChuiGame* game) {
  C_DXDialog::Create(id, notify, x, y);
  m_Lists = lists;
  m_pGame = game;
  m_Dim.CreateEmpty(800, 600, x, y, RGB(0, 0, 0));
  m_Dim.SetAlpha(TRUE, 20);
  AddChild(&m_Dim, FALSE);
  m_Table.CreateKeyed("data\\fngame\\baojianchui\\biao\\jifen.bmp", x + 124, y);
  m_Table.Show(FALSE);
  AddChild(&m_Table, FALSE);
  for (int i = 0; i < LINE_COUNT; ++i) {
    m_aLine[i].CreateKeyed(kBjcLines[i].file, kBjcLines[i].x, kBjcLines[i].y);
    m_aLine[i].Show(FALSE);
    AddChild(&m_aLine[i], FALSE);
  }
  for (int i = 0; i < 4; ++i) {
    m_aPortrait[i].Create(0, this, kBjcPortraitX[i], kBjcPortraitY);
    // The seat i comes from the seeding order but the picture from the contestant's id. The
    // seeding list must therefore be filled before Create; an empty seat gets id -1 and loads no
    // picture.
    const BJCJoiner* joiner = m_Lists.pSeeding && i < static_cast<int>(m_Lists.pSeeding->size())
                                  ? (*m_Lists.pSeeding)[static_cast<std::size_t>(i)]
                                  : nullptr;
    const int who = joiner ? joiner->GetID() : -1;
    if (who >= 0 && who <= 3) m_aPortrait[i].Load(kBjcPortraitFile[who], FALSE);
    m_aPortrait[i].Show(FALSE);
    AddChild(&m_aPortrait[i], FALSE);
  }
  m_Fade.Init(&m_Dim, kFadeStepMs, 0, 20);
  m_Fade.Attach(m_Fade.Observers(), MakeObserver(this, &CBJCResultDialog::OnFadeEnd), &m_Life);
  for (CShineControl& blink : m_aBlink) blink.SetTimer(500, 8);
  // Set up stopped; StartWait starts it with Reset(true).
  m_WaitTimer.Set(kWaitMs, false, this, &CBJCResultDialog::OnWaitEnd, false);
  return 1;
}

void CBJCResultDialog::OnActivate() {
  C_DXDialog::OnActivate();
  m_Fade.Start();
}

void CBJCResultDialog::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  const unsigned ms = static_cast<unsigned>(*pElapsedMs);
  // The fade, the blinks and the wait timer are not child windows, so they advance only through
  // these calls.
  m_Fade.Update(ms);
  for (CShineControl& blink : m_aBlink) blink.Update(ms);
  m_WaitTimer.Update(ms);
}

void CBJCResultDialog::AddLoser(BJCJoiner* joiner) {
  if (!m_Lists.pSeeding) return;
  const CBaoJianChuiGame::JoinerQueue& seeding = *m_Lists.pSeeding;
  for (std::size_t i = 0; i < seeding.size() && i < 4; ++i) {
    // Contestants are matched by address. The contestant at seeding index 2, for example, gets the
    // cross at x 394; one who is not in the list gets none.
    if (seeding[i] != joiner) continue;
    auto* cross = new C_DXBitmap;
    cross->CreateKeyed("data\\fngame\\baojianchui\\biao\\cha.bmp", kBjcPortraitX[i], kBjcPortraitY);
    // TRUE because the cross is allocated here; the member windows are added with FALSE.
    AddChild(cross, TRUE);
    ++m_nCrosses;
    return;
  }
}

void CBJCResultDialog::AddResult(bool leftWon) {
  m_aResult.push_back(leftWon ? 1 : 0);
  static constexpr int kBjcLineByResult[3] = {LINE_BOUT1_LEFT, LINE_BOUT2_LEFT, LINE_FINAL_LEFT};
  const std::size_t n = m_aResult.size();
  if (n > 3) return;
  // The bouts are stored in playing order, but the final's lines come first in the enum. A second
  // bout won by the right side gives n = 2, base LINE_BOUT2_LEFT = 4, plus 1 = 5,
  // LINE_BOUT2_RIGHT. This relies on each right line following its left one.
  m_aLine[kBjcLineByResult[n - 1] + (leftWon ? 0 : 1)].Show(TRUE);
}

void CBJCResultDialog::OnFadeEnd(Subject*, int) {
  m_Table.Show(TRUE);
  for (C_DXTGA& portrait : m_aPortrait) portrait.Show(TRUE);
  StartWait();
}

void CBJCResultDialog::StartWait() {
  // Three results mean the final has been played: no pair is coming, so nothing blinks and the
  // shorter wait is used.
  if (m_aResult.size() >= 3) {
    m_WaitTimer.Set(kFinalWaitMs, false, this, &CBJCResultDialog::OnWaitEnd, true);
    return;
  }
  m_WaitTimer.Reset(true);
  BlinkPair();
}

void CBJCResultDialog::BlinkPair() {
  BJCJoiner* first = nullptr;
  BJCJoiner* second = nullptr;
  // The caller must have popped the coming pair before running the table, since these two are the
  // ones that blink.
  if (m_pGame) m_pGame->GetPair(&first, &second);
  if (m_Lists.pSeeding) {
    const CBaoJianChuiGame::JoinerQueue& seeding = *m_Lists.pSeeding;
    for (std::size_t i = 0; i < seeding.size() && i < 4; ++i) {
      if (seeding[i] == first)
        m_aBlink[0].Init(&m_aPortrait[i]);
      else if (seeding[i] == second)
        m_aBlink[1].Init(&m_aPortrait[i]);
    }
  }
  for (CShineControl& blink : m_aBlink) blink.Start();
}

int CBJCResultDialog::OnWaitEnd(unsigned, unsigned) {
  EndDialog(0);
  return 1;
}
