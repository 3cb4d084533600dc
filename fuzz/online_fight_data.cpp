// Battle data into the host's engine of an online fight: whole guest-data messages
// (0x40A) as they arrive from the other program, each read for its command record
// and, when that fits, given to the engine as the remote guest's (or, with bit 0 of
// the script byte, the host's own loopback). The first byte seeds the battle; then a
// byte below 0x40 lets that many 20 ms steps of time pass, any other is followed by
// a length and that many bytes of one message.
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "battle/engine/FightManager.h"
#include "community/OnlineFight.h"
#include "fixtures/BattleWorld.h"
#include "net/NetMessages.h"
#include "platform/Rand.h"

namespace {

using namespace fixtures::battle;

void OnlineDataOutput(const BYTE*, int, void*, CNPCBaseData*) {}
void OnlineDataEnd(void*, int, int) {}

std::vector<std::uint8_t> GuestDataMessage(int side, int type, int value) {
  QEMGAMEMSG_FIGHT_Data m;
  m.type = QEM_FIGHT_GUESTDATA;
  m.data = FightValueCommand{type, static_cast<SHORT>(side), value}.Write();
  const std::vector<BYTE> bytes = m.Write();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    FillBattleTables(g_ZR5Data);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  plat::srand(data[0]);
  FighterProfile guestProfile;
  guestProfile.skills = {{38, 3}};
  auto host = MakePlayer();
  auto guest = MakePlayer(guestProfile);
  CFightManager engine;
  if (!engine.Setup(host.get(), guest.get(), -1)) return 0;
  engine.SetRemoteSide(1);
  engine.SetOutputCallback(&OnlineDataOutput, nullptr);
  engine.SetEndCallback(&OnlineDataEnd);
  engine.Start();
  for (std::size_t i = 1; i < size;) {
    const int op = data[i++];
    if (op < 0x40) {
      engine.Update((op + 1) * 20);
      continue;
    }
    if (i >= size) break;
    const std::size_t stated = data[i++];  // before size - i: the length byte is not the message's
    const std::size_t len = std::min(stated, size - i);
    const std::vector<BYTE> msg(data + i, data + i + len);  // exactly as long as it came
    i += len;
    const BYTE* record = nullptr;
    std::size_t recordSize = 0;
    if (onlinefight::ReadCommand(msg.data(), msg.size(), record, recordSize))
      engine.OnCommand((op & 1) ? 0 : 1, record, recordSize);
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const auto put = [](std::vector<std::uint8_t>& s, bool own, const std::vector<std::uint8_t>& m) {
    s.push_back(static_cast<std::uint8_t>(0x40 | (own ? 1 : 0)));
    s.push_back(static_cast<std::uint8_t>(m.size()));
    s.insert(s.end(), m.begin(), m.end());
  };
  const auto message = [&](std::vector<std::uint8_t>& s, int side, int type, int value) {
    put(s, side == 0, GuestDataMessage(side, type, value));
  };
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint8_t battle : {0, 7}) {
    std::vector<std::uint8_t> s = {battle};
    message(s, 0, FIGHTCOMMAND_TYPE_EndWait, 0);
    message(s, 1, FIGHTCOMMAND_TYPE_EndWait, 0);
    for (int turn = 0; turn < 6; ++turn) {
      s.push_back(0x3F);
      message(s, 0, FIGHTCOMMAND_TYPE_ActionDone, 0);
      for (int k = 0; k < 3; ++k) message(s, 1, FIGHTCOMMAND_TYPE_ActionDone, 0);
      message(s, 1, FIGHTCOMMAND_TYPE_SelectCard, turn % 5);
      message(s, 1, FIGHTCOMMAND_TYPE_PlayCard, turn == 5 ? FIGHT_PLAY_ESCAPE : FIGHT_PLAY_ATTACK);
      for (int k = 0; k < 4; ++k) message(s, 1, FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_CHARGE);
    }
    seeds.push_back(std::move(s));
  }
  // The last card of the hand and one past it (and -1, which the record carries as
  // 255), a side one past the two; a message whose size says one byte more than it
  // holds, one whose command says one byte more than the message carries, and one
  // that says both.
  std::vector<std::uint8_t> s = {3};
  message(s, 0, FIGHTCOMMAND_TYPE_EndWait, 0);
  message(s, 1, FIGHTCOMMAND_TYPE_EndWait, 0);
  s.push_back(0x3F);
  for (int card : {CFightSide::HAND - 1, CFightSide::HAND, -1}) message(s, 1, FIGHTCOMMAND_TYPE_SelectCard, card);
  message(s, 2, FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
  std::vector<std::uint8_t> longer = GuestDataMessage(1, FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
  ++longer[2];
  put(s, false, longer);
  std::vector<std::uint8_t> record = GuestDataMessage(1, FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
  record[8] = static_cast<std::uint8_t>(record.size() - 8 + 1);
  put(s, false, record);
  // Both: the message and its command one byte longer than what came.
  ++record[2];
  put(s, false, record);
  seeds.push_back(std::move(s));
  return seeds;
}
