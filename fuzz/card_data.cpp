// A card's archive form: cards read from any bytes end in an archive exception or
// the end of the data, never in a crash or an overread, and every card that is
// read lies inside the card table and gives its tip lines.
#include <cstdint>
#include <cstdlib>

#include "FuzzSeeds.h"
#include "services/CardBitmap.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "platform/Archive.h"

namespace {

constexpr int kCards = 40;

void MakeTable() {
  if (g_ZR5Data.m_apCardInfor.size() == kCards) return;
  g_ZR5Data.m_apCardInfor.clear();
  for (int i = 0; i < kCards; ++i) g_ZR5Data.m_apCardInfor.push_back(fixtures::MakeCard(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeTable();
  CMemFile file(std::vector<std::uint8_t>(data, data + size));
  CArchive ar(&file, CArchive::load);
  try {
    while (ar.BytesLeft() > 0) {
      CCardData card;
      card.Serialize(ar);
      if (card.GetCardIndex() < 0 || card.GetCardIndex() >= kCards) std::abort();
      std::string lines[CCardData::kTipLines];
      card.GetTipTexts(lines);
    }
  } catch (const CArchiveException&) {
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  MakeTable();
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int index : {0, 4, 17, 39}) {
    CCardData card;
    card.SetCard(index, 37 * index);
    card.SetExtra(index % 16);
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    card.Serialize(ar);
    ar.Close();
    seeds.push_back(out.Bytes());
  }
  // The last card and then one past the table (index, then experience).
  const std::vector<std::uint8_t> last = seeds.back();
  seeds.push_back(last);
  seeds.back().insert(seeds.back().end(), {kCards, 0, 1, 0, 0, 0});
  return seeds;
}
