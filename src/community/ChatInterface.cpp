#include "community/ChatInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "services/MainWindow.h"
#include "engine/ProgramFolder.h"
#include "battle/screen/FightDialog2.h"
#include "community/ChangePassWordDlg.h"
#include "community/ChatMenus.h"
#include "community/ChatRoom.h"
#include "community/ChatSystemDlg.h"
#include "community/SearchDlg.h"
#include "community/LoginDlg.h"
#include "community/OnlineFight.h"
#include "community/SelfInfoDlg.h"
#include "community/TradeDlg.h"
#include "community/UserInfoDlg.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/RunLog.h"
#include "net/NetManager.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Presenter.h"
#include "platform/Profile.h"
#include "platform/Sync.h"

int g_nChatModal = 0;

namespace {

constexpr const char* kLoginDataFile = "Login.dat";

// Between the slices of an acknowledgement wait: the window system's events are
// taken so that the desktop sees the game answer; what they ask for is posted to
// the main thread's queue and handled once the wait is over.
void PanelWaitPump() {
  plat::Presenter* screen = g_lpDD ? g_lpDD->GetPresenter() : nullptr;
  if (screen == nullptr) return;
  const plat::WindowEvents ev = screen->PumpEvents();
  if (ev.focusLost) plat::MainThreadQueue().Post(nullptr, WM_KILLFOCUS, 0, 0);
  if (ev.focusGained) plat::MainThreadQueue().Post(nullptr, WM_SETFOCUS, 0, 0);
  if (ev.closed) plat::MainThreadQueue().Post(nullptr, WM_CLOSE, 0, 0);
}
constexpr COLORREF kPanelFaceKey = RGB(0, 255, 0);
constexpr int kPanelTipString = 679;
constexpr int kPanelRetryString = 680;
constexpr int kPanelClickMs = 200;
constexpr int kPanelPageMs = 2000;
constexpr int kPanelBlinkMs = 500;
constexpr int kPanelMenuRaise = 36;
constexpr int kPanelTipRaise = 20;
constexpr int kPanelTipWidth = 70, kPanelTipHeight = 16, kPanelTipMargin = 2;
constexpr int kPanelMainMenuRaise = 82;

std::string PanelFaceFile(int number, bool bGrey) {
  char name[64];
  std::snprintf(name, sizeof(name), bGrey ? "netd\\Net\\face\\a%d-h.bmp" : "netd\\Net\\face\\a%d.bmp", number);
  return name;
}

// A profile-string value of "server.dat" in the program folder.
std::string ServerDatText(const char* key) {
  char value[260] = {};
  GetPrivateProfileString("Server", key, "", value, sizeof(value), g_strServerDat.c_str());
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// "Login.dat"

bool ReadLoginData(const std::uint8_t* bytes, std::size_t size, LOGIN_DATA& data) {
  data.accounts.clear();
  CMemFile file(std::vector<std::uint8_t>(bytes, bytes + size));
  CArchive ar(&file, CArchive::load);
  int count = 0;
  try {
    ar >> count;
    ar >> data.bNoAutoLogin;
    // Each name takes at least its length byte: a count beyond the file cannot hold.
    if (count < 0 || static_cast<std::uint64_t>(count) > ar.BytesLeft()) {
      WriteRunLogLine("Login.dat: the name count is beyond the file, the names are dropped");
      return false;
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(ar.ReadString());
    data.accounts = std::move(names);
    int values[4] = {data.bShowOnlineOnly, data.bLoginNotify, data.bPopupMessage, data.bChatSound};
    int* const fields[4] = {&data.bShowOnlineOnly, &data.bLoginNotify, &data.bPopupMessage, &data.bChatSound};
    for (int i = 0; i < 4; ++i) {
      ar >> values[i];
      *fields[i] = values[i];
    }
  } catch (const CException&) {
    WriteRunLogLine("Login.dat ends early: the missing fields keep their defaults");
    return false;
  }
  return true;
}

std::vector<std::uint8_t> WriteLoginData(const LOGIN_DATA& data) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << static_cast<int>(data.accounts.size()) << data.bNoAutoLogin;
    for (const std::string& name : data.accounts) ar.WriteString(name);
    ar << data.bShowOnlineOnly << data.bLoginNotify << data.bPopupMessage << data.bChatSound;
    ar.Close();
  }
  return file.Detach();
}

void CChatInterface::LoadLoginData() {
  LOGIN_DATA data;
  data.bNoAutoLogin = m_bNoAutoLogin;
  data.bShowOnlineOnly = m_bShowOnlineOnly;
  data.bLoginNotify = m_bLoginNotify;
  data.bPopupMessage = m_bPopupMessage;
  data.bChatSound = m_bChatSound;
  m_astrAccounts.clear();
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(kLoginDataFile, bytes)) return;
  ReadLoginData(bytes.data(), bytes.size(), data);
  m_astrAccounts = data.accounts;
  m_bNoAutoLogin = data.bNoAutoLogin;
  m_bShowOnlineOnly = data.bShowOnlineOnly;
  m_bLoginNotify = data.bLoginNotify;
  m_bPopupMessage = data.bPopupMessage;
  m_bChatSound = data.bChatSound;
}

void CChatInterface::SaveLoginData() {
  LOGIN_DATA data;
  data.accounts = m_astrAccounts;
  data.bNoAutoLogin = m_bNoAutoLogin;
  data.bShowOnlineOnly = m_bShowOnlineOnly;
  data.bLoginNotify = m_bLoginNotify;
  data.bPopupMessage = m_bPopupMessage;
  data.bChatSound = m_bChatSound;
  // Written whole into a new file that replaces the old one: no old tail stays.
  if (!plat::WriteFileAtomic(kLoginDataFile, WriteLoginData(data))) WriteRunLogLine("Login.dat cannot be written");
  m_FriendList.SetShowOnlineOnly(m_bShowOnlineOnly);
}

void CChatInterface::RememberAccount(const std::string& name, const std::string&, int bNoAutoLogin) {
  m_bNoAutoLogin = bNoAutoLogin;
  auto it = std::find(m_astrAccounts.begin(), m_astrAccounts.end(), name);
  if (it != m_astrAccounts.end()) m_astrAccounts.erase(it);
  m_astrAccounts.insert(m_astrAccounts.begin(), name);
  if (m_astrAccounts.size() > static_cast<std::size_t>(LOGIN_DATA::kMostAccounts))
    m_astrAccounts.resize(LOGIN_DATA::kMostAccounts);
  SaveLoginData();
}

// ---------------------------------------------------------------------------
// Construction and set-up

CChatInterface::CChatInterface() : m_pNetManager(std::make_unique<CNetManager>()) {
  g_NetState.m_pNetManager = m_pNetManager.get();
  m_FriendList.SetPanel(this);
  CNetManager::SetWaitPump(&PanelWaitPump);
  m_pNetManager->SetSessionPeerCheck([this](const SOCKADDR_IN& addr) { return IsSessionPeer(addr); });
}

CChatInterface::~CChatInterface() {
  CNetManager::SetWaitPump(nullptr);
  m_pNetManager->SetSessionPeerCheck(nullptr);
  m_FriendList.Reset();
  DropStrangerRows();
  m_apUnread.clear();
  m_pNetManager.reset();  // logs out when logged in, and leaves the process-wide pointer
  FreeQueue();
  // What the transport posted to the window and the window has not taken is freed:
  // its threads have ended, and the next board must not be handed this one's records.
  for (const plat::QueuedMessage& m : plat::MainThreadQueue().TakeAll(MSG_NET)) FreeNetDelivery(m.wParam, m.lParam);
}

int CChatInterface::Init(C_BaseWnd*, int, int) {
  m_nPanelX = 2;
  m_nPanelY = 556;
  const int x = m_nPanelX, y = m_nPanelY;
  if (!SetOnlineLook(0)) return 0;
  if (!MainWindowExists()) return 0;
  m_pNetManager->SetWindow(g_hMainWnd);
  m_Face.Create("netd\\net\\face\\a1-h.bmp", x + 10, y - 417, FALSE);
  m_Face.SetColorKeyColor(kPanelFaceKey, TRUE);
  m_btnMinimize.CreateButton(IDC_MINIMIZE, this, x + 50, y - 411, "netd\\chat\\main\\icon-zuixiaohua.tgl", FALSE);
  m_btnMaximize.CreateButton(IDC_MAXIMIZE, this, x + 68, y - 411, "netd\\chat\\main\\icon-zuidahua.tgl", FALSE);
  m_btnClose.CreateButton(IDC_CLOSE, this, x + 86, y - 411, "netd\\chat\\main\\icon-close.tgl", FALSE);
  m_btnSearch.CreateButton(IDC_SEARCH, this, x + 21, y - 61, "netd\\chat\\main\\b-cz.tgl", FALSE);
  m_btnMainMenu.CreateButton(IDC_MAINMENU, this, x + 21, y - 42, "netd\\chat\\main\\b-zcd.tgl", FALSE);
  m_PanelBack.Load("netd\\chat\\main\\diban.tgl", FALSE);
  m_FriendList.Create(IDC_FRIENDLIST, this, x + 18, y, nullptr, SIZE{86, 21}, 13, 1);
  m_FriendList.SetSize(86, 320);
  auto* bar = new C_DXScrollBar;
  bar->Create(IDC_FRIENDSCROLL, &m_FriendList, x, y, FALSE);
  bar->SetButtonImages("netd\\chat\\main\\icon-up.tgl", "netd\\chat\\main\\icon-down.tgl");
  m_FriendList.SetScrollBar(bar, true);
  bar->GetPrevButton()->MoveTo(x + 84, y - 99, FALSE);
  bar->GetNextButton()->MoveTo(x + 84, y - 78, FALSE);
  SetPanelMode(0);
  m_Tip.Create(LoadResString(kPanelTipString).c_str(), kPanelTipWidth, kPanelTipHeight, 0, 0, 0, this);
  m_Tip.SetBkColor(0x80FFFF);
  m_Tip.SetTextColor(0);
  m_Tip.SetTransparent(FALSE);
  m_Tip.SetFont("Arial", 700, 14, 0);
  // One line, and a box wide enough for it: a caption wider than the box would
  // break into lines that fall below it.
  m_Tip.SetSingleLine(TRUE);
  const int tipText = m_Tip.CalcTextSize(m_Tip.GetText().c_str(), 0, 0).cx;
  m_Tip.SetSize(std::max(kPanelTipWidth, tipText + 2 * kPanelTipMargin), kPanelTipHeight);
  m_Tip.Show(FALSE);
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_MiniBar, &m_PanelBack, &m_btnMaximize, &m_btnMinimize,
                                                            &m_btnClose, &m_FriendList, &m_btnSearch, &m_btnMainMenu,
                                                            &m_Face, &m_Tip})
    AddChild(child, FALSE);
  LoadLoginData();
  m_AnswerTimer.Create(TIMER_ANSWER, this, 10000, TRUE);
  m_AnswerTimer.Stop();
  m_bBuilt = 1;
  return 1;
}

void CChatInterface::ShowOwnFace(int bOnline) {
  const int number = m_pNetManager->GetAttribute() + 1;
  m_Face.Create(PanelFaceFile(number, !bOnline).c_str(), m_Face.GetX(), m_Face.GetY(), TRUE);
  m_Face.SetColorKeyColor(kPanelFaceKey, TRUE);
}

int CChatInterface::SetOnlineLook(int bOnline) {
  const BOOL loaded = m_MiniBar.Load("netd\\chat\\main\\mindiban.tgl", FALSE);
  m_btnClose.Enable(bOnline);
  m_btnMaximize.Enable(bOnline);
  ShowOwnFace(bOnline);
  if (!loaded) return 0;
  m_MiniBar.MoveTo(m_nPanelX, m_nPanelY - 421, TRUE);
  m_MiniBar.Show(TRUE);
  m_Face.Show(TRUE);
  return 1;
}

void CChatInterface::SetPanelMode(int mode) {
  m_apUnread.clear();
  const BOOL large = mode != 0;
  m_MiniBar.Show(!large);
  m_PanelBack.Show(large);
  m_FriendList.Show(large);
  m_btnSearch.Show(large);
  m_btnMainMenu.Show(large);
  if (large) {
    m_btnMaximize.Show(TRUE);
    m_btnMinimize.Show(TRUE);
    m_btnClose.Show(TRUE);
    m_apUnread.shrink_to_fit();
  }
  m_Face.Show(mode != 2);
}

void CChatInterface::ShowPanel(int kind) {
  if (kind == 0) {
    SetPanelMode(0);
    return;
  }
  m_PanelBack.Load("netd\\chat\\main\\diban.tgl", FALSE);
  m_PanelBack.MoveTo(m_nPanelX, m_nPanelY - 421, TRUE);
  m_FriendList.MoveTo(m_nPanelX + 22, m_nPanelY - 380, TRUE);
  m_FriendList.SetSize(86, 320);
  m_FriendList.SetLines(13);
  SetPanelMode(2);
  m_Face.Show(FALSE);
}

RECT CChatInterface::FaceRect() const {
  return RECT{m_Face.GetX(), m_Face.GetY(), m_Face.GetX() + m_Face.m_nWidth, m_Face.GetY() + m_Face.m_nHeight};
}

// The tip names the small bar under the pointer. Only a move that reaches the
// panel shows or hides it, and none does while a dialog runs over the board (a
// click on the face opens one) or a press comes in place of the move: the frame
// takes it down once the pointer is off the bar or the board no longer has the
// mouse.
bool CChatInterface::TipBelongs() const {
  C_BaseWnd* board = g_pMainProc;
  if (!m_MiniBar.IsVisible() || board == nullptr || g_DialogList.GetTop() != board || g_pInput == nullptr)
    return false;
  const RECT bar = MiniBarRect();
  return PtInRect(&bar, g_pInput->GetCursorPos()) != 0;
}

RECT CChatInterface::MiniBarRect() const {
  return RECT{m_MiniBar.GetX(), m_MiniBar.GetY(), m_MiniBar.GetX() + m_MiniBar.m_nWidth,
              m_MiniBar.GetY() + m_MiniBar.m_nHeight};
}

// ---------------------------------------------------------------------------
// The frame

// WindowProc, the queue and the pump: ChatPump.cpp.

void CChatInterface::Update(int* pElapsedMs) {
  // The skip flag is for the press of the panel's button that set it, should that
  // press reach the list in the same pass over the mouse: a frame later every click
  // on the list is a press of its own, the player's first one after "+" too.
  m_bSkipListClick = 0;
  C_DXDialog::Update(pElapsedMs);
  // These dialogs are on the screen stack as well: they and their timers advance
  // twice a frame.
  if (m_pLoginDlg) m_pLoginDlg->Update(pElapsedMs);
  if (m_pChangePwdDlg) m_pChangePwdDlg->Update(pElapsedMs);
  m_ClickTimer.Update(pElapsedMs);
  m_PageTimer.Update(pElapsedMs);
  m_AnswerTimer.Update(pElapsedMs);
  // The list is a child as well: it and its rows advance twice a frame.
  m_FriendList.Update(pElapsedMs);
  m_BlinkTimer.Update(pElapsedMs);
  C_BaseWnd* board = g_pMainProc;
  if (board && g_DialogList.GetTop() == board) g_nChatModal = 0;
  if (m_Tip.IsVisible() && !TipBelongs()) m_Tip.Show(FALSE);
  // Whatever screen is on top: what waits for the board or a community dialog is
  // the pump's to hold back.
  PumpMessages();
  m_pNetManager->AddElapsed(*pElapsedMs);
}

int CChatInterface::Draw() {
  C_DXDialog::Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// Login and logout

void CChatInterface::PromptLogin() {
  if (m_bNoAutoLogin == 0 && m_bLoggedOut == 1) ShowLoginDlg();
}

void CChatInterface::ReadServerDat(std::string& name, std::string& address, WORD& port) {
  name = ServerDatText("Name");
  address = ServerDatText("IP");
  port = static_cast<WORD>(GetPrivateProfileInt("Server", "Port", 9797, g_strServerDat.c_str()));
}

BOOL CChatInterface::ConnectAndLogin(BYTE* pLoginMsg) {
  std::string name, ip;
  WORD port = 0;
  ReadServerDat(name, ip, port);
  return m_pNetManager->ConnectToUDPServer(name.c_str(), ip.c_str(), port, pLoginMsg);
}

void CChatInterface::Logout(int) {
  m_pNetManager->Logout(m_OwnProfile.userId);
  ResetSession();
}

void EndRunAsLost(C_DXDialog& run) {
  if (auto* trade = dynamic_cast<CTradeDlg*>(&run); trade && !trade->HasLeft() && !trade->IsCompleted())
    trade->Leave(0);
  else if (auto* screen = dynamic_cast<CDXFightDialog2*>(&run))
    onlinefight::EndScreen(*screen);
  else
    run.EndDialog(0);
}

void EndRunsInside(const C_DXDialog* outer) {
  for (C_DXDialog* run = C_DXDialog::InnermostRun(); run != nullptr && run != outer; run = run->OuterRun())
    EndRunAsLost(*run);
}

// Every community dialog of the session ends with it. Ending one only marks its
// modal run: the run leaves its loop once the frame that marked it is over, and its
// opener then goes on as after any close. A run inside a marked one would hold its
// loop until the player closed it, so every run the community has going ends, with
// whatever runs inside them: the panel's, the search's, the chat room's and its
// member list's, the friend list's (invitation, answer and waiting dialogs, message
// windows, the history, a profile, a menu, a trade, a battle) and the boxes over
// them. A community run opens only while the board is on top, so while one goes on
// every run above the board is the community's or runs inside one; while none goes
// on (a logout on the way to the title) no run ends. A board that itself runs
// modally, and what runs outside it, stay. The server's box waits for the ended runs
// to leave the screen stack (CChatInterface::TakeNotice), a frame at the most. A room
// ended so is one the player left, which offers no retry.
void CChatInterface::ResetSession() {
  for (C_DXDialog* open : std::initializer_list<C_DXDialog*>{m_pLoginDlg, m_pSelfInfoDlg, m_pSearchDlg, m_pUserInfoDlg,
                                                            m_pChangePwdDlg, m_pChatRoom})
    if (open) open->EndDialog(0);
  if (g_nChatModal > 0) {
    C_DXDialog* board = g_pMainProc;
    EndRunsInside(board && board->Runs() ? board : nullptr);
  }
  m_pLoginDlg = nullptr;
  m_pSelfInfoDlg = nullptr;
  m_pSearchDlg = nullptr;
  m_pUserInfoDlg = nullptr;
  m_pChangePwdDlg = nullptr;
  m_pChatRoom = nullptr;
  m_bLoggedOut = 1;
  m_bDblClick = 0;
  m_bBlinkPhase = 0;
  FreeQueue();
  SetPanelMode(0);
  m_awPages.clear();
  m_FriendList.Reset();
  m_aOnline.clear();
  m_apUnread.clear();
  m_apUnread.shrink_to_fit();
  DropStrangerRows();
  m_aInvitationsOut.clear();
  m_aRoomInvitationsOut.clear();
  g_nChatModal = 0;
  m_pNetManager->Disconnect();
  SetOnlineLook(0);
}

bool CChatInterface::KeepsLink(NetLinkId link, const CLinkHost* except) const {
  if (HoldsLink(link)) return true;
  const CLinkHost* friends = &m_FriendList;
  const CLinkHost* members = m_pChatRoom ? &m_pChatRoom->Members() : nullptr;
  return (friends != except && friends->Holds(link)) || (members && members != except && members->Holds(link));
}

void CChatInterface::FreeQueue() {
  std::deque<CHATMSG_ACCEPT> queued;
  queued.swap(m_aAccept);
  const std::vector<HeldRecord> held = m_Held.TakeAll();
  m_anHeldOnLink.clear();
  for (const HeldRecord& record : held) FreeNetDelivery(record.entry.channel, record.entry.record);
  for (const CHATMSG_ACCEPT& entry : queued) FreeNetDelivery(entry.channel, entry.record);
}

void CChatInterface::DropStrangerRows() {
  for (const auto& row : m_apStrangers) RemoveUnreadRow(row.get());
  m_apStrangers.clear();
}

void CChatInterface::AskPagesAgain() {
  if (m_bLoggedOut || m_awPages.size() != 1) return;
  m_awPages.clear();
  if (!m_PageTimer.IsStopped()) return;  // its next turn asks
  m_PageTimer.Create(TIMER_PAGES, this, kPanelPageMs, FALSE);
  m_PageTimer.Start(kPanelPageMs, TRUE);
}

void CChatInterface::SendSelfInfo(const NET_USERINFO& profile) {
  m_pNetManager->SendSelfInfo(profile);
  // A second change while the first is awaited keeps the time already counted.
  m_AnswerTimer.Start(kAnswerWaitMs, FALSE);
}

// ---------------------------------------------------------------------------
// Rows

void CChatInterface::AddFriendRow(const QEMMSG_SENDER& entry, int index) {
  auto* row = new CFriendListItem(entry, this);
  auto it = std::find_if(m_aOnline.begin(), m_aOnline.end(),
                         [&entry](const QEMGAMEMSG_LOGIN_OnlineFriend& r) { return r.buddy.userId == entry.userId; });
  if (it != m_aOnline.end()) {
    row->SetOnline(*it);
    row->SetAddress(it->addr);
    m_aOnline.erase(it);
    index = 0;
  }
  m_FriendList.InsertItem(row, index);
  m_FriendList.RefreshLayout();
  m_pNetManager->SendUserInfo(entry.userId);
}

void CChatInterface::AddProfileRow(const NET_USERINFO& profile, const SOCKADDR_IN& addr, int index) {
  auto* row = new CFriendListItem(profile, this);
  row->SetAddress(addr);
  row->SetOnline(profile.marker[0] != 0, &addr);
  m_FriendList.InsertItem(row, index);
  m_FriendList.RefreshLayout();
}

void CChatInterface::InsertRow(CFriendListItem* row, int index) {
  m_FriendList.InsertItem(row, index);
  m_FriendList.RefreshLayout();
}

void CChatInterface::RemoveFriendRow(DWORD userId, int index) { m_FriendList.DeleteFriend(userId, index); }

void CChatInterface::AddUnreadRow(CFriendListItem* row) {
  if (!IsSmallMode() || row == nullptr) return;
  if (std::find(m_apUnread.begin(), m_apUnread.end(), row) != m_apUnread.end()) return;
  m_apUnread.push_back(row);
  if (m_apUnread.size() == 1) {
    m_BlinkTimer.Create(TIMER_BLINK, this, kPanelBlinkMs, TRUE);
    m_BlinkTimer.Start(kPanelBlinkMs, TRUE);
  }
}

void CChatInterface::RemoveUnreadRow(CFriendListItem* row) { std::erase(m_apUnread, row); }

void CChatInterface::AddRoomMember(DWORD id, const char* name, BYTE attribute, int bAdd) {
  if (!bAdd) {
    RemoveFriendRow(id, -1);
    return;
  }
  QEMMSG_SENDER entry;
  entry.userId = id;
  std::strncpy(entry.name, name ? name : "", sizeof(entry.name) - 1);
  entry.attribute = attribute;
  AddFriendRow(entry, -1);
  m_pNetManager->SendUserInfo(id);
}

// ---------------------------------------------------------------------------
// Dialogs and menus

void CChatInterface::ShowLoginDlg() {
  CLoginDlg dlg;
  dlg.Init(this, 300, 300);
  m_pLoginDlg = &dlg;
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  m_pLoginDlg = nullptr;
}

void CChatInterface::ShowSelfInfoDlg() {
  CSelfInfoDlg dlg;
  dlg.Init(this, 200, 200);
  m_pSelfInfoDlg = &dlg;
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  m_pSelfInfoDlg = nullptr;
}

void CChatInterface::ShowChangePasswordDlg() {
  CChangePassWordDlg dlg;
  dlg.Init(this, 200, 200);
  m_pChangePwdDlg = &dlg;
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  m_pChangePwdDlg = nullptr;
}

void CChatInterface::ShowSystemDlg() {
  CChatSystemDlg dlg;
  dlg.Init(this, 200, 200);
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
}

void CChatInterface::ShowLeftMenu(int x, int y) {
  m_Tip.Show(FALSE);
  CMainLeftMenu menu;
  menu.Init(this, x, y);
  ++g_nChatModal;
  const int result = menu.DoModal();
  --g_nChatModal;
  RunLeftMenuResult(result);
}

void CChatInterface::ShowMainMenu(int x, int y) {
  CMainRightMenu menu;
  menu.Init(this, x, y - kPanelMainMenuRaise);
  ++g_nChatModal;
  const int result = menu.DoModal();
  --g_nChatModal;
  RunMainMenuResult(result);
}

void CChatInterface::RunLeftMenuResult(int result) {
  switch (result) {
    case 1101: ShowLoginDlg(); break;
    case 1102:
      Show(TRUE);
      ShowPanel(1);
      break;
    case 1103: Logout(); break;
    case 1104: EnterChatRoom(); break;
    default: break;
  }
}

void CChatInterface::RunMainMenuResult(int result) {
  switch (result) {
    case 1105: ShowSelfInfoDlg(); break;
    case 1106: ShowChangePasswordDlg(); break;
    case 1107: ShowSystemDlg(); break;
    case 1108:
      m_bNoAutoLogin = 1;
      Logout();
      ShowLoginDlg();
      break;
    case 1109: Logout(); break;
    default: break;
  }
}

// A room that cannot be reached is offered again with 680, whether entering it
// failed or its link closed under the player (the room server closed it, or the
// game did: the server read too slowly, or sent more than the game takes at once).
void CChatInterface::EnterChatRoom() {
  const std::string host = ServerDatText("Name");
  for (;;) {
    if (m_pNetManager->EnterChatRoom(host.c_str(), OwnRecord(false), m_pNetManager->OwnSender()) && !RunChatRoom())
      return;
    if (ShowMessage(LoadResString(kPanelRetryString), 4) != 6) return;
  }
}

bool CChatInterface::RunChatRoom() {
  CChatRoom room;
  room.Init(this, 0, 0);
  m_pChatRoom = &room;
  ++g_nChatModal;
  const int end = room.DoModal();
  --g_nChatModal;
  m_pChatRoom = nullptr;
  m_pNetManager->LeaveChatRoom();
  m_aRoomInvitationsOut.clear();  // nobody relays their answers any more
  return end == CChatRoom::END_LINK_CLOSED && !g_bAppQuit;
}

void CChatInterface::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_MINIMIZE:
      ShowPanel(0);
      m_bSkipListClick = 1;
      break;
    case IDC_MAXIMIZE:
      ShowPanel(2);
      m_bSkipListClick = 1;
      break;
    case IDC_SHOWPANEL:
      ShowPanel(1);
      m_bSkipListClick = 1;
      break;
    case IDC_CHATROOM: EnterChatRoom(); break;
    case IDC_SEARCH: {
      CSearchDlg dlg;
      dlg.Create(1310, this, 200, 160);
      m_pSearchDlg = &dlg;
      ++g_nChatModal;
      dlg.DoModal();
      --g_nChatModal;
      if (m_pSearchDlg == &dlg) m_pSearchDlg = nullptr;
      break;
    }
    case IDC_MAINMENU: ShowMainMenu(m_btnMainMenu.GetX() + 8, m_btnMainMenu.GetY()); break;
    case IDC_CLOSE:
      Logout();
      ShowPanel(0);
      m_FriendList.DeleteAllItems();
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The mouse on the face picture

void CChatInterface::OnLButtonUp(UINT*, POINT* pPoint) {
  const RECT face = FaceRect();
  if (!m_MiniBar.IsVisible() || !PtInRect(&face, *pPoint)) return;
  if (!m_apUnread.empty()) {
    m_FriendList.OpenPending(m_apUnread.front());
  } else if (m_bDblClick) {
    m_bDblClick = 0;
  } else {
    m_ptClick = *pPoint;
    m_ClickTimer.Create(TIMER_CLICK, this, kPanelClickMs, FALSE);
    m_ClickTimer.Start(kPanelClickMs, TRUE);
  }
}

// Every window sees every mouse event wherever the pointer is: a double click counts
// only on the small bar, or one anywhere on the board would make the player's next
// click on the face do nothing.
void CChatInterface::OnLButtonDblClk(UINT*, POINT* pPoint) {
  const RECT bar = MiniBarRect(), face = FaceRect();
  if (!m_MiniBar.IsVisible() || (!PtInRect(&bar, *pPoint) && !PtInRect(&face, *pPoint))) return;
  m_bDblClick = 1;
  m_ClickTimer.Stop();
  if (m_bLoggedOut) ShowLoginDlg();
}

void CChatInterface::OnRButtonUp(UINT*, POINT* pPoint) {
  const RECT face = FaceRect();
  if (!m_MiniBar.IsVisible() || !PtInRect(&face, *pPoint)) return;
  if (m_bLoggedOut)
    ShowLeftMenu(pPoint->x, pPoint->y - kPanelMenuRaise);
  else
    ShowMainMenu(pPoint->x, pPoint->y);
}

void CChatInterface::OnMouseMove(UINT*, POINT* pPoint) {
  const RECT bar = MiniBarRect();
  if (m_MiniBar.IsVisible() && PtInRect(&bar, *pPoint)) {
    m_Tip.MoveTo(pPoint->x, pPoint->y - kPanelTipRaise, TRUE);
    m_Tip.Show(TRUE);
  } else if (m_Tip.IsVisible()) {
    m_Tip.Show(FALSE);
  }
}

// ---------------------------------------------------------------------------
// Timers

void CChatInterface::OnTimer(UINT* pTimerID) {
  switch (*pTimerID) {
    case TIMER_CLICK:
      if (!m_bDblClick) ShowLeftMenu(m_ptClick.x, m_ptClick.y - kPanelMenuRaise);
      break;
    case TIMER_PAGES: RequestFriendPages(); break;
    case TIMER_ANSWER:
      m_AnswerTimer.Stop();
      if (m_pSelfInfoDlg) m_pSelfInfoDlg->OnAnswer(nullptr);
      break;
    case TIMER_BLINK:
      if (m_apUnread.empty()) {
        m_BlinkTimer.Stop();
        // A logout empties the unread rows but leaves the timer running: the face it
        // restores is the grey one then, as the logout showed it, never the online one.
        ShowOwnFace(!m_bLoggedOut);
        m_Face.Show(TRUE);
        m_bBlinkPhase = 0;
      } else if (m_bBlinkPhase) {
        m_Face.Show(FALSE);
        m_bBlinkPhase = 0;
      } else {
        const int number = m_apUnread.front()->GetFaceIndex() + 1;
        m_Face.Create(PanelFaceFile(number, false).c_str(), m_Face.GetX(), m_Face.GetY(), TRUE);
        m_Face.SetColorKeyColor(kPanelFaceKey, TRUE);
        m_Face.Show(TRUE);
        m_bBlinkPhase = 1;
      }
      break;
    default: break;
  }
}
