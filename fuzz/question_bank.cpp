// The three question banks: the first byte picks bank A, B or C, the rest is the file.
#include <cstdint>
#include <span>

#include "FuzzSeeds.h"
#include "data/QuestionBank.h"
#include "fixtures/GameTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: ReadQuesAData(file, "fuzz"); break;
    case 1: ReadQuesBData(file, "fuzz"); break;
    default: ReadQuesCData(file, "fuzz"); break;
  }
  // What was read writes back.
  (void)WriteQuesAData();
  (void)WriteQuesBData();
  (void)WriteQuesCData();
  g_apQuesAData.clear();
  g_apQuesBData.clear();
  g_apQuesCData.clear();
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  auto a = fixtures::MakeMany<CQuesAData>(3, fixtures::MakeQuesA);
  auto b = fixtures::MakeMany<CQuesBData>(3, fixtures::MakeQuesB);
  auto c = fixtures::MakeMany<CQuesCData>(2, fixtures::MakeQuesC);
  std::vector<std::vector<std::uint8_t>> seeds = {fixtures::QuesABytes(a), fixtures::QuesBBytes(b),
                                                  fixtures::QuesCBytes(c)};
  // Counts at their bound: records of the least size, as many as the bytes hold, and
  // a count of one more.
  auto leastA = fixtures::MakeMany<CQuesAData>(3, [](int) { return std::make_unique<CQuesAData>(); });
  auto leastB = fixtures::MakeMany<CQuesBData>(3, [](int) { return std::make_unique<CQuesBData>(); });
  auto leastC = fixtures::MakeMany<CQuesCData>(3, [](int) { return std::make_unique<CQuesCData>(); });
  const std::vector<std::uint8_t> least[] = {fixtures::QuesABytes(leastA), fixtures::QuesBBytes(leastB),
                                             fixtures::QuesCBytes(leastC)};
  for (std::size_t i = 0; i < std::size(least); ++i) {
    seeds.push_back(CountOneMore(least[i], 0));
    seeds.push_back(least[i]);
  }
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const std::size_t bank = i < std::size(least) ? i : (i - std::size(least)) / 2;
    seeds[i].insert(seeds[i].begin(), static_cast<std::uint8_t>(bank));
  }
  return seeds;
}
