/*
 * Shows a friend's stored messages, building row windows for just the page on screen because
 * scrolling goes by text line, not by record. AddRecord measures a record and adds its lines to
 * the total that the bar ranges over, and Refill then builds the first page, so the order is
 * Create, records, Refill. When the bar moves, OnHScroll calls ScrollUp or ScrollDown to reveal
 * lines at one end, and TrimBottom or TrimTop cuts the other end back to the page. These share
 * m_nTop and m_nBottom, the record indexes of the end rows, and those rows' visible line counts.
 */
#include "community/HistoryDlg.h"

#include <algorithm>

#include "community/FriendList.h"
#include "platform/Files.h"

namespace {

constexpr int kHistoryTextBoxHeight = 600;
constexpr int kHistoryLineSpace = 2;

// A label of the history rows: Arial 12, line spacing 2, left-aligned from the top
// of its box (the message's box is far taller than its lines). A width of 0 lays
// the text out on one line at its own width.
void CreateHistoryLabel(C_DXStaticText& label, C_BaseWnd* owner, const std::string& text, int width,
                        COLORREF colour) {
  C_TextInfor measure;
  measure.SetFont("Arial", 400, 12, 0);
  measure.SetLineSpace(kHistoryLineSpace);
  SIZE size = measure.CalcTextSize(text.c_str(), width, 0);
  // The floors keep a text that measures as nothing from getting an empty box: it still gets 1 by
  // 12.
  const int w = width > 0 ? width : std::max<int>(1, size.cx);
  const int h = width > 0 ? kHistoryTextBoxHeight : std::max<int>(12, size.cy);
  label.Create("", w, h, 0, 0, 0, owner);
  label.SetAlign(0);
  label.SetFont("Arial", 400, 12, 0);
  label.SetLineSpace(kHistoryLineSpace);
  label.SetTextColor(colour);
  label.SetText(text.c_str());
}

int HistoryMessageLines(const C_DXStaticText& label) {
  return const_cast<C_DXStaticText&>(label).GetTextInfo().GetLineCount();
}

}  // namespace

// ---------------------------------------------------------------------------
// CHistoryItem

CHistoryItem::CHistoryItem(const CHAT_HISTORYMSG& record, int width) {
  C_BaseWnd::Create(0, nullptr, 0, 0);
  CreateHistoryLabel(m_Sender, this, record.sender, 0, 0xFFFFFF);
  CreateHistoryLabel(m_Date, this, record.date, 0, 0xFFFFFF);
  CreateHistoryLabel(m_Time, this, record.time, 0, 0xFFFFFF);
  CreateHistoryLabel(m_Text, this, record.text, width, 0xFFFFFF);
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Sender, &m_Date, &m_Time, &m_Text}) AddChild(child, FALSE);
  // The extra line is the header, so a message wrapped to 5 lines makes a row of 6. Both totals
  // must be set before ShowAll, which copies them into the visible counts.
  m_nLines = HistoryMessageLines(m_Text) + 1;
  m_nFullHeight = m_Sender.GetSize().cy + HistoryMessageLines(m_Text) * m_Text.GetTextInfo().GetLineHeight();
  ShowAll();
}

// Lays the text out in a temporary label of the same font and width as the row's own, so the count
// agrees with the m_nLines of a CHistoryItem built later from the same record. The scroll total
// depends on that agreement.
int CHistoryItem::CountLines(const CHAT_HISTORYMSG& record, int width) {
  C_DXStaticText text;
  CreateHistoryLabel(text, nullptr, record.text, width, 0xFFFFFF);
  return HistoryMessageLines(text) + 1;
}

BOOL CHistoryItem::MoveTo(int x, int y, BOOL bRedraw) {
  C_BaseWnd::MoveTo(x, y, bRedraw);
  const int senderW = m_Sender.GetSize().cx, dateW = m_Date.GetSize().cx;
  m_Sender.MoveTo(x, y, bRedraw);
  m_Date.MoveTo(x + senderW + 10, y, bRedraw);
  m_Time.MoveTo(x + senderW + dateW + 20, y, bRedraw);
  // With the header hidden, the message moves up into its place. The position therefore depends on
  // the last Show call, and a row has to be moved again after its visible lines change.
  m_Text.MoveTo(x, m_bHeader ? y + m_Sender.GetSize().cy : y, bRedraw);
  return 1;
}

void CHistoryItem::ShowAll() {
  m_bHeader = 1;
  for (C_BaseWnd* label : std::initializer_list<C_BaseWnd*>{&m_Sender, &m_Date, &m_Time, &m_Text}) label->Show(TRUE);
  m_Text.SetShowLines(0, -1);
  m_nVisible = m_nLines;
  m_nVisibleHeight = m_nFullHeight;
}

// Keeps the top n lines of the row, with the header counted as one of them. Starting from ShowAll
// undoes whatever an earlier cut had hidden. With n = 3 in a row of 6, the header and two message
// lines stay.
void CHistoryItem::ShowFirstLines(int n) {
  ShowAll();
  m_nVisible = n;
  if (n < m_nLines) {
    // The header is the first visible line.
    m_Text.SetShowLines(0, n - 1);
    if (n <= 1) m_Text.Show(FALSE);
    m_nVisibleHeight = n * m_Text.GetTextInfo().GetLineHeight();
  }
}

// Keeps the bottom n lines. Any cut from above takes the header first, so what is left is message
// text alone: in a row of 6 (5 message lines), n = 2 passes the range 3 to 5.
void CHistoryItem::ShowLastLines(int n) {
  ShowAll();
  m_nVisible = n;
  if (n < m_nLines) {
    m_bHeader = 0;
    for (C_BaseWnd* label : std::initializer_list<C_BaseWnd*>{&m_Sender, &m_Date, &m_Time}) label->Show(FALSE);
    const int lines = m_nLines - 1;
    m_Text.SetShowLines(lines - n, lines);
    m_nVisibleHeight = n * m_Text.GetTextInfo().GetLineHeight();
  }
}

// ---------------------------------------------------------------------------
// CHistoryListBox

CHistoryListBox::CHistoryListBox() = default;

CHistoryListBox::~CHistoryListBox() {
  // The bar is a child the list does not own; it goes before the child list.
  if (m_pBar) RemoveChild(m_pBar.get());
  // Members are destroyed before the base class, so a pointer left in the child list would outlive
  // its object.
  if (m_pBackground) RemoveChild(m_pBackground.get());
}

// The page is measured in text lines, so of the size just the width is used, as the wrapping width
// of the messages.
BOOL CHistoryListBox::Create(int id, C_BaseWnd* notify, int x, int y, SIZE size, int pageLines) {
  C_BaseWnd::Create(id, notify, x, y);
  m_nListX = x;
  m_nListY = y;
  m_nTextWidth = size.cx;
  m_nPage = pageLines;
  return 1;
}

void CHistoryListBox::SetScrollBar(C_DXScrollBar* bar) {
  // The old bar has to leave the child list before reset deletes it. A null bar just removes the
  // old one.
  if (m_pBar) RemoveChild(m_pBar.get());
  m_pBar.reset(bar);
  if (!bar) return;
  ResetBar();
  AddChild(bar, FALSE);
}

void CHistoryListBox::SetBackground(const char* file) {
  if (m_pBackground) RemoveChild(m_pBackground.get());
  m_pBackground = std::make_unique<C_DXTGA>();
  m_pBackground->Load(file, FALSE);
  // Takes the position stored by Create, which must have run before.
  m_pBackground->MoveTo(m_nListX, m_nListY, FALSE);
  AddChild(m_pBackground.get(), FALSE);
}

void CHistoryListBox::ResetBar() {
  if (!m_pBar) return;
  m_pBar->SetPage(m_nPage);
  m_pBar->SetRange(0, m_nTotal);
}

// Stores and measures the record but builds no row; the page shows it once Refill has filled an
// empty list. An index equal to the count is valid and appends.
int CHistoryListBox::AddRecord(const CHAT_HISTORYMSG& record, int index) {
  if (index < -1 || index > static_cast<int>(m_aRecords.size())) return 0;
  if (index == -1) {
    m_aRecords.push_back(record);
  } else {
    m_aRecords.insert(m_aRecords.begin() + index, record);
  }
  m_nTotal += CHistoryItem::CountLines(record, m_nTextWidth);
  ResetBar();
  return 1;
}

std::unique_ptr<CHistoryRow> CHistoryListBox::MakeRow(const CHAT_HISTORYMSG& record) const {
  return std::make_unique<CHistoryItem>(record, m_nTextWidth);
}

// Rows already on the page are kept, because FillPage returns at once when there are any; then
// this just updates the bar.
void CHistoryListBox::Refill() {
  ResetBar();
  FillPage();
}

// Builds rows from record 0 until the page is full or the records run out. With a page of 18 and
// records of 10 and 12 lines, the second row shows its first 8, so m_nBottomVisible is 8 and
// m_nBottom ends as 1.
void CHistoryListBox::FillPage() {
  if (!m_apRows.empty()) return;
  const int count = static_cast<int>(m_aRecords.size());
  m_nBottom = 0;
  int sum = 0;
  while (sum < m_nPage && m_nBottom < count) {
    m_apRows.push_back(MakeRow(m_aRecords[static_cast<std::size_t>(m_nBottom)]));
    CHistoryRow& row = *m_apRows.back();
    if (m_nPage - sum < row.GetLineCount()) row.ShowFirstLines(m_nPage - sum);
    m_nBottomVisible = row.GetVisibleLines();
    sum += row.GetLineCount();
    ++m_nBottom;
  }
  // The loop leaves m_nBottom one past the last row; it has to be that row's own index.
  if (m_nBottom > 0) --m_nBottom;
  m_nTopVisible = m_apRows.empty() ? 0 : m_apRows.front()->GetVisibleLines();
  Layout();
}

// The counters are zeroed before Refill, which reads the total for the bar and finds no rows or
// records, leaving an empty page.
void CHistoryListBox::Clear() {
  m_apRows.clear();
  m_aRecords.clear();
  m_nTotal = m_nPos = m_nTop = m_nBottom = 0;
  m_nTopVisible = m_nBottomVisible = 0;
  Refill();
}

// Reveals n more lines below the page, first the hidden rest of the last row, then rows for the
// following records. If the last row shows 8 of 12 lines and n is 6, its 4 hidden lines appear and
// the next row shows 2.
void CHistoryListBox::ScrollDown(int n) {
  if (m_apRows.empty()) return;
  int lines = m_apRows.back()->GetLineCount();
  int shown = m_nBottomVisible;
  while (n > 0) {
    const int hidden = lines - shown;
    if (hidden >= n) {
      shown += n;
      m_apRows.back()->ShowFirstLines(shown);
      break;
    }
    m_apRows.back()->ShowAll();
    shown = lines;
    // At the last record, whatever remains of n is dropped.
    if (m_nBottom + 1 >= static_cast<int>(m_aRecords.size())) break;
    ++m_nBottom;
    m_apRows.push_back(MakeRow(m_aRecords[static_cast<std::size_t>(m_nBottom)]));
    shown = 0;
    n -= hidden;
    lines = m_apRows.back()->GetLineCount();
    // Nothing of the new row shows until the loop reveals its lines.
    m_apRows.back()->ShowFirstLines(std::min(n, lines));
  }
  m_nBottomVisible = shown;
  TrimTop();
}

// Mirror of ScrollDown: the first row grows upwards from its last lines, so its header appears
// last, and earlier records are inserted in front until record 0 is reached.
void CHistoryListBox::ScrollUp(int n) {
  if (m_apRows.empty()) return;
  int lines = m_apRows.front()->GetLineCount();
  int shown = m_nTopVisible;
  while (n > 0) {
    const int hidden = lines - shown;
    if (hidden >= n) {
      shown += n;
      m_apRows.front()->ShowLastLines(shown);
      break;
    }
    m_apRows.front()->ShowAll();
    shown = lines;
    if (m_nTop == 0) break;
    --m_nTop;
    m_apRows.insert(m_apRows.begin(), MakeRow(m_aRecords[static_cast<std::size_t>(m_nTop)]));
    shown = 0;
    n -= hidden;
    lines = m_apRows.front()->GetLineCount();
    m_apRows.front()->ShowLastLines(std::min(n, lines));
  }
  m_nTopVisible = shown;
  TrimBottom();
}

// Walks up from the last row, keeping a page of visible lines, and recounts m_nTop from m_nBottom,
// which must already be right. With a page of 18 and rows showing 10, 8 and 2 lines, the lower two
// take 10, so the first is cut to its last 8.
void CHistoryListBox::TrimTop() {
  m_nTop = m_nBottom + 1;
  int s = 0;
  for (int i = static_cast<int>(m_apRows.size()) - 1; i >= 0; --i) {
    CHistoryRow& row = *m_apRows[static_cast<std::size_t>(i)];
    if (s >= m_nPage) {
      // The page is already full here, so this row and all above it go.
      m_apRows.erase(m_apRows.begin(), m_apRows.begin() + i + 1);
      break;
    }
    --m_nTop;
    if (m_nPage - s < row.GetVisibleLines()) {
      row.ShowLastLines(m_nPage - s);
      m_nTopVisible = m_nPage - s;
      s = m_nPage;
    } else {
      m_nTopVisible = row.GetVisibleLines();
      s += row.GetVisibleLines();
    }
  }
  Layout();
}

// Walks down from the first row in the same way, recounting m_nBottom from m_nTop and cutting the
// row that crosses the page's end to its first lines.
void CHistoryListBox::TrimBottom() {
  m_nBottom = m_nTop;
  int s = 0;
  std::size_t kept = 0;
  for (; kept < m_apRows.size() && s < m_nPage; ++kept) {
    CHistoryRow& row = *m_apRows[kept];
    if (m_nPage - s < row.GetVisibleLines()) {
      row.ShowFirstLines(m_nPage - s);
      m_nBottomVisible = m_nPage - s;
      s = m_nPage;
    } else {
      m_nBottomVisible = row.GetVisibleLines();
      s += row.GetVisibleLines();
    }
    ++m_nBottom;
  }
  // Destroys the rows below the page; kept never exceeds the size, so no null rows are added.
  m_apRows.resize(kept);
  if (m_nBottom > 0) --m_nBottom;
  Layout();
}

// Stacks the rows by visible height with a gap of 2 pixels. It runs after the cuts because they
// change both the heights and where a row puts its message.
void CHistoryListBox::Layout() {
  int sum = 0;
  for (const auto& row : m_apRows) {
    row->MoveTo(m_nListX, m_nListY + sum, FALSE);
    sum += row->GetVisibleHeight() + 2;
  }
  Invalidate();
}

// The arguments are ignored: the position is read from the bar and compared with the last one
// handled. Going from 4 to 10 scrolls down 6 lines.
void CHistoryListBox::OnHScroll(UINT, UINT, LPARAM) {
  if (!m_pBar) return;
  const int pos = m_pBar->GetPos();
  if (pos < m_nPos) {
    ScrollUp(m_nPos - pos);
  } else if (pos > m_nPos) {
    ScrollDown(pos - m_nPos);
  }
  m_nPos = pos;
}

int CHistoryListBox::Draw() {
  if (!IsVisible()) return 0;
  C_DXDialog::Draw();
  // Rows are not added as children, so the list draws them itself.
  for (const auto& row : m_apRows) row->Draw();
  return 1;
}

// ---------------------------------------------------------------------------
// CHistoryDlg

CHistoryDlg::~CHistoryDlg() = default;

// The picture is loaded first because its size centres the dialog on an 800 by 600 screen, and
// everything else is placed from its corner. The list must be created before LoadHistory, since
// measuring a record needs the text width.
int CHistoryDlg::Init(CFriendListItem* row, const std::string& own) {
  SetNotifyWnd(row);
  m_pRow = row;
  m_strPath = ChatHistoryPath(own, row ? row->GetName() : std::string());
  m_Back.Load("netd\\chat\\history\\diban.tgl", FALSE);
  const int x = (800 - m_Back.m_nWidth) / 2, y = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(x, y, FALSE);
  m_btnDelete.CreateButton(IDC_DELETE, this, x + 109, y + 299, "netd\\chat\\history\\shanchu.tgl", FALSE);
  m_btnClose.CreateButton(IDC_CLOSE, this, x + 202, y + 299, "netd\\chat\\history\\guanbi.tgl", FALSE);
  m_List.Create(IDC_LIST, this, x + 20, y + 36, SIZE{241, 248}, 18);
  auto* bar = new C_DXScrollBar;
  bar->Create(IDC_SCROLL, &m_List, x + 274, y + 33, FALSE);
  bar->SetButtonImages("netd\\chat\\history\\up1.tgl", "netd\\chat\\history\\down1.tgl");
  bar->GetPrevButton()->MoveTo(x + 274, y + 33, FALSE);
  bar->GetNextButton()->MoveTo(x + 274, y + 274, FALSE);
  // Ownership of the bar passes to the list here, so the dialog does not delete it.
  m_List.SetScrollBar(bar);
  LoadHistory();
  m_List.Refill();
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_btnDelete, &m_btnClose, &m_List})
    AddChild(child, FALSE);
  return 1;
}

// Appends in the order the records are loaded, without clearing the list, so a second call would
// show them twice.
void CHistoryDlg::LoadHistory() {
  for (const CHAT_HISTORYMSG& record : LoadChatHistory(m_strPath)) m_List.AddRecord(record, -1);
}

void CHistoryDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_DELETE: DeleteHistory(); break;
    case IDC_CLOSE: EndDialog(IDC_CLOSE); break;
    default: break;
  }
}

// The dialog stays open with an empty list; pressing delete again finds no file and changes
// nothing.
void CHistoryDlg::DeleteHistory() {
  m_List.Clear();
  if (plat::FileExists(m_strPath)) plat::RemoveFile(m_strPath);
  m_List.Invalidate();
}
