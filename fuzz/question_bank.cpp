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
  for (std::size_t i = 0; i < seeds.size(); ++i) seeds[i].insert(seeds[i].begin(), static_cast<std::uint8_t>(i));
  return seeds;
}
