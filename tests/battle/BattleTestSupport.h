// Helpers of the battle tests: the battle world in the game tables for each test,
// a recorder of what an engine emits, and command records of a side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "services/GameMessageBox.h"
#include "battle/engine/FightManager.h"
#include "data/ZR5Data.h"
#include "fixtures/BattleWorld.h"
#include "platform/CodePage.h"
#include "platform/Rand.h"
#include "screens/character/cards/MixCard.h"
#include "support/BoardPlayerView.h"

namespace battletest {

using namespace fixtures::battle;

// A little-endian field of a record: bytes unsigned, wider fields signed.
inline long long Field(const FightBytes& b, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(b.at(at + i)) << (8 * i);
  if (width == 1) return static_cast<long long>(v);
  const int bits = 8 * width;
  return static_cast<long long>(v << (64 - bits)) >> (64 - bits);  // sign-extended
}

struct FieldCase {
  std::size_t at;
  int width;
  long long value;
};

// Checks the fields and that every byte outside them is zero.
inline void ExpectLayout(const FightBytes& b, std::size_t size, const std::vector<FieldCase>& fields) {
  ASSERT_EQ(b.size(), size);
  std::vector<bool> covered(b.size(), false);
  for (const FieldCase& f : fields) {
    EXPECT_EQ(Field(b, f.at, f.width), f.value) << "field at " << f.at;
    for (int i = 0; i < f.width; ++i) covered[f.at + i] = true;
  }
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (!covered[i]) {
      EXPECT_EQ(b[i], 0) << "unwritten byte " << i;
    }
  }
}

inline FightBytes Command(int type, int side, int value = 0) {
  return FightValueCommand{type, static_cast<SHORT>(side), value}.Write();
}

// Keeps every record an engine emits, per receiving side, and the end results.
struct Recorder {
  explicit Recorder(CFightManager& m) : engine(m) {
    m.SetOutputCallback(&Recorder::Out, this);
    m.SetEndCallback(&Recorder::End);
  }
  static void Out(const BYTE* r, int size, void* ctx, CNPCBaseData* target) {
    auto* self = static_cast<Recorder*>(ctx);
    self->records[self->engine.Role(0) == target ? 0 : 1].emplace_back(r, r + size);
  }
  static void End(void* ctx, int r0, int r1) {
    auto* self = static_cast<Recorder*>(ctx);
    self->results.push_back({r0, r1});
  }
  // The records of a type a side got, batches opened.
  std::vector<FightBytes> OfType(int side, int type) const {
    std::vector<FightBytes> out;
    for (const FightBytes& r : records[side]) {
      FIGHTCOMMAND h;
      std::vector<FightBytes> inner;
      if (!ReadFightHeader(r.data(), r.size(), h)) continue;
      if (h.m_nType == FIGHTCOMMAND_TYPE_Batch && ReadFightBatch(r.data(), r.size(), inner)) {
        for (FightBytes& x : inner)
          if (ReadFightHeader(x.data(), x.size(), h) && h.m_nType == type) out.push_back(x);
      } else if (h.m_nType == type) {
        out.push_back(r);
      }
    }
    return out;
  }
  // The CanAttack records a side's screen got for its own fighter (it hears of the
  // other side's, an extra turn of a computer say, as well).
  std::size_t OwnCanAttacks(int side) const {
    std::size_t n = 0;
    for (const FightBytes& r : OfType(side, FIGHTCOMMAND_TYPE_CanAttack))
      if (FIGHTCOMMAND h; ReadFightHeader(r.data(), r.size(), h) && h.m_nFighter == side) ++n;
    return n;
  }
  // The number of records of a type a side got as they came (batches not opened).
  std::size_t CountSent(int side, int type) const {
    std::size_t n = 0;
    for (const FightBytes& r : records[side])
      if (FIGHTCOMMAND h; ReadFightHeader(r.data(), r.size(), h) && h.m_nType == type) ++n;
    return n;
  }
  void Send(int side, const FightBytes& record) { engine.OnCommand(side, record.data(), record.size()); }
  // Selects a hand slot and attacks with the selection.
  void PlaySlot(int side, int slot) {
    Send(side, Command(FIGHTCOMMAND_TYPE_SelectCard, side, slot));
    Send(side, Command(FIGHTCOMMAND_TYPE_PlayCard, side, FIGHT_PLAY_ATTACK));
  }
  // Every record of a type a side got, read.
  template <class Record>
  std::vector<Record> ReadAll(int side, int type) const {
    std::vector<Record> out;
    for (const FightBytes& r : OfType(side, type)) {
      out.emplace_back();
      EXPECT_TRUE(out.back().Read(r.data(), r.size()));
    }
    return out;
  }
  std::vector<CFightCommand_AttackAction> Actions(int side) const {
    return ReadAll<CFightCommand_AttackAction>(side, FIGHTCOMMAND_TYPE_AttackAction);
  }
  std::vector<CFightCommand_AttachAttrib> Attaches(int side) const {
    return ReadAll<CFightCommand_AttachAttrib>(side, FIGHTCOMMAND_TYPE_AttachAttrib);
  }
  void Clear() { records[0].clear(), records[1].clear(); }

  CFightManager& engine;
  std::vector<FightBytes> records[2];
  std::vector<std::pair<int, int>> results;
};

// Every test starts from the battle world in g_ZR5Data and the random generator
// seeded with 1.
class BattleWorldTest : public ::testing::Test {
 protected:
  // The player's changes show as on the board.
  support::BoardPlayerViewScope m_PlayerView;

  void SetUp() override {
    plat::SetACP(936);
    FillBattleTables(g_ZR5Data);
    ShownMessages().clear();
    CardScreenLog().clear();
    plat::srand(1);
  }
  void TearDown() override {
    g_ZR5Data.FreeAll();
    ShownMessages().clear();
    CardScreenLog().clear();
  }

  // A local battle of a player made from the profile against an opponent, set up and
  // started, with the player's screen done with its opening.
  Recorder& StartAgainst(const FighterProfile& profile = {}, int npc = NPC_SLIME, int level = 3) {
    m_pPlayer = MakePlayer(profile);
    m_pOpponent = MakeOpponent(npc, level);
    m_pRecorder = std::make_unique<Recorder>(m);
    StartLocal(*m_pPlayer, *m_pOpponent, *m_pRecorder);
    return *m_pRecorder;
  }
  // The same for fighters made already.
  void StartLocal(CMainNpcData& player, CNpcData& opponent, Recorder& rec, int limit = 60000) {
    ASSERT_TRUE(m.Setup(&player, &opponent, limit));
    m.Start();
    rec.Send(0, Command(FIGHTCOMMAND_TYPE_EndWait, 0));
  }
  // Advances frames, acknowledging every batch, until the side may attack (its
  // CanAttack arrives) or the battle ends.
  void RunUntilCanAttack(Recorder& rec, int side, int frameMs = 50) {
    const std::size_t before = rec.OwnCanAttacks(side);
    for (int i = 0; i < 2000 && m.IsRunning() && rec.OwnCanAttacks(side) == before; ++i) {
      const std::size_t batches = rec.CountSent(side, FIGHTCOMMAND_TYPE_Batch);
      m.Update(frameMs);
      if (rec.CountSent(side, FIGHTCOMMAND_TYPE_Batch) != batches)
        rec.Send(side, Command(FIGHTCOMMAND_TYPE_ActionDone, side));
    }
  }

  // Waits until the player may attack, plays a hand slot and returns every action
  // record the player's screen has had.
  std::vector<CFightCommand_AttackAction> AttackOnce(Recorder& rec, int slot = 0) {
    RunUntilCanAttack(rec, 0);
    rec.PlaySlot(0, slot);
    return rec.Actions(0);
  }

  CFightManager m;
  std::unique_ptr<CMainNpcData> m_pPlayer;
  std::unique_ptr<CNpcData> m_pOpponent;
  std::unique_ptr<Recorder> m_pRecorder;
};

}  // namespace battletest
