/*
 * Runs the wizard's dialogs: the keys and focus its pages share, and the basic-data page that
 * drives the talk with the server. Next checks the fields, sends the name and starts a ten-second
 * wait; a free name opens the personal-data page, and SendProfile later sends the whole account
 * with a wait of its own. Answers come in through OnNetMessage and OnAccountResult, while Update
 * counts the waits down and OnTimer offers a retry. m_bAnswered and m_bOnFirstPage tell these
 * paths how far the exchange has got. Closed boxes and pages are hidden at once but deleted later,
 * since a running frame may still hold them.
 */
#include "joinwell/JoinwellDlg.h"

#include <algorithm>
#include <utility>

#include "engine/ProgramFolder.h"
#include "engine/BaseInput.h"
#include "engine/DXButton.h"
#include "engine/DXCommoBox.h"
#include "engine/DXTextEditer.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/WndWatch.h"
#include "joinwell/JoinwellMessageBox.h"
#include "joinwell/JoinwellTemplates.h"
#include "joinwell/JoinwellText.h"
#include "net/NetPacket.h"
#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/Profile.h"

namespace {

// The program's window and font: dialog units of a 10-point face of 7 by 13 pixels.
constexpr int kJwScreenW = 800, kJwScreenH = 600;
constexpr int kJwCellW = 7, kJwCellH = 13, kJwTextHeight = 12;
constexpr WORD kJwDefaultPort = 9797;
constexpr int kJwHostChars = 260;
// The window of the program has no window menu to carry the about entry (the
// title bar is the desktop's, and the display library offers no menu of its
// own): F1 opens the about box in its place.
constexpr UINT kJwAboutKey = DIK_F1;

// Whether either key is held down now. Asked of the keyboard itself: the engine's
// key state does not follow the keys while an edit field has the focus.
bool EitherHeld(int scanCode, int other) {
  // Without an input backend both keys count as up, so Tab then moves forwards.
  plat::InputBackend* keys = plat::GetInputBackend();
  return keys && (keys->IsVkDown(plat::ScanCodeToVk(scanCode)) || keys->IsVkDown(plat::ScanCodeToVk(other)));
}

// The five fields of the basic-data page in tab order.
constexpr int kJwAccountFields[] = {IDC_JW_NAME, IDC_JW_PASSWORD, IDC_JW_CONFIRM, IDC_JW_QUESTION, IDC_JW_ANSWER};

// The order must match the array of lists in OnInitDialog, which pairs file and list by index.
constexpr const char* kJwListFiles[] = {"joinwell\\star.txt", "joinwell\\addr.txt", "joinwell\\face.txt",
                                        "joinwell\\portrait.txt", "joinwell\\flic.txt"};

// Rule 1 gives index 0, the name, and rule 5 index 4, the answer. Any other number gives 0 instead
// of reading outside the array.
int FieldOfRule(int rule) { return rule >= 1 && rule <= 5 ? kJwAccountFields[rule - 1] : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The fields

void CJoinwellEdit::SetFocus(BOOL bFocus) {
  // The caret jumps behind the text just when the focus is newly gained; a repeated call leaves it
  // where the user put it. IsFocus is asked again afterwards because the base may refuse the
  // focus.
  const bool had = IsFocus();
  C_DXTextEditer::SetFocus(bFocus);
  if (bFocus && !had && IsFocus()) SetCaret(static_cast<int>(m_strText.size()));
}

// The read-only flag is lifted for the one call in which the base would refuse the focus, then put
// back as it was.
void CJoinwellEdit::TakeFocus() {
  const int readOnly = m_bReadOnly;
  m_bReadOnly = 0;
  SetFocus(TRUE);
  m_bReadOnly = readOnly;
}

void CJoinwellEdit::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  // A read-only field only moves its caret; every other key is its page's.
  static constexpr UINT kMoves[] = {DIK_HOME, DIK_END, DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN};
  // The key goes to the page so that Tab, Enter and Escape still work from a read-only field. It
  // is dropped when there is no page to tell.
  if (m_bReadOnly && IsFocus() && pKey && std::find(std::begin(kMoves), std::end(kMoves), *pKey) == std::end(kMoves)) {
    if (C_BaseWnd* page = GetNotifyWnd()) page->OnKeyDown(pKey, pRepeat, pFlags);
    return;
  }
  C_DXTextEditer::OnKeyDown(pKey, pRepeat, pFlags);
}

void CJoinwellEdit::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  // The base goes first: gaining the focus sends the caret behind the text, and the line below
  // then moves it to the character clicked. In the other order the click's position would be lost.
  C_DXTextEditer::OnLButtonDown(pFlags, pPoint);
  if (pPoint && IsFocus() && PtInRect(&m_rcWnd, *pPoint)) SetCaret(CaretAt(*pPoint));
}

// ---------------------------------------------------------------------------
// The drop-down lists

void CJoinwellComboBox::OnCommand(WPARAM* pW, LPARAM* pL) {
  // The arrow button's command is swallowed while the list has no entries; other commands go
  // through to the base.
  const bool dropButton = GetButton() && LOWORD(*pW) == LOWORD(GetButton()->GetID());
  if (dropButton && GetCount() == 0) return;
  C_DXCommoBox::OnCommand(pW, pL);
}

void CJoinwellComboBox::OnSelect(int index) {
  // Read before the base handles the choice, which may change the focus. The watch covers a choice
  // whose handling destroys this box: after that no member may be touched.
  const bool fromList = GetList() && GetList()->IsFocus();
  const C_WndWatch watch(this);
  C_DXCommoBox::OnSelect(index);
  if (fromList && !watch.Gone()) SetFocus(TRUE);
}

void CJoinwellComboBox::TakeKey(UINT key) {
  C_DXListBox* list = GetList();
  if (!IsDropped() || list == nullptr) return;
  if (key == DIK_RETURN || key == DIK_NUMPADENTER) {
    // With no valid row highlighted, Enter does nothing and the list stays open.
    const int row = list->GetCurSel();
    if (row < 0 || row >= list->GetCount()) return;
    const C_WndWatch watch(this);
    OnSelect(row);
    if (!watch.Gone()) CloseList();
  } else if (key == DIK_ESCAPE) {
    PutBackAndClose();
  } else {
    list->MoveByKey(key);
  }
}

// ---------------------------------------------------------------------------
// The pages' base

C_DXCommoBox* CJoinwellDialog::CreateComboItem() {
  // The pointer is also noted in m_apComboBoxes, through which OnKeyDown and Update find the open
  // list. The children are owned elsewhere, so nothing is deleted through that vector.
  auto* box = new CJoinwellComboBox();
  m_apComboBoxes.push_back(box);
  return box;
}

BOOL CJoinwellDialog::CreatePage(UINT templateId) {
  plat::DialogTemplate t;
  if (!JoinwellTemplate(templateId, t)) return FALSE;
  if (templateId != IDD_JW_UPLOAD) return CreateCentred(std::move(t));
  // The upload box stands at its own place on the program's window, which is the
  // screen the pages stand on (over the page), moved the least that keeps it whole.
  SetFontCell(kJwCellW, kJwCellH, kJwTextHeight);
  // The largest left and top, turned from pixels into dialog units: 4 units to a cell's width, 8
  // to its height. A box 200 pixels wide gives (800 - 200) * 4 / 7 = 342, so an x of 400 becomes
  // 342 and one of 100 stays. A box larger than the window gives a negative limit, which the
  // clamps below raise to 0.
  const int right = (kJwScreenW - ToPixelsX(t.cx)) * 4 / kJwCellW, bottom = (kJwScreenH - ToPixelsY(t.cy)) * 8 / kJwCellH;
  t.x = static_cast<short>(std::clamp<int>(t.x, 0, std::max(right, 0)));
  t.y = static_cast<short>(std::clamp<int>(t.y, 0, std::max(bottom, 0)));
  return CreateFromTemplate(t);
}

// One window holds every dialog: each is centred on it.
BOOL CJoinwellDialog::CreateCentred(plat::DialogTemplate t) {
  // The cell must be set first, as ToPixelsX and ToPixelsY depend on it. Half the free space is
  // then turned back into units: a box 350 pixels wide leaves 225 on each side, and 225 * 4 / 7
  // gives x = 128.
  SetFontCell(kJwCellW, kJwCellH, kJwTextHeight);
  t.x = static_cast<short>((kJwScreenW - ToPixelsX(t.cx)) / 2 * 4 / kJwCellW);
  t.y = static_cast<short>((kJwScreenH - ToPixelsY(t.cy)) / 2 * 8 / kJwCellH);
  return CreateFromTemplate(t);
}

std::string CJoinwellDialog::FieldText(int id) const {
  if (C_DXTextEditer* edit = GetEdit(id)) return edit->GetText();
  return {};
}

void CJoinwellDialog::SetFieldText(int id, const std::string& text) {
  if (C_DXTextEditer* edit = GetEdit(id)) edit->SetText(text.c_str());
}

void CJoinwellDialog::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  // An open list comes before Tab, buttons and the base, and the return keeps the key from
  // reaching them.
  for (CJoinwellComboBox* box : m_apComboBoxes) {
    if (!box->IsDropped()) continue;
    box->TakeKey(*pKey);
    return;
  }
  if (*pKey == DIK_TAB) {
    FocusNextControl(EitherHeld(DIK_LSHIFT, DIK_RSHIFT));
    return;
  }
  for (int id : m_aTabOrder) {
    C_BaseWnd* item = GetItem(id);
    if (item == nullptr || item != g_pFocusWnd) continue;
    if (auto* button = dynamic_cast<C_DXButton*>(item)) {
      if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER || *pKey == DIK_SPACE) {
        // A disabled button still uses up the key, so Enter on it does not fall through to the
        // base and set off something else.
        if (button->GetState() != C_DXButton::STATE_DISABLED) OnItemCommand(id);
        return;
      }
    }
    break;
  }
  CResDialog::OnKeyDown(pKey, pRepeat, pFlags);
}

void CJoinwellDialog::SetTabOrder(std::vector<int> ids) { m_aTabOrder = std::move(ids); }

// Controls other than buttons need just to exist and be visible; a button must also be enabled.
bool CJoinwellDialog::TakesFocus(int id) const {
  C_BaseWnd* item = GetItem(id);
  if (item == nullptr || !item->m_bVisible) return false;
  const auto* button = dynamic_cast<const C_DXButton*>(item);
  return button == nullptr || button->GetState() != C_DXButton::STATE_DISABLED;
}

void CJoinwellDialog::FocusNextControl(bool bBackwards) {
  if (m_aTabOrder.empty()) {
    FocusNextField(bBackwards);
    return;
  }
  const int count = static_cast<int>(m_aTabOrder.size());
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (GetItem(m_aTabOrder[i]) == g_pFocusWnd) at = i;
  const int step = bBackwards ? -1 : 1;
  // With nothing focused the start lies one step before the wanted end. For 8 controls, forwards
  // starts at 7 and steps to 0, backwards starts at 0 and steps to 7. Adding count before the
  // modulo keeps the index from going negative, and the loop gives up after one full round.
  int i = at >= 0 ? at : (bBackwards ? 0 : count - 1);
  for (int tries = 0; tries < count; ++tries) {
    i = (i + step + count) % count;
    if (!TakesFocus(m_aTabOrder[i])) continue;
    C_BaseWnd* next = GetItem(m_aTabOrder[i]);
    if (next == g_pFocusWnd) return;
    if (g_pFocusWnd) g_pFocusWnd->SetFocus(FALSE);
    // Edit fields go through TakeFocus because a read-only one would refuse a plain SetFocus.
    if (auto* field = dynamic_cast<CJoinwellEdit*>(next))
      field->TakeFocus();
    else
      next->SetFocus(TRUE);
    return;
  }
}

void CJoinwellDialog::Update(int* pElapsedMs) {
  CResDialog::Update(pElapsedMs);
  // A list closed without a choice leaves the focus with its box, as one chosen from.
  for (CJoinwellComboBox* box : m_apComboBoxes)
    if (!box->IsDropped() && box->GetList() && box->GetList()->IsFocus()) box->SetFocus(TRUE);
}

void CJoinwellDialog::FocusNextField(bool bBackwards) {
  // The way round for pages without a tab order: visible, writable edit fields in the order
  // GetEdits gives them. Going backwards reverses the list, so the same search for the next entry
  // serves both directions.
  std::vector<C_DXTextEditer*> fields;
  for (C_DXTextEditer* edit : GetEdits())
    if (edit->m_bVisible && !edit->m_bReadOnly) fields.push_back(edit);
  if (fields.empty()) return;
  if (bBackwards) std::reverse(fields.begin(), fields.end());
  const auto at = std::find(fields.begin(), fields.end(), g_pFocusWnd);
  // The last field wraps to the front, and so does a focus that is on none of these fields.
  C_DXTextEditer* next = at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1);
  if (at != fields.end()) (*at)->SetFocus(FALSE);
  next->SetFocus(TRUE);
}

void CJoinwellDialog::EnableItem(int id, BOOL bEnable) {
  if (auto* button = dynamic_cast<C_DXButton*>(GetItem(id))) button->Enable(bEnable);
}

BOOL CJoinwellDialog::IsItemEnabled(int id) const {
  auto* button = dynamic_cast<C_DXButton*>(GetItem(id));
  return button && button->GetState() != C_DXButton::STATE_DISABLED;
}

// ---------------------------------------------------------------------------
// The basic-data page

CJoinwellDlg::CJoinwellDlg() {
  // The shared network state points into this dialog's own manager, so both pointers are good only
  // while the dialog lives.
  g_NetState.m_pNetManager = &m_NetManager;
  g_NetState.m_pUDPPeer = &m_NetManager.GetUDPPeer();
}

CJoinwellDlg::~CJoinwellDlg() {
  // The upload box and the open page join the doomed list and are deleted here without waiting for
  // a frame, while the members they may use still exist. The secrets are wiped last.
  CloseUploadDlg();
  if (m_pShownPage) {
    g_DialogList.Remove(m_pShownPage);
    m_aDoomed.push_back(m_pShownPage);
  }
  DeleteDoomed();
  m_Account.WipeSecrets();
}

void CJoinwellDlg::FlushDoomed() {
  // Inside a message box run from a frame (a timer's), the outer frame's walk over
  // the screens may still hold a closed one: they go when that frame has ended.
  if (C_DXDialog::InnermostRun() == this || C_DXDialog::InnermostRun() == nullptr) DeleteDoomed();
}

void CJoinwellDlg::DeleteDoomed() {
  // The list is emptied by the swap before anything is deleted, so a destructor that adds to
  // m_aDoomed cannot upset this loop; what it adds waits for the next call.
  std::vector<C_BaseWnd*> doomed;
  doomed.swap(m_aDoomed);
  for (C_BaseWnd* w : doomed) delete w;
}

void CJoinwellDlg::Forget(C_BaseWnd* wnd) {
  // Null is accepted, so CloseUploadDlg may be called when no box is up. The caller clears its own
  // pointer, which would otherwise dangle after the next flush.
  if (wnd == nullptr) return;
  wnd->Show(FALSE);
  g_DialogList.Remove(wnd);
  // Deleted at the next frame: this frame's walk over the screens may still hold it.
  m_aDoomed.push_back(wnd);
  AddDirtyRect(nullptr);
}

BOOL CJoinwellDlg::Create() {
  if (!CreatePage(IDD_JW_BASIC)) return FALSE;
  SetTabOrder({IDC_JW_NAME, IDC_JW_PASSWORD, IDC_JW_CONFIRM, IDC_JW_QUESTION, IDC_JW_ANSWER, IDC_JW_NEXT, IDCANCEL,
               IDC_JW_BACK});
  OnInitDialog();
  return TRUE;
}

void CJoinwellDlg::OnInitDialog() {
  for (auto* list : {&m_aStars, &m_aAddr, &m_aFaces, &m_aPortraits, &m_aFlics}) list->clear();
  m_bOnFirstPage = TRUE;
  m_bAnswered = FALSE;
  m_pUploadDlg = nullptr;
  m_pPersonalDlg = nullptr;
  // The same order as kJwListFiles.
  std::vector<std::string>* lists[] = {&m_aStars, &m_aAddr, &m_aFaces, &m_aPortraits, &m_aFlics};
  for (int i = 0; i < 5; ++i) ReadJoinwellList(kJwListFiles[i], *lists[i]);  // a missing one stays empty
  m_Personal = JOINWELL_PERSONAL{};
}

void CJoinwellDlg::OnItemCommand(int id) {
  switch (id) {
    case IDC_JW_NEXT: OnNext(); break;
    case IDCANCEL: EndWizard(); break;
    default: break;  // Back stays disabled
  }
}

void CJoinwellDlg::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (*pKey == kJwAboutKey) {
    ShowAbout();
    return;
  }
  // Enter on a focused button matches none of the fields and goes on to the base, which presses
  // it.
  if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) {
    // Enter in a field moves on to the next control in tab order.
    for (int id : kJwAccountFields) {
      C_DXTextEditer* edit = GetEdit(id);
      if (edit == nullptr || g_pFocusWnd != edit) continue;
      FocusNextControl(false);
      return;
    }
  }
  CJoinwellDialog::OnKeyDown(pKey, pRepeat, pFlags);
}

void CJoinwellDlg::ShowAbout() {
  CJoinwellDialog about;
  if (about.CreatePage(IDD_JW_ABOUT)) about.DoModal();
}

void CJoinwellDlg::OnNext() {
  // The fields are copied first because the check, the messages and the later sending all read
  // m_Account, not the controls.
  m_Account.strName = FieldText(IDC_JW_NAME);
  m_Account.strPassword = FieldText(IDC_JW_PASSWORD);
  m_Account.strConfirm = FieldText(IDC_JW_CONFIRM);
  m_Account.strQuestion = FieldText(IDC_JW_QUESTION);
  m_Account.strAnswer = FieldText(IDC_JW_ANSWER);
  if (CheckInput() != 0) return;
  m_bOnFirstPage = TRUE;
  m_bAnswered = FALSE;
  // Next stays disabled until an answer or the timeout enables it, so a second press cannot start
  // another check meanwhile. m_bAnswered was cleared just before, so an earlier answer does not
  // silence this wait.
  EnableItem(IDC_JW_NEXT, FALSE);
  StartNameCheck();
}

int CJoinwellDlg::CheckInput() {
  const int rule = CheckAccountInput(m_Account);
  ShowInputError(rule);
  return rule;
}

void CJoinwellDlg::ShowInputError(int rule) {
  const UINT message = AccountRefusal(rule, m_Account);
  if (message == 0) return;
  JoinwellMessage(JoinwellString(message));
  // The focus is set after the message has been closed, so the user lands in the refused field.
  if (C_DXTextEditer* edit = GetEdit(FieldOfRule(rule))) edit->SetFocus(TRUE);
}

void CJoinwellDlg::StartNameCheck() {
  // The server file is read again at every Next.
  const std::string file = g_strExeDir + "server.dat";
  char host[kJwHostChars] = {}, address[kJwHostChars] = {};
  GetPrivateProfileString("Server", "Name", "", host, sizeof host, file.c_str());
  GetPrivateProfileString("Server", "IP", "", address, sizeof address, file.c_str());
  m_strHost = host;
  m_strAddress = address;
  // A missing file or entry leaves the name and address empty and the port at 9797. The values are
  // kept in members so that a retry sends again without reading the file.
  m_wPort = static_cast<WORD>(GetPrivateProfileInt("Server", "Port", kJwDefaultPort, file.c_str()));
  m_NetManager.SetWindow(Handle());
  SendCheckNameAgain();
}

void CJoinwellDlg::SendCheckNameAgain() {
  // Shared by Next and the retry. Each call gives the timer its full ten seconds again.
  m_NetManager.SendCheckName(m_strHost.c_str(), m_strAddress.c_str(), m_wPort, m_Account.strName);
  StartTimer(kNameCheckTimer);
  ShowUploadDlg();
}

void CJoinwellDlg::SendProfile() {
  // From here on a late "name free" answer no longer opens a page. Finish and Back are locked
  // until the creation wait runs out.
  m_bOnFirstPage = FALSE;
  if (m_pPersonalDlg) {
    m_pPersonalDlg->EnableItem(IDC_JW_FINISH, FALSE);
    m_pPersonalDlg->EnableItem(IDC_JW_BACK, FALSE);
  }
  StartTimer(kCreateTimer);
  ShowUploadDlg();
  SendAccount();
}

void CJoinwellDlg::SendAccount() {
  auto profile = BuildProfileRecord(m_Account, m_Personal);
  m_NetManager.SendCreateAccount(m_Account.strName, m_Account.strPassword, profile);
  WipeNetBytes(profile.data(), profile.size());  // it carries the recovery answer
}

void CJoinwellDlg::ShowUploadDlg() {
  // A box already up is kept. If one cannot be built, the exchange simply goes on without it.
  if (m_pUploadDlg) return;
  auto* box = new CJoinwellDialog();
  if (!box->CreatePage(IDD_JW_UPLOAD)) {
    delete box;
    return;
  }
  // On top of every page, without taking the keys or the mouse from the page.
  g_DialogList.PushOverlay(box);
  box->Show(TRUE);
  m_pUploadDlg = box;
  AddDirtyRect(nullptr);
}

void CJoinwellDlg::CloseUploadDlg() {
  Forget(m_pUploadDlg);
  m_pUploadDlg = nullptr;
}

void CJoinwellDlg::EndWizard() {
  // The page is just hidden here; the destructor removes and deletes it.
  if (m_pShownPage) m_pShownPage->Show(FALSE);
  EndDialog(IDCANCEL);
}

void CJoinwellDlg::OpenPersonalPage() {
  if (m_pShownPage) return;  // a repeated answer opens no second page
  auto* page = new CPersonalDataDlg(this);
  // The page is built before this one is hidden, so a failure leaves the basic-data page in view
  // and usable.
  if (!page->Create()) {
    delete page;
    return;
  }
  Show(FALSE);
  g_DialogList.Push(page, FALSE);
  page->Show(TRUE);
  page->OnActivate();
  m_pShownPage = page;
  AddDirtyRect(nullptr);
}

void CJoinwellDlg::OnPersonalBack() {
  // Cleared first so that the creation timer finds no page to act on. Forget puts the deletion
  // off, so a call made from the page itself can still return into it.
  m_pPersonalDlg = nullptr;
  Forget(m_pShownPage);
  m_pShownPage = nullptr;
  Show(TRUE);
  OnActivate();
}

// ---------------------------------------------------------------------------
// Answers and timers

void CJoinwellDlg::OnNetMessage(WPARAM channel, LPARAM lParam) {
  if (channel == NET_CHANNEL_UDP && lParam) {
    const auto* record = reinterpret_cast<const NET_PACKET*>(lParam);
    m_NetManager.OnServerMessage(record);
    m_bAnswered = TRUE;
    // Only the server's own answers count, as the manager takes only those.
    const bool fromServer = IsNetSender(*record, m_NetManager.GetServerAddress());
    if (record->pMsg && fromServer) OnAccountResult(record->pMsg, NetMsgLength(record->pMsg));
  } else if (lParam) {
    m_bAnswered = TRUE;
  }
  // Freed last, since the handlers above read the message in place. Nothing may keep a pointer
  // into the record after this.
  FreeNetDelivery(channel, lParam);
}

void CJoinwellDlg::OnAccountResult(const BYTE* msg, std::size_t length) {
  m_bAnswered = TRUE;
  QEMMSG_Result answer;
  if (NetMsgType(msg) != QEM_ACCOUNT_RESULT || !QEMMSG_Result::Read(msg, length, answer)) return;  // a short one too
  // The low 16 bits are compared as a signed number, so 0xFFFF would count as -1. Codes not listed
  // change nothing on screen.
  switch (static_cast<SHORT>(answer.result)) {
    case QEM_NAME_FREE:
      CloseUploadDlg();
      // An answer that arrives after the profile was sent closes the box but must not open the
      // page again.
      if (!m_bOnFirstPage) return;
      EnableItem(IDC_JW_NEXT, TRUE);
      OpenPersonalPage();
      return;
    case QEM_NAME_TAKEN:
      CloseUploadDlg();
      JoinwellMessage(JoinwellString(IDS_JW_NAME_TAKEN));
      EnableItem(IDC_JW_NEXT, TRUE);
      return;
    case QEM_ACCOUNT_CREATED:
      // Stopped before the message is shown, so the wait cannot run out and ask about a missing
      // server once the account exists.
      StopTimer(kCreateTimer);
      CloseUploadDlg();
      JoinwellMessage(JoinwellString(IDS_JW_CREATED));
      EndWizard();
      return;
    default: return;
  }
}

void CJoinwellDlg::Update(int* pElapsedMs) {
  FlushDoomed();
  CJoinwellDialog::Update(pElapsedMs);
  // A missing or negative time counts as no time passed, so a wait is never lengthened. With
  // frames of 16 ms, 10000 ms run out at the 625th, when the rest reaches 0.
  const int elapsed = pElapsedMs ? std::max(*pElapsedMs, 0) : 0;
  for (int id : {kNameCheckTimer, kCreateTimer}) {
    if (!TimerRunning(id)) continue;
    m_nTimerLeft[id - 1] -= elapsed;
    if (m_nTimerLeft[id - 1] > 0) continue;
    // Stopped before OnTimer, because a retry in there starts the same timer again; stopping it
    // afterwards would cancel the new wait.
    StopTimer(id);  // one shot
    OnTimer(id);
  }
}

void CJoinwellDlg::OnTimer(int id) {
  const std::string noServer = JoinwellString(IDS_JW_NO_SERVER), failed = JoinwellString(IDS_JW_CONNECT_FAILED);
  if (id == kNameCheckTimer) {
    // An answer does not stop this timer: it runs on and ends here without a word. The creation
    // timer ignores the flag and is stopped by the "created" answer instead.
    if (m_bAnswered) return;
    CloseUploadDlg();
    EnableItem(IDC_JW_NEXT, TRUE);
    if (JoinwellMessage(noServer, MB_RETRYCANCEL | MB_ICONERROR, failed) != IDRETRY) return;
    EnableItem(IDC_JW_NEXT, FALSE);
    SendCheckNameAgain();
  } else if (id == kCreateTimer) {
    if (m_pPersonalDlg) {
      // The buttons come back before the question, so Cancel leaves a page that can be used. Retry
      // goes through SendProfile, which locks them again and restarts the wait.
      m_pPersonalDlg->EnableItem(IDC_JW_FINISH, TRUE);
      m_pPersonalDlg->EnableItem(IDC_JW_BACK, TRUE);
    }
    CloseUploadDlg();
    if (JoinwellMessage(noServer, MB_RETRYCANCEL | MB_ICONERROR, failed) != IDRETRY) {
      // Asked again because the page may have gone while the message box was open.
      if (m_pPersonalDlg) m_pPersonalDlg->OnActivate();
      return;
    }
    SendProfile();
  }
}
