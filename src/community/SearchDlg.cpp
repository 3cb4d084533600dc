/*
 * Shows the community's player search: a text goes to the server, the answer fills a list one page
 * at a time, and the selected row can be looked at or invited to a fight or a trade. Paging works
 * from user ids, not page offsets: each request names an id at the edge of the page shown, and the
 * answer decides which buttons come back on. The details and record windows live on the stack of
 * the method that runs them. While they run, a pointer lets network answers reach them, and it is
 * cleared before they go.
 */
#include "community/SearchDlg.h"

#include <cstdio>
#include <cstring>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/UserFightData.h"
#include "community/UserInfoDlg.h"
#include "engine/DXScrollBar.h"
#include "net/NetManager.h"
#include "platform/KeyCodes.h"

namespace {

constexpr COLORREF kSearchTextColour = 0xFFF5CE;
constexpr COLORREF kSearchRowColour = RGB(255, 255, 255);
constexpr UINT kSearchRecordNotDelivered = 163;
constexpr UINT kSearchFlagTexts[2] = {156, 157};
constexpr UINT kSearchValueTextBase = 185;
constexpr std::size_t kSearchTextMost = 11;  // the request's field holds 12 bytes with the terminator

// Null when no network manager is running, so every caller tests the result before sending.
CNetManager* SearchNet() { return g_NetState.m_pNetManager.load(); }

void SearchRowLabel(C_DXStaticText& label, const std::string& text, int width, C_BaseWnd* owner) {
  label.Create(text.c_str(), width, 16, 0, 0, 0, owner);
  label.SetFont("Arial", 400, 12, 0);
  label.SetTextColor(kSearchRowColour);
  label.SetTransparent(TRUE);
}

}  // namespace

// ---------------------------------------------------------------------------
// A row

CSearchListItem::CSearchListItem(const NET_SEARCHENTRY& entry, CSearchDlg* dlg) : m_Entry(entry), m_pDlg(dlg) {
  char file[48];
  // The picture files count from 1 and the attribute from 0, so attribute 0 loads D1.bmp.
  std::snprintf(file, sizeof(file), "netd\\Net\\face\\D%d.bmp", entry.attribute + 1);
  m_Face.Create(file, 0, 0, TRUE);
  m_Face.SetColorKeyColor(RGB(0, 255, 0), TRUE);
  m_Face.Show(FALSE);
  char number[8];
  std::snprintf(number, sizeof(number), "%d", entry.number);
  SearchRowLabel(m_Name, Name(), 98, this);
  SearchRowLabel(m_Number, number, 60, this);
  // Any non-zero flag picks the second text, which keeps the index inside the two-entry table.
  SearchRowLabel(m_Flag, LoadResString(kSearchFlagTexts[entry.flag ? 1 : 0]), 82, this);
  // The value is an offset into consecutive string ids: a value of 3 loads text 188.
  SearchRowLabel(m_Fourth, LoadResString(kSearchValueTextBase + entry.value), 64, this);
  m_Fourth.Show(FALSE);
  for (C_BaseWnd* w : {static_cast<C_BaseWnd*>(&m_Face), static_cast<C_BaseWnd*>(&m_Name),
                       static_cast<C_BaseWnd*>(&m_Number), static_cast<C_BaseWnd*>(&m_Flag),
                       static_cast<C_BaseWnd*>(&m_Fourth)})
    AddChild(w, FALSE);
  m_nWidth = 165;
  m_nHeight = 21;
}

CSearchListItem::~CSearchListItem() = default;

// Each column starts where the one before it ends: the name is 98 wide, the number 60 and the flag
// 82, which gives offsets 98, 158 and 240. A width changed in the constructor has to be changed
// here too.
BOOL CSearchListItem::MoveTo(int x, int y, BOOL bRedraw) {
  m_nX = x;
  m_nY = y;
  m_Name.MoveTo(x, y, bRedraw);
  m_Number.MoveTo(x + 98, y, bRedraw);
  m_Flag.MoveTo(x + 158, y, bRedraw);
  m_Fourth.MoveTo(x + 240, y, bRedraw);
  return TRUE;
}

// Selection shows through the labels' own backgrounds: they are opaque on the selected row and
// transparent on the others.
void CSearchListItem::SetOpaque(BOOL bOpaque) {
  for (C_DXStaticText* l : {&m_Name, &m_Number, &m_Flag, &m_Fourth}) l->SetTransparent(!bOpaque);
}

void CSearchListItem::OnSelect() {
  m_bHighlight = 1;
  SetOpaque(TRUE);
}

void CSearchListItem::OnDeselect() {
  m_bHighlight = 0;
  SetOpaque(FALSE);
}

void CSearchListItem::OnLButtonDblClk(UINT*, POINT*) {
  // Only a highlighted row reacts, so the double click opens the row that is shown as selected.
  if (m_bHighlight && m_pDlg) m_pDlg->OnRowDoubleClick(this);
}

// ---------------------------------------------------------------------------
// The dialog

CSearchDlg::~CSearchDlg() {
  // The panel's pointer is cleared only while it still names this dialog; otherwise the destructor
  // of an old dialog would detach a newer one.
  if (m_pPanel && m_pPanel->m_pSearchDlg == this) m_pPanel->m_pSearchDlg = nullptr;
}

// The position arguments are ignored. The dialog is centred on an 800 by 600 screen from the size
// of its background, which must therefore be loaded first: a width of 300 would give x = 250. All
// controls are then placed relative to that corner.
int CSearchDlg::Create(int id, CChatInterface* panel, int, int) {
  m_nID = id;
  m_pPanel = panel;
  m_Back.Load("netd\\chat\\search\\diban.tgl", FALSE);
  const int x = (800 - m_Back.m_nWidth) / 2, y = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(x, y, FALSE);
  AddChild(&m_Back, FALSE);

  m_Text.Create(71, 13, x + 84, y + 41, IDC_TEXT, this, TRUE);
  m_Text.SetSize(71, 13);
  m_Text.SetFont("Arial", 400, 12, 0);
  m_Text.SetTextColor(kSearchTextColour);
  m_Text.SetLimitText(static_cast<int>(kSearchTextMost));
  m_Total.Create(56, 13, x + 242, y + 36, 0, this, TRUE);
  m_Total.SetSize(56, 13);
  m_Total.SetTextColor(kSearchTextColour);
  m_Total.SetReadOnly(TRUE);
  AddChild(&m_Text, FALSE);
  AddChild(&m_Total, FALSE);

  struct ButtonRow {
    C_DXButton* button;
    int id, dx, dy;
    const char* file;
  };
  const ButtonRow buttons[] = {
      {&m_btnSearch, IDC_SEARCH, 168, 40, "netd\\chat\\search\\kscz.tgl"},
      {&m_btnDetails, IDC_DETAILS, 16, 273, "netd\\chat\\search\\xizl.tgl"},
      {&m_btnRecord, IDC_RECORD, 76, 273, "netd\\chat\\search\\dzzl.tgl"},
      {&m_btnFight, IDC_FIGHT, 136, 273, "netd\\chat\\search\\dzqq.tgl"},
      {&m_btnTrade, IDC_TRADE, 196, 273, "netd\\chat\\search\\jyqq.tgl"},
      {&m_btnPrev, IDC_PREV, 16, 299, "netd\\chat\\search\\shangyiye.tgl"},
      {&m_btnNext, IDC_NEXT, 109, 299, "netd\\chat\\search\\xiayiye.tgl"},
      {&m_btnClose, IDC_CLOSE, 202, 299, "netd\\chat\\search\\button-qx.tgl"},
  };
  for (const ButtonRow& b : buttons) {
    b.button->CreateButton(b.id, this, x + b.dx, y + b.dy, b.file, FALSE);
    AddChild(b.button, FALSE);
  }
  // There is no page to turn to until a search has been answered; OnSearchResult switches these
  // on.
  m_btnPrev.Enable(FALSE);
  m_btnNext.Enable(FALSE);
  static const int kHeadX[4] = {27, 92, 143, 192}, kHeadW[4] = {64, 50, 48, 73};
  for (int i = 0; i < 4; ++i) {
    m_aHeads[i].CreateText(1516 + i, this, x + kHeadX[i], y + 59, "", kHeadW[i], 19, FALSE);
    AddChild(&m_aHeads[i], FALSE);
  }

  m_List.Create(IDC_LIST, this, x + 21, y + 100, nullptr, SIZE{165, 21}, 8, 1);
  m_List.SetSize(180, 189);
  auto* bar = new C_DXScrollBar;
  bar->Create(IDC_SCROLL, &m_List, x + 275, y + 55, FALSE);
  bar->SetButtonImages("netd\\chat\\search\\up1.tgl", "netd\\chat\\search\\down1.tgl");
  m_List.SetScrollBar(bar, true);
  bar->GetPrevButton()->MoveTo(x + 274, y + 69, FALSE);
  bar->GetNextButton()->MoveTo(x + 274, y + 253, FALSE);
  AddChild(&m_List, FALSE);
  return 1;
}

// An id that is not in the list yields the close button, so the returned reference is valid for
// any argument.
C_DXButton& CSearchDlg::Button(int id) {
  switch (id) {
    case IDC_SEARCH: return m_btnSearch;
    case IDC_DETAILS: return m_btnDetails;
    case IDC_RECORD: return m_btnRecord;
    case IDC_FIGHT: return m_btnFight;
    case IDC_TRADE: return m_btnTrade;
    case IDC_PREV: return m_btnPrev;
    case IDC_NEXT: return m_btnNext;
    default: return m_btnClose;
  }
}

void CSearchDlg::OnActivate() {
  C_DXDialog::OnActivate();
  m_Text.SetFocus(TRUE);
}

// Despite the name it also switches the search button. OnCommand turns all three off when it
// starts a request, and OnSearchResult turns each back on by its own condition.
void CSearchDlg::SetPagingEnabled(BOOL bOn) {
  m_btnPrev.Enable(bOn);
  m_btnNext.Enable(bOn);
  m_btnSearch.Enable(bOn);
}

// Null when nothing is selected or the item is of another type. The row actions accept null and do
// nothing, so OnCommand passes the result straight on.
CSearchListItem* CSearchDlg::Selected() const {
  const int sel = m_List.GetCurSel();
  return sel >= 0 ? dynamic_cast<CSearchListItem*>(m_List.GetItem(sel)) : nullptr;
}

void CSearchDlg::OnCommand(WPARAM* pW, LPARAM*) {
  CNetManager* net = SearchNet();
  const std::string text = m_Text.GetText().substr(0, kSearchTextMost);
  switch (LOWORD(*pW)) {
    case IDC_SEARCH:
      // A new search forgets the ids of the old pages and asks from id 0, the start of the
      // results.
      m_dwFirst = m_dwLast = 0;
      m_nPage = 1;
      if (net) net->SendSearchNext(text, 0);
      SetPagingEnabled(FALSE);
      break;
    case IDC_NEXT:
      ++m_nPage;
      // Going forward continues from the last id listed; going back, below, uses the first one.
      // The page number is not sent and only serves to decide whether the previous button is
      // enabled.
      if (net) net->SendSearchNext(text, m_dwLast);
      SetPagingEnabled(FALSE);
      break;
    case IDC_PREV:
      --m_nPage;
      if (net) net->SendSearchPrev(text, m_dwFirst);
      SetPagingEnabled(FALSE);
      break;
    case IDC_DETAILS: ShowDetails(Selected()); break;
    case IDC_RECORD: ShowRecord(Selected()); break;
    case IDC_FIGHT: Invite(Selected(), 0); break;
    case IDC_TRADE: Invite(Selected(), 1); break;
    case IDC_CLOSE: Close(); break;
    default: break;
  }
}

void CSearchDlg::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) {
    // Enter takes the same path as the search button, so both reset the page and the stored ids.
    WPARAM w = IDC_SEARCH;
    LPARAM l = 0;
    OnCommand(&w, &l);
    return;
  }
  if (*pKey == DIK_ESCAPE) {
    Close();
    return;
  }
  C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
}

void CSearchDlg::Close() {
  // The panel lets go of the dialog before the modal run ends. The destructor repeats the test for
  // a dialog that ends without passing through here.
  if (m_pPanel && m_pPanel->m_pSearchDlg == this) m_pPanel->m_pSearchDlg = nullptr;
  EndDialog(IDC_CLOSE);
}

void CSearchDlg::OnSearchResult(const BYTE* msg, std::size_t len) {
  QEMMSG_FRIEND_SearchResult result;
  // A message that does not parse leaves the old list, the total and the buttons as they were.
  if (!QEMMSG_FRIEND_SearchResult::Read(msg, len, result)) return;
  char total[16];
  std::snprintf(total, sizeof(total), "%u", result.total);
  m_Total.SetText(total);
  m_List.DeleteAllItems();
  // Without a panel the id is 0, which matches no entry because entries with id 0 are skipped
  // first.
  const DWORD own = m_pPanel ? m_pPanel->m_OwnProfile.userId : 0;
  // Counts every filled entry, the player's own included, although that one gets no row. A full
  // page that contains the player thus shows one row fewer but still counts as full.
  int counted = 0;
  for (const NET_SEARCHENTRY& e : result.entries) {
    if (e.userId == 0) continue;
    if (counted++ == 0 && e.userId != own) m_dwFirst = e.userId;
    if (e.userId == own) continue;
    m_List.InsertItem(new CSearchListItem(e, this), -1);
    m_dwLast = e.userId;
  }
  m_List.RefreshLayout();
  m_btnSearch.Enable(TRUE);
  // A full page means there may be more to fetch; a shorter one is the last.
  m_btnNext.Enable(counted == QEMMSG_FRIEND_SearchResult::kEntries);
  m_btnPrev.Enable(m_nPage > 1);
}

// An answer is taken only while ShowRecord has its window open and only from the address that
// window asked. The false result tells the caller that the record was not used here.
bool CSearchDlg::OnFightRecord(const ROOM_PROFILE& record, const SOCKADDR_IN& from) {
  if (m_pViewer == nullptr || !SameNetPeer(m_ViewerAddr, from)) return false;
  m_pViewer->SetRecord(record);
  return true;
}

void CSearchDlg::OnRowDoubleClick(CSearchListItem* row) { ShowDetails(row); }

void CSearchDlg::ShowDetails(CSearchListItem* row) {
  if (row == nullptr) return;
  // This refers into the row, which OnSearchResult deletes when a new page arrives, so everything
  // needed from it is read before the modal run starts.
  const NET_SEARCHENTRY& e = row->Entry();
  CUserInfoDlg dlg;
  dlg.Init(this, 200, 200, m_pPanel);
  if (CNetManager* net = SearchNet()) net->SendUserInfo(e.userId);
  NET_USERINFO profile;
  // The window opens with what the search entry already holds, so it has a name and basic data
  // without waiting for the server's reply to the request above.
  profile.userId = e.userId;
  std::memcpy(profile.name, e.name, sizeof(profile.name));
  profile.face = e.attribute;  // the byte at 106
  profile.age = e.number;      // 104
  profile.gender = e.flag;     // 105
  profile.reserved2[0] = e.value;  // 116
  const int isFriend = m_pPanel ? m_pPanel->UpdateFriendProfile(profile) : 0;
  dlg.SetProfile(profile, isFriend);
  dlg.SetAddress(e.addr);
  // The panel's pointer is set just for the modal run, so that it can reach the window. It must be
  // cleared before `dlg` goes out of scope, or it would point to a dead stack object.
  if (m_pPanel) m_pPanel->m_pUserInfoDlg = &dlg;
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  if (m_pPanel && m_pPanel->m_pUserInfoDlg == &dlg) m_pPanel->m_pUserInfoDlg = nullptr;
}

void CSearchDlg::ShowRecord(CSearchListItem* row) {
  if (row == nullptr) return;
  const NET_SEARCHENTRY& e = row->Entry();
  // Set before the viewer is published below, so that OnFightRecord never compares an answer with
  // the address of an earlier viewer.
  m_ViewerAddr = e.addr;
  CUserFightData viewer;
  viewer.Init(this, row->Name(), e.attribute, 300, 260);
  // Carries just the identity known from the row; it stands in the window until the other player's
  // record replaces it.
  ROOM_PROFILE empty;
  empty.sender.userId = e.userId;
  std::memcpy(empty.sender.name, e.name, sizeof(empty.sender.name));
  empty.sender.attribute = e.attribute;
  viewer.SetRecord(empty);
  // Published before the request is sent, so an answer handled during the wait for delivery
  // already finds its window.
  m_pViewer = &viewer;
  if (CNetManager* net = SearchNet()) {
    const WORD seq = net->NextSequence();
    net->SendFightRecordRequestUDP(&e.addr, seq);
    // A failed delivery is reported, but the viewer still opens, showing the placeholder record.
    if (!net->WaitSendResult(seq)) ShowMessage(LoadResString(kSearchRecordNotDelivered), 0);
  }
  ++g_nChatModal;
  viewer.DoModal();
  --g_nChatModal;
  // Cleared while `viewer` still exists; a later answer is then refused by OnFightRecord instead
  // of reaching a destroyed window.
  m_pViewer = nullptr;
}

// `bTrade` is 0 for a fight and 1 for a trade; both kinds of invitation go to the address stored
// in the search entry.
void CSearchDlg::Invite(CSearchListItem* row, int bTrade) {
  if (row == nullptr) return;
  SendInvitation(m_pPanel, row->Entry().addr, row->Name(), bTrade);
}
