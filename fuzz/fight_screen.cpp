// The battle screen's record input, as an online guest's screen takes the host's
// records (MSG_FIGHT_COMMAND), on a headless display. Each input is a new battle on
// the same screen, given as a script: a byte below 0x20 runs that many steps of the
// screen's frame (50 ms each, then a draw); any other byte is followed by a 16-bit
// length and that many bytes, handed to the screen as one record whose message names
// exactly those bytes. No modal run can wait for input here: the screen is not on
// the screen stack (no click reaches it) and the pop-ups answer at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "FuzzSeeds.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "engine/IniFile.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "fixtures/BattleWorld.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "support/FightDriver.h"
#include "support/HeadlessDriver.h"

namespace {

using namespace fixtures::battle;

constexpr int kScreenStepMs = 50;
constexpr std::size_t kSeedRecords = 8;

CDXFightDialog2& Screen() {
  static const auto made = [] {
    QuietMessageBoxes();
    FillBattleTables(g_ZR5Data);
    // An empty program folder: the pictures the screen asks for are missing at once.
    static const struct EmptyFolder {
      std::filesystem::path path = FuzzTempFile("fightscreen");
      EmptyFolder() {
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        plat::SetProgramDir(path.string());
        GetModulePath();
      }
      ~EmptyFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    } folder;
    static support::HeadlessDriver display;
    // Without an idle procedure every pop-up answers at once instead of waiting.
    g_DialogList.m_pfnIdle = nullptr;
    auto screen = std::make_unique<CDXFightDialog2>(1);
    screen->Create(1, nullptr, 0, 0);
    return screen.release();
  }();
  return *made;
}

void FeedRecord(CDXFightDialog2& s, const std::uint8_t* bytes, std::size_t length) {
  UINT msg = MSG_FIGHT_COMMAND;
  WPARAM w = length;
  LPARAM l = reinterpret_cast<LPARAM>(bytes);
  s.WindowProc(&msg, &w, &l);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CDXFightDialog2& s = Screen();
  plat::srand(1);
  s.OnActivate();
  for (std::size_t i = 0; i < size;) {
    const int op = data[i++];
    if (op < 0x20) {
      for (int k = 0; k < op; ++k) {
        int t = kScreenStepMs;
        s.Update(&t);
      }
      continue;
    }
    if (i + 2 > size) break;
    const std::size_t wanted = data[i] | (static_cast<std::size_t>(data[i + 1]) << 8);
    i += 2;
    const std::size_t len = std::min(wanted, size - i);
    // Exactly as long as given, so that a read past it is caught.
    const std::vector<std::uint8_t> record(data + i, data + i + len);
    i += len;
    FeedRecord(s, record.data(), record.size());
  }
  // What the battle came to, drawn once.
  AddDirtyRect(nullptr);
  s.Draw();
  return 0;
}

// The records the guest's side got in two battles fought by the fight driver: two
// players online, and the player against the slime (its side 0 as a guest too):
// the opening, the first records and the battle's last one.
std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  static const bool ready = (FillBattleTables(g_ZR5Data), true);
  (void)ready;
  std::vector<std::vector<std::uint8_t>> seeds;
  const auto script = [](const std::vector<FightBytes>& records) {
    std::vector<std::uint8_t> s;
    for (const FightBytes& r : records) {
      s.push_back(0xF0);
      s.push_back(static_cast<std::uint8_t>(r.size()));
      s.push_back(static_cast<std::uint8_t>(r.size() >> 8));
      s.insert(s.end(), r.begin(), r.end());
      s.push_back(2);  // the attack's finish and a draw
    }
    return s;
  };
  for (int online = 0; online < 2; ++online) {
    plat::srand(3);
    auto player = MakePlayer();
    auto peer = MakePlayer();
    auto slime = MakeOpponent(NPC_SLIME, 1);
    CFightManager engine;
    support::FightScreenDriver fight(engine);
    if (!engine.Setup(player.get(), online ? static_cast<CNPCBaseData*>(peer.get()) : slime.get(), online ? -1 : 60000))
      continue;
    fight.Run();
    const std::vector<FightBytes>& all = fight.Records(online);
    std::vector<FightBytes> kept(all.begin(), all.begin() + std::min<std::size_t>(all.size(), kSeedRecords));
    if (all.size() > kSeedRecords) kept.push_back(all.back());
    seeds.push_back(script(kept));
    if (online == 0) continue;
    // After the opening: the opening record again for the second fighter and for a
    // third (one past the two), value records of the last fighter and one past, and
    // records nested in batches as deep as the screen follows and one deeper.
    std::vector<FightBytes> limits(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 2));
    if (limits.empty()) continue;
    for (BYTE fighter : {1, 2}) {
      FightBytes opening = limits.front();
      if (opening.size() > 9) opening[8] = fighter;
      limits.push_back(opening);
    }
    for (SHORT fighter : {1, 2})
      for (int type : {FIGHTCOMMAND_TYPE_SetCurMV, FIGHTCOMMAND_TYPE_CanAttack})
        limits.push_back(FightValueCommand{type, fighter, 3}.Write());
    for (int depth : {CDXFightDialog2::kMaxBatchDepth, CDXFightDialog2::kMaxBatchDepth + 1}) {
      FightBytes nested = FightValueCommand{FIGHTCOMMAND_TYPE_SetCurMV, 1, 5}.Write();
      for (int d = 0; d < depth; ++d) nested = WriteFightBatch({nested});
      limits.push_back(nested);
    }
    seeds.push_back(script(limits));
  }
  return seeds;
}
