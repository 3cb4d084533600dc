// The reader of another player's trade goods (0x501): any message is read through
// the checked reader and refused unless every card is -1 or a tradeable card of
// the table and the amount lies between 0 and 9999999.
#include <cstring>

#include "FuzzSeeds.h"
#include "community/PeerDataCheck.h"
#include "data/TableRecords.h"
#include "data/ZR5Data.h"

namespace {

// The card table's size: card i is of kind i % 5, so the last (7) is tradeable.
constexpr SHORT kTradeCards = 8;

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  QEMGAMEMSG_TRADE_Goods goods;
  goods.amount = 300;
  goods.goods[0] = TRADE_GOOD{2, 7};
  goods.goods[3] = TRADE_GOOD{5, 0};
  std::vector<std::vector<std::uint8_t>> seeds;
  const auto add = [&] {
    const auto bytes = goods.Write();
    seeds.emplace_back(bytes.begin(), bytes.end());
  };
  add();
  // The most money and the last card of the table (tradeable) in every place, then
  // each one past its bound.
  goods.amount = kPeerMostMoney;
  for (TRADE_GOOD& g : goods.goods) g = TRADE_GOOD{kTradeCards - 1, 0xFFFF};
  add();
  goods.goods.back().card = kTradeCards;
  add();
  goods.goods.back().card = kTradeCards - 1;
  goods.amount = kPeerMostMoney + 1;
  add();
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool filled = [] {
    for (int i = 0; i < kTradeCards; ++i) {
      auto card = std::make_unique<CCardInfor>();
      card->m_nKind = i % 5;
      g_ZR5Data.m_apCardInfor.push_back(std::move(card));
    }
    return true;
  }();
  (void)filled;
  QEMGAMEMSG_TRADE_Goods goods;
  std::string why;
  if (ReadPeerGoods(data, size, goods, &why)) {
    for (const TRADE_GOOD& g : goods.goods)
      if (g.card != -1 && !IsTradableCard(g.card)) __builtin_trap();
    if (goods.amount < 0 || goods.amount > kPeerMostMoney) __builtin_trap();
  }
  return 0;
}
