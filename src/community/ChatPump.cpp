// The panel's queue and pump: records come in through WindowProc (at most
// kMostQueued wait; the oldest from outside make room, never the program's own),
// and each frame the pump hands them to their channel's handler within a small
// budget of time (the tick counter's): once it is spent the rest wait for the next
// frame, however many there are, so that what players send never holds up the
// game's frames. A player's text is cut to what its input makes as it is queued
// (ShrinkPeerText), so that neither its handler nor its wait costs more.
//
// Handlers may open a dialog or a message box, whose frames run the pump again.
// Whatever other players send, that nesting stays one deep: inside a dialog or box
// that a handler opened, the records that would open another are held back until
// it has closed, and the notices that handlers raise are collected (equal ones
// merged, the newest kMostNotices different ones kept) and shown one at a time
// after the pump's pass. A dialog or box opened from inside such a dialog by some
// other path gets no pump at all until it closes.
//
// While the board is hidden or another screen is over it (the world map, an event's
// screens, the ending), records are still handled, but nothing they would show
// opens there: the records that open a dialog are held back and the notices are
// collected, until the board shows again.
//
// A held record is judged again when it is let go, in the state of that moment, as
// if it had just come: each pass over the board or inside a handler's dialog lets go,
// in order, of those that would not be held back now (inside the dialog that the
// first of them opened, an invitation finds the player busy and is refused there and
// then, as a fresh one would be), and a record of a direct link that has closed since
// (its closed notice handled, or the link no longer open) is freed, never handed on:
// nothing opens on a closed link. What is held is bounded in bytes as well as in
// count (kMostHeldBytes; the oldest from outside make room).
#include <algorithm>
#include <cstdio>
#include <string>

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
    case NET_CHANNEL_ROOM: {
      const SHORT type = NetMsgType(msg);
      return type == QEM_ROOM_FIGHTINVITE || type == QEM_ROOM_TRADEINVITE;
    }
    default: return false;
  }
}

BYTE* ChatPumpMessageOf(const CHATMSG_ACCEPT& entry) {
  if (entry.record == 0) return nullptr;
  switch (entry.channel) {
    case NET_CHANNEL_UDP: return reinterpret_cast<NET_PACKET*>(entry.record)->pMsg;
    case NET_CHANNEL_ACCEPTED: return reinterpret_cast<NET_LINKPACKET*>(entry.record)->pMsg;
    case NET_CHANNEL_OPENED:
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

// Whether two records came over the same direct link: the link this side opened, or
// the same accepted one.
bool ChatPumpSameLink(const CHATMSG_ACCEPT& a, const CHATMSG_ACCEPT& b) {
  if (a.channel != b.channel || a.record == 0 || b.record == 0) return false;
  if (a.channel == NET_CHANNEL_OPENED) return true;
  if (a.channel != NET_CHANNEL_ACCEPTED) return false;
  const NetLinkId link = reinterpret_cast<const NET_LINKPACKET*>(a.record)->link;
  return IsAcceptedLink(link) && link == reinterpret_cast<const NET_LINKPACKET*>(b.record)->link;
}

// Puts a replacement of the entry's message where the message was.
void ChatPumpReplaceMessage(CHATMSG_ACCEPT& entry, BYTE* msg) {
  switch (entry.channel) {
    case NET_CHANNEL_UDP: reinterpret_cast<NET_PACKET*>(entry.record)->pMsg = msg; break;
    case NET_CHANNEL_ACCEPTED: reinterpret_cast<NET_LINKPACKET*>(entry.record)->pMsg = msg; break;
    default: entry.record = reinterpret_cast<LPARAM>(msg); break;
  }
}

// Whether the community is in front: the board shown and on top, or one of its
// dialogs running.
bool ChatPumpCommunityInFront() {
  C_BaseWnd* board = g_pMainProc;
  return (board && g_DialogList.GetTop() == board && board->IsVisible()) || g_nChatModal > 0;
}

// The inviter's id and name of a UDP invitation (0x403, 0x504); false when too short.
bool ChatPumpInviter(const BYTE* msg, QEMMSG_SENDER& inviter) {
  QEMGAMEMSG_Sender invite;
  invite.type = NetMsgType(msg);
  if (!QEMGAMEMSG_Sender::Read(msg, NetMsgLength(msg), invite)) return false;
  inviter = invite.sender;
  return true;
}

}  // namespace

static_assert(CNetManager::kMostRecordsHeld < CChatInterface::kMostQueued,
              "the transport's bounds keep the panel's queue from filling with records from outside");
static_assert(CChatInterface::kMostHeldBytes >= CNetLink::kMostHeldBytes,
              "whatever one link may have on its way to the window can be held whole");

BOOL CChatInterface::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_NET && *pW >= NET_CHANNEL_UDP && *pW <= NET_CHANNEL_ROOM) {
    if (m_aAccept.size() + m_aHeld.size() >= kMostQueued) DropOldestFromOutside();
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
  if (DropOldestFromOutsideOf(m_aHeld) || DropOldestFromOutsideOf(m_aAccept)) ++m_nQueueDropped;
}

bool CChatInterface::DropOldestFromOutsideOf(std::deque<CHATMSG_ACCEPT>& queue) {
  const auto it = std::find_if(queue.begin(), queue.end(), [](const CHATMSG_ACCEPT& entry) {
    return IsNetRecordCounted(ChatPumpMessageOf(entry));
  });
  if (it == queue.end()) return false;
  CHATMSG_ACCEPT entry = *it;
  if (&queue == &m_aHeld)
    entry = TakeHeld(static_cast<std::size_t>(it - queue.begin()));
  else
    queue.erase(it);
  FreeNetDelivery(entry.channel, entry.record);
  return true;
}

void CChatInterface::Hold(const CHATMSG_ACCEPT& entry) {
  m_aHeld.push_back(entry);
  m_nHeldBytes += ChatPumpHeldBytes(entry);
  while (m_nHeldBytes > kMostHeldBytes && DropOldestFromOutsideOf(m_aHeld)) ++m_nHeldBytesDropped;
}

CHATMSG_ACCEPT CChatInterface::TakeHeld(std::size_t index) {
  const CHATMSG_ACCEPT entry = m_aHeld[index];
  m_aHeld.erase(m_aHeld.begin() + static_cast<std::ptrdiff_t>(index));
  m_nHeldBytes -= ChatPumpHeldBytes(entry);
  return entry;
}

void CChatInterface::DropHeldOfClosedLink(std::size_t index) {
  const CHATMSG_ACCEPT entry = TakeHeld(index);
  LogDroppedNetMessage(NetMsgType(ChatPumpMessageOf(entry)), "its link has closed");
  FreeNetDelivery(entry.channel, entry.record);
}

bool CChatInterface::OnClosedLink(const CHATMSG_ACCEPT& entry) {
  CNetManager* net = m_pNetManager.get();
  if (net == nullptr || entry.record == 0) return false;
  switch (entry.channel) {
    case NET_CHANNEL_ACCEPTED: {
      // A record the game put in itself (no link) belongs to no link that can close.
      const NetLinkId link = reinterpret_cast<const NET_LINKPACKET*>(entry.record)->link;
      return IsAcceptedLink(link) && !net->GetTCPServer().IsLinkOpen(link);
    }
    case NET_CHANNEL_OPENED: return !net->GetTCPClient().IsConnected();
    default: return false;
  }
}

void CChatInterface::Dispatch(const CHATMSG_ACCEPT& entry) {
  // What the link sent before its close was held back: it would act on a link that
  // is gone (a later link of this side may reuse what names it).
  if (ChatPumpLinkClosed(entry)) {
    for (std::size_t i = 0; i < m_aHeld.size();) {
      if (!ChatPumpSameLink(m_aHeld[i], entry)) {
        ++i;
        continue;
      }
      DropHeldOfClosedLink(i);
    }
  }
  DispatchRecord(entry);
  ++m_nHandledSinceRelease;
}

bool CChatInterface::OpensDialog(const CHATMSG_ACCEPT& entry) {
  const BYTE* msg = ChatPumpMessageOf(entry);
  if (!ChatPumpOpensDialog(entry.channel, msg)) return false;
  // A request on a link the room took: its member list, when busy, refuses it or
  // keeps it in the row at once; without a room, a timer takes it later.
  if (entry.channel == NET_CHANNEL_ACCEPTED) return m_pChatRoom && m_pChatRoom->Members().IsFree() != 0;
  if (entry.channel != NET_CHANNEL_UDP) return true;
  const SHORT type = NetMsgType(msg);
  const auto* record = reinterpret_cast<const NET_PACKET*>(entry.record);
  // A friend's invitation from the friend's address waits in its row.
  if (QEMMSG_SENDER inviter; (type == QEM_FIGHT_INVITE || type == QEM_TRADE_INVITE) && ChatPumpInviter(msg, inviter) &&
                             m_FriendList.InvitingFriend(inviter.userId, NetFieldText(inviter.name), record->addr))
    return false;
  // A busy friend list answers invitations and requests at once (a refusal, or a
  // request kept in its row): the peer hears it while the dialog still shows.
  if (type != QEM_CHATMSG) return m_FriendList.IsIdle() != 0;
  // A friend's message goes to its row, which opens a window only when told to.
  if (m_bPopupMessage) return true;
  if (NetMsgLength(msg) < 12) return false;  // its handler drops it
  const DWORD sender = static_cast<DWORD>(msg[8] | msg[9] << 8 | msg[10] << 16 | static_cast<DWORD>(msg[11]) << 24);
  // Anybody else's (a friend's id from elsewhere included) opens a stranger's window.
  return m_FriendList.FriendAt(sender, record->addr) == nullptr;
}

bool CChatInterface::HoldsBack(const CHATMSG_ACCEPT& entry) {
  return (m_nPumpDepth > 0 || !ChatPumpCommunityInFront()) && OpensDialog(entry);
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
  // What came over a link that has closed since is freed at once, whatever shows: the
  // link this side opened may be opened anew before the record is let go.
  for (std::size_t i = 0; i < m_aHeld.size();) {
    if (OnClosedLink(m_aHeld[i]))
      DropHeldOfClosedLink(i);
    else
      ++i;
  }
  bool more = true;
  // What was held back came before the rest: each held record goes first once it
  // would not be held back now. Over a covered board nothing has changed for them
  // that matters: they wait to be judged when the board shows.
  if (m_nPumpDepth > 0 || ChatPumpCommunityInFront()) {
    for (std::size_t i = 0; i < m_aHeld.size() && more;) {
      if (runEnded()) {
        more = false;
      } else if (OnClosedLink(m_aHeld[i])) {
        DropHeldOfClosedLink(i);
      } else if (HoldsBack(m_aHeld[i])) {
        // Judging what stays held costs time too; what is queued still moves.
        if (!timeLeft()) break;
        ++i;
      } else if (!inBudget()) {
        more = false;
      } else {
        Dispatch(TakeHeld(i));
        // A dialog the record opened ran passes of its own over what was held.
        i = std::min(i, m_aHeld.size());
      }
    }
  }
  while (more && !runEnded() && !m_aAccept.empty() && inBudget()) {
    const CHATMSG_ACCEPT entry = m_aAccept.front();
    m_aAccept.pop_front();
    if (HoldsBack(entry))
      Hold(entry);
    else
      Dispatch(entry);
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
    case NET_CHANNEL_OPENED: OnOpenedLinkMsg(reinterpret_cast<BYTE*>(entry.record)); break;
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
