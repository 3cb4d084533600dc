// Save slots: arbitrary bytes are loaded as slot 0 over a game in progress. A load
// either succeeds or leaves the game exactly as it was (checked by storing the
// player record before and after) and says so in one box. The lists' reading of the
// slot agrees with the load: a slot loads exactly when it is not listed as damaged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

#include "FuzzSeeds.h"
#include "services/GameMessageBox.h"
#include "data/GameDoc.h"
#include "data/LanguageText.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/PlayerView.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Rand.h"

namespace {

// The boxes the data shows that refuse a load (the world has no replay events: a
// load shows the boxes that say so too).
class RefusalCount : public CPlayerView {
 public:
  void ShowMessage(const std::string& text) override {
    const std::string refusal =
        LoadResString(221) + "\n" + FormatResText(LoadResString(222), {std::string("RunLog.txt"), ".\\save\\sav0.sav"});
    if (text == refusal) ++m_nShown;
  }
  int m_nShown = 0;
};
RefusalCount g_View;

void EnsureWorld() {
  static const bool ready = [] {
    static const auto dir =
        std::filesystem::temp_directory_path() / ("zr5fuzz_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "save");
    std::filesystem::current_path(dir);
    // The program's folder is the scratch folder too: a load looks there for the
    // replay events, and the build folder is large to search.
    plat::SetProgramDir(dir.string());
    GetModulePath();
    QuietMessageBoxes();
    SetPlayerView(&g_View);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
      std::filesystem::remove_all(dir, ec);
    });
    fixtures::FillTables(g_ZR5Data);
    plat::srand(1);
    g_MainNpc.Reset(0);
    return true;
  }();
  (void)ready;
}

std::vector<std::uint8_t> RecordBytes() {
  CMemFile mem;
  CArchive ar(&mem, CArchive::store);
  g_MainNpc.SerializeData(ar);
  ar.Close();
  return mem.Bytes();
}

std::vector<std::uint8_t> SlotBytes() {
  g_docGame.SaveGame(0);
  std::vector<std::uint8_t> bytes;
  plat::ReadWholeFile(".\\save\\sav0.sav", bytes);
  return bytes;
}

// The first tool's count, found in the stored slot to place the tool bag.
constexpr int kToolMark = 7654321;

// A slot whose tool bag holds one entry more than a bag can: its count and its first
// entry found by their bytes, and the first entry written twice.
std::vector<std::uint8_t> OneEntryMore(std::vector<std::uint8_t> slot) {
  auto le = [](int v) {
    const auto u = static_cast<std::uint32_t>(v);
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                     static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
  };
  std::vector<std::uint8_t> head = le(CUnitBag::MAX_ENTRIES);
  for (int v : {kToolMark, static_cast<int>(g_ZR5Data.m_apUint.size()) - 1}) {
    const auto b = le(v);
    head.insert(head.end(), b.begin(), b.end());
  }
  const auto at = std::search(slot.begin(), slot.end(), head.begin(), head.end());
  if (at == slot.end()) std::abort();  // the seed must stand where it is meant to
  const auto entry = std::vector<std::uint8_t>(at + 4, at + 12);
  const auto count = le(CUnitBag::MAX_ENTRIES + 1);
  std::copy(count.begin(), count.end(), at);
  slot.insert(at + 4, entry.begin(), entry.end());
  return slot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnsureWorld();
  if (!plat::WriteFileAtomic(".\\save\\sav0.sav", std::span<const std::uint8_t>(data, size))) return 0;
  CSaveHeader header;
  if (g_docGame.ReadSaveHeader(0, &header) != 1 || (header.m_bDamaged && header.m_nVersion != 0)) std::abort();
  const auto before = RecordBytes();
  g_View.m_nShown = 0;
  const bool loaded = g_docGame.LoadGame(0);
  if (!loaded && (RecordBytes() != before || g_View.m_nShown != 1)) std::abort();
  if (loaded && g_View.m_nShown != 0) std::abort();
  if (loaded == header.m_bDamaged) std::abort();
  ShownMessages().clear();
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  EnsureWorld();
  std::vector<std::vector<std::uint8_t>> seeds;
  seeds.push_back(SlotBytes());
  g_MainNpc.SetWorkEnabled(9, 1);
  g_MainNpc.ChangeWork(9);
  g_MainNpc.AddCard(36, 500, FALSE);
  g_MainNpc.AddSpirit(0, nullptr);
  g_MainNpc.AddTool(3, FALSE);
  g_MainNpc.m_aPeople = {3, 4};
  g_MainNpc.m_astrJournal.push_back("a line");
  seeds.push_back(SlotBytes());
  // Every count at its bound: full bags, the last card and work of the tables, the last
  // kind of spirit.
  const int lastUnit = static_cast<int>(g_ZR5Data.m_apUint.size()) - 1;
  for (CUnitBag& bag : g_MainNpc.m_aBag) {
    bag.m_nCount = CUnitBag::MAX_ENTRIES;
    for (int i = 0; i < CUnitBag::MAX_ENTRIES; ++i)
      bag.m_aEntry[i] = CUnitEntry{std::min(i, lastUnit), CUnitEntry::MAX_COUNT - i, i};
  }
  g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL].m_aEntry[0] = CUnitEntry{lastUnit, kToolMark, 0};
  const int lastWork = static_cast<int>(g_ZR5Data.m_apWork.size()) - 1;
  g_MainNpc.SetWorkEnabled(lastWork, 1);
  g_MainNpc.ChangeWork(lastWork);
  g_MainNpc.AddCard(static_cast<int>(g_ZR5Data.m_apCardInfor.size()) - 1, 500, FALSE);
  g_MainNpc.AddSpirit(CMainNpcData::SPIRIT_TYPES - 1, nullptr);
  seeds.push_back(SlotBytes());
  // The tool bag (the last) one entry past its bound.
  seeds.push_back(OneEntryMore(seeds.back()));
  g_MainNpc.Reset(0);
  ShownMessages().clear();
  return seeds;
}
