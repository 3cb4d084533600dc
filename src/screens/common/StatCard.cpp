/*
 * Keeps a role's cards as lists of positions in m_aCard and turns the deck lists back into that
 * role's deck. BuildLists fills the lists from the owner's cards and deck, SortList reorders one
 * of them in place, and WriteDeck joins the four deck lists into m_aDeck. The lists are a snapshot
 * of positions, so after the owner's cards change they must be rebuilt before they are sorted or
 * written back.
 */
#include "screens/common/StatCard.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"

CStatCard::CStatCard() : m_pOwner(&g_MainNpc) {}

CStatCard::CStatCard(CRoleCalcData* owner) : m_pOwner(owner) {}

CStatCard::~CStatCard() { ClearLists(); }

void CStatCard::ClearLists() {
  // BuildLists only appends, so a list added to the class has to be named here too, or each
  // rebuild would repeat its entries.
  for (CardList* list : {&m_aAllCard,     &m_aKind0Card,   &m_aKind1Card,   &m_aKind3Card,   &m_aKind2Card,
                         &m_aFreeCard,    &m_aFreeKind0,   &m_aFreeKind1,   &m_aFreeKind3,   &m_aFreeKind2,
                         &m_aDeckKind0,   &m_aDeckKind1,   &m_aDeckKind3,   &m_aDeckKind2,   &m_aKind0Stage0,
                         &m_aKind0Stage1, &m_aKind0Stage2, &m_aKind1Stage0, &m_aKind1Stage1, &m_aKind1Stage2,
                         &m_aKind2Stage0, &m_aKind2Stage1, &m_aKind2Stage2, &m_aKind012})
    CardList().swap(*list);  // frees the storage too
}

CStatCard::CardList* CStatCard::StageList(int kind, int stage) {
  CardList* const stages[3][3] = {{&m_aKind0Stage0, &m_aKind0Stage1, &m_aKind0Stage2},
                                  {&m_aKind1Stage0, &m_aKind1Stage1, &m_aKind1Stage2},
                                  {&m_aKind2Stage0, &m_aKind2Stage1, &m_aKind2Stage2}};
  // Kind 3 has no stage lists: (2, 1) gives m_aKind2Stage1, while (3, 0) gives null.
  if (kind < 0 || kind > 2 || stage < 0 || stage > 2) return nullptr;
  return stages[kind][stage];
}

CStatCard::CardList* CStatCard::ClassifiedList(int card, CardList* kind0, CardList* kind1, CardList* kind2,
                                               CardList* kind3) const {
  const auto& cards = m_pOwner->m_aCard;
  // A deck read from a save may name a card the role does not have.
  if (card < 0 || static_cast<std::size_t>(card) >= cards.size()) return nullptr;
  const int index = cards[static_cast<std::size_t>(card)].GetCardIndex();
  const auto& table = g_ZR5Data.m_apCardInfor;
  // A table slot may also be empty, so both the range and the pointer are checked before the kind
  // is read.
  if (index < 0 || static_cast<std::size_t>(index) >= table.size() || !table[static_cast<std::size_t>(index)])
    return nullptr;
  switch (table[static_cast<std::size_t>(index)]->m_nKind) {
    case 0: return kind0;
    case 1: return kind1;
    case 2: return kind2;
    case 3: return kind3;
    default: return nullptr;
  }
}

// The order matters: m_aFreeCard must be complete before it is split by kind, and the kind lists
// before they are joined.
void CStatCard::BuildLists(int /*unused*/) {
  ClearLists();
  const auto& cards = m_pOwner->m_aCard;
  const auto& deck = m_pOwner->m_aDeck;
  const int count = static_cast<int>(cards.size());
  for (int i = 0; i < count; ++i) {
    m_aAllCard.push_back(i);
    const CCardCalcData& card = cards[static_cast<std::size_t>(i)];
    const int kind = card.GetKind();
    CardList* const byKind[4] = {&m_aKind0Card, &m_aKind1Card, &m_aKind2Card, &m_aKind3Card};
    // A card of another kind still counts in m_aAllCard, which was filled above.
    if (kind < 0 || kind > 3) continue;
    byKind[kind]->push_back(i);
    if (CardList* stage = StageList(kind, card.GetStage())) stage->push_back(i);
  }
  // Deck entries are card positions: with four cards and the deck {2, 0}, the free cards are 1 and
  // 3.
  for (int j = 0; j < count; ++j)
    if (std::find(deck.begin(), deck.end(), static_cast<WORD>(j)) == deck.end()) m_aFreeCard.push_back(j);
  // Each deck list keeps the deck's order and any repeated entry.
  for (WORD d : deck)
    if (CardList* list = ClassifiedList(d, &m_aDeckKind0, &m_aDeckKind1, &m_aDeckKind2, &m_aDeckKind3))
      list->push_back(d);
  for (int e : m_aFreeCard)
    if (CardList* list = ClassifiedList(e, &m_aFreeKind0, &m_aFreeKind1, &m_aFreeKind2, &m_aFreeKind3))
      list->push_back(e);
  for (const CardList* list : {&m_aKind0Card, &m_aKind1Card, &m_aKind2Card})
    m_aKind012.insert(m_aKind012.end(), list->begin(), list->end());
}

void CStatCard::SortList(int key, CardList* list) {
  if (key < SORT_ATTACK || key > SORT_LEVEL || !list) return;
  const auto& cards = m_pOwner->m_aCard;
  // The lists go stale when the owner's cards change: a number that is no longer a
  // card of the owner has no key, and the list is then left as it is.
  for (int card : *list) {
    if (card < 0 || static_cast<std::size_t>(card) >= cards.size()) {
      WriteRunLogLine("CStatCard::SortList::card " + std::to_string(card) + " is not a card of the owner");
      return;
    }
  }
  auto keyOf = [&](int card) -> WORD {
    const CCardCalcData& c = cards[static_cast<std::size_t>(card)];
    switch (key) {
      case SORT_ATTACK: return static_cast<WORD>(c.GetAttack());
      case SORT_DEFENCE: return static_cast<WORD>(c.GetDefence());
      default: return static_cast<WORD>(c.GetLevel());
    }
  };
  CardList& l = *list;
  // Position i collects the largest key of the rest: levels 1, 3, 2 become 3, 1, 2 and then 3, 2,
  // 1. Cards with equal keys may change their relative order.
  for (std::size_t i = 0; i < l.size(); ++i)
    for (std::size_t j = i + 1; j < l.size(); ++j)
      if (keyOf(l[i]) < keyOf(l[j])) std::swap(l[i], l[j]);
}

int CStatCard::WriteDeck(bool check) {
  const std::size_t total = m_aDeckKind0.size() + m_aDeckKind1.size() + m_aDeckKind2.size() + m_aDeckKind3.size();
  // Exactly 30 cards pass; 31 return 0 before the owner is touched.
  if (check && total > static_cast<std::size_t>(MAX_DECK_CARDS)) return 0;
  std::vector<WORD> deck;
  deck.reserve(total);
  // The deck comes out grouped by kind, and an entry BuildLists could not classify is in none of
  // these lists, so it drops out.
  for (const CardList* list : {&m_aDeckKind0, &m_aDeckKind1, &m_aDeckKind2, &m_aDeckKind3})
    for (int card : *list) deck.push_back(static_cast<WORD>(card));
  m_pOwner->m_aDeck = std::move(deck);
  return 1;
}
