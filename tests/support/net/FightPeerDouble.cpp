/*
 * Plays either side of an online fight from the messages the game has sent so far. PlayGuest and
 * StepHost are meant to be called again and again: each goes on from the shared index of messages
 * already looked at and answers what is new. The inspection calls GameCommands and HostRecords
 * read the whole list afresh and leave that index alone. The free functions make the stream a host
 * replays and take streams and batches apart.
 */
#include "support/net/FightPeerDouble.h"

#include <cstring>

#include "battle/engine/FightManager.h"
#include "data/MainNpcData.h"
#include "fixtures/BattleWorld.h"
#include "net/NetMessages.h"
#include "support/FightDriver.h"

namespace nettest {

namespace {

// The type is the first two bytes, low byte first: 0B 04 gives 0x40B. A message shorter than two
// bytes counts as type 0.
int FightPeerType(const std::vector<BYTE>& b) { return b.size() >= 2 ? static_cast<SHORT>(b[0] | b[1] << 8) : 0; }

// The record in a 0x40A or 0x40B as the double reads it.
bool FightPeerRecord(const std::vector<BYTE>& bytes, FightBytes& record) {
  QEMGAMEMSG_FIGHT_Data m;
  if (!QEMGAMEMSG_FIGHT_Data::Read(bytes.data(), bytes.size(), m)) return false;
  record = m.data;
  return true;
}

}  // namespace

// Both functions hold the player double by reference, so it must outlive this object; the game's
// address is copied.
FightPeerDouble::FightPeerDouble(PlayerPeerDouble& peer, const SOCKADDR_IN& game)
    : m_Received([&peer] {
        std::vector<std::vector<BYTE>> out;
        for (Datagram& d : peer.Received()) out.push_back(std::move(d.bytes));
        return out;
      }),
      m_Send([&peer, game](std::vector<BYTE> bytes) { peer.SendMessage(game, std::move(bytes)); }) {}

// Runs the whole battle here, with the guest's role filled from its record, and takes what fighter
// 1 was sent. The early returns come before the stream is set, so a failed battle gives an empty
// one.
PinnedHostBattle PinHostBattle(const NET_PLAYERRECORD& guest) {
  PinnedHostBattle out;
  auto hostPlayer = fixtures::battle::MakePlayer();
  NetFightData asked;
  if (!asked.Read(guest.data(), guest.size())) return out;
  CMainNpcData guestRole;
  guestRole = asked;
  CFightManager engine;
  if (!engine.Setup(hostPlayer.get(), &guestRole, -1)) return out;
  support::FightScreenDriver driver(engine);
  driver.Run();
  if (!driver.Ended()) return out;
  out.stream = driver.Records(1);
  out.guestResult = driver.Result(1);
  guestRole.InitNetDate(out.after);
  return out;
}

std::vector<BYTE> FightEndMessage(int result, const NetFightData& record) {
  QEMGAMEMSG_FIGHT_End end;
  end.result = result;
  const auto bytes = record.Write();
  std::memcpy(end.record.data(), bytes.data(), end.record.size());
  return end.Write();
}

// The size field, bytes 2 and 3, covers the whole message. In a stream of 20 bytes with two
// messages of size 12, the first is taken and the second, which would end at 24, is dropped. A
// size below 8 ends the loop; a size of 0 would otherwise never move it on.
std::vector<std::vector<BYTE>> SplitLinkMessages(const std::vector<BYTE>& stream) {
  std::vector<std::vector<BYTE>> out;
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::size_t size = static_cast<std::size_t>(static_cast<WORD>(stream[at + 2] | stream[at + 3] << 8));
    if (size < 8 || at + size > stream.size()) break;
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return out;
}

// A record that is no batch comes back alone, also when its header does not read; a batch that
// does not read gives an empty list.
std::vector<FightBytes> OpenFightRecords(const FightBytes& record) {
  FIGHTCOMMAND h;
  std::vector<FightBytes> inner{record};
  if (ReadFightHeader(record.data(), record.size(), h) && h.m_nType == FIGHTCOMMAND_TYPE_Batch &&
      !ReadFightBatch(record.data(), record.size(), inner))
    inner.clear();
  return inner;
}

void FightPeerDouble::Command(int type, int value) {
  QEMGAMEMSG_FIGHT_Data m;
  m.type = QEM_FIGHT_GUESTDATA;
  m.data = FightValueCommand{type, 1, value}.Write();
  m_Send(m.Write());
}

// Each message is looked at once, so no record is answered twice. StepHost moves the same index,
// so one double should play one role.
void FightPeerDouble::PlayGuest() {
  const std::vector<std::vector<BYTE>> got = m_Received();
  for (; m_nSeen < got.size(); ++m_nSeen) {
    FightBytes record;
    if (FightPeerType(got[m_nSeen]) != QEM_FIGHT_HOSTDATA || !FightPeerRecord(got[m_nSeen], record))
      continue;
    FIGHTCOMMAND h;
    if (!ReadFightHeader(record.data(), record.size(), h)) continue;
    if (h.m_nType == FIGHTCOMMAND_TYPE_SetData) Command(FIGHTCOMMAND_TYPE_EndWait, 0);
    bool mayAct = false;
    // The leave to act may come alone or within a batch, so the record is opened before the
    // search.
    for (const FightBytes& r : OpenFightRecords(record))
      if (FIGHTCOMMAND x; ReadFightHeader(r.data(), r.size(), x) && x.m_nType == FIGHTCOMMAND_TYPE_CanAttack &&
                          x.m_nFighter == 1)
        mayAct = true;
    // One acknowledgement answers the batch however many records it holds, and it goes out before
    // the escape.
    if (h.m_nType == FIGHTCOMMAND_TYPE_Batch) Command(FIGHTCOMMAND_TYPE_ActionDone, 0);
    if (mayAct && m_bEscapes) Command(FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ESCAPE);
  }
}

// Counts the game's new answers, then sends until a record needs one that has not come. For
// SetData, Batch, Batch the first call sends SetData (needed 1, answers 0); the first answer lets
// one batch go (needed 2), the second answer the other. The result is true once the last record is
// sent, though its own answer may still be due.
bool FightPeerDouble::StepHost() {
  const std::vector<std::vector<BYTE>> got = m_Received();
  for (; m_nSeen < got.size(); ++m_nSeen) {
    FightBytes record;
    FIGHTCOMMAND h;
    if (FightPeerType(got[m_nSeen]) == QEM_FIGHT_GUESTDATA && FightPeerRecord(got[m_nSeen], record) &&
        ReadFightHeader(record.data(), record.size(), h) &&
        (h.m_nType == FIGHTCOMMAND_TYPE_ActionDone || h.m_nType == FIGHTCOMMAND_TYPE_EndWait))
      ++m_nAcks;
  }
  // The opening and each batch wait for the screen's answer before what follows.
  while (m_nSent < m_aStream.size() && m_nNeeded <= m_nAcks) {
    QEMGAMEMSG_FIGHT_Data m;
    m.type = QEM_FIGHT_HOSTDATA;
    m.data = m_aStream[m_nSent++];
    FIGHTCOMMAND h;
    if (ReadFightHeader(m.data.data(), m.data.size(), h) &&
        (h.m_nType == FIGHTCOMMAND_TYPE_SetData || h.m_nType == FIGHTCOMMAND_TYPE_Batch))
      ++m_nNeeded;
    m_Send(m.Write());
  }
  return m_nSent == m_aStream.size();
}

std::vector<FightBytes> FightPeerDouble::GameCommands(SHORT type) const {
  std::vector<FightBytes> out;
  for (const std::vector<BYTE>& m : m_Received())
    if (FightBytes record; FightPeerType(m) == type && FightPeerRecord(m, record)) out.push_back(record);
  return out;
}

std::vector<FightBytes> FightPeerDouble::HostRecords() const {
  std::vector<FightBytes> out;
  for (const FightBytes& r : GameCommands(QEM_FIGHT_HOSTDATA))
    for (FightBytes& x : OpenFightRecords(r)) out.push_back(std::move(x));
  return out;
}

}  // namespace nettest
