/*
 * Drives the event pools from a timer and shows each fired event as a row of text.
 * ShowTestEventDlg loads the template, builds the dialog and blocks in DoModal; Update feeds the
 * timer, OnTimer turns an unpaused tick into PlayTurn, and the pools get a callback that ends in
 * AddRow. The rows live in m_aRow, and ShowRows rebuilds the one text widget from them and
 * m_nScroll, so a change to either shows only after ShowRows.
 */
#include "event/TestEventDlg.h"

#include <algorithm>
#include <memory>

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "engine/WndWatch.h"
#include "event/CommandRunner.h"
#include "data/EventPool.h"
#include "data/GameEvent.h"

namespace {

constexpr int kTestEventRowPixels = 20;
constexpr int kTestEventColumnChars = 10;  // a column of 70 pixels

// Pads the first column to 10 characters, or to one more than its length when it has 10 or more,
// so a space stands between the columns: "Number" gets 4 spaces, "BeginTestEvent" with 14 letters
// gets 1.
std::string TestEventColumns(const std::string& first, const std::string& second) {
  std::string row = first;
  row.resize(std::max<std::size_t>(row.size() + 1, kTestEventColumnChars), ' ');
  return row + second;
}

}  // namespace

BOOL CTestEventDlg::CreateFromTemplate(const plat::DialogTemplate& t) {
  if (!CResDialog::CreateFromTemplate(t)) return FALSE;
  for (const plat::DialogItem& item : t.items) {
    if (static_cast<int>(item.id) != kListId) continue;
    const int x = m_nX + UnitsToX(item.x), y = m_nY + UnitsToY(item.y);
    m_rcList = RECT{x, y, x + UnitsToX(item.cx), y + UnitsToY(item.cy)};
  }
  if (IsRectEmpty(&m_rcList)) m_rcList = RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
  m_List.Create("", m_rcList.right - m_rcList.left, m_rcList.bottom - m_rcList.top, m_rcList.left, m_rcList.top,
                kListId, this);
  m_List.SetTextColor(RGB(0, 0, 0));
  m_List.SetTransparent(TRUE);
  AddChild(&m_List, FALSE);
  m_aRow.clear();
  m_aRow.emplace_back("BeginTestEvent", "");
  m_nScroll = 0;
  m_bPause = FALSE;
  m_Timer.Create(kTimerId, this, kTickMs, TRUE);
  ShowRows();
  return TRUE;
}

int CTestEventDlg::VisibleRows() const {
  // One row's height goes to the heads: 200 pixels hold 10 rows of 20, which leaves 9. The result
  // is at least 1 however low the list is.
  return std::max(1, (m_rcList.bottom - m_rcList.top) / kTestEventRowPixels - 1);
}

// The heads, then the rows that the scrolling leaves in view.
void CTestEventDlg::ShowRows() {
  const int visible = VisibleRows();
  const std::size_t first = std::min(m_aRow.size(), static_cast<std::size_t>(m_nScroll / kTestEventRowPixels));
  std::string text = TestEventColumns("Number", "Introduce");
  for (std::size_t i = first; i < m_aRow.size() && i < first + static_cast<std::size_t>(visible); ++i) {
    text += '\n';
    text += TestEventColumns(m_aRow[i].first, m_aRow[i].second);
  }
  m_List.SetText(text.c_str());
}

void CTestEventDlg::AddRow(const CGameEvent& event) {
  m_aRow.emplace_back(event.m_strName, event.m_strIntroduce);
  // A list scrolls no further than its last row at the bottom: while the rows fit,
  // the first stays in view.
  const int hidden = std::max(0, static_cast<int>(m_aRow.size()) - VisibleRows());
  // With 9 visible rows, the tenth row makes hidden 1 and the scroll 20, so ShowRows starts at
  // index 1.
  m_nScroll = std::min(m_nScroll + kTestEventRowPixels, hidden * kTestEventRowPixels);
  ShowRows();
}

void CTestEventDlg::Update(int* pElapsedMs) {
  CResDialog::Update(pElapsedMs);
  m_Timer.Update(pElapsedMs);
}

void CTestEventDlg::OnTimer(UINT* pTimerID) {
  // The timer runs on during a pause and its ticks are dropped, so resuming makes up no missed
  // turns.
  if (pTimerID && *pTimerID == kTimerId && !m_bPause) PlayTurn();
}

void CTestEventDlg::PlayTurn() {
  const CEventPool::FiredForTest addRow = [this](const CGameEvent& event) { AddRow(event); };
  for (int type = 0; type < kSquareTypes; ++type) {
    g_AllEventPool.TriggerEventForTest(4, addRow);
    g_MainNpc.m_nCurGridType = type;
    // The type is set first, so both -1 calls run with it; the second is made only when the first
    // returns false.
    if (!g_PassEventPool.TriggerEventForTest(-1, addRow)) g_AllEventPool.TriggerEventForTest(-1, addRow);
  }
  ++g_MainNpc.m_nBout;
  CheckGameEnd();
}

void CTestEventDlg::OnItemCommand(int id) {
  switch (id) {
    case kPauseId:
      m_bPause = TRUE;
      break;
    case kResumeId:
      m_bPause = FALSE;
      break;
    default:
      m_Timer.Stop();
      CResDialog::OnItemCommand(id);
      break;
  }
}

bool ShowTestEventDlg() {
  plat::DialogTemplate t;
  if (!LoadResDialog(CTestEventDlg::kDialogId, t)) return false;
  auto dialog = std::make_unique<CTestEventDlg>();
  if (!dialog->CreateFromTemplate(t)) return false;
  dialog->DoModal();
  return true;
}
