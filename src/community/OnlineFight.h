// The steps of an online card fight that the friend list (over UDP) and the chat
// room's member list (over a direct link) share: setting the main board's battle
// screen and its engine up for the host or the guest, running the screen, reading
// a battle command out of its message, counting a result and applying the record
// the host sends back at the end. The carriers and their waits stay with the lists.
#pragma once

#include <cstddef>
#include <memory>

#include "net/NetMessages.h"
#include "platform/WinTypes.h"

class CDXFightDialog2;
class CFightManager;
class CMainNpcData;
class CNPCBaseData;

namespace onlinefight {

using CommandFn = void (*)(const BYTE* record, int size, void* context);
using OutputFn = void (*)(const BYTE* record, int size, void* context, CNPCBaseData* target);
using EndFn = void (*)(void* context, int result0, int result1);

// The main board's battle screen; null when the board has none.
CDXFightDialog2* BoardScreen();

// The opponent of a host, owned where its type is not known.
struct OpponentDeleter {
  void operator()(CMainNpcData* opponent) const;
};
using Opponent = std::unique_ptr<CMainNpcData, OpponentDeleter>;
// The opponent of a host: a new player object filled from the guest's record; null
// when the record does not hold.
Opponent MakeOpponent(const NET_PLAYERRECORD& record);

// The host's set-up: the screen (scene picked by the screen, the command callback)
// and its engine for the player (fighter 0) against the opponent (fighter 1) with
// no time limit, its output and end callbacks; the screen's online-host flag is
// set. The engine counts the guest's commands as a remote side's. The engine.
CFightManager* SetUpHost(CDXFightDialog2& screen, CMainNpcData& opponent, CommandFn command, OutputFn output,
                         EndFn end, void* context);
// After the host's modal run: the flag cleared, the end callback removed and the
// engine's fighters forgotten (the opponent object goes).
void TearDownHost(CDXFightDialog2& screen, CFightManager* engine);
// The guest's set-up: the screen's remote flag, the scene and the command callback.
void SetUpGuest(CDXFightDialog2& screen, CommandFn command, void* context);
void TearDownGuest(CDXFightDialog2& screen);
// Runs the screen modally with the community's modal count raised; its end code.
int RunScreen(CDXFightDialog2& screen);
// Ends the screen's run with code 0 from outside (a lost peer), also while the
// screen is still being activated: its opening record may be the one that found the
// peer gone, and an end asked for then would be forgotten when the run begins.
void EndScreen(CDXFightDialog2& screen);
// Starts the main board's music again.
void RestartBoardMusic();

// The command record of a 0x40A or 0x40B message: the record at offset 8 whose
// header reads (known type, size field at least the type's least size and within
// the bytes the message carries). False for anything else.
bool ReadCommand(const BYTE* msg, std::size_t len, const BYTE*& record, std::size_t& size);
// Hands a command record to the battle screen as MSG_FIGHT_COMMAND.
void ShowCommand(CDXFightDialog2& screen, const BYTE* record, std::size_t size);
// A guest's battle message (0x40A) to the host's engine as `fighter`'s command, a
// host's (0x40B) to the battle screen; one whose command does not fit it is dropped
// with a run-log line.
void PassGuestData(CFightManager& engine, int fighter, const BYTE* msg, std::size_t len);
void PassHostData(CDXFightDialog2& screen, const BYTE* msg, std::size_t len);

// The guest's record as the battle left the opponent object.
NET_PLAYERRECORD GuestRecord(CMainNpcData& opponent);
// Counts a result code on the player (2 a win, any other a loss) and refreshes the
// board's display.
void CountResult(int code);
// The guest's end of a fight (0x402): the host's record is checked and, when it is
// sound and its cards are the player's own, applied to the player; a refused one is
// logged and left. The result counts either way.
void ApplyFightEnd(const QEMGAMEMSG_FIGHT_End& end);

}  // namespace onlinefight
