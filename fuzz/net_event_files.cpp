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
  return {index, file};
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
