/*
 * Lays out the two invitation dialogs and turns their buttons into messages or modal results. Init
 * loads the picture and places labels and buttons, and a setter then stores who the other player
 * is and how to reach them, which must happen before the record button is used. That button sends
 * a request and opens a viewer; the record arrives separately through OnFightRecord, which keeps a
 * copy and updates the viewer if it is open. Accept, start and cancel just end the dialog with
 * their id, leaving the action to the caller.
 */
#include "community/InviteDlg.h"

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/UserFightData.h"
#include "net/NetManager.h"

namespace {

constexpr COLORREF kInviteWhite = RGB(255, 255, 255);
// A COLORREF holds blue, green, red from the high byte down, so this is red 255, green 255, blue
// 20.
constexpr COLORREF kInviteYellow = 0x14FFFF;
constexpr UINT kInviteRecordNotDelivered = 163;
const char* const kInviteBack = "netd\\Net\\single\\lutavent\\duihuakuang.tgl";
const char* const kInviteRecordPicture = "netd\\Net\\single\\lutavent\\icon-zhandouzhiliao.tgl";

// May return null, so each caller tests the result before sending.
CNetManager* InviteNet() { return g_NetState.m_pNetManager.load(); }

}  // namespace

// ---------------------------------------------------------------------------
// The shared part

void CInviteLayout::Layout(C_DXDialog& dlg, const std::string& title, const std::string& text, COLORREF textColour,
                           const int ids[3], const char* const files[3]) {
  m_Back.Load(kInviteBack, FALSE);
  const int x = (800 - m_Back.m_nWidth) / 2, y = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(x, y, FALSE);
  dlg.AddChild(&m_Back, FALSE);
  // An empty title creates no label; CLinkHost opens its answer dialog that way.
  if (!title.empty()) {
    m_Title.Create(title.c_str(), 100, 30, x + 20, y + 10, 0, nullptr);
    m_Title.SetTextColor(kInviteWhite);
    dlg.AddChild(&m_Title, FALSE);
  }
  m_Text.Create(text.c_str(), 220, 100, x + 40, y + 20, 0, nullptr);
  m_Text.SetTextColor(textColour);
  dlg.AddChild(&m_Text, FALSE);
  // Offsets from the picture's left edge; ids and files follow the same left, middle, right order.
  static const int kLeft[3] = {33, 121, 212};
  for (int i = 0; i < 3; ++i) {
    m_aButtons[i].CreateButton(ids[i], &dlg, x + kLeft[i], y + 113, files[i], FALSE);
    dlg.AddChild(&m_aButtons[i], FALSE);
  }
}

void CInviteLayout::OnFightRecord(const ROOM_PROFILE& record) {
  m_Record = record;
  m_bHasRecord = 1;
  if (m_pViewer) m_pViewer->SetRecord(record);
}

// Opens the viewer even when the request was not delivered, after a message saying so, and fills
// it with any record kept from before. m_pViewer points to a local object, so it is set while the
// viewer lives and cleared before it goes.
void CInviteLayout::ShowViewer(C_DXDialog& owner, bool delivered) {
  CUserFightData viewer;
  viewer.Init(&owner, m_strName, m_byAttribute, 300, 260);
  m_pViewer = &viewer;
  if (!delivered) ShowMessage(LoadResString(kInviteRecordNotDelivered), 0);
  if (m_bHasRecord) viewer.SetRecord(m_Record);
  // A counter rather than a flag, because modal dialogs nest: CLinkHost::RunRequestAnswer has
  // already raised it to run the dialog that opens this viewer.
  ++g_nChatModal;
  viewer.DoModal();
  --g_nChatModal;
  m_pViewer = nullptr;
}

// ask() finishes before the viewer exists; a record that arrives in between is kept by
// OnFightRecord and shown when the viewer opens. Both uses are in this source file, so the
// template's body can live here.
template <class Ask>
void CInviteLayout::RunViewer(C_DXDialog& owner, Ask&& ask) {
  ShowViewer(owner, ask());
}

// ---------------------------------------------------------------------------
// The invitation

CInviteDlg::~CInviteDlg() = default;

// The position arguments are ignored, as Layout centres the dialog.
int CInviteDlg::Init(C_BaseWnd* parent, int, int, const std::string& title, const std::string& text, int bTrade,
                     int bRoom) {
  SetNotifyWnd(parent);
  m_bTrade = bTrade ? 1 : 0;
  m_bRoom = bRoom ? 1 : 0;
  static const int kIds[3] = {IDC_RECORD, IDC_ACCEPT, IDC_REFUSE};
  static const char* const kFiles[3] = {kInviteRecordPicture, "netd\\Net\\single\\lutavent\\icon-jieshou.tgl",
                                        "netd\\Net\\single\\lutavent\\icon-jiujue.tgl"};
  Layout(*this, title, text, kInviteYellow, kIds, kFiles);
  return 1;
}

void CInviteDlg::SetInviter(const SOCKADDR_IN& address, const QEMMSG_SENDER& inviter) {
  m_Addr = address;
  m_Inviter = inviter;
  m_strName = NetFieldText(inviter.name);
  m_byAttribute = inviter.attribute;
}

bool CInviteDlg::OnRoomFightRecord(const ROOM_PROFILE& record) {
  if (!m_bRoom || !m_bRoomRecordAsked || record.sender.userId != m_Inviter.userId ||
      NetFieldText(record.sender.name) != NetFieldText(m_Inviter.name))
    return false;
  // Cleared on taking the record, so another one is turned away until the button sends a new
  // request.
  m_bRoomRecordAsked = 0;
  OnFightRecord(record);
  return true;
}

// Picks one of four messages by route and kind: the room reaches the inviter by member key,
// otherwise the stored address is used with a fresh sequence number. Without a connection manager
// nothing is sent, and the dialog still closes.
void CInviteDlg::SendRefusal() {
  CNetManager* net = InviteNet();
  if (net == nullptr) return;
  if (m_bRoom) {
    if (m_bTrade)
      net->SendRoomTradeRefuse(m_nRoomMember);
    else
      net->SendRoomFightRefuse(m_nRoomMember);
  } else if (m_bTrade) {
    net->SendTradeInviteRefuse(&m_Addr, net->NextSequence());
  } else {
    net->SendFightInviteRefuse(&m_Addr, net->NextSequence());
  }
}

void CInviteDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_RECORD:
      RunViewer(*this, [this] {
        CNetManager* net = InviteNet();
        if (net == nullptr) return false;
        if (m_bRoom) {
          const bool sent = net->SendRoomFightRecordRequest(m_nRoomMember) != FALSE;
          // Set just when the request went out, since OnRoomFightRecord takes no record without
          // it.
          if (sent) m_bRoomRecordAsked = 1;
          return sent;
        }
        // The number is kept so that the wait below concerns this very request.
        const WORD seq = net->NextSequence();
        net->SendFightRecordRequestUDP(&m_Addr, seq);
        return net->WaitSendResult(seq) != FALSE;
      });
      break;
    case IDC_ACCEPT: EndDialog(IDC_ACCEPT); break;
    case IDC_REFUSE:
      SendRefusal();
      EndDialog(IDC_REFUSE);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The answer

CInviteReturnDlg::~CInviteReturnDlg() = default;

int CInviteReturnDlg::Init(C_BaseWnd* parent, int, int, const std::string& title, const std::string& text, int bTrade) {
  SetNotifyWnd(parent);
  m_bTrade = bTrade ? 1 : 0;
  static const int kIds[3] = {IDC_RECORD, IDC_START, IDC_CANCEL};
  // Not static, unlike the ids: the middle picture depends on m_bTrade, and a static array would
  // keep the first dialog's choice.
  const char* const files[3] = {kInviteRecordPicture,
                                m_bTrade ? "netd\\Net\\single\\lutavent\\icon-kaishijiaoyi.tgl"
                                         : "netd\\Net\\single\\lutavent\\icon-kaishi.tgl",
                                "netd\\Net\\single\\lutavent\\icon-quxiaoyaoqing.tgl"};
  Layout(*this, title, text, kInviteWhite, kIds, files);
  return 1;
}

// Selects the link as the route for record requests; it also lets CLinkHost find this dialog when
// that link closes. The later of this call and SetPeerAddress decides.
void CInviteReturnDlg::SetPeerLink(NetLinkId link, const std::string& name, BYTE attribute) {
  m_bLink = 1;
  m_Link = link;
  m_strName = name;
  m_byAttribute = attribute;
}

void CInviteReturnDlg::SetPeerAddress(const SOCKADDR_IN& address, const std::string& name, BYTE attribute) {
  m_bLink = 0;
  m_Addr = address;
  m_strName = name;
  m_byAttribute = attribute;
}

void CInviteReturnDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_RECORD:
      RunViewer(*this, [this] {
        CNetManager* net = InviteNet();
        if (net == nullptr) return false;
        // Over a link the send's own result counts as delivery; the address route below waits for
        // the result of its sequence number.
        if (m_bLink) return net->SendFightRecordRequest(m_Link) != FALSE;
        const WORD seq = net->NextSequence();
        net->SendFightRecordRequestUDP(&m_Addr, seq);
        return net->WaitSendResult(seq) != FALSE;
      });
      break;
    case IDC_START: EndDialog(IDC_START); break;
    case IDC_CANCEL: EndDialog(IDC_CANCEL); break;
    default: break;
  }
}

// Replaces the first "%s" and does not search again, so a name that itself contains "%s" stays as
// it is. A text without the mark is returned unchanged.
std::string ChatTextWithName(UINT id, const std::string& name) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}
