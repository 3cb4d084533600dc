// The panel's queue and pump: records come in through WindowProc (at most
// kMostQueued wait; the oldest from outside make room, never the program's own),
// and each frame the pump hands them to their channel's handler within a small
// budget of time (the tick counter's): once it is spent the rest wait for the next
// frame, however many there are, so that what players send never holds up the
// game's frames. A player's text is cut to what its input makes as it is queued
// (ShrinkPeerText), so that neither its handler nor its wait costs more.
//
// Every record is judged once, when it is handed on, against the state of that
// moment and the link it came over (Judge):
// - a record of a link this side opened that the game has closed since, or of one
//   before the link now open, is freed, whatever it is: it belongs to nothing the
//   game still has;
// - a record whose handler would open a dialog or a screen now (a private-message
//   window, an invitation, request or answer dialog, a trade or a battle) opens
//   nothing on a direct link that is no longer open: it is freed; otherwise it is
//   held back while a screen that is not the community's own is over the board (the
//   world map, an event's screens, the ending), or inside a dialog or box that a
//   handler opened, so that what players send never nests a dialog in another;
// - everything else is handed on at once, inside a handler's dialog too: what its
//   handler decides at once (a refusal, a row marked, a link closed because the
//   player is busy) is decided there and then.
// Handlers may open a dialog or a message box, whose frames run the pump again;
// whatever other players send, that nesting stays one deep, and the notices that
// handlers raise inside it are collected (equal ones merged, the newest
// kMostNotices different ones kept) and shown one at a time after the pump's pass.
// A dialog or box opened from inside such a dialog by some other path gets no pump
// at all until it closes.
//
// A held record is judged again as it is let go, in the order it came, as if it had
// just come. What is held is bounded in bytes as well as in count (kMostHeldBytes):
// beyond it a stranger's records give way first, those of the stranger who holds
// the most bytes before the others', while a listed friend's from the friend's own
// address, a peer's of the session and the program's own are kept; what each
// stranger holds is kept as it changes (CHeldRecords), so that a record held beyond
// either bound costs about what one handed on does. A record held
// from a link this side opened no longer counts against that link's own bound (the
// panel's holds it), so that records that wait here never close the link; a friend's
// or a session peer's request held from an accepted link keeps that link (marked
// busy at the link server) while it waits, as it would in a row: the link stays
// marked while any held record that keeps it waits. A room member's request is a
// session peer's only over the one link that claims the invitation out to it, so
// that claims in a member's name hold no more links than its one answer needs; when
// that link holds nothing back any more, the oldest request held in the member's
// name over another open link takes the claim up, so that the member's own answer
// outlives a claimant that went first.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "services/GameMessageBox.h"
#include "services/Board.h"
#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "community/PeerText.h"
#include "net/NetLink.h"
#include "net/NetManager.h"
#include "net/NetTally.h"
#include "platform/Clock.h"
#include "platform/System.h"

namespace {

// The records whose handlers open a dialog of their own: a private-message window,
// an invitation or request dialog, a trade or a battle.
bool ChatPumpOpensDialog(WPARAM channel, const BYTE* msg) {
  if (msg == nullptr || NetMsgLength(msg) < static_cast<std::size_t>(QEMMSG_HEADER::kSize)) return false;
  switch (channel) {
    case NET_CHANNEL_UDP:
      switch (NetMsgType(msg)) {
        case QEM_CHATMSG:
        case QEM_FIGHT_INVITE:
        case QEM_TRADE_INVITE:
        case QEM_FIGHT_REQUEST:
        case QEM_TRADE_REQUEST: return true;
        default: return false;
      }
    case NET_CHANNEL_ACCEPTED: {
      const SHORT type = NetMsgType(msg);
      return type == QEM_FIGHT_REQUEST || type == QEM_TRADE_REQUEST;
    }
    case NET_CHANNEL_OPENED: {
      const SHORT type = NetMsgType(msg);
      return type == QEM_FIGHT_START || type == QEM_TRADE_START;
    }
    // The room's invitations only mark the inviter's row.
    default: return false;
  }
}

BYTE* ChatPumpMessageOf(const CHATMSG_ACCEPT& entry) {
  if (entry.record == 0) return nullptr;
  switch (entry.channel) {
    case NET_CHANNEL_UDP: return reinterpret_cast<NET_PACKET*>(entry.record)->pMsg;
    case NET_CHANNEL_ACCEPTED:
    case NET_CHANNEL_OPENED: return reinterpret_cast<NET_LINKPACKET*>(entry.record)->pMsg;
    case NET_CHANNEL_ROOM: return reinterpret_cast<BYTE*>(entry.record);
    default: return nullptr;
  }
}

// The bytes a record holds while it waits: its message's.
std::size_t ChatPumpHeldBytes(const CHATMSG_ACCEPT& entry) {
  const BYTE* msg = ChatPumpMessageOf(entry);
  return msg ? NetMsgLength(msg) : 0;
}

// Whether the record is a direct link's closed notice (0x600).
bool ChatPumpLinkClosed(const CHATMSG_ACCEPT& entry) {
  if (entry.channel != NET_CHANNEL_ACCEPTED && entry.channel != NET_CHANNEL_OPENED) return false;
  const BYTE* msg = ChatPumpMessageOf(entry);
  return msg && NetMsgLength(msg) >= static_cast<std::size_t>(QEMMSG_HEADER::kSize) &&
         NetMsgType(msg) == QEM_NET_LINKCLOSED;
}

// The direct link a record came over; kNoNetLink for any other record, and for one
// the program put in itself.
NetLinkId ChatPumpLinkOf(const CHATMSG_ACCEPT& entry) {
  if ((entry.channel != NET_CHANNEL_ACCEPTED && entry.channel != NET_CHANNEL_OPENED) || entry.record == 0)
    return kNoNetLink;
  return reinterpret_cast<const NET_LINKPACKET*>(entry.record)->link;
}

// Whether two records came over the same direct link.
bool ChatPumpSameLink(const CHATMSG_ACCEPT& a, const CHATMSG_ACCEPT& b) {
  const NetLinkId link = ChatPumpLinkOf(a);
  return a.channel == b.channel && link != kNoNetLink && link == ChatPumpLinkOf(b);
}

// Puts a replacement of the entry's message where the message was.
void ChatPumpReplaceMessage(CHATMSG_ACCEPT& entry, BYTE* msg) {
  switch (entry.channel) {
    case NET_CHANNEL_UDP: reinterpret_cast<NET_PACKET*>(entry.record)->pMsg = msg; break;
    case NET_CHANNEL_ACCEPTED:
    case NET_CHANNEL_OPENED: reinterpret_cast<NET_LINKPACKET*>(entry.record)->pMsg = msg; break;
    default: entry.record = reinterpret_cast<LPARAM>(msg); break;
  }
}

// Whether the community is in front: the board shown and on top, or one of its
// dialogs running.
bool ChatPumpCommunityInFront() {
  C_BaseWnd* board = g_pMainProc;
  return (board && g_DialogList.GetTop() == board && board->IsVisible()) || g_nChatModal > 0;
}

// The user id a message names first, behind its header (every record the pump holds
// from the server's channel names its sender there); 0 when it is too short.
DWORD ChatPumpSenderId(const BYTE* msg) {
  if (NetMsgLength(msg) < 12) return 0;
  return static_cast<DWORD>(msg[8] | msg[9] << 8 | msg[10] << 16 | static_cast<DWORD>(msg[11]) << 24);
}

// The sender block of an invitation or a request (0x403, 0x504, 0x404, 0x506); false
// when too short.
bool ChatPumpSender(const BYTE* msg, QEMMSG_SENDER& sender) {
  // A fight request carries the asker's player record behind its sender block.
  if (NetMsgType(msg) == QEM_FIGHT_REQUEST) {
    QEMGAMEMSG_FIGHT_Request request;
    if (!CLinkHost::ReadLinkRequest(msg, NetMsgLength(msg), request)) return false;
    sender = request.sender;
    return true;
  }
  QEMGAMEMSG_Sender m;
  m.type = NetMsgType(msg);
  if (!QEMGAMEMSG_Sender::Read(msg, NetMsgLength(msg), m)) return false;
  sender = m.sender;
  return true;
}

}  // namespace

static_assert(CNetManager::kMostRecordsHeld < CChatInterface::kMostQueued,
              "the transport's bounds keep the panel's queue from filling with records from outside");
static_assert(CChatInterface::kMostHeldBytes >= CNetLink::kMostHeldBytes,
              "whatever one link may have on its way to the window can be held whole");

BOOL CChatInterface::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_NET && *pW >= NET_CHANNEL_UDP && *pW <= NET_CHANNEL_ROOM) {
    if (m_aAccept.size() + m_Held.Size() >= kMostQueued) DropOldestFromOutside();
    CHATMSG_ACCEPT entry{static_cast<DWORD>(*pW), *pL};
    if (BYTE* msg = ChatPumpMessageOf(entry)) {
      BYTE* kept = ShrinkPeerText(entry.channel, msg);
      if (kept != msg) ChatPumpReplaceMessage(entry, kept);
    }
    m_aAccept.push_back(entry);
    return 1;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void CChatInterface::DropOldestFromOutside() {
  // The held records came before every record still queued.
  if (DropOneHeld()) {
    ++m_nQueueDropped;
    return;
  }
  const auto it = std::find_if(m_aAccept.begin(), m_aAccept.end(), [](const CHATMSG_ACCEPT& entry) {
    return IsNetRecordCounted(ChatPumpMessageOf(entry));
  });
  if (it == m_aAccept.end()) return;
  const CHATMSG_ACCEPT entry = *it;
  m_aAccept.erase(it);
  FreeNetDelivery(entry.channel, entry.record);
  ++m_nQueueDropped;
}

CChatInterface::HeldRecord CChatInterface::HeldStanding(const CHATMSG_ACCEPT& entry, RoomInvitationOut*& contested) {
  contested = nullptr;
  HeldRecord held;
  held.entry = entry;
  held.bytes = ChatPumpHeldBytes(entry);
  const BYTE* msg = ChatPumpMessageOf(entry);
  if (!IsNetRecordCounted(msg)) {
    held.from = HeldFrom::kOwn;
    return held;
  }
  switch (entry.channel) {
    case NET_CHANNEL_UDP: {
      const auto* record = reinterpret_cast<const NET_PACKET*>(entry.record);
      if (m_FriendList.FriendAt(ChatPumpSenderId(msg), record->addr) != nullptr) {
        held.from = HeldFrom::kFriend;
      } else if (record->nAddrLen > 0 && IsSessionPeer(record->addr)) {
        held.from = HeldFrom::kSessionPeer;
      } else {
        held.stranger = {NET_CHANNEL_UDP, static_cast<std::int64_t>(record->addr.sin_addr) << 16 |
                                              static_cast<std::int64_t>(record->addr.sin_port)};
      }
      break;
    }
    case NET_CHANNEL_ACCEPTED: {
      // A request that answers an invitation the player sent through the open room
      // comes from a peer of the session when it is the one claim of it (the room
      // names no member's address: the invitation out is all the game knows of it,
      // and the first link to claim it holds the claim while it waits; once that link
      // holds nothing back, the claim passes on); with no room open, one in a listed
      // friend's id and name over a link from the friend's address is the friend's.
      // Either keeps its link while it waits, as it would in a row. Anybody else's
      // comes from a stranger, known by the link, whatever it claims: another link's
      // claim of the same member too, until the claim passes to it.
      QEMMSG_SENDER sender;
      const int bTrade = NetMsgType(msg) == QEM_TRADE_REQUEST ? 1 : 0;
      const bool named = ChatPumpSender(msg, sender);
      const std::string name = named ? NetFieldText(sender.name) : std::string();
      const NetLinkId link = ChatPumpLinkOf(entry);
      if (named && m_pChatRoom && ClaimRoomInvitation(sender.userId, name, bTrade, link, contested))
        held.from = HeldFrom::kSessionPeer;
      else if (named && !m_pChatRoom && m_FriendList.FriendOnLink(sender.userId, name, link) != nullptr)
        held.from = HeldFrom::kFriend;
      else
        held.stranger = {NET_CHANNEL_ACCEPTED, static_cast<std::int64_t>(link)};
      held.bKeepsLink = held.from != HeldFrom::kStranger;
      break;
    }
    // The link to the room, and the link the player opened to a peer the player chose.
    default: held.from = HeldFrom::kSessionPeer; break;
  }
  return held;
}

void CChatInterface::Hold(const CHATMSG_ACCEPT& entry) {
  RoomInvitationOut* contested = nullptr;
  const HeldRecord held = HeldStanding(entry, contested);
  // Held here, a record of a link this side opened no longer counts against the
  // link's own bound (the link would close for what waits here); the panel's bounds
  // hold it. A request on an accepted link keeps counting: its count is what keeps
  // its link from being taken by a newcomer while it waits.
  if (entry.channel == NET_CHANNEL_OPENED || entry.channel == NET_CHANNEL_ROOM) ReleaseNetTally(ChatPumpMessageOf(entry));
  if (held.bKeepsLink) KeepHeldLink(ChatPumpLinkOf(entry));
  const CHeldRecords::Place place = m_Held.Add(held);
  if (contested != nullptr) NoteContender(*contested, place);
  while (m_Held.Bytes() > kMostHeldBytes && DropOneHeld()) ++m_nHeldBytesDropped;
}

// Neither closed for its silence nor replaced while the player is elsewhere, as long
// as any held record that keeps it waits.
void CChatInterface::KeepHeldLink(NetLinkId link) {
  ++m_anHeldOnLink[link];
  m_pNetManager->SetLinkBusy(link, true);
}

// The oldest request held in the member's name over another link that is still open
// stands for the member from then on: it keeps its link and is answered when the
// player is free. One whose link has closed goes with that link's other records.
void CChatInterface::ReleaseRoomClaims(NetLinkId link) {
  for (RoomInvitationOut& out : m_aRoomInvitationsOut) {
    if (out.claimedOn != link) continue;
    out.claimedOn = kNoNetLink;
    while (out.claimedOn == kNoNetLink && !out.contenders.empty()) {
      const CHeldRecords::Place place = out.contenders.front();
      out.contenders.pop_front();
      if (!m_Held.Holds(place)) continue;
      const NetLinkId next = ChatPumpLinkOf(m_Held.At(place).entry);
      if (next == link || !m_pNetManager->GetTCPServer().IsLinkOpen(next)) continue;
      out.claimedOn = next;
      m_Held.Restand(place, HeldFrom::kSessionPeer, true);
      KeepHeldLink(next);
    }
  }
}

bool CChatInterface::DropOneHeld() {
  // A stranger's records first (the one that holds the most bytes, its oldest
  // record first), then the oldest from outside, never the program's own.
  const CHeldRecords::Place first = m_Held.FirstToGo();
  if (!first) return false;
  const CHATMSG_ACCEPT entry = TakeHeld(first);
  FreeNetDelivery(entry.channel, entry.record);
  return true;
}

CHATMSG_ACCEPT CChatInterface::TakeHeld(CHeldRecords::Place place) {
  const HeldRecord held = m_Held.Take(place);
  if (!held.bKeepsLink) return held.entry;
  const NetLinkId link = ChatPumpLinkOf(held.entry);
  const auto kept = m_anHeldOnLink.find(link);
  if (kept != m_anHeldOnLink.end() && --kept->second > 0) return held.entry;
  if (kept != m_anHeldOnLink.end()) m_anHeldOnLink.erase(kept);
  // The last held record of the link: what it claimed is free for the next claim, the
  // lists mark again what they hold of it; its handler, what it keeps.
  ReleaseRoomClaims(link);
  m_pNetManager->SetLinkBusy(link, false);
  m_FriendList.MarkHeldLinks();
  if (m_pChatRoom) m_pChatRoom->Members().MarkHeldLinks();
  return held.entry;
}

void CChatInterface::FreeRecord(const CHATMSG_ACCEPT& entry, const char* why) {
  if (const BYTE* msg = ChatPumpMessageOf(entry); msg && NetMsgLength(msg) >= static_cast<std::size_t>(QEMMSG_HEADER::kSize))
    LogDroppedNetMessage(NetMsgType(msg), why);
  FreeNetDelivery(entry.channel, entry.record);
}

const char* CChatInterface::LinkGone(const CHATMSG_ACCEPT& entry) {
  CNetManager* net = m_pNetManager.get();
  if (net == nullptr || entry.channel != NET_CHANNEL_OPENED || entry.record == 0) return nullptr;
  const NetLinkId link = ChatPumpLinkOf(entry);
  const NetLinkId last = net->GetTCPClient().LastLink();
  if (IsOpenedLink(link) && link == last) return nullptr;
  return last == kNoNetLink ? "its link has closed" : "its link is no longer the one open";
}

bool CChatInterface::OnClosedLink(const CHATMSG_ACCEPT& entry) {
  CNetManager* net = m_pNetManager.get();
  if (net == nullptr) return false;
  const NetLinkId link = ChatPumpLinkOf(entry);
  switch (entry.channel) {
    // A record the game put in itself (no link) belongs to no link that can close.
    case NET_CHANNEL_ACCEPTED: return IsAcceptedLink(link) && !net->GetTCPServer().IsLinkOpen(link);
    case NET_CHANNEL_OPENED: return !net->GetTCPClient().IsLinkOpen(link);
    default: return false;
  }
}

CChatInterface::Verdict CChatInterface::Judge(const CHATMSG_ACCEPT& entry, const char*& why) {
  if ((why = LinkGone(entry)) != nullptr) return Verdict::kFree;
  if (!OpensDialog(entry)) return Verdict::kDispatch;
  // Nothing opens on a link that has closed (its 0x600 may still be on its way).
  if (OnClosedLink(entry)) {
    why = "its link has closed";
    return Verdict::kFree;
  }
  return m_nPumpDepth > 0 || !ChatPumpCommunityInFront() ? Verdict::kHold : Verdict::kDispatch;
}

void CChatInterface::Dispatch(const CHATMSG_ACCEPT& entry) {
  // What the link sent before its close was held back: it would act on a link that
  // is gone.
  if (ChatPumpLinkClosed(entry)) {
    for (auto at = m_Held.First(); at; at = m_Held.After(at))
      if (ChatPumpSameLink(m_Held.At(at).entry, entry)) FreeRecord(TakeHeld(at), "its link has closed");
  }
  DispatchRecord(entry);
  ++m_nHandledSinceRelease;
}

bool CChatInterface::OpensDialog(const CHATMSG_ACCEPT& entry) {
  const BYTE* msg = ChatPumpMessageOf(entry);
  if (!ChatPumpOpensDialog(entry.channel, msg)) return false;
  switch (entry.channel) {
    // A request on a link the room took: its member list, when busy, refuses it or
    // keeps it in the row at once; without a room the friend list does the same.
    case NET_CHANNEL_ACCEPTED: return (m_pChatRoom ? m_pChatRoom->Members().IsFree() : m_FriendList.IsFree()) != 0;
    // A start the player does not wait for while a trade or battle runs closes its
    // link at once; without a room nothing takes it.
    case NET_CHANNEL_OPENED: return m_pChatRoom && m_pChatRoom->Members().TakesStart();
    default: break;
  }
  const SHORT type = NetMsgType(msg);
  const auto* record = reinterpret_cast<const NET_PACKET*>(entry.record);
  // A friend's invitation from the friend's address waits in its row.
  if (QEMMSG_SENDER inviter; (type == QEM_FIGHT_INVITE || type == QEM_TRADE_INVITE) && ChatPumpSender(msg, inviter) &&
                             m_FriendList.InvitingFriend(inviter.userId, NetFieldText(inviter.name), record->addr))
    return false;
  // A busy friend list answers invitations and requests at once (a refusal, or a
  // request kept in its row): the peer hears it while the dialog still shows.
  if (type != QEM_CHATMSG) return m_FriendList.IsIdle() != 0;
  // A friend's message goes to its row, which opens a window only when told to.
  if (m_bPopupMessage) return true;
  if (NetMsgLength(msg) < 12) return false;  // its handler drops it
  // Anybody else's (a friend's id from elsewhere included) opens a stranger's window.
  return m_FriendList.FriendAt(ChatPumpSenderId(msg), record->addr) == nullptr;
}

void CChatInterface::PumpMessages() {
  // A dialog or box opened inside one that a handler opened: nothing until it closes.
  if (m_nPumpDepth > 1) return;
  // At least one record a pass, so that the queue always moves; then as many as
  // the budget holds.
  const DWORD start = plat::GetTickCount();
  const auto timeLeft = [start] { return plat::GetTickCount() - start < static_cast<DWORD>(kPumpBudgetMs); };
  bool first = true;
  const auto inBudget = [&timeLeft, &first] {
    const bool any = first;
    first = false;
    return any || timeLeft();
  };
  // The modal run whose frame runs this pass. A record that ends it (a start that
  // closes the wait for a battle or trade) ends the pass too: what follows belongs
  // to what opens once it has closed, as a battle's opening record that came right
  // behind its start. The run leaves its loop at the end of this frame.
  C_DXDialog* const run = C_DXDialog::InnermostRun();
  const auto runEnded = [run] { return run && run->m_bEndModal; };
  // What came over a link that has closed since is freed at once, whatever shows.
  for (auto at = m_Held.First(); at; at = m_Held.After(at)) {
    const CHATMSG_ACCEPT& entry = m_Held.At(at).entry;
    const char* why = LinkGone(entry);
    if (why == nullptr && OnClosedLink(entry)) why = "its link has closed";
    if (why != nullptr) FreeRecord(TakeHeld(at), why);
  }
  bool more = true;
  // What was held back came before the rest: each held record goes first once it
  // would not be held back now. Over a covered board nothing has changed for them
  // that matters: they wait to be judged when the board shows.
  if (m_nPumpDepth > 0 || ChatPumpCommunityInFront()) {
    bool judging = true;
    // A dialog a record opens runs passes of its own over what is held: the walk
    // carries on from the next record that came after it, whatever those passes took.
    for (auto at = m_Held.First(); at && more && judging; at = m_Held.After(at)) {
      const char* why = nullptr;
      if (runEnded()) {
        more = false;
        continue;
      }
      switch (Judge(m_Held.At(at).entry, why)) {
        case Verdict::kFree: FreeRecord(TakeHeld(at), why); break;
        // Judging what stays held costs time too; what is queued still moves.
        case Verdict::kHold: judging = timeLeft(); break;
        case Verdict::kDispatch:
          if (!inBudget()) {
            more = false;
            break;
          }
          Dispatch(TakeHeld(at));
          break;
      }
    }
  }
  while (more && !runEnded() && !m_aAccept.empty() && inBudget()) {
    const CHATMSG_ACCEPT entry = m_aAccept.front();
    m_aAccept.pop_front();
    const char* why = nullptr;
    switch (Judge(entry, why)) {
      case Verdict::kFree: FreeRecord(entry, why); break;
      case Verdict::kHold: Hold(entry); break;
      case Verdict::kDispatch: Dispatch(entry); break;
    }
  }
  if (m_aAccept.empty() && m_nHandledSinceRelease >= kReleaseMemoryAfter) {
    m_nHandledSinceRelease = 0;
    ReleaseFreeMemory();
  }
  LogPumpDrops();
  if (m_nPumpDepth == 0 && ChatPumpCommunityInFront()) ShowNotices();
}

void CChatInterface::ReleaseFreeMemory() { plat::ReleaseFreeMemory(); }

void CChatInterface::DispatchRecord(const CHATMSG_ACCEPT& entry) {
  ++m_nPumpDepth;
  C_BaseWnd* const outerTop = m_pDispatchTop;
  m_pDispatchTop = g_DialogList.GetTop();
  const NoticeSink outerSink = SetNoticeSink(
      {[](void* panel, const std::string& text) { return static_cast<CChatInterface*>(panel)->TakeNotice(text); },
       this});
  switch (entry.channel) {
    case NET_CHANNEL_UDP: OnServerMsg(reinterpret_cast<NET_PACKET*>(entry.record)); break;
    case NET_CHANNEL_ACCEPTED: OnAcceptedLinkMsg(reinterpret_cast<NET_LINKPACKET*>(entry.record)); break;
    case NET_CHANNEL_OPENED: OnOpenedLinkMsg(reinterpret_cast<NET_LINKPACKET*>(entry.record)); break;
    case NET_CHANNEL_ROOM: OnRoomMsg(reinterpret_cast<BYTE*>(entry.record)); break;
    default: FreeNetDelivery(entry.channel, entry.record); break;
  }
  SetNoticeSink(outerSink);
  m_pDispatchTop = outerTop;
  --m_nPumpDepth;
}

// A notice is collected while the board is hidden or under another screen, and
// while a handler that runs inside another handler's dialog or box raises it: an
// outer handler's box shows at once over the board, and inside a dialog that a
// handler opened, the player's own doings show their boxes at once. When more wait
// than are kept, the oldest goes.
bool CChatInterface::TakeNotice(const std::string& text) {
  const bool elsewhere = !ChatPumpCommunityInFront();
  if (!elsewhere && (m_nPumpDepth < 2 || g_DialogList.GetTop() != m_pDispatchTop)) return false;
  if (std::find(m_astrNotices.begin(), m_astrNotices.end(), text) != m_astrNotices.end()) return true;
  if (m_astrNotices.size() >= kMostNotices) {
    m_astrNotices.erase(m_astrNotices.begin());
    ++m_nNoticesDropped;
  }
  m_astrNotices.push_back(text);
  return true;
}

// One box at a time; while one shows, the pump in its frames is one deep, so what
// comes meanwhile waits for the next.
void CChatInterface::ShowNotices() {
  while (!m_astrNotices.empty()) {
    const std::string text = m_astrNotices.front();
    m_astrNotices.erase(m_astrNotices.begin());
    ++m_nPumpDepth;
    ShowMessage(text, 0);
    --m_nPumpDepth;
    if (g_bAppQuit) return;
  }
}

void CChatInterface::LogPumpDrops() {
  char line[128];
  if (m_nQueueDropped > 0) {
    std::snprintf(line, sizeof(line), "%zu online messages dropped: more than %zu were waiting", m_nQueueDropped,
                  kMostQueued);
    if (WriteRunLogLimited("online queue full", line)) m_nQueueDropped = 0;
  }
  if (m_nHeldBytesDropped > 0) {
    std::snprintf(line, sizeof(line), "%zu online messages dropped: more than %zu bytes were held back",
                  m_nHeldBytesDropped, kMostHeldBytes);
    if (WriteRunLogLimited("online held bytes full", line)) m_nHeldBytesDropped = 0;
  }
  if (m_nNoticesDropped > 0) {
    std::snprintf(line, sizeof(line), "%zu online notices dropped: %zu newer ones were waiting to be shown",
                  m_nNoticesDropped, kMostNotices);
    if (WriteRunLogLimited("online notices full", line)) m_nNoticesDropped = 0;
  }
}
