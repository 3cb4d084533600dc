/*
 * Runs the chat room as a modal dialog: it turns the room link's records into member rows, text
 * lines and notices, and sends the player's lines and room switches back over the network manager.
 * Records enter through OnRoomMessage, which checks and unpacks them for one handler each;
 * direct-link records and invitations go on to the member list. The target choice mirrors the
 * member list one row lower, row 0 being everyone, so a change to the members has to be followed
 * by a matching change to the targets. The player's own member key, learnt from the room's
 * records, decides which lines count as own. Colours are copied into a line when it is made and
 * kept as five indices in a settings file.
 */
#include "community/ChatRoom.h"

#include <algorithm>

#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/DropListBar.h"
#include "engine/DXListBox.h"
#include "engine/DXScrollBar.h"
#include "engine/RunLog.h"
#include "platform/Files.h"
#include "net/NetManager.h"

namespace {

constexpr UINT kRoomEnteredString = 706;
constexpr UINT kRoomLeftString = 707;
constexpr UINT kRoomTextString = 709;
constexpr UINT kRoomWhisperString = 710;
constexpr UINT kRoomEveryoneString = 729;
// The first of five consecutive texts, 731 to 735, that Init puts into the action choice. Their
// order is the row order OnAction switches on, so row 2 is text 733.
constexpr UINT kRoomFirstActionString = 731;
constexpr UINT kRoomIgnoreEveryoneString = 736;
constexpr UINT kRoomAlreadyIgnoredString = 737;
constexpr UINT kRoomNotIgnoredString = 738;
constexpr UINT kRoomIgnoredString = 739;
constexpr UINT kRoomIgnoreListString = 740;
constexpr UINT kRoomUnignoredString = 741;
constexpr UINT kRoomSwitchRefusedString = 742;
// Used both for the list's cell and for each line's own text box, so the two agree on where a long
// line is cut.
constexpr int kRoomLineWidth = 590;
constexpr int kRoomRowHeight = 16;  // the list's cell: one row of text
constexpr COLORREF kRoomChoiceColour = 0xFFFFFF;
// The one face of every text in the room: its lines, the editor, and each choice's
// field and drop list. A drop list left in the default face (a larger one) breaks a
// room's name into two lines taller than its row, and its row shows neither whole.
constexpr char kRoomFace[] = "Arial";
constexpr int kRoomFontWeight = 400;
constexpr int kRoomFontHeight = 12;

// A text of the library with each "%s" in turn standing for one of the values
// (put in as text, never read as a format).
std::string RoomFormat(UINT id, std::initializer_list<std::string> values) {
  // The search goes on behind each inserted value, so a "%s" inside a player's name stays as it
  // is: "%s to %s" with "a%s" and "b" becomes "a%s to b", the second search starting at position
  // 3. Values beyond the last "%s" are ignored, and a "%s" without a value stays in the text.
  std::string text = LoadResString(id);
  std::size_t from = 0;
  for (const std::string& v : values) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, v);
    from = at + v.size();
  }
  return text;
}

}  // namespace

CChatRoom::CChatRoom() = default;

CChatRoom::~CChatRoom() {
  // The rows were made with a pointer to this room, so they are deleted here, while the room's
  // members still exist.
  m_Members.DeleteAllItems();
  m_Lines.DeleteAllItems();
}

void CChatRoom::BuildChoice(C_DXCommoBox& box, int id, int x, int y, int w, int h, int dropX, int dropY, int listX,
                            int listY, int barX, int barY, std::optional<POINT> downAt) {
  // One choice takes four control ids in a row: id for the box, then id + 1 for the drop button,
  // id + 2 for the list and id + 3 for the list's scroll bar. The ids of two choices must
  // therefore lie at least four apart.
  box.Create(id, x, y, w, h, this, FALSE);
  box.GetEdit().SetFont(kRoomFace, kRoomFontWeight, kRoomFontHeight, 0);
  box.SetEditTextColor(kRoomChoiceColour);
  auto* drop = new C_DXButton;
  drop->CreateButton(id + 1, &box, dropX, dropY, "netd\\Net\\single\\UserInfo\\icon-down.bmp", FALSE);
  auto* list = new C_DXListBox;
  list->Create(id + 2, &box, "netd\\net\\single\\liaotian\\roomlist.bmp", listX, listY, 3, 0, 0, nullptr);
  list->SetFont(kRoomFace, kRoomFontWeight, kRoomFontHeight, 0);
  list->SetItemColor(kRoomChoiceColour, -1);
  box.SetDropControls(drop, list);
  // A down arrow the room places itself stays there as rows come and go.
  AttachDropListBar(*list, {id + 3, POINT{barX, barY}, SIZE{12, 45}, "netd\\Net\\single\\UserInfo\\icon-up.bmp",
                            "netd\\Net\\single\\UserInfo\\icon-down.bmp", std::nullopt, downAt});
}

int CChatRoom::Init(CChatInterface* panel, int x, int y) {
  m_pPanel = panel;
  SetNotifyWnd(panel);
  m_Back.Create("netd\\net\\single\\liaotian\\di-liaotian.bmp", 0, 0, FALSE);
  AddChild(&m_Back, FALSE);

  BuildChoice(m_Rooms, IDC_ROOMS, x + 671, y + 9, 90, 15, x + 746, y + 11, x + 671, y + 24, x + 746, y + 24,
              std::nullopt);
  // The row is the room's number: SwitchRoom sends it as it stands and RoomName looks the name up
  // by it, so the order must stay.
  for (const char* room : {"ChatRoom-1", "ChatRoom-2", "ChatRoom-3"}) m_Rooms.AddString(room, 0, 0);

  // AddLine tests for the same 30 before it moves the selection to the newest line; the two
  // numbers belong together.
  m_Lines.Create(IDC_LINES, this, x + 19, y + 39, nullptr, SIZE{kRoomLineWidth, kRoomRowHeight}, 30, 1);
  auto* lineBar = new C_DXScrollBar;
  lineBar->Create(2620, &m_Lines, x + 610, y + 30, FALSE);
  lineBar->SetButtonImages("netd\\Net\\Single\\ChatMain\\icon-up.bmp", "netd\\Net\\Single\\ChatMain\\icon-down.bmp");
  m_Lines.SetScrollBar(lineBar, true);
  if (lineBar->GetNextButton()) lineBar->GetNextButton()->MoveTo(x + 610, y + 523, FALSE);

  m_Members.SetRoom(this);
  m_Members.Create(IDC_MEMBERS, this, x + 650, y + 46, nullptr, SIZE{117, 23}, 22, 1);
  auto* memberBar = new C_DXScrollBar;
  memberBar->Create(2606, &m_Members, x + 767, y + 44, FALSE);
  memberBar->SetButtonImages("netd\\Net\\Single\\ChatMain\\icon-up.bmp", "netd\\Net\\Single\\ChatMain\\icon-down.bmp");
  m_Members.SetScrollBar(memberBar, true);
  if (memberBar->GetNextButton()) memberBar->GetNextButton()->MoveTo(x + 767, y + 554, FALSE);

  m_btnWhisper.CreateButton(IDC_WHISPER, this, x + 28, y + 542, "netd\\net\\single\\liaotian\\icon-qiaoqiao.bmp", TRUE);
  BuildChoice(m_Actions, IDC_ACTIONS, x + 115, y + 542, 90, 18, x + 190, y + 545, x + 115, y + 497, x + 190, y + 497,
              POINT{x + 190, y + 532});
  // Adds texts 731 to 735 as rows 0 to 4.
  for (UINT s = kRoomFirstActionString; s < kRoomFirstActionString + 5; ++s)
    m_Actions.AddString(LoadResString(s).c_str(), 0, 0);
  m_btnColor.CreateButton(IDC_COLOR, this, x + 236, y + 542, "netd\\net\\single\\liaotian\\icon-yanshe.bmp", FALSE);
  BuildChoice(m_Targets, IDC_TARGETS, x + 38, y + 575, 90, 18, x + 113, y + 578, x + 38, y + 529, x + 113, y + 529,
              POINT{x + 113, y + 563});
  m_Editor.Create(472, 15, x + 153, y + 575, 0, this, TRUE);
  m_Editor.SetFont(kRoomFace, kRoomFontWeight, kRoomFontHeight, 0);
  m_Editor.SetLimitText(kEditorBytes);
  m_btnSend.CreateButton(IDC_SEND, this, x + 635, y + 575, "netd\\net\\single\\liaotian\\icon-faxinxi.bmp", FALSE);
  m_btnLeave.CreateButton(IDC_LEAVE, this, x + 722, y + 568, "netd\\net\\single\\liaotian\\icon-likai.bmp", FALSE);
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Lines, &m_Members, &m_btnWhisper, &m_btnColor,
                                                            &m_Editor, &m_btnSend, &m_btnLeave, &m_Targets,
                                                            &m_Actions, &m_Rooms})
    AddChild(child, FALSE);
  // With no members yet this leaves the one row for everyone, so a target can be chosen from the
  // start.
  RefreshTargets();
  // Set before the choice below, so that a selection report for row 0 finds the player already in
  // room 0 and SwitchRoom sends nothing.
  m_nRoom = 0;
  m_Rooms.SetCurSel(0);
  // Row 0 has no case in OnAction, so choosing it here sets nothing off.
  m_Actions.SetCurSel(0);
  LoadColors();
  return 1;
}

// ---------------------------------------------------------------------------
// Room messages

void CChatRoom::OnRoomMessage(const BYTE* msg, std::size_t len) {
  // The type can be read only once a whole header is there. Each record's Read then checks the
  // rest against len, and a record it refuses is dropped without a word.
  if (msg == nullptr || len < QEMMSG_HEADER::kSize) return;
  switch (NetMsgType(msg)) {
    case QEM_ROOM_ENTER: {
      QEMMSG_ROOM_Enter m;
      if (QEMMSG_ROOM_Enter::Read(msg, len, m)) OnMemberEntered(m);
      break;
    }
    case QEM_ROOM_ADDMEMBER: {
      QEMMSG_ROOM_AddMember m;
      if (QEMMSG_ROOM_AddMember::Read(msg, len, m)) OnMemberListed(m);
      break;
    }
    case QEM_ROOM_LEAVE: {
      QEMMSG_ROOM_Leave m;
      if (QEMMSG_ROOM_Leave::Read(msg, len, m)) OnMemberLeft(m.memberKey);
      break;
    }
    case QEM_ROOM_TEXT: {
      QEMMSG_ROOM_Text m;
      if (QEMMSG_ROOM_Text::Read(msg, len, m)) OnRoomText(m);
      break;
    }
    case QEM_ROOM_FIGHTINVITE:
    case QEM_ROOM_TRADEINVITE: {
      QEMMSG_ROOM_Invite m;
      if (!QEMMSG_ROOM_Invite::Read(msg, len, m)) break;
      // Only an IPv4 address can be linked to.
      if (m.addr.sin_family != plat::kFamilyIPv4) {
        WriteRunLogLimited("room invitation dropped", "Room invitation dropped: its address is not IPv4");
        break;
      }
      // The kind is 1 for a trade and 0 for a fight; OnInvitation passes it on to the member list
      // as a yes or no.
      OnInvitation(m.sender.userId, NetFieldText(m.sender.name), m.sender.attribute, m.addr,
                   m.type == QEM_ROOM_TRADEINVITE ? 1 : 0);
      break;
    }
    case QEM_ROOM_FIGHTRECORD: {
      QEMMSG_ROOM_FightRecord m;
      if (QEMMSG_ROOM_FightRecord::Read(msg, len, m)) OnFightRecord(m.profile);
      break;
    }
    case QEM_ROOM_SWITCHRESULT: {
      // The room must be in range for a refusal too, since the message shown then names it.
      QEMMSG_ROOM_SwitchResult m;
      if (QEMMSG_ROOM_SwitchResult::Read(msg, len, m) && m.room >= 0 && m.room < kRooms)
        OnRoomSwitched(m.result != 0, m.room);
      break;
    }
    case QEM_NET_LINKCLOSED: OnLinkClosed(); break;
    default: break;
  }
}

std::string CChatRoom::OwnName() const {
  // The manager is fetched anew for each call and may be absent; the name is then empty.
  const CNetManager* net = g_NetState.m_pNetManager.load();
  return net ? net->GetUserName() : std::string();
}

std::string CChatRoom::RoomName(LONG room) const {
  // A number without a row gives an empty name, so callers can put the result straight into a
  // text.
  if (room < 0 || room >= m_Rooms.GetCount()) return {};
  const char* name = m_Rooms.GetLBText(room);
  return name ? name : "";
}

void CChatRoom::AddMemberRow(const ROOM_PROFILE& record, const QEMMSG_SENDER& sender, LONG key) {
  const DWORD id = sender.userId;
  // Whether the member is a friend is asked once, as the row is made, and handed to the row.
  // Without a panel nobody counts as a friend.
  const int bFriend = m_pPanel ? m_pPanel->IsFriend(&id) : 0;
  m_Members.InsertItem(new CChatRoomUserListBoxItem(record, sender, key, this, bFriend), -1);
  m_Members.RefreshLayout();
}

void CChatRoom::OnMemberEntered(const QEMMSG_ROOM_Enter& m) {
  // A room index outside the three rooms names no room: the message is dropped.
  if (m.room < 0 || m.room >= kRooms) return;
  // The row goes in first, because RefreshTargets builds the target choice from the member rows.
  AddMemberRow(m.profile, m.sender, m.memberKey);
  RefreshTargets();
  // The player's own entry is told by name, as the record itself is what brings the own key.
  // Somebody else's entry only adds a notice; the own one shows none and sets key and room
  // instead.
  const std::string name = NetFieldText(m.sender.name);
  if (name != OwnName()) {
    AddNotice(RoomFormat(kRoomEnteredString, {name, RoomName(m.room)}));
    return;
  }
  // OnRoomText compares senders with this key to choose between the own and the other colours.
  m_nOwnKey = m.memberKey;
  m_nRoom = m.room;  // first, so that the choice's report asks for no switch
  m_Rooms.SetCurSel(m.room);
  m_Members.SetOwnKey(m.memberKey);
}

void CChatRoom::OnMemberListed(const QEMMSG_ROOM_AddMember& m) {
  // For somebody already in the room: no notice is shown and the current room stays. The name is
  // added to the targets directly, which spares a rebuild of the whole choice for each member
  // listed.
  AddMemberRow(m.profile, m.sender, m.memberKey);
  const std::string name = NetFieldText(m.sender.name);
  m_Targets.AddString(name.c_str(), 0, 0);
  if (name == OwnName()) {
    m_nOwnKey = m.memberKey;
    m_Members.SetOwnKey(m.memberKey);
  }
}

void CChatRoom::OnMemberLeft(LONG memberKey) {
  const int index = FindMember(memberKey);
  // A key without a row, such as a second leave for the same member, changes nothing.
  if (index < 0) return;
  // The notice comes before the removal, since the name is read from the row about to go.
  AddNotice(RoomFormat(kRoomLeftString, {GetMemberName(memberKey)}));
  m_Members.RemoveMember(index);
  RefreshTargets();
}

void CChatRoom::OnRoomText(const QEMMSG_ROOM_Text& m) {
  const std::string sender = GetMemberName(m.senderKey);
  // Ignoring works by name: the line is dropped before it is built, and the sender is not told.
  if (FindIgnored(sender) >= 0) return;
  // A negative target stands for everyone, as SendText sends it; otherwise it is a member's key,
  // not a row.
  const std::string target = m.target < 0 ? LoadResString(kRoomEveryoneString) : GetMemberName(m.target);
  // The spoken text is appended after the formatting, so a "%s" typed by a player is never filled
  // in.
  const std::string text =
      RoomFormat(m.flag == 0 ? kRoomTextString : kRoomWhisperString, {sender, target}) + "  " + m.text;
  // Decided by key rather than name, so a member who shares the player's name still gets the other
  // colours.
  const bool own = m.senderKey == m_nOwnKey;
  AddLine(MakeLine(text, own ? m_crOwnText : m_crOtherText, own ? m_crOwnSegment : m_crOtherSegment, true));
}

void CChatRoom::OnInvitation(DWORD inviterId, const std::string& name, BYTE attribute, const SOCKADDR_IN& addr,
                             int kind) {
  // An ignored member's invitation ends here: no row is marked and no answer is sent.
  if (FindIgnored(name) >= 0) return;
  m_Members.AddInvitation(inviterId, name, attribute, addr, kind == 1);
}

void CChatRoom::OnFightRecord(const ROOM_PROFILE& record) { m_Members.OnFightRecord(record); }

void CChatRoom::OnRoomSwitched(int bSuccess, LONG room) {
  if (bSuccess) {
    // The old room's rows go at once and the targets fall back to everyone. The new room's number
    // is not taken here: it comes with the player's own enter record, in OnMemberEntered.
    m_Members.Reset();
    RefreshTargets();
    return;
  }
  ShowMessage(RoomFormat(kRoomSwitchRefusedString, {RoomName(room)}), 0);
}

void CChatRoom::OnLinkClosed() {
  // A run that is already ending, for instance because the player chose to leave, keeps the result
  // it has.
  if (!m_bEndModal) EndDialog(END_LINK_CLOSED);
}

void CChatRoom::OnAcceptedLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link) {
  m_Members.OnAcceptedLinkMessage(msg, len, link);
}

void CChatRoom::OnOpenedLinkMessage(const BYTE* msg, std::size_t len) { m_Members.OnOpenedLinkMessage(msg, len); }

void CChatRoom::OnUserInfo(const NET_USERINFO& profile) { m_Members.OnUserInfo(profile); }

void CChatRoom::ChangeFriend(const QEMMSG_SENDER& entry, int bAdded) {
  if (m_pPanel) m_pPanel->AddRoomMember(entry.userId, NetFieldText(entry.name).c_str(), entry.attribute, bAdded);
}

// ---------------------------------------------------------------------------
// Lines

C_DXStaticText* CChatRoom::MakeLine(const std::string& text, COLORREF colour, COLORREF segment, bool bSegment) {
  // The caller has to hand the line on; AddLine puts it into the list, which deletes it when it
  // makes room or when the room is destroyed.
  auto* line = new C_DXStaticText;
  // Set before Create is given the text, so that these delimiters already hold for it.
  line->m_TextInfo.SetTagDelimiters("{/d", "/d}");
  // A line keeps to its cell, one row, whatever its text: one too wide for the row
  // is cut at its edge rather than drawn over the lines below.
  line->Create(text.c_str(), kRoomLineWidth, kRoomRowHeight, 0, 0, 0, this);
  line->SetSingleLine(TRUE);
  line->SetFont(kRoomFace, kRoomFontWeight, kRoomFontHeight, 0);
  line->SetAlign(0);  // left-aligned, from the top
  line->SetTextColor(colour);
  if (bSegment) line->SetSegmentColor(segment, -1, 1, 1);
  return line;
}

// Only the new line is placed (and the view moved when it lies beyond it): the
// lines already shown keep their cells, whatever the list holds.
void CChatRoom::AddLine(C_DXStaticText* line) {
  // At kMostLines lines the oldest goes before the new one is added, so the count never passes
  // that bound.
  if (m_Lines.GetItemCount() > kMostLines - 1) m_Lines.DeleteFirstItem();
  m_Lines.AppendItem(line);
  // Choosing the last row brings the newest line into view; with exactly 30 lines that is row 29.
  if (m_Lines.GetItemCount() >= 30) m_Lines.SetCurSel(m_Lines.GetItemCount() - 1);
}

// The segment colour passed as 0 has no effect, since the last argument switches segments off.
void CChatRoom::AddNotice(const std::string& text) { AddLine(MakeLine(text, m_crNotice, 0, false)); }

// ---------------------------------------------------------------------------
// Saying something, targets and rooms

void CChatRoom::SendText() {
  const std::string text = m_Editor.GetText();
  // The enter key comes here as well as the send button, so an empty editor is an ordinary case
  // and sends nothing.
  if (text.empty()) return;
  const int t = m_Targets.GetCurSel();
  // Row 0 is everyone and row t is member t - 1, so with three members rows 0 to 3 are valid. A
  // row beyond that goes back to everyone and nothing is sent: the player sees the changed target
  // before trying again, and the text stays in the editor.
  if (t > m_Members.GetItemCount()) {
    m_Targets.SetCurSel(0);
    return;
  }
  LONG target = -1;
  if (t > 0)
    if (const CChatRoomUserListBoxItem* row = m_Members.Row(t - 1)) target = row->GetMemberKey();
  // A line the room's link did not take stays in the editor: the player sees that
  // it did not go.
  CNetManager* net = g_NetState.m_pNetManager.load();
  if (net == nullptr || !net->SendRoomText(target, text, m_btnWhisper.GetCheck() ? 1 : 0)) return;
  m_Editor.SetText("");
}

// Takes a row of the member list, which lies one lower in the target choice: member row 2 is
// target row 3. The name is the check that both lists agree; when the chosen row shows another
// name, the targets are rebuilt from the members and the row is chosen again.
void CChatRoom::SelectTarget(int rowIndex, const std::string& name) {
  if (rowIndex >= m_Targets.GetCount()) {
    RefreshTargets();
    if (rowIndex >= m_Targets.GetCount()) return;
  }
  m_Targets.SetCurSel(rowIndex + 1);
  const char* shown = m_Targets.GetLBText(rowIndex + 1);
  if (shown == nullptr || name != shown) {
    RefreshTargets();
    m_Targets.SetCurSel(rowIndex + 1);
  }
}

// The chosen target stays chosen: a member entering or leaving does not turn a
// whisper to one member into a line to everyone, nor, when the rows move up, to
// the member below. A target who left gives way to everyone.
void CChatRoom::RefreshTargets() {
  const int kept = m_Targets.GetCurSel();
  // Row 0 or no choice leaves the name empty, which ends in everyone below.
  const char* shown = kept > 0 ? m_Targets.GetLBText(kept) : nullptr;
  // Copied before ResetContent, which removes the row this text belongs to.
  const std::string name = shown ? shown : "";
  m_Targets.ResetContent();
  m_Targets.AddString(LoadResString(kRoomEveryoneString).c_str(), 0, 0);
  for (int i = 0; i < m_Members.GetItemCount(); ++i)
    if (const CChatRoomUserListBoxItem* row = m_Members.Row(i)) m_Targets.AddString(row->GetName().c_str(), 0, 0);
  int target = 0;
  // The old row is tried before any search, so that of two members with one name the chosen one
  // stays chosen. If the rows moved, the name is looked for: with A, B and C listed and C chosen
  // at row 3, B's leaving puts C at row 2, and the loop finds it there. Not found leaves 0,
  // everyone.
  const char* same = m_Targets.GetLBText(kept);
  if (!name.empty() && same && name == same)
    target = kept;
  else if (!name.empty())
    for (int i = 1; i < m_Targets.GetCount() && target == 0; ++i)
      if (const char* row = m_Targets.GetLBText(i); row && name == row) target = i;
  // Chosen quietly, as the list does when it opens: a refresh leaves an open list open.
  C_DXListBox* list = m_Targets.GetList();
  const BOOL modal = list ? list->IsModal() : FALSE;
  if (list) list->SetModalFlag(TRUE);
  m_Targets.SetCurSel(target);
  if (list) list->SetModalFlag(modal);
}

std::string CChatRoom::GetMemberName(LONG key) const {
  // An unknown key gives an empty name. FindMember returns only rows that exist, so the row needs
  // no second test.
  const int index = FindMember(key);
  return index < 0 ? std::string() : m_Members.Row(index)->GetName();
}

int CChatRoom::FindMember(LONG key) const {
  // The result is a row of the member list; the same member's row in the target choice is one
  // higher.
  for (int i = 0; i < m_Members.GetItemCount(); ++i)
    if (const CChatRoomUserListBoxItem* row = m_Members.Row(i); row && row->GetMemberKey() == key) return i;
  return -1;
}

void CChatRoom::SwitchRoom(int index) {
  // The current room is not asked for again, which also absorbs the reports raised when the
  // program itself sets the choice. m_nRoom stays as it is until the server lets the player in.
  if (index == m_nRoom || index < 0) return;
  if (CNetManager* net = g_NetState.m_pNetManager.load()) net->SendRoomSwitch(index);
}

void CChatRoom::OnAction(int index) {
  // The numbers are rows of the action choice, in the order Init filled it; rows 0 and 1 do
  // nothing here.
  switch (index) {
    case 2: IgnoreTarget(); break;
    case 3: UnignoreTarget(); break;
    case 4: ShowIgnoreList(); break;
    default: break;
  }
}

void CChatRoom::IgnoreTarget() {
  const int t = m_Targets.GetCurSel();
  // Everyone (row 0) and no choice at all are both turned down with a notice.
  if (t <= 0) {
    AddNotice(LoadResString(kRoomIgnoreEveryoneString));
    return;
  }
  const char* shown = m_Targets.GetLBText(t);
  const std::string name = shown ? shown : "";
  if (FindIgnored(name) >= 0) {
    AddNotice(RoomFormat(kRoomAlreadyIgnoredString, {name}));
    return;
  }
  // Kept by name and not by key, so it still holds after the member leaves and comes back, or
  // after a change of room, which does not clear the list.
  m_astrIgnored.push_back(name);
  AddNotice(RoomFormat(kRoomIgnoredString, {name}));
}

void CChatRoom::UnignoreTarget() {
  // No choice is treated as row 0, so the lookup is made with the text for everyone. Since the
  // name comes from the target choice, a member has to be listed there to be taken off the ignore
  // list.
  const char* shown = m_Targets.GetLBText(std::max(0, m_Targets.GetCurSel()));
  const std::string name = shown ? shown : "";
  const int at = FindIgnored(name);
  if (at < 0) {
    AddNotice(RoomFormat(kRoomNotIgnoredString, {name}));
    return;
  }
  m_astrIgnored.erase(m_astrIgnored.begin() + at);
  AddNotice(RoomFormat(kRoomUnignoredString, {name}));
}

void CChatRoom::ShowIgnoreList() {
  std::string text = LoadResString(kRoomIgnoreListString);
  for (const std::string& name : m_astrIgnored) text += name;
  AddNotice(text);
}

int CChatRoom::FindIgnored(const std::string& name) const {
  // The names must match exactly, upper and lower case included.
  const auto it = std::find(m_astrIgnored.begin(), m_astrIgnored.end(), name);
  return it == m_astrIgnored.end() ? -1 : static_cast<int>(it - m_astrIgnored.begin());
}

// ---------------------------------------------------------------------------
// Window

BOOL CChatRoom::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_COMBO_SELECT) {
    // The report packs the choice's id in the low word and the chosen row in the high word. A new
    // target needs no case here, as SendText and the actions read it when they need it.
    const int id = LOWORD(*pW);
    const int index = static_cast<int>(HIWORD(*pW));
    if (id == IDC_ROOMS)
      SwitchRoom(index);
    else if (id == IDC_ACTIONS)
      OnAction(index);
  }
  return C_DXDialog::WindowProc(pMsg, pW, pL);
}

int CChatRoom::Draw() {
  const int result = C_DXDialog::Draw();
  // The tips lie over everything.
  for (int i = 0; i < m_Members.GetItemCount(); ++i)
    if (CChatRoomUserListBoxItem* row = m_Members.Row(i); row && row->GetTip().IsVisible()) row->GetTip().Draw();
  return result;
}

void CChatRoom::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  // The base class handles the key first, so SendText reads the editor as it stands after that.
  C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
  if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) SendText();
}

void CChatRoom::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_COLOR: OpenColorDialog(); break;
    case IDC_SEND: SendText(); break;
    case IDC_LEAVE: EndDialog(END_LEFT); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Colours. Opening the room and OK in the colour dialog give the five settings
// the same parts of the lines: notice, own text, other text, own segment, other
// segment (the order the defaults describe), so the colours stay when the room
// is opened again.

void CChatRoom::AssignColors() {
  // The settings are used as indices without a check, so they must be in range before this runs.
  // Only the fields change: lines already shown keep the colours they were made with.
  const auto colour = [this](int k) { return g_aChatColors[static_cast<std::size_t>(m_aSettings[k])]; };
  m_crNotice = colour(0);
  m_crOwnText = colour(1);
  m_crOtherText = colour(2);
  m_crOwnSegment = colour(3);
  m_crOtherSegment = colour(4);
}

void CChatRoom::OpenColorDialog() {
  // The dialog is a local and lives just as long as its modal run. It opens beside the colour
  // button and starts from the settings now in force.
  CSetColorDlg dlg;
  dlg.Init(this, m_btnColor.GetX() + m_btnColor.m_nWidth, m_btnColor.GetY() + m_btnColor.m_nHeight - 136);
  dlg.SetColors(m_aSettings[0], m_aSettings[1], m_aSettings[2], m_aSettings[3], m_aSettings[4]);
  dlg.DoModal();
}

void CChatRoom::ApplyColors(int s1, int s2, int s3, int s4, int s5) {
  const ChatColorSettings wanted{s1, s2, s3, s4, s5};
  for (int k = 0; k < kChatColorSettings; ++k) {
    // An index out of range is replaced by the default of its own position and the others stay: -1
    // as the third value becomes kDefaultChatColors[2].
    const int v = wanted[static_cast<std::size_t>(k)];
    m_aSettings[static_cast<std::size_t>(k)] = v >= 0 && v < kChatColorCount ? v : kDefaultChatColors[static_cast<std::size_t>(k)];
  }
  AssignColors();
  SaveColors();
}

void CChatRoom::SaveColors() {
  std::vector<std::uint8_t> existing;
  // The result is not looked at, because on the first save there may be no file yet. What was read
  // is handed to WriteColorSet together with the new settings.
  plat::ReadWholeFile(kColorSetFile, existing);
  // A failed write is only logged; AssignColors has already put the colours to use.
  if (!plat::WriteFileAtomic(kColorSetFile, WriteColorSet(m_aSettings, std::move(existing))))
    WriteRunLogLine("\"ColorSet\" could not be written; the colours hold for this room only");
}

void CChatRoom::LoadColors() {
  std::vector<std::uint8_t> bytes;
  // Without a readable file the defaults apply, and they are not written back; the file is written
  // only by ApplyColors.
  if (plat::ReadWholeFile(kColorSetFile, bytes))
    ReadColorSet(bytes.data(), bytes.size(), m_aSettings);
  else
    m_aSettings = kDefaultChatColors;
  AssignColors();
}
