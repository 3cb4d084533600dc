// The exploration and work event tables: the first byte picks the table, the rest is
// the file.
#include <cstdint>
#include <span>

#include "FuzzSeeds.h"
#include "data/EventTables.h"
#include "fixtures/GameTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  if (data[0] % 2 == 0)
    ReadExploreEvents(file, "fuzz");
  else
    ReadWorkEvents(file, "fuzz");
  (void)WriteExploreEvents();
  (void)WriteWorkEvents();
  g_apMonsterExplore.clear();
  g_apWorkEvent.clear();
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  auto x = fixtures::MakeMany<CMonsterExplore>(4, fixtures::MakeExplore);
  auto w = fixtures::MakeMany<CWorkEvent>(4, fixtures::MakeWorkEvent);
  std::vector<std::vector<std::uint8_t>> seeds = {fixtures::ExploreBytes(x), fixtures::WorkEventBytes(w)};
  seeds[1].insert(seeds[1].begin(), 1);
  seeds[0].insert(seeds[0].begin(), 0);
  // The work events end with a text (the last note): its last byte cut, its length
  // says one byte more than there is.
  seeds.push_back(std::vector<std::uint8_t>(seeds[1].begin(), seeds[1].end() - 1));
  // Counts at their bound: records of the least size, as many as the bytes hold, and
  // a count of one more.
  std::vector<std::unique_ptr<CMonsterExplore>> leastX;
  std::vector<std::unique_ptr<CWorkEvent>> leastW;
  for (int i = 0; i < 3; ++i) {
    leastX.push_back(std::make_unique<CMonsterExplore>());
    leastW.push_back(std::make_unique<CWorkEvent>());
  }
  for (std::uint8_t kind : {0, 1}) {
    std::vector<std::uint8_t> least = kind == 0 ? fixtures::ExploreBytes(leastX) : fixtures::WorkEventBytes(leastW);
    seeds.push_back(CountOneMore(least, 0));
    seeds.push_back(std::move(least));
    for (std::size_t s = seeds.size() - 2; s < seeds.size(); ++s) seeds[s].insert(seeds[s].begin(), kind);
  }
  return seeds;
}
