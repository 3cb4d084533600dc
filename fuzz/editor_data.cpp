// The five editor data files: the first byte picks the file kind, the rest is the
// file. After a load the cards and opponents are derived from whatever was read.
#include <cstdint>
#include <span>

#include "FuzzSeeds.h"
#include "data/CardData.h"
#include "data/DatStream.h"
#include "data/NpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"

namespace {

void Exercise() {
  const int cards = static_cast<int>(g_ZR5Data.m_apCardInfor.size());
  for (int i = 0; i < cards && i < 64; ++i) {
    for (BYTE rule : {0, 1}) {
      g_ZR5Data.m_bNewCardRule = rule;
      CCardCalcData c;
      c.SetCard(i, i * 977);
      c.AddExp(5000);
      c.SetLevel(60, 1);
      (void)c.GetValue();
      (void)c.GetPicture();
      (void)c.GetName();
    }
  }
  g_ZR5Data.m_bNewCardRule = 0;
  const int npcs = static_cast<int>(g_ZR5Data.m_apNpcInfor.size());
  for (int i = 0; i < npcs && i < 64; ++i) {
    CNpcData n;
    n.SetMonster(i);
    n.AddLevel(70);
    (void)n.GetCardIndex();
    (void)n.GetMonsterValue();
  }
  for (int i = -1; i <= npcs && i < 64; ++i) (void)g_ZR5Data.GetNpcCardIndex(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto file = static_cast<CZR5Data::DataFile>(data[0] % 5);
  g_ZR5Data.FreeAll();
  g_ZR5Data.ReadDataFile(file, std::span<const std::uint8_t>(data + 1, size - 1), "fuzz");
  Exercise();
  g_ZR5Data.FreeAll();
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  fixtures::GameTableSizes sizes;
  sizes.cards = 18;
  sizes.cardEffects = 3;
  sizes.units = 4;
  sizes.spirits = 2;
  sizes.works = 3;
  CZR5Data data;
  fixtures::FillTables(data, sizes);
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int f = 0; f < 5; ++f) {
    auto bytes = fixtures::DatFileBytes(data, static_cast<CZR5Data::DataFile>(f));
    bytes.insert(bytes.begin(), static_cast<std::uint8_t>(f));
    seeds.push_back(bytes);
    // The work and spirit files end with a text: cut by a byte, its length says one
    // byte more than there is.
    if (f == CZR5Data::FILE_WORK || f == CZR5Data::FILE_SPIRIT) {
      bytes.pop_back();
      seeds.push_back(std::move(bytes));
    }
  }
  // The tables at the positions the loader fixes up, and one record short of them: the
  // last 16 cards, persons up to 56 and work types up to 35.
  for (const int less : {0, 1}) {
    fixtures::GameTableSizes edge = sizes;
    edge.cards = 16 - less;
    edge.npcs = 57 - less;
    edge.workTypes = 36 - less;
    CZR5Data edgeData;
    fixtures::FillTables(edgeData, edge);
    for (const auto f : {CZR5Data::FILE_CARD, CZR5Data::FILE_NPC, CZR5Data::FILE_WORK}) {
      auto bytes = fixtures::DatFileBytes(edgeData, f);
      bytes.insert(bytes.begin(), static_cast<std::uint8_t>(f));
      seeds.push_back(std::move(bytes));
    }
  }
  // The version text alone, ending at the file's end, and one byte short of its length.
  CDatOutStream version;
  WriteDatString(version, data.m_strVersion);
  std::vector<std::uint8_t> alone = {0};
  alone.insert(alone.end(), version.Bytes().begin(), version.Bytes().end());
  seeds.push_back(alone);
  alone.pop_back();
  seeds.push_back(std::move(alone));
  return seeds;
}
