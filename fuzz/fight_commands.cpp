// The battle engine's command input, as a screen or an online peer feeds it. The
// first byte picks the battle (an opponent of the battle world, or a second player
// as online); the rest is a script: a byte below 0x40 lets that many 20 ms steps of
// time pass; any other byte is followed by a length and that many bytes, passed as
// one command of side (byte & 1). Commands with bit 1 set are sent from inside the
// engine's next output call. Every record the engine emits is read back.
#include <cstdint>
#include <vector>

#include "FuzzFightRecords.h"
#include "FuzzSeeds.h"
#include "battle/engine/FightManager.h"
#include "fixtures/BattleWorld.h"
#include "platform/Rand.h"

namespace {

using namespace fixtures::battle;

struct Harness {
  CFightManager engine;
  std::vector<std::pair<int, FightBytes>> inside;  // sent from the next output call
};

void OnOutput(const BYTE* record, int size, void* context, CNPCBaseData*) {
  auto* h = static_cast<Harness*>(context);
  FuzzReadFightRecord(record, static_cast<std::size_t>(size));
  std::vector<std::pair<int, FightBytes>> inside;
  inside.swap(h->inside);
  for (const auto& [side, bytes] : inside) h->engine.OnCommand(side, bytes.data(), bytes.size());
}

void OnEnd(void*, int, int) {}

constexpr int kOpponents[] = {NPC_SLIME, NPC_HEALER, NPC_SPIKE, NPC_ALLY, NPC_BOSS, NPC_GUARDIAN};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    FillBattleTables(g_ZR5Data);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  plat::srand(data[0]);
  FighterProfile profile;
  profile.skills = {{7, 1}, {11, 1}, {22, 1}, {25, 1}, {32, 1}, {38, 1}, {46, 1}};
  profile.cards.push_back({CARD_DUEL, 1});
  profile.cards.push_back({CARD_SWAP, 2});
  profile.cards.push_back({CARD_ALLY, 300});
  profile.deck.insert(profile.deck.end(), {10, 11, 12});
  auto player = MakePlayer(profile);
  auto peer = MakePlayer();
  auto opponent = MakeOpponent(kOpponents[data[0] % std::size(kOpponents)], data[0] % 40);
  Harness h;
  const bool online = (data[0] & 0x80) != 0;
  if (!h.engine.Setup(player.get(), online ? static_cast<CNPCBaseData*>(peer.get()) : opponent.get(),
                      online ? -1 : 60000))
    return 0;
  h.engine.SetOutputCallback(&OnOutput, &h);
  h.engine.SetEndCallback(&OnEnd);
  h.engine.Start();
  for (std::size_t i = 1; i < size;) {
    const int op = data[i++];
    if (op < 0x40) {
      h.engine.Update((op + 1) * 20);
      continue;
    }
    if (i >= size) break;
    const std::size_t wanted = data[i++];
    const std::size_t len = std::min(wanted, size - i);
    FightBytes bytes(data + i, data + i + len);  // exactly as long as given
    i += len;
    if (op & 2)
      h.inside.emplace_back(op & 1, std::move(bytes));
    else
      h.engine.OnCommand(op & 1, bytes.data(), bytes.size());
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const auto command = [](std::vector<std::uint8_t>& s, int side, int type, int value, bool inside = false) {
    const FightBytes r = FightValueCommand{type, static_cast<SHORT>(side), value}.Write();
    s.push_back(static_cast<std::uint8_t>(0x40 | side | (inside ? 2 : 0)));
    s.push_back(static_cast<std::uint8_t>(r.size()));
    s.insert(s.end(), r.begin(), r.end());
  };
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint8_t battle : {0, 4, 5, 0x81}) {
    std::vector<std::uint8_t> s = {battle};
    command(s, 0, FIGHTCOMMAND_TYPE_EndWait, 0);
    command(s, 1, FIGHTCOMMAND_TYPE_EndWait, 0);
    for (int turn = 0; turn < 6; ++turn) {
      s.push_back(0x3F);
      s.push_back(0x10);
      command(s, turn & 1, FIGHTCOMMAND_TYPE_ActionDone, 0, true);
      command(s, 0, FIGHTCOMMAND_TYPE_SelectCard, turn % 5);
      command(s, 0, FIGHTCOMMAND_TYPE_PlayCard, turn == 4 ? FIGHT_PLAY_DUEL : FIGHT_PLAY_ATTACK);
      command(s, 0, FIGHTCOMMAND_TYPE_ActionDone, 0);
      command(s, 1, FIGHTCOMMAND_TYPE_SelectCard, 0);
      command(s, 1, FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_CHARGE);
    }
    command(s, 0, FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ESCAPE);
    command(s, 0, FIGHTCOMMAND_TYPE_BattleMode, battle == 4 ? 32 : 11);
    seeds.push_back(std::move(s));
  }
  // The hand's last slot and the first past it (and before it), by both sides: against
  // the last opponent at the highest level (119 picks both), and online.
  for (std::uint8_t battle : {119, 0x80 | 119}) {
    std::vector<std::uint8_t> s = {battle};
    command(s, 0, FIGHTCOMMAND_TYPE_EndWait, 0);
    command(s, 1, FIGHTCOMMAND_TYPE_EndWait, 0);
    s.push_back(0x3F);
    for (int side : {0, 1})
      for (int slot : {CFightSide::HAND - 1, CFightSide::HAND, -1}) {
        command(s, side, FIGHTCOMMAND_TYPE_SelectCard, slot);
        command(s, side, FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
      }
    seeds.push_back(std::move(s));
  }
  return seeds;
}
