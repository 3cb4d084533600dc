// The shared steps of an online card fight (see OnlineFight.h).
#include "community/OnlineFight.h"

#include <cstring>
#include <string>

#include "services/Board.h"
#include "battle/engine/FightCommand.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "community/ChatInterface.h"
#include "community/PeerDataCheck.h"
#include "data/MainNpcData.h"
#include "data/NetFightData.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/RunLog.h"

namespace onlinefight {

// Null when there is no board at all as well as when the board has no battle screen, so the result
// must be tested before a screen reference is made from it.
CDXFightDialog2* BoardScreen() { return g_pMainProc ? g_pMainProc->m_pdlgFight : nullptr; }

void OpponentDeleter::operator()(CMainNpcData* opponent) const { delete opponent; }

// The record is checked into a local copy first, and the player object is only created once every
// value has passed, so a refused record costs one log line and a null result that the caller must
// test.
Opponent MakeOpponent(const NET_PLAYERRECORD& record) {
  NetFightData data;
  std::string why;
  if (!CheckPeerPlayerRecord(record, data, &why)) {
    LogRefusedPeerData("Fight opponent refused, its player record is wrong", why);
    return nullptr;
  }
  Opponent opponent(new CMainNpcData);
  *opponent = data;
  return opponent;
}

// The engine is given the address of `opponent`, not ownership, so the object must outlive the
// fight until TearDownHost has run. `context` is registered with the command and output callbacks;
// the end callback is registered without it.
CFightManager* SetUpHost(CDXFightDialog2& screen, CMainNpcData& opponent, CommandFn command, OutputFn output,
                         EndFn end, void* context) {
  screen.SetBackground("");
  screen.SetCommandCallback(command, context);
  CFightManager* engine = screen.GetFightManager();
  // Both fighters enter Setup with this value at 0, whatever the player or the guest's record held
  // before.
  g_MainNpc.SetCurMV(0);
  opponent.SetCurMV(0);
  engine->Setup(&g_MainNpc, &opponent, -1);
  engine->SetRemoteSide(1);
  engine->SetOutputCallback(output, context);
  engine->SetEndCallback(end);
  screen.SetBackground("");
  screen.m_bOnlineHost = 1;
  return engine;
}

// The flag is cleared before the null test, so the screen leaves host mode even when there is no
// engine to reset.
void TearDownHost(CDXFightDialog2& screen, CFightManager* engine) {
  screen.m_bOnlineHost = 0;
  if (engine == nullptr) return;
  engine->SetEndCallback(nullptr);
  // The opponent is deleted next: the engine keeps no pointer to it.
  engine->Setup(nullptr, nullptr, 0);
}

void SetUpGuest(CDXFightDialog2& screen, CommandFn command, void* context) {
  screen.m_bRemote = 1;
  screen.SetBackground("");
  screen.SetCommandCallback(command, context);
}

void TearDownGuest(CDXFightDialog2& screen) { screen.m_bRemote = 0; }

int RunScreen(CDXFightDialog2& screen) {
  // A counter rather than a flag, so that a modal run inside another keeps the count above zero
  // until the outer one has ended too.
  ++g_nChatModal;
  const int code = screen.DoModal();
  --g_nChatModal;
  return code;
}

void EndScreen(CDXFightDialog2& screen) {
  screen.EndFromOutside();
}

void RestartBoardMusic() {
  if (g_pMainProc) g_BGWavePlayer.Play(g_pMainProc->m_strMusic.c_str(), TRUE, nullptr, C_DXBGWavePlayer::FLAG_FADEIN);
}

// On success `record` points into `msg` and nothing is copied, so it is valid only as long as the
// message buffer is. On failure both outputs keep what they held.
bool ReadCommand(const BYTE* msg, std::size_t len, const BYTE*& record, std::size_t& size) {
  constexpr std::size_t kAt = 8;
  if (msg == nullptr || len < QEMGAMEMSG_FIGHT_Data::kMinSize) return false;
  // A negative size would turn into a huge value in the unsigned cast; it becomes 0 here and fails
  // the minimum test on the next line.
  const std::size_t carried = static_cast<std::size_t>(NetMsgSize(msg) < 0 ? 0 : NetMsgSize(msg));
  // The message's own size must fit the bytes received: with `len` 40, a message claiming 48 is
  // refused, while one claiming 32 leaves 24 bytes for the record.
  if (carried < QEMGAMEMSG_FIGHT_Data::kMinSize || carried > len) return false;
  FIGHTCOMMAND header;
  if (!ReadFightHeader(msg + kAt, carried - kAt, header)) return false;
  record = msg + kAt;
  size = header.m_wSize;
  return true;
}

// WindowProc is called directly, not through a message queue, with the size in WPARAM and the
// pointer in LPARAM. No copy is made here, so the record must stay valid for the whole call.
void ShowCommand(CDXFightDialog2& screen, const BYTE* record, std::size_t size) {
  UINT message = MSG_FIGHT_COMMAND;
  WPARAM w = static_cast<WPARAM>(size);
  LPARAM l = reinterpret_cast<LPARAM>(record);
  screen.WindowProc(&message, &w, &l);
}

void PassGuestData(CFightManager& engine, int fighter, const BYTE* msg, std::size_t len) {
  const BYTE* record = nullptr;
  std::size_t size = 0;
  if (!ReadCommand(msg, len, record, size)) {
    WriteRunLogLimited("battle data dropped", "Guest battle data dropped: its command does not fit the message");
    return;
  }
  engine.OnCommand(fighter, record, size);
}

void PassHostData(CDXFightDialog2& screen, const BYTE* msg, std::size_t len) {
  const BYTE* record = nullptr;
  std::size_t size = 0;
  if (!ReadCommand(msg, len, record, size)) {
    WriteRunLogLimited("battle data dropped", "Host battle data dropped: its command does not fit the message");
    return;
  }
  ShowCommand(screen, record, size);
}

// The opponent object is written out through the same record type that MakeOpponent reads, so the
// guest gets its state back in the layout it sent.
NET_PLAYERRECORD GuestRecord(CMainNpcData& opponent) {
  NetFightData data;
  opponent.InitNetDate(data);
  const auto bytes = data.Write();
  NET_PLAYERRECORD record{};
  std::memcpy(record.data(), bytes.data(), record.size());
  return record;
}

void CountResult(int code) {
  if (code == FIGHT_RESULT_WON)
    ++g_MainNpc.m_nNetWins;
  else
    ++g_MainNpc.m_nNetLosses;
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

// The tests run left to right and stop at the first failure: the card test needs the record that
// the first one fills, and ApplyNetDate comes last so that it only sees a record that passed both.
void ApplyFightEnd(const QEMGAMEMSG_FIGHT_End& end) {
  NetFightData record;
  std::string why;
  // A record that changes more than the battle could is damaged: the player keeps
  // its own state.
  if (!CheckPeerPlayerRecord(end.record, record, &why) || !CheckPeerRecordCards(record, g_MainNpc, &why) ||
      !g_MainNpc.ApplyNetDate(record, &why))
    LogRefusedPeerData("Fight end record refused", why);
  CountResult(end.result);
}

}  // namespace onlinefight
