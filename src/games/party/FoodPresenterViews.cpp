/*
 * Shows the contest host's lines in two ways. The small host queues each line and shows it in the
 * speech box under a timer, whose callback goes on to the next line or hides the box. The big host
 * builds on the party host view, gives it the contest's line numbers and registers itself with the
 * script. The script keeps one listener at a time, so the view registered last receives the lines.
 */
#include "games/party/FoodPresenterViews.h"

#include "games/party/FoodPresenter.h"

namespace {

constexpr const char* kWordsFrameFile = "data\\fngame\\delicacy\\other\\kuang.bmp";
constexpr const char* kSmallHostFile = "data\\fngame\\delicacy\\zhuchi.tgl";
constexpr POINT kSmallHostWordsAt{127, 42};
constexpr unsigned kSmallHostFrameMs = 50;

}  // namespace

// ---------------------------------------------------------------------------
// CWordsPanel

BOOL CWordsPanel::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_Frame.CreateKeyed(kWordsFrameFile, x, y);
  AddChild(&m_Frame, FALSE);
  m_Text.Create("", 184, 91, x + 81, y + 29, 0, nullptr);
  m_Text.SetTextColor(RGB(0, 0, 0));
  m_Text.SetFont("Arial", 400, 16, 0);
  m_Text.SetLineSpace(3);
  AddChild(&m_Text, FALSE);
  return 1;
}

// ---------------------------------------------------------------------------
// CPresenterView

BOOL CPresenterView::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_Words.Create(0, this, kSmallHostWordsAt.x, kSmallHostWordsAt.y);
  m_Words.Show(FALSE);
  AddChild(&m_Words, FALSE);
  m_Host.Create(0, this, x, y);
  m_Host.Load(kSmallHostFile, FALSE);
  m_Host.SetPlayFlags(IMAGELIST_LOOP);
  m_Host.SetFrameDelay(kSmallHostFrameMs);
  m_Host.Play();
  AddChild(&m_Host, FALSE);
  return 1;
}

void CPresenterView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  // The line timer gets its time here, so a line stays on show for as long as the view is not
  // updated.
  m_LineTimer.Update(static_cast<unsigned>(*pElapsedMs));
}

bool CPresenterView::OnSay(int line, std::string text) {
  m_Lines.emplace_back(line, std::move(text));
  ShowNext();
  return true;
}

void CPresenterView::ShowNext() {
  // A line on show keeps later ones waiting: a comment that comes 500 ms after another appears
  // about 1500 ms later. The timer must already count as disabled when it calls OnLineTimer, or
  // the next line would not be taken from the queue.
  if (m_LineTimer.IsEnabled() || m_Lines.empty()) return;
  std::pair<int, std::string> line = std::move(m_Lines.front());
  m_Lines.pop_front();
  const bool closing = line.first == Presenter::kLineLastOneWins || line.first == Presenter::kLineTimeUp;
  m_LineTimer.Set(closing ? kClosingMs : kLineMs, false, this, &CPresenterView::OnLineTimer, true);
  m_Words.SetText(line.second);
  m_nShown = line.first;
  m_Words.Show(TRUE);
}

int CPresenterView::OnLineTimer(unsigned, unsigned) {
  if (!m_Lines.empty())
    ShowNext();
  else
    m_Words.Show(FALSE);
  return 0;
}

// ---------------------------------------------------------------------------
// FoodPresenterView

FoodPresenterView::FoodPresenterView()
    : PartyHostView(HostLineNumbers{Presenter::kLineWelcome, Presenter::kLineRule2, Presenter::kLineStart,
                                    Presenter::kLineLastOneWins, Presenter::kLineTimeUp},
                    HostTextPlace{62, true}) {}

BOOL FoodPresenterView::Create(int id, C_BaseWnd* notify, int x, int y, Presenter* script) {
  // No host is passed to the base, which would otherwise register AddLine with it and show lines
  // as they come. OnSay only queues, so the showing has to be started by a separate call.
  PartyHostView::Create(id, notify, x, y, nullptr);
  m_pScript = script;
  if (script) script->SetListener(this, &FoodPresenterView::OnSay);
  return 1;
}
