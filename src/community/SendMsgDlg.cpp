/*
 * Runs a one-to-one message window as a small state machine over a friend row's unread messages.
 * Init loads the history, puts the unread messages in front of it and shows the first one. Send
 * then depends on the mode: MODE_MORE steps to the next unread message, MODE_LAST turns to an
 * empty editor, and MODE_WRITE sends the text, waits for the result and records it. The history
 * path must be set before the list is created, since creating the list loads the file, and the
 * dialog's destructor writes it back. m_pRow is a plain pointer, so ForgetRow has to be called
 * when the row goes.
 */
#include "community/SendMsgDlg.h"


#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/FriendList.h"
#include "community/UserInfoDlg.h"
#include "engine/BaseInput.h"
#include "engine/RunLog.h"
#include "net/NetManager.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"

namespace {

constexpr COLORREF kSendMsgTextColour = 0xFFF5CE;
constexpr UINT kSendMsgReadTitle = 1011;
constexpr UINT kSendMsgWriteTitle = 1013;
constexpr UINT kSendMsgFailedString = 150;
constexpr UINT kSendMsgEmptyString = 152;

// The header's captions: the title, the friend's name and the date, each on one
// line 12 pixels high in its fixed box of the row; a longer text is cut at the box's edge.
struct SendMsgHeaderPlace {
  int x, width;
};
constexpr int kSendMsgHeaderY = 10, kSendMsgHeaderHeight = 12;
// Measured from the window's left edge, the title covers 16 to 51, the name 52 to 111 and the date
// 126 to 280, so the boxes do not overlap.
constexpr SendMsgHeaderPlace kSendMsgTitlePlace{16, 36}, kSendMsgNamePlace{52, 60}, kSendMsgDatePlace{126, 155};

void SetupSendMsgLabel(C_DXStaticText& label, C_BaseWnd* owner, const SendMsgHeaderPlace& place, int x, int y,
                       COLORREF colour) {
  label.Create("", place.width, kSendMsgHeaderHeight, x + place.x, y + kSendMsgHeaderY, 0, owner);
  label.SetFont("Arial", 400, 12, 0);
  label.SetSingleLine(TRUE);
  label.SetTextColor(colour);
}

// The history rows' texts, left-aligned from the top of their boxes (the message's
// box is far taller than its lines).
void SetupChatRowLabel(C_DXStaticText& label, C_BaseWnd* owner, const std::string& text, int width, int height) {
  label.Create("", width, height, 0, 0, 0, owner);
  label.SetAlign(0);
  label.SetFont("Arial", 400, 12, 0);
  label.SetLineSpace(2);
  label.SetTextColor(kSendMsgTextColour);
  label.SetText(text.c_str());
}

// A copy keeps the message without its 8-byte header and as far as its text goes:
// the header's type comes back and the record is read at its least size.
bool ReadChatCopy(const std::vector<BYTE>& copy, QEMCHATMSG& out) {
  std::vector<BYTE> whole(QEMMSG_HEADER::kSize, 0);
  // Type and size are stored low byte first: a whole size of 300, or 0x012C, becomes the bytes 2C
  // 01. The remaining header bytes stay 0.
  whole[0] = static_cast<BYTE>(QEM_CHATMSG & 0xFF);
  whole[1] = static_cast<BYTE>(QEM_CHATMSG >> 8);
  whole.insert(whole.end(), copy.begin(), copy.end());
  // A short copy is padded with zeros, so the fields beyond its text read as zero. The size is
  // written only afterwards, because it must count the padding.
  if (whole.size() < static_cast<std::size_t>(QEMCHATMSG::kMinSize)) whole.resize(QEMCHATMSG::kMinSize, 0);
  // Keeps the size within 32767, so it fits the two header bytes; the caller gets false and must
  // not use the record.
  if (whole.size() > 0x7FFF) return false;
  whole[2] = static_cast<BYTE>(whole.size() & 0xFF);
  whole[3] = static_cast<BYTE>(whole.size() >> 8);
  return QEMCHATMSG::Read(whole.data(), whole.size(), out);
}

}  // namespace

// ---------------------------------------------------------------------------
// CChatHistoryItem

CChatHistoryItem::CChatHistoryItem(const CHAT_HISTORYMSG& record, int width) {
  // The line count and heights are measured from the labels, so both texts must be set first. The
  // header counts as one line: a message that wraps to 3 lines makes m_nLines 4, and the full
  // height is the header's line plus three text lines.
  C_BaseWnd::Create(0, nullptr, 0, 0);
  SetupChatRowLabel(m_Header, this, record.date + " " + record.time + " " + record.sender, 640, 12);
  SetupChatRowLabel(m_Text, this, record.text, width, 600);
  AddChild(&m_Header, FALSE);
  AddChild(&m_Text, FALSE);
  const int lines = m_Text.GetTextInfo().GetLineCount();
  m_nLines = lines + 1;
  m_nFullHeight = m_Header.GetTextInfo().GetLineHeight() + lines * m_Text.GetTextInfo().GetLineHeight();
  ShowAll();
}

// With the header hidden, the text moves up to the row's own top. The Show methods change
// m_bHeader without moving anything, so a MoveTo has to follow them, as Layout does.
BOOL CChatHistoryItem::MoveTo(int x, int y, BOOL bRedraw) {
  C_BaseWnd::MoveTo(x, y, bRedraw);
  m_Header.MoveTo(x, y, bRedraw);
  m_Text.MoveTo(x, m_bHeader ? y + m_Header.GetTextInfo().GetLineHeight() : y, bRedraw);
  return 1;
}

// Undoes an earlier cut; the two partial views start from here, so they do not depend on what was
// shown before.
void CChatHistoryItem::ShowAll() {
  m_bHeader = 1;
  m_Header.Show(TRUE);
  m_Text.Show(TRUE);
  m_Text.SetShowLines(0, -1);
  m_nVisible = m_nLines;
  m_nVisibleHeight = m_nFullHeight;
}

void CChatHistoryItem::ShowFirstLines(int n) {
  ShowAll();
  m_nVisible = n;
  if (n >= m_nLines) return;
  const int line = m_Text.GetTextInfo().GetLineHeight();
  if (n <= 1) {
    m_Text.Show(FALSE);
    m_nVisibleHeight = m_Header.GetTextInfo().GetLineHeight();
  } else {
    m_Text.SetShowLines(0, n - 1);
    m_nVisibleHeight = (n - 1) * line + m_Header.GetTextInfo().GetLineHeight();
  }
}

// The header is the topmost line, so it is the first to go. With m_nLines = 5 and n = 2 there are
// 4 text lines, and SetShowLines(2, 4) shows the last two; its second argument is one past the
// last line shown.
void CChatHistoryItem::ShowLastLines(int n) {
  ShowAll();
  m_nVisible = n;
  if (n >= m_nLines) return;
  m_bHeader = 0;
  m_Header.Show(FALSE);
  const int lines = m_nLines - 1;
  m_Text.SetShowLines(lines - n, lines);
  m_nVisibleHeight = n * m_Text.GetTextInfo().GetLineHeight();
}

// ---------------------------------------------------------------------------
// CChatHistoryListBox

CChatHistoryListBox::~CChatHistoryListBox() { SaveHistory(); }

// SetPath must come first: with an empty path nothing is loaded. The base call precedes
// LoadHistory so that records go into a list that is already set up.
BOOL CChatHistoryListBox::Create(int id, C_BaseWnd* notify, int x, int y, SIZE size, int pageLines) {
  CHistoryListBox::Create(id, notify, x, y, size, pageLines);
  LoadHistory();
  return 1;
}

std::unique_ptr<CHistoryRow> CChatHistoryListBox::MakeRow(const CHAT_HISTORYMSG& record) const {
  return std::make_unique<CChatHistoryItem>(record, m_nTextWidth);
}

// Stacks the rows by their visible heights, so a partly shown row leaves no gap. With rows 40 and
// 26 pixels high, they start at 16 and 56 below m_nListY, and a third would start at 82.
void CChatHistoryListBox::Layout() {
  int sum = 0;
  for (const auto& row : m_apRows) {
    row->MoveTo(m_nListX + 22, m_nListY + 16 + sum, FALSE);
    sum += row->GetVisibleHeight();
  }
  Invalidate();
}

void CChatHistoryListBox::Refill() {
  int shown = 0;
  for (const auto& row : m_apRows) shown += row->GetVisibleLines();
  // When the rows do not fill the page, they are dropped and the positions return to 0, so
  // FillPage starts afresh and can take in newly added records. For example, 4 visible lines on a
  // page of 6 cause a rebuild.
  if (shown < m_nPage) {
    m_apRows.clear();
    m_nTop = m_nBottom = m_nPos = 0;
  }
  FillPage();
  ResetBar();
}

void CChatHistoryListBox::LoadHistory() {
  if (m_strPath.empty()) return;
  // Appending with -1 keeps the order of the file, whereas new messages go in at index 0.
  for (const CHAT_HISTORYMSG& record : LoadChatHistory(m_strPath)) AddRecord(record, -1);
}

void CChatHistoryListBox::SaveHistory() {
  // Written whole to a new file renamed into place: an old longer file leaves no tail.
  if (!m_strPath.empty()) SaveChatHistory(m_strPath, m_aRecords);
}

// ---------------------------------------------------------------------------
// CSendMsgDlg

CSendMsgDlg::CSendMsgDlg() { plat::CreateFolder("NetChatData"); }

CSendMsgDlg::~CSendMsgDlg() {
  // The list's own destructor writes the history; the rows belong to the list or the panel.
  m_List.SaveHistory();
  // With its path empty, the list's destructor, which runs after this one, skips its own save, so
  // the file is written here alone.
  m_List.SetPath("");
}

// A null row is allowed: the window opens for writing with an empty name, but sending then ends in
// the failure message.
int CSendMsgDlg::Init(CFriendListItem* row, int, int, int bKept) {
  SetNotifyWnd(row);
  m_pRow = row;
  m_bKept = bKept;
  CNetManager* net = g_NetState.m_pNetManager.load();
  m_List.SetPath(ChatHistoryPath(net ? net->GetUserName() : "", row ? row->GetName() : std::string()));

  m_Back.Load("netd\\chat\\sendmsg\\diban.tgl", FALSE);
  // The height is taken 132 pixels larger than the background, which moves the window 66 pixels
  // above the centre and leaves room below for the history list. A background 200 pixels high
  // gives Y = 134 instead of 200.
  const int X = (800 - m_Back.m_nWidth) / 2, Y = (600 - (m_Back.m_nHeight + 132)) / 2;
  m_Back.MoveTo(X, Y, FALSE);
  SetupSendMsgLabel(m_Title, this, kSendMsgTitlePlace, X, Y, kSendMsgTextColour);
  SetupSendMsgLabel(m_Name, this, kSendMsgNamePlace, X, Y, 0xFFFFFF);
  SetupSendMsgLabel(m_Date, this, kSendMsgDatePlace, X, Y, kSendMsgTextColour);
  m_Edit.Create(261, 96, X + 18, Y + 32, 0, this, FALSE);
  m_Edit.SetSize(261, 96);
  m_Edit.SetFont("Arial", 400, 12, 0);
  m_Edit.SetTextColor(kSendMsgTextColour);
  m_Edit.SetLimitText(kMostBytes);
  m_Edit.SetMaxLines(kMostLines);
  m_btnHistory.CreateButton(IDC_HISTORY, this, X + 14, Y + 139, "netd\\chat\\sendmsg\\lyjl.tgl", FALSE);
  m_btnUserInfo.CreateButton(IDC_USERINFO, this, X + 75, Y + 139, "netd\\chat\\sendmsg\\xizl.tgl", FALSE);
  m_btnSend.CreateButton(IDC_SEND, this, X + 163, Y + 139, "netd\\chat\\sendmsg\\hxx.tgl", FALSE);
  m_btnClose.CreateButton(IDC_CLOSE, this, X + 224, Y + 139, "netd\\chat\\sendmsg\\gb.tgl", FALSE);
  m_List.Create(IDC_LIST, this, X, Y + 161, SIZE{238, 107}, 6);
  m_List.SetBackground("netd\\chat\\sendmsg\\diban2.tgl");
  auto* bar = new C_DXScrollBar;
  bar->Create(IDC_SCROLL, &m_List, X + 273, Y + 159, FALSE);
  bar->SetButtonImages("netd\\chat\\sendmsg\\up1.tgl", "netd\\chat\\sendmsg\\down1.tgl");
  bar->GetPrevButton()->MoveTo(X + 261, Y + 172, FALSE);
  bar->GetNextButton()->MoveTo(X + 261, Y + 266, FALSE);
  m_List.SetScrollBar(bar);
  m_Name.SetText(row ? row->GetName().c_str() : "");
  m_List.Show(FALSE);

  if (row) {
    // Every unread message joins the history at the front: the newest ends first.
    for (int i = 0; i < row->GetMessageCount(); ++i) {
      // This pass passes 0 and counts on the row keeping its messages, because they are shown
      // later one at a time through TakeMessage(0, 1). A copy that cannot be read is skipped.
      QEMCHATMSG chat;
      if (!ReadChatCopy(row->TakeMessage(i, 0), chat)) continue;
      CHAT_HISTORYMSG record;
      record.sender = chat.senderName;
      record.date = chat.dateTime.substr(0, 10);
      // Send writes 19 characters: 10 for the date, a space and 8 for the time. The size check
      // stops size() - 8 from wrapping round on a shorter text, which would make substr throw;
      // such a text is kept whole as the time.
      record.time = chat.dateTime.size() >= 8 ? chat.dateTime.substr(chat.dateTime.size() - 8) : chat.dateTime;
      record.text = chat.text;
      m_List.AddRecord(record, 0);
    }
    const std::vector<BYTE> first = row->TakeMessage(0, 1);
    if (first.empty()) {
      SetMode({}, MODE_WRITE);
    } else {
      // The count is read after the first message was taken, so it tells what is left. With three
      // unread messages, the first two show in MODE_MORE and the third in MODE_LAST.
      SetMode(first, row->GetMessageCount() > 0 ? MODE_MORE : MODE_LAST);
    }
  } else {
    SetMode({}, MODE_WRITE);
  }
  // Has to follow the insertions above, so that the page is filled with the unread messages
  // included.
  m_List.Refill();
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_Title, &m_Name, &m_Date, &m_Edit, &m_btnHistory,
                                                            &m_btnUserInfo, &m_btnSend, &m_btnClose, &m_List})
    AddChild(child, FALSE);
  return 1;
}

// An empty or unreadable copy falls back to writing, whatever mode was asked for. MODE_LAST shows
// the same button picture as MODE_WRITE, since the next press opens the editor for a reply.
// Writing leaves the name as it was.
void CSendMsgDlg::SetMode(const std::vector<BYTE>& copy, int mode) {
  m_nMode = mode;
  QEMCHATMSG chat;
  if (mode == MODE_WRITE || copy.empty() || !ReadChatCopy(copy, chat)) {
    m_nMode = MODE_WRITE;
    m_Edit.SetText("");
    m_Edit.SetReadOnly(FALSE);
    m_Title.SetText(LoadResString(kSendMsgWriteTitle).c_str());
    m_Date.SetText("");
    m_btnSend.SetImage("netd\\chat\\sendmsg\\hxx.tgl", TRUE);
    return;
  }
  m_Name.SetText(chat.senderName.c_str());
  m_Edit.SetText(chat.text.c_str());
  m_Edit.SetReadOnly(TRUE);
  m_Title.SetText(LoadResString(kSendMsgReadTitle).c_str());
  m_Date.SetText(chat.dateTime.c_str());
  m_btnSend.SetImage(mode == MODE_MORE ? "netd\\chat\\sendmsg\\xiayitiao.tgl" : "netd\\chat\\sendmsg\\hxx.tgl", TRUE);
}

void CSendMsgDlg::OnActivate() {
  C_DXDialog::OnActivate();
  m_Edit.SetFocus(TRUE);
}

void CSendMsgDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_HISTORY: m_List.Show(!m_List.IsVisible()); break;
    case IDC_USERINFO: ShowUserInfo(); break;
    case IDC_SEND:
      Send();
      // In the reading modes Send only moves to the next state and m_bSent stays 0, so the window
      // remains open; a failed send does the same.
      if (m_bSent) EndDialog(IDC_SEND);
      break;
    case IDC_CLOSE: EndDialog(IDC_CLOSE); break;
    default: break;
  }
}

void CSendMsgDlg::ProcessMouse() {
  C_DXDialog::ProcessMouse();
  if (g_pInput == nullptr) return;
  // Either Enter key together with either Ctrl key does the same as the send button, including
  // stepping through unread messages. Enter alone does nothing here.
  const bool enter = g_pInput->IsKeyPressed(DIK_RETURN) || g_pInput->IsKeyPressed(DIK_NUMPADENTER);
  const bool ctrl = g_pInput->IsKeyDown(DIK_LCONTROL) || g_pInput->IsKeyDown(DIK_RCONTROL);
  if (!enter || !ctrl) return;
  Send();
  if (m_bSent) EndDialog(IDC_SEND);
}

void CSendMsgDlg::Send() {
  if (m_nMode == MODE_LAST) {
    SetMode({}, MODE_WRITE);
    m_Edit.SetFocus(TRUE);
    return;
  }
  if (m_nMode == MODE_MORE) {
    // After ForgetRow there is no row to ask, so the empty copy leads to writing mode.
    const std::vector<BYTE> next = m_pRow ? m_pRow->TakeMessage(0, 1) : std::vector<BYTE>{};
    if (next.empty()) {
      SetMode({}, MODE_WRITE);
    } else {
      SetMode(next, m_pRow->GetMessageCount() > 0 ? MODE_MORE : MODE_LAST);
    }
    return;
  }
  const std::string text = m_Edit.GetText();
  if (text.empty()) {
    ShowMessage(LoadResString(kSendMsgEmptyString), 0);
    return;
  }
  // The time is taken once, so the sent message and the history record carry the same second.
  const CTime now = CTime::GetCurrentTime();
  const std::string dateTime = now.Format("%Y/%m/%d %H:%M:%S");
  CNetManager* net = g_NetState.m_pNetManager.load();
  bool sent = false;
  if (net && m_pRow) {
    // The sequence number ties the wait below to this very message. Without a network manager or a
    // row, sent stays false and the failure branch runs.
    const WORD sequence = net->NextSequence();
    net->SendChatMsg(text, m_pRow->GetUserId(), m_pRow->GetName(), dateTime, &m_pRow->GetAddress(), sequence);
    sent = net->WaitSendResult(sequence);
  }
  // The editor keeps its text and nothing enters the history, so the player can try again.
  if (!sent) {
    const std::string failed = LoadResString(kSendMsgFailedString);
    ShowMessage(failed, 0);
    WriteRunLogLine(failed + ": Send chatmsg failed!\n");
    return;
  }
  CHAT_HISTORYMSG record;
  // net needs no null check here: sent becomes true only inside the branch that tested it.
  record.sender = net->GetUserName();
  record.date = now.Format("%Y/%m/%d");
  record.time = now.Format("%H:%M:%S");
  record.text = text;
  m_List.AddRecord(record, 0);
  m_bSent = 1;
}

// The dialog opens with the profile stored in the row, after a request for the user's data has
// gone out if there is a network manager. The row is not touched after DoModal, because it may
// have been deleted by then.
void CSendMsgDlg::ShowUserInfo() {
  if (m_pRow == nullptr) return;
  CUserInfoDlg dlg;
  dlg.Init(this, 200, 200, m_pRow->GetPanel());
  dlg.SetCloseOwner(1);
  if (CNetManager* net = g_NetState.m_pNetManager.load()) net->SendUserInfo(m_pRow->GetUserId());
  dlg.SetProfile(m_pRow->GetProfile(), m_bKept);
  dlg.SetIndex(m_nFriendIndex);
  dlg.SetAddress(m_pRow->GetAddress());
  // Raised just for the modal run; each increment needs its decrement, so no return may come
  // between the two.
  ++g_nChatModal;
  const int result = dlg.DoModal();
  --g_nChatModal;
  // The friend was deleted from inside the dialog, so the row pointer must be dropped before
  // anything uses it again.
  if (result == CUserInfoDlg::IDC_ADDDELETE && !dlg.IsAdd()) ForgetRow();
}

void CSendMsgDlg::ForgetRow() {
  m_pRow = nullptr;
  // Init made the row the notify window as well, so clearing m_pRow alone would leave a second
  // pointer to it.
  SetNotifyWnd(nullptr);
}
