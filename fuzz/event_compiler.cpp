// The event compiler: an event file is read, compiled into a pool with the keyword
// texts and scene tables of the tests, every kind is fired (tests run on the records
// the file made; the commands are recorded, not run), and the pool's state is stored and read back.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "data/ArchiveTable.h"
#include "data/ZR5Data.h"
#include "event/CommandRunner.h"
#include "data/EventPool.h"
#include "data/TrigFile.h"
#include "fixtures/EventScripts.h"
#include "fixtures/GameTables.h"
#include "platform/CodePage.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "support/CommandRecorder.h"

namespace {

void EnsureWorld() {
  static const bool ready = [] {
    // Fired events write the event log into the current folder.
    EnterScratchFolder("events");
    plat::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
    plat::SetACP(936);
    fixtures::SetEventKeywordTexts();
    g_aGridName = fixtures::StoryGridNames();
    g_aSwitchName = fixtures::StorySwitchNames();
    g_aPass.resize(5);
    fixtures::FillTables(g_ZR5Data);
    // Fired events are recorded, not shown.
    static support::CommandRecorder recorder;
    return true;
  }();
  (void)ready;
}

void CompileAndFire(const std::vector<std::uint8_t>& file) {
  std::vector<CTrigEvent> events;
  if (!archive_table::ParseArchive(file, "fuzz.trg", "fuzz", [&](CArchive& ar) { ReadTrgEvents(ar, events); }))
    return;
  CEventPool pool;
  pool.AddEvent(events);
  plat::srand(1);
  for (int kind = -1; kind < EVENT_KINDS; ++kind) pool.TriggerEvent(kind);
  RunCommandLog().clear();
  plat::ClearMessageBoxLog();
  const std::vector<std::uint8_t> state =
      archive_table::StoreArchive([&](CArchive& ar) { pool.SerializeState(ar); });
  pool.ResetState();
  archive_table::ParseArchive(state, "state", "fuzz", [&](CArchive& ar) { pool.SerializeState(ar); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnsureWorld();
  try {
    CompileAndFire(std::vector<std::uint8_t>(data, data + size));
  } catch (const std::bad_alloc&) {
    // Counts are checked against the bytes left, so only a huge input gets here.
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  std::vector<CTrigEvent> story;
  for (const fixtures::TrgFile& file : fixtures::StoryFiles())
    for (const CTrigEvent& event : file.events) story.push_back(event);
  // Each table at its last entry and each number at its bound and one past it: the
  // last and the first absent work of a profession set, the last square, item and
  // card, and the most of a gift's count and level.
  const auto grids = fixtures::StoryGridNames();
  const std::string item = fixtures::MakeUnit(fixtures::GameTableSizes{}.units - 1)->m_strName;
  const std::string card = fixtures::MakeCard(fixtures::GameTableSizes{}.cards - 1)->m_astrName[0];
  CTrigPartEvent limits = fixtures::MakeTrgPart(0, -1, "Limits", 2);
  limits.AddTest(fixtures::MakeTrgFunction("ProfessionIs", {}, "", {"0", "63", "64"}));
  limits.AddTest(fixtures::KeywordFunction(278, {}, "", {}, grids.back()));
  limits.AddAction(fixtures::WithValues(fixtures::KeywordFunction(593, {}, item, {"255", card, "255", "2", "99"}), -1, 0));
  limits.AddAction(fixtures::WithValues(fixtures::KeywordFunction(593, {}, item, {"256", card, "256", "3", "100"}), -1, 1));
  limits.AddAction(fixtures::KeywordFunction(289, {}, "", {}, grids.back()));
  return {fixtures::TrgBytes(story), fixtures::TrgBytes({story[0]}),
          fixtures::TrgBytes({fixtures::MakeTrgEvent({limits})})};
}
