// Card statistics over a role whose card table is read from the game folder.
#include <gtest/gtest.h>

#include <vector>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "screens/common/StatCard.h"
#include "support/TempDir.h"

namespace {

using List = std::vector<int>;

// Card table records and the kind each is given.
enum { REC_KIND0 = 1, REC_KIND1 = 2, REC_KIND2 = 3, REC_KIND3 = 4, REC_KIND5 = 5, TABLE_SIZE = 20 };

// Fixture that fills a 20-record card table, writes it to a temporary folder and loads it back
// into the global g_ZR5Data, so the statistics read a table that came through the loader. Tests
// add cards to m_Role and hand it to a CStatCard, whose lists hold positions in m_Role.m_aCard,
// not table records.
class StatCard : public ::testing::Test {
 protected:
  StatCard() : m_Role(CRoleCalcData::NoSlotDraw{}) {
    CZR5Data source;
    fixtures::GameTableSizes sizes;
    sizes.cards = TABLE_SIZE;
    fixtures::FillTables(source, sizes);
    // Clearing every kind first leaves only the four records below with a kind other than 0.
    for (auto& rec : source.m_apCardInfor) rec->m_nKind = 0;
    const std::pair<int, int> kinds[] = {{REC_KIND1, 1}, {REC_KIND2, 2}, {REC_KIND3, 3}, {REC_KIND5, 5}};
    for (auto [rec, kind] : kinds) source.m_apCardInfor[rec]->m_nKind = kind;
    fixtures::WriteDatFiles(m_Dir.Path(), source);
    // The table is global, so it is emptied here and again in the destructor to keep one test's
    // records out of the next.
    g_ZR5Data.FreeAll();
    EXPECT_TRUE(g_ZR5Data.LoadCardData(fixtures::HostPath(m_Dir.Path(), fixtures::kCardDat)));
  }
  ~StatCard() override { g_ZR5Data.FreeAll(); }

  // Adds a card of a table record with the stage and strengths a test wants.
  int Add(int rec, int stage = 0, int attack = 0, int defence = 0, int level = 0) {
    CCardCalcData card;
    // SetCard comes first because the stage and strengths written after it must be the test's own,
    // whatever the record holds.
    EXPECT_EQ(card.SetCard(rec, 0), 1);
    card.m_nStage = static_cast<SHORT>(stage);
    card.m_nAttack = static_cast<SHORT>(attack);
    card.m_nDefence = static_cast<SHORT>(defence);
    card.m_nLevel = static_cast<SHORT>(level);
    m_Role.m_aCard.push_back(card);
    return static_cast<int>(m_Role.m_aCard.size()) - 1;
  }

  testutil::TempDir m_Dir;
  CRoleCalcData m_Role;
};

TEST_F(StatCard, ListsCardsByKindDeckAndStage) {
  Add(REC_KIND0);     // 0
  Add(REC_KIND1, 1);  // 1
  Add(REC_KIND2, 2);  // 2
  Add(REC_KIND3);     // 3
  Add(REC_KIND1, 0);  // 4
  Add(REC_KIND5);     // 5
  Add(REC_KIND2, 0);  // 6
  CCardCalcData outside;  // 7: a card index beyond the table
  // Index 25 in a table of 20. The card still counts as kind 0, stage 0 in the lists of owned
  // cards, but not in the deck's.
  outside.m_nCardIndex = TABLE_SIZE + 5;
  m_Role.m_aCard.push_back(outside);
  Add(REC_KIND3);  // 8
  // Deck entries are positions in m_aCard: 3 is the kind-3 card, 1 the kind-1 card twice, 0 the
  // kind-0 card and 7 the one outside the table.
  m_Role.m_aDeck = {3, 1, 1, 0, 7};

  CStatCard stat(&m_Role);
  stat.BuildLists(1);
  EXPECT_EQ(stat.m_aAllCard, (List{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(stat.m_aKind0Card, (List{0, 7}));
  EXPECT_EQ(stat.m_aKind1Card, (List{1, 4}));
  EXPECT_EQ(stat.m_aKind2Card, (List{2, 6}));
  EXPECT_EQ(stat.m_aKind3Card, (List{3, 8}));
  EXPECT_EQ(stat.m_aKind0Stage0, (List{0, 7}));
  EXPECT_EQ(stat.m_aKind1Stage0, (List{4}));
  EXPECT_EQ(stat.m_aKind1Stage1, (List{1}));
  EXPECT_EQ(stat.m_aKind2Stage0, (List{6}));
  EXPECT_EQ(stat.m_aKind2Stage2, (List{2}));
  for (const List* empty : {&stat.m_aKind0Stage1, &stat.m_aKind0Stage2, &stat.m_aKind1Stage2, &stat.m_aKind2Stage1})
    EXPECT_TRUE(empty->empty());
  // Kind-3 cards have no stage lists and stay out of the kinds-0-1-2 list.
  EXPECT_EQ(stat.m_aKind012, (List{0, 7, 1, 4, 2, 6}));
  // The duplicate deck entry is listed twice; a card outside the table is skipped.
  EXPECT_EQ(stat.m_aDeckKind0, (List{0}));
  EXPECT_EQ(stat.m_aDeckKind1, (List{1, 1}));
  EXPECT_TRUE(stat.m_aDeckKind2.empty());
  EXPECT_EQ(stat.m_aDeckKind3, (List{3}));
  // The nine cards less deck entries 0, 1, 3 and 7. Card 5 is of kind 5, so it shows up here and
  // in m_aAllCard but in no list of a single kind.
  EXPECT_EQ(stat.m_aFreeCard, (List{2, 4, 5, 6, 8}));
  EXPECT_TRUE(stat.m_aFreeKind0.empty());
  EXPECT_EQ(stat.m_aFreeKind1, (List{4}));
  EXPECT_EQ(stat.m_aFreeKind2, (List{2, 6}));
  EXPECT_EQ(stat.m_aFreeKind3, (List{8}));

  // Rebuilding after the cards change starts from empty lists.
  m_Role.m_aCard.clear();
  m_Role.m_aDeck.clear();
  stat.BuildLists(1);
  for (const List* l : {&stat.m_aAllCard, &stat.m_aKind0Card, &stat.m_aKind3Card, &stat.m_aFreeCard,
                        &stat.m_aDeckKind1, &stat.m_aKind1Stage1, &stat.m_aKind012})
    EXPECT_TRUE(l->empty());
}

TEST_F(StatCard, DeckEntryThatIsNoCardOfTheOwnerIsSkipped) {
  Add(REC_KIND1);
  // With one card owned, 1 is the first position past the end, and 40000 would be negative as a
  // signed 16-bit number.
  m_Role.m_aDeck = {0, 40000, 1};  // as a damaged save may hold
  CStatCard stat(&m_Role);
  stat.BuildLists(1);
  EXPECT_EQ(stat.m_aDeckKind1, (List{0}));
  EXPECT_TRUE(stat.m_aDeckKind0.empty());
  EXPECT_TRUE(stat.m_aFreeCard.empty());
}

TEST_F(StatCard, SortsDescendingByAttackDefenceOrLevel) {
  Add(REC_KIND0, 0, 10, 70, 3);  // 0
  Add(REC_KIND0, 0, 50, 20, 9);  // 1
  Add(REC_KIND0, 0, 30, 40, 1);  // 2
  Add(REC_KIND0, 0, -1, 0, 5);   // 3: compared as 65535
  CStatCard stat(&m_Role);
  stat.BuildLists(1);
  struct Case {
    int key;
    List sorted;
  };
  // Key 0 sorts by attack (65535, 50, 30, 10 gives 3, 1, 2, 0), key 1 by defence and key 2 by
  // level. Keys 3 and -1 leave the order alone.
  for (const Case& c : {Case{0, {3, 1, 2, 0}}, Case{1, {0, 2, 1, 3}}, Case{2, {1, 3, 0, 2}},
                        Case{3, {0, 1, 2, 3}}, Case{-1, {0, 1, 2, 3}}}) {
    // A fresh list for each case, or an unknown key would be judged on the order the previous sort
    // left.
    List list{0, 1, 2, 3};
    stat.SortList(c.key, &list);
    EXPECT_EQ(list, c.sorted) << "key " << c.key;
  }
  // The named sorts work on their own lists.
  stat.SortKind0Card(2);
  EXPECT_EQ(stat.m_aKind0Card, (List{1, 3, 0, 2}));
  stat.SortKind012(0);
  EXPECT_EQ(stat.m_aKind012, (List{3, 1, 2, 0}));
  List empty;
  stat.SortList(0, &empty);
  EXPECT_TRUE(empty.empty());
}

TEST_F(StatCard, SortLeavesAStaleListAsItIs) {
  Add(REC_KIND0, 0, 10);
  Add(REC_KIND0, 0, 20);
  CStatCard stat(&m_Role);
  stat.BuildLists(1);
  m_Role.m_aCard.resize(1);  // a card went after the lists were built
  List stale{0, 1, 40000};
  stat.SortList(0, &stale);
  // Even the valid entry 0 stays put: one position without a card stops the whole sort.
  EXPECT_EQ(stale, (List{0, 1, 40000}));
}

TEST_F(StatCard, WriteDeckGroupsByKindAndRefusesMoreThanThirty) {
  const int k0 = Add(REC_KIND0), k1 = Add(REC_KIND1), k2 = Add(REC_KIND2), k3 = Add(REC_KIND3);
  // Thirty entries in turns of four: 30 = 7 x 4 + 2, so k3 and k2 come 8 times, k1 and k0 7 times.
  for (int i = 0; i < 30; ++i) m_Role.m_aDeck.push_back(static_cast<WORD>(std::vector<int>{k3, k2, k1, k0}[i % 4]));
  CStatCard stat(&m_Role);
  stat.BuildLists(1);

  std::vector<WORD> grouped;
  for (auto [card, n] : {std::pair{k0, 7}, std::pair{k1, 7}, std::pair{k2, 8}, std::pair{k3, 8}})
    grouped.insert(grouped.end(), static_cast<std::size_t>(n), static_cast<WORD>(card));
  ASSERT_EQ(stat.WriteDeck(true), 1);
  EXPECT_EQ(m_Role.m_aDeck, grouped);

  // Added to the list, not to m_aDeck, because WriteDeck builds the deck from the kind lists.
  stat.m_aDeckKind3.push_back(k3);  // 31 cards
  EXPECT_EQ(stat.WriteDeck(true), 0);
  EXPECT_EQ(m_Role.m_aDeck, grouped);
  // The argument decides whether the limit of thirty holds: true refuses 31 cards and leaves the
  // deck as it was, false writes them all, kind 3 last.
  EXPECT_EQ(stat.WriteDeck(false), 1);
  EXPECT_EQ(m_Role.m_aDeck.size(), 31u);
  EXPECT_EQ(m_Role.m_aDeck.back(), k3);
}

TEST_F(StatCard, CountsThePlayerCharacterByDefault) {
  CStatCard stat;
  EXPECT_EQ(stat.m_pOwner, &g_MainNpc);
  stat.ClearLists();
  EXPECT_TRUE(stat.m_aAllCard.empty());
}

}  // namespace
