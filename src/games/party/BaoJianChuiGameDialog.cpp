/*
 * Steers the tournament through callbacks instead of a loop. The host slides in and speaks the
 * opening, then NextBout pops a pair, runs the score table and starts the bout; OnBoutEnd puts the
 * winner back in the queue and calls NextBout again. Once no pair is left, EndTournament brings
 * the host back for the closing line, after which the prize is given and the dialog ends.
 */
#include "games/party/BaoJianChuiGameDialog.h"

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "event/PictureDialogs.h"
#include "games/party/PartyChance.h"
#include "games/party/PartyReward.h"
#include "platform/KeyCodes.h"
#include "screens/common/PlayPropertyAnimation.h"

namespace {
// Start, speaking and leaving places of the host; the height stays 240, so he only moves sideways.
constexpr POINT kBjcHostOff{-400, 240}, kBjcHostOn{300, 240}, kBjcHostGone{800, 240};
// The opening's plain lines around the line of names (656), which follows 651.
constexpr int kBjcOpeningHead[] = {650, 651};
constexpr int kBjcOpeningTail[] = {652, 653, 654};
}  // namespace

BOOL CBaoJianChuiGameDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_Background.Create(0, this, x, y);
  m_Background.Load("data\\fngame\\baojianchui\\back.flc", FALSE);
  m_Background.Play();
  AddChild(&m_Background, FALSE);
  m_Versus.CreateKeyed("data\\fngame\\baojianchui\\other\\vs.bmp", 333, 10);
  AddChild(&m_Versus, FALSE);
  m_LeftBarFrame.CreateKeyed("data\\fngame\\baojianchui\\other\\xueba.bmp", 23, 18);
  AddChild(&m_LeftBarFrame, FALSE);
  m_RightBarFrame.CreateKeyed("data\\fngame\\baojianchui\\other\\xueba.bmp", 480, 18);
  AddChild(&m_RightBarFrame, FALSE);
  m_Bout.Create(0, this, x, y);
  m_Bout.SetEndCallback(make_callback(this, &CBaoJianChuiGameDialog::OnBoutEnd));
  AddChild(&m_Bout, FALSE);
  m_HostView.Create(0, this, kBjcHostOff.x, kBjcHostOff.y, &m_Host);
  AddChild(&m_HostView, FALSE);
  m_HostIn.Init(&m_HostView, kBjcHostOff, kBjcHostOn, 500, EaseSquare);
  m_HostOut.Init(&m_HostView, kBjcHostOn, kBjcHostGone, 500, EaseSquare);
  m_HostIn.SetEndCallback(make_callback(this, &CBaoJianChuiGameDialog::OnHostArrived));
  m_HostView.SetAfterIntro(make_callback(this, &CBaoJianChuiGameDialog::OnOpeningDone));
  m_HostView.SetAfterClosing(make_callback(this, &CBaoJianChuiGameDialog::OnClosingDone));
  // Its time counts only once updates run, after the intro picture.
  m_HostIn.Start();
  m_Host.Init(&m_Bout, &m_Game);
  // Must come before the score table's Create, which reads the seeding list to choose the
  // portraits.
  m_Game.Init();
  m_ScoreTable.Create(0, this, 0, 0, m_Game.GetLists(), &m_Game);
  return 1;
}

void CBaoJianChuiGameDialog::OnActivate() {
  m_bIntroShown = 0;
  CPlayBmpDlg intro;
  intro.CreateFromBitmap(0, nullptr, "data\\fngame\\intro\\g2.bmp", 0, 0);
  intro.SetShowTime(30000);
  intro.DoModal();
  m_bIntroShown = 1;
}

void CBaoJianChuiGameDialog::Update(int* pElapsedMs) {
  if (!m_bIntroShown) return;
  C_DXDialog::Update(pElapsedMs);
  const unsigned ms = static_cast<unsigned>(*pElapsedMs);
  // The two slides are not child windows and move only when updated here.
  m_HostIn.Update(ms);
  m_HostOut.Update(ms);
}

void CBaoJianChuiGameDialog::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  // Enter is dropped here; other keys go to the bout screen and not to this dialog's base handler.
  if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) return;
  m_Bout.OnKeyDown(pKey, pRepeat, pFlags);
}

void CBaoJianChuiGameDialog::OnLButtonUp(UINT*, POINT*) { m_HostView.ShowNext(); }

void CBaoJianChuiGameDialog::OnHostArrived() {
  // The same slide serves both entrances. If the last opening line (654) is the current one, the
  // opening is over and this is the return for the closing; otherwise the opening is queued as
  // 650, 651, 656, 652, 653, 654.
  if (m_HostView.GetCurrentLine() == BJCPresenter::kLineOpeningLast) {
    m_Host.SayClosing();
    return;
  }
  for (int line : kBjcOpeningHead) m_Host.Say(line, LoadResString(static_cast<UINT>(line)));
  m_Host.Say(BJCPresenter::kLineNames, m_Host.NamesLine(BJCPresenter::kLineNames));
  for (int line : kBjcOpeningTail) m_Host.Say(line, LoadResString(static_cast<UINT>(line)));
}

void CBaoJianChuiGameDialog::OnOpeningDone() {
  m_HostOut.Start();
  NextBout();
}

void CBaoJianChuiGameDialog::NextBout() {
  // The queue 0, 1, 2, 3 gives 0 against 1, then 2 against 3, then the two winners. After the
  // final only one contestant waits, so PopPair fails and the tournament ends.
  if (!m_Game.PopPair()) {
    EndTournament();
    return;
  }
  m_Game.GetPair(&m_pFirst, &m_pSecond);
  m_ScoreTable.DoModal();
  // Two computer contestants are settled inside this call, which then runs OnBoutEnd and the
  // following NextBout before it returns. Keep it the last step.
  m_Bout.StartBout(m_pFirst, m_pSecond);
}

void CBaoJianChuiGameDialog::EndTournament() {
  m_ScoreTable.DoModal();
  m_bFinished = 1;
  m_HostIn.Start();
}

void CBaoJianChuiGameDialog::OnBoutEnd() {
  BJCJoiner* winner = m_Bout.GetWinner();
  // The winner must be queued and the result recorded before NextBout, which pops the queue and
  // shows the table.
  m_Game.Append(winner);
  m_ScoreTable.AddLoser(m_Bout.GetLoser());
  m_Game.GetPair(&m_pFirst, &m_pSecond);
  // The pair is still this bout's, as only PopPair changes it; its first contestant was passed to
  // StartBout as the left one.
  m_ScoreTable.AddResult(winner == m_pFirst);
  if (!m_bFinished) NextBout();
}

void CBaoJianChuiGameDialog::OnClosingDone() {
  const BJCJoiner* winner = m_Bout.GetWinner();
  // Id 0 is the player; a computer's victory gives no prize.
  if (winner && winner->GetID() == 0) GivePartyPrize(this, "CBaoJianChuiGameDialog");
  EndDialog(0);
}
