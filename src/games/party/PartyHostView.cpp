/*
 * Passes a game's spoken lines to a window that shows them one at a time. Lines enter a queue;
 * ShowFront takes the first, fills the bubble and starts the line timer, and the timer's callback
 * shows the next line or hides the bubble. The number kept in m_nCurrentLine decides how the next
 * line follows and which callback runs at the end.
 */
#include "games/party/PartyHostView.h"

// ---------------------------------------------------------------------------
// PartyHost

void PartyHost::Say(int number, const std::string& text) {
  if (m_pSay) (*m_pSay)(number, text);
}

// ---------------------------------------------------------------------------
// PartyHostView

BOOL PartyHostView::Create(int id, C_BaseWnd* notify, int x, int y, PartyHost* host) {
  C_DXDialog::Create(id, notify, x, y);
  if (host) host->SetSayHandler(this, &PartyHostView::AddLine);
  m_Host.Create(0, this, x, y);
  m_Host.Load("data\\fngame\\main\\zhuchi.tgl", FALSE);
  m_Host.SetPlayFlags(IMAGELIST_LOOP);
  m_Host.Play();
  AddChild(&m_Host, FALSE);
  m_Bubble.Create(0, this, x - 160, y + 20);
  m_Bubble.Load("data\\fngame\\main\\kuang2.tgl", FALSE);
  m_Bubble.Show(FALSE);
  m_Bubble.Play();
  AddChild(&m_Bubble, FALSE);
  m_Text.Create("", 170, 110, x - 113, y + m_TextPlace.dy, 0, m_TextPlace.notifiesView ? this : nullptr);
  m_Text.SetTextColor(RGB(0, 0, 0));
  m_Text.SetFont("Arial", 400, 16, 0);
  m_Text.SetLineSpace(3);
  m_Text.Show(FALSE);
  AddChild(&m_Text, FALSE);
  return 1;
}

BOOL PartyHostView::MoveTo(int x, int y, BOOL bRedraw) {
  C_DXDialog::MoveTo(x, y, bRedraw);
  m_Host.MoveTo(x, y, bRedraw);
  return 1;
}

void PartyHostView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_LineTimer.Update(static_cast<unsigned>(*pElapsedMs));
}

bool PartyHostView::AddLine(int number, std::string text) {
  QueueLine(number, std::move(text));
  ShowNextIfIdle();
  return true;
}

void PartyHostView::ShowFront(unsigned ms) {
  // The queue must not be empty here; both callers check that first.
  std::pair<int, std::string> line = std::move(m_Lines.front());
  m_Lines.pop_front();
  m_LineTimer.Set(ms, false, this, &PartyHostView::OnLineTimer, true);
  m_Text.SetText(line.second.c_str());
  m_nCurrentLine = line.first;
  m_Bubble.Show(TRUE);
  m_Text.Show(TRUE);
}

void PartyHostView::ShowNextIfIdle() {
  if (m_LineTimer.IsEnabled() || m_Lines.empty()) return;
  ShowFront(IsClosing(m_Lines.front().first) ? 4000 : 2000);
}

int PartyHostView::ShowNext() {
  // Unlike ShowNextIfIdle this does not look at the timer, so a call while a line is on show
  // replaces that line early.
  if (m_Lines.empty()) return 0;
  ShowFront(m_Lines.front().first == m_Numbers.introLast ? 2000 : 5000);
  return 1;
}

int PartyHostView::OnLineTimer(unsigned, unsigned) {
  // With the eating contest's numbers, 597 to 600 each follow a quick line and get 5000 ms, while
  // 601 follows 600, which is not quick, and gets 2000 ms. The callbacks are reached only with an
  // empty queue, so a line waiting behind introLast or a closing line keeps that callback from
  // running.
  if (!m_Lines.empty()) {
    if (m_nCurrentLine >= m_Numbers.quickFirst && m_nCurrentLine <= m_Numbers.quickLast)
      ShowNext();
    else
      ShowNextIfIdle();
    return 1;
  }
  m_Bubble.Show(FALSE);
  m_Text.Show(FALSE);
  // The callbacks may end the game and so this view's owner.
  if (m_nCurrentLine == m_Numbers.introLast) {
    if (m_pAfterIntro) (*m_pAfterIntro)();
  } else if (IsClosing(m_nCurrentLine)) {
    if (m_pAfterClosing) (*m_pAfterClosing)();
  }
  // No member is read once a callback has run, because the view may be gone by then.
  return 1;
}
