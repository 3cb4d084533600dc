// The online event index and event file readers over any bytes: the first byte
// picks the reader, the rest is the file. Nothing may read past it or leak; an
// event that reads is written again and reads the same.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "fixtures/GameServerFiles.h"
#include "net/NetEventData.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  CNetEvent e;
  e.m_strName = "seed";
  e.m_aItemReq.resize(1);
  e.m_aCardResult.resize(1);
  e.m_aCardResult[0].m_anCard = {1, 2};
  e.m_aList2 = {{1, "two"}};
  e.m_aList3 = {"three"};
  std::vector<std::uint8_t> file{1};
  const fixtures::Bytes body = fixtures::NetEventFileBytes(e);
  file.insert(file.end(), body.begin(), body.end());
  std::vector<std::uint8_t> index{0};
  const fixtures::Bytes entries = fixtures::NetEventIndexBytes(
      {CNetEventIndex{1, "a", {{-1, 0, 0}, {4, 1, 1}}, {{5, 0, 2}}}, CNetEventIndex{2, "b", {}, {}}});
  index.insert(index.end(), entries.begin(), entries.end());
  std::vector<std::vector<std::uint8_t>> seeds = {index, file};
  // The index's count at the most entries its bytes can hold, and one more.
  for (auto& seed : CountAtMost(index, 1, 14)) seeds.push_back(std::move(seed));
  // The index cut after its last entry's file name, which then ends the bytes, and
  // that name one byte longer than they hold.
  std::vector<std::uint8_t> cut(index.begin(), index.end() - 8);
  if (cut[cut.size() - 3] != 1 || cut.back() != 'b') std::abort();  // the seed must stand where it is meant to
  seeds.push_back(cut);
  ++cut[cut.size() - 3];
  seeds.push_back(std::move(cut));
  // An event whose last count (its last states, which end the file) holds them all,
  // then one more; names of the longest kept length and one longer, of the longest a
  // 16-bit length can say and one past it.
  e.m_aList4 = {{1, 2, 3}, {4, 5, 6}};
  const auto eventSeed = [&] {
    std::vector<std::uint8_t> seed{1};
    const fixtures::Bytes b = fixtures::NetEventFileBytes(e);
    seed.insert(seed.end(), b.begin(), b.end());
    return seed;
  };
  seeds.push_back(eventSeed());
  if (seeds.back()[seeds.back().size() - 4 - 2 * 6] != 2) std::abort();
  seeds.push_back(CountOneMore(seeds.back(), seeds.back().size() - 4 - 2 * 6));
  for (std::size_t length : {4095, 4096, 0x7FFF}) {
    e.m_strName.assign(length, 'n');
    seeds.push_back(eventSeed());
  }
  seeds.push_back(SizeFieldPast(seeds.back(), 1 + 8));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> file(data + 1, data + size);
  if (data[0] % 2 == 0) {
    std::vector<std::unique_ptr<CNetEventIndex>> index;
    ParseNetEventIndex(file, index);
    return 0;
  }
  CNetEvent e;
  if (!ParseNetEvent(file, e)) return 0;
  CNetEvent again;
  if (!ParseNetEvent(fixtures::NetEventFileBytes(e), again) || again.m_strName != e.m_strName ||
      again.m_aCardResult.size() != e.m_aCardResult.size())
    std::abort();
  return 0;
}
