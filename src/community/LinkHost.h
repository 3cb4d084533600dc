// CLinkHost: the side that other players ask over the direct links they open to
// this side's link server, once they accepted the player's invitation: the answer
// dialog of a trade or fight request, the trade and the battle this side then hosts
// over that link, the requests that wait for a busy player in a row, and what ends
// with a link. The chat room's member list is one while the room is open, the
// friend list one when no room is open; each says where a request that finds the
// player busy may wait and how its trade runs.
//
// What waits or runs on an accepted link keeps it: the link is marked busy at the
// link server, which then neither closes it for its silence nor gives its place to
// a newcomer, and freed once nothing holds it. Nothing opens on a link that has
// closed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "community/OnlineFight.h"
#include "net/NetMessages.h"
#include "platform/WinTypes.h"

class C_BaseWnd;
class CChatInterface;
class CDXFightDialog2;
class CFightManager;
class CInviteReturnDlg;
class CNPCBaseData;
class CTradeDlg;

// Adds an accepted link to `held` once (a value that names no accepted link is left out).
void HoldLink(std::vector<NetLinkId>& held, NetLinkId link);

class CLinkHost {
 public:
  // Reads a request (0x506 by its sender block, 0x404 with the asker's player record
  // behind it) into `request`; false when the message is not one or is too short.
  static bool ReadLinkRequest(const BYTE* msg, std::size_t len, QEMGAMEMSG_FIGHT_Request& request);
  CLinkHost() = default;
  // Nothing of this side holds a link any more: the links it marked are freed, but
  // for those the panel still keeps (CChatInterface::KeepsLink).
  virtual ~CLinkHost();
  CLinkHost(const CLinkHost&) = delete;
  CLinkHost& operator=(const CLinkHost&) = delete;

  // Free for an exchange now.
  virtual int IsFree() = 0;
  // The trade over a direct link: the host's over the accepted link, the guest's
  // over the link it opened (kNoNetLink).
  virtual void OpenTrade(NetLinkId link, int bHost) = 0;

  // What an accepted link brings.
  void OnAcceptedLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link);
  // The answer dialog of a request that came over the accepted `link`: Start sends
  // the start over it and runs the trade or hosts the battle there, Cancel refuses
  // over it.
  void AnswerTradeRequest(const std::string& name, NetLinkId link, BYTE attribute);
  void AnswerFightRequest(const std::string& name, NetLinkId link, BYTE attribute, const NET_PLAYERRECORD& record);
  // The battle this side hosts over the accepted link, against the guest's record.
  void HostFight(NetLinkId link, const NET_PLAYERRECORD& record);
  // A guest's battle command (0x40A) on an accepted link, a host's (0x40B) on either.
  void OnLinkGuestData(const BYTE* msg, std::size_t len, NetLinkId link);
  void OnLinkHostData(const BYTE* msg, std::size_t len);
  // A closed link while a battle screen runs: 704, the screen ends with 0, not busy.
  // True when a battle was running.
  bool EndFightForClosedLink();
  // Marks the accepted links that hold something of this side busy at the link
  // server, and frees those that no longer do: a request waiting in a row or in the
  // answer dialog, the trade or the battle hosted there. A request kept in a row on
  // a link that has closed meanwhile (its notice may still be on its way) goes.
  void MarkHeldLinks();
  // Closes an accepted link from this side, and what it owned ends as for any close.
  void CloseAcceptedLink(NetLinkId link);
  // Whether something of this side keeps the accepted link now: a request waiting in a
  // row or in the answer dialog, the trade or the battle hosted there.
  bool Holds(NetLinkId link) const;

  // The exchange under way (each list keeps the rest of its own).
  CInviteReturnDlg* m_pInviteReturnDlg = nullptr;  // the answer dialog of a request
  CTradeDlg* m_pTradeDlg = nullptr;
  int m_bBusy = 0;  // a trade or a battle runs
  int m_bHost = 0;  // of the battle
  std::string m_strPeerName;
  // The battle on the main board's battle screen: the screen and, hosting, the
  // engine, the opponent and the accepted link of the guest.
  CDXFightDialog2* m_pFightScreen = nullptr;
  CFightManager* m_pFightEngine = nullptr;
  onlinefight::Opponent m_pOpponent;
  NetLinkId m_BattleLink = kNoNetLink;
  int m_bLinkFightLost = 0;    // the running battle was ended for a closed link
  int m_bLinkFightEndDue = 0;  // a guest's battle whose end message has not come yet

 protected:
  // --- What each side says ------------------------------------------------------
  // The window the dialogs report to.
  virtual C_BaseWnd* LinkWindow() = 0;
  // The panel, which answers requests for the player's fight record; null when none.
  virtual CChatInterface* LinkPanel() const = 0;
  // Asked of every request as it comes over the accepted `link`: whether it may wait
  // in its sender's row should it find the player busy.
  virtual bool MayKeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade) = 0;
  // Keeps a request that found the player busy in its sender's row; false when no
  // row takes it (it is refused then).
  virtual bool KeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade,
                           const NET_PLAYERRECORD& record) = 0;
  // Adds the links of the requests waiting in rows (HoldLink).
  virtual void RowLinks(std::vector<NetLinkId>& held) const = 0;
  // The rows drop the requests that came over the link.
  virtual void ForgetRequestsOn(NetLinkId link) = 0;
  // After the screen of a battle hosted over a link has run.
  virtual void AfterHostedFight() {}

  // What both kinds of link carry alike: talk, battle commands of the host, records
  // and the trade; false for other types. `link` is the accepted link's number,
  // kNoNetLink with bOpened for the link this side opened.
  bool OnEitherLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link, bool bOpened);
  // A request (trade or fight, with the asker's record) over the accepted link:
  // answered at once when free, else kept in the asker's row when the side allows
  // it, else refused over the link.
  void TakeLinkRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade, const NET_PLAYERRECORD& record);
  // Whether the accepted link a request came over is still open; when not, the
  // rows' requests on it are dropped and the request is logged as dropped.
  bool RequestLinkOpen(NetLinkId link, SHORT type);
  // A closed accepted link: whatever came over it ends, the rows' requests included.
  void OnAcceptedLinkClosed(NetLinkId link);
  // The answer dialog of a request that came over the accepted link; null when none.
  CInviteReturnDlg* AnswerOn(NetLinkId link) const;
  // Whether the open trade runs on the link: the host's on the accepted link `link`,
  // the guest's on the link this side opened (bOpened).
  bool TradeRunsOn(NetLinkId link, bool bOpened) const;

 private:
  // A request (0x506, 0x404) over an accepted link, read and taken (TakeLinkRequest).
  void OnLinkRequest(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade);
  // A cancel (0x508, 0x408) over an accepted link.
  void OnLinkCancel(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade);
  // The answer dialog of a request on `link`, run modally; its end code.
  int RunRequestAnswer(const std::string& name, NetLinkId link, BYTE attribute, int bTrade);
  // The rows drop the requests that came over the link, and the links' marks follow.
  void DropRequestsOn(NetLinkId link);
  // The open trade when the message came on its link; null (and a run-log line for a
  // message on another link) otherwise.
  CTradeDlg* TradeOfLink(SHORT type, NetLinkId link, bool bOpened) const;
  bool FromBattleHost(NetLinkId link, bool bOpened) const;
  std::vector<NetLinkId> HeldLinks() const;
  // The hosted battle's callbacks (context: this side).
  static void OnLinkHostOutput(const BYTE* record, int size, void* context, CNPCBaseData* target);
  static void OnLinkHostCommand(const BYTE* record, int size, void* context);
  static void OnLinkFightEndCallback(void* context, int ownResult, int guestResult);

  std::vector<NetLinkId> m_aMarkedLinks;  // the links this side marked busy
  // The panel when they were marked: what it keeps of a link stays marked when this
  // side lets the link go (its destructor can no longer ask LinkPanel).
  CChatInterface* m_pMarkPanel = nullptr;
};
