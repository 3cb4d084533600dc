// The 316-byte online fight record: its exact bytes, what the player sends, what a
// fight's outcome changes, and a whole opponent rebuilt from a peer's record.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PlayerTestSupport.h"
#include "data/CardData.h"
#include "data/NetFightData.h"

namespace {

using datatest::B;
using Bytes = std::vector<std::uint8_t>;

class NetFight : public playertest::PlayerWorld {
 protected:
  CMainNpcData& p = g_MainNpc;
  static Bytes ToBytes(const NetFightData& r) {
    const auto a = r.Write();
    return Bytes(a.begin(), a.end());
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
  }
};

TEST_F(NetFight, TheRecordOfANewCharacterByteForByte) {
  NetFightData r;
  r.m_aCard[5].m_dwExp = 0xDEADBEEF;  // words after the deck are left as they were
  r.m_aCard[5].m_abyUnused[0] = 0x77;
  EXPECT_EQ(p.InitNetDate(r), 1);
  B expected;
  expected.i16(0).i16(1).i32(0).i32(100).i32(100).i32s({100, 100, 100, 100, 1000});
  expected.u8('H').u8('e').u8('r').u8('o');
  for (int i = 0; i < 7; ++i) expected.u8(0);
  expected.u8(0).u8(1).u8(1).u8(1).u8(1).u8(1).u8(1).u8(1);  // skills 0 and 1 in effect
  for (int i = 0; i < 16; ++i) expected.u8(0);
  for (int s = 0; s < 5; ++s) expected.u8(static_cast<std::uint8_t>(s));
  for (int card : {1, 6, 22}) expected.i16(static_cast<std::int16_t>(card)).u8(0).u8(0).u32(0);
  expected.i16(0).u8(0).u8(0).u32(0).i16(0).u8(0).u8(0).u32(0);
  expected.i16(0).u8(0x77).u8(0).u32(0xDEADBEEF);
  for (int i = 6; i < 30; ++i) expected.i16(0).u8(0).u8(0).u32(0);
  ASSERT_EQ(expected.get().size(), NetFightData::SIZE);
  EXPECT_EQ(ToBytes(r), expected.get());

  NetFightData back;
  ASSERT_TRUE(back.Read(expected.get().data(), expected.get().size()));
  EXPECT_EQ(ToBytes(back), expected.get());
  EXPECT_FALSE(back.Read(expected.get().data(), NetFightData::SIZE - 1));
}

// The record laid out by hand from its offsets, every field distinct: hit points,
// attributes, skills, slots and cards land in their own members and come back.
TEST_F(NetFight, ARecordLaidOutByHandReadsAndWritesFieldByField) {
  B bytes;
  bytes.i16(7).i16(3).i32(12345).i32(456).i32(789);    // work, work level, experience, current and maximum HP
  bytes.i32s({1001, 1002, 1003, 1004, 50005});         // reputation, intelligence, stamina, charm, money
  for (char c : std::string("Rival\0\0\0\0\0\0", 11)) bytes.u8(static_cast<std::uint8_t>(c));
  const std::uint8_t skills[6][4] = {{2, 1, 0, 3},  {5, 1, 1, 2},  {9, 0, 1, 1},
                                     {11, 1, 0, 4}, {13, 0, 0, 5}, {17, 1, 1, 6}};  // index, present, kept, level
  for (const auto& k : skills)
    for (std::uint8_t v : k) bytes.u8(v);
  for (std::uint8_t slot : {4, 0, 3, 1, 2}) bytes.u8(slot);
  for (int i = 0; i < 30; ++i)  // card index, two bytes the game never writes, extra value and experience
    bytes.i16(static_cast<std::int16_t>(i + 1))
        .u8(static_cast<std::uint8_t>(0xA0 + i))
        .u8(static_cast<std::uint8_t>(0x40 + i))
        .u32((static_cast<std::uint32_t>(i + 1) << 16) | static_cast<std::uint32_t>(100 + i));
  ASSERT_EQ(bytes.get().size(), NetFightData::SIZE);

  NetFightData r;
  ASSERT_TRUE(r.Read(bytes.get().data(), bytes.get().size()));
  EXPECT_EQ(r.m_nWork, 7);
  EXPECT_EQ(r.m_nWorkLevel, 3);
  EXPECT_EQ(r.m_nExp, 12345);
  EXPECT_EQ(r.m_nCurHP, 456);
  EXPECT_EQ(r.m_nMaxHP, 789);
  EXPECT_EQ(r.m_nReputation, 1001);
  EXPECT_EQ(r.m_nIntelligence, 1002);
  EXPECT_EQ(r.m_nStamina, 1003);
  EXPECT_EQ(r.m_nCharm, 1004);
  EXPECT_EQ(r.m_nMoney, 50005);
  EXPECT_STREQ(r.m_szName, "Rival");
  EXPECT_EQ(r.m_aSkill[1].m_byIndex, 5);
  EXPECT_EQ(r.m_aSkill[3].m_byPresent, 1);
  EXPECT_EQ(r.m_aSkill[2].m_byKept, 1);
  EXPECT_EQ(r.m_aSkill[5].m_byLevel, 6);
  EXPECT_EQ(std::vector<int>(r.m_abySlot, r.m_abySlot + 5), (std::vector<int>{4, 0, 3, 1, 2}));
  EXPECT_EQ(r.m_aCard[0].m_nIndex, 1);
  EXPECT_EQ(r.m_aCard[29].m_nIndex, 30);
  EXPECT_EQ(r.m_aCard[7].m_dwExp, (8u << 16) | 107u);
  EXPECT_EQ(r.m_aCard[7].m_abyUnused[1], 0x47);
  EXPECT_EQ(ToBytes(r), bytes.get());

  // What the player sends: each value at its own offset.
  p.SetAttributes(1001, 1002, 1003, 1004, 50005);
  p.SetHP(456, 789);
  NetFightData sent;
  p.InitNetDate(sent);
  const Bytes out = ToBytes(sent);
  EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 36), B().i32s({456, 789, 1001, 1002, 1003, 1004, 50005}).get());
}

TEST_F(NetFight, LongNamesManySkillsAndBigDecksAreCut) {
  p.SetName("ABCDEFGHIJKL");
  for (int s = 0; s < 8; ++s) p.m_aWorkSkillData[static_cast<std::size_t>(s)]->m_bOwned = 1;
  p.m_aCard.clear();
  p.m_aDeck.clear();
  for (int c = 1; c <= 35; ++c) {
    CCardCalcData card;
    card.SetCard(c, c * 10);
    p.m_aCard.push_back(card);
    p.m_aDeck.push_back(static_cast<WORD>(c - 1));
  }
  NetFightData r;
  p.InitNetDate(r);
  EXPECT_EQ(std::string(r.m_szName, 11), std::string("ABCDEFGHIJ\0", 11));
  EXPECT_EQ(r.m_aSkill[5].m_byIndex, 5);
  EXPECT_EQ(Count(m_Dir.Log(), "error---CMainNpcData::InitNetDate():: k>6!"), 2);
  EXPECT_EQ(Count(m_Dir.Log(), "CMainNpcData::InitNetDate()->m_aWorkSkillData::"), 6);
  EXPECT_EQ(r.m_aCard[29].m_nIndex, 30);
  EXPECT_EQ(r.m_aCard[29].m_dwExp & 0xFFFF, 300u);
}

TEST_F(NetFight, TheOutcomeOfAFightComesBack) {
  p.AddExp(500);
  NetFightData r;
  p.InitNetDate(r);
  ASSERT_NE(p.FindCard(6)->GetKind(), kCardDataCollectionKind);
  r.m_nExp = 100;      // lower: no change
  r.m_nCurHP = 40;
  r.m_nMoney = 700;    // a lost battle takes 3 tenths of 1000
  r.m_aCard[1].m_dwExp = 250u;  // card 6, used in the battle
  r.m_abySlot[1] = 200;
  EXPECT_TRUE(p.ApplyNetDate(r));
  EXPECT_EQ(p.GetExp(), 500);
  EXPECT_EQ(p.GetCurHP(), 40);
  EXPECT_EQ(p.GetMoney(), 700);
  EXPECT_EQ(p.FindCard(6)->GetExp(), 250);
  EXPECT_EQ(p.m_anFightSlot[1], 0);
  r.m_nExp = 600;
  r.m_nMoney = 700 + 15 * 20;  // a won battle pays
  EXPECT_TRUE(p.ApplyNetDate(r));
  EXPECT_EQ(p.GetExp(), 600);
  EXPECT_EQ(p.GetMoney(), 1000);
}

// The other side's record may change the player only as far as one battle can: a
// record beyond that is damaged, and the player keeps all of its own state.
TEST_F(NetFight, AnEndRecordBeyondWhatABattleChangesIsRefused) {
  struct Case {
    const char* what;
    std::function<void(NetFightData&)> change;
  };
  const Case cases[] = {
      {"all the money taken", [](NetFightData& r) { r.m_nMoney = 0; }},
      {"more money than a battle pays", [](NetFightData& r) { r.m_nMoney += 2000000; }},
      {"more experience than a battle gives", [](NetFightData& r) { r.m_nExp += 0x10000; }},
      {"hit points above the most", [](NetFightData& r) { r.m_nCurHP = r.m_nMaxHP + 1; }},
      {"hit points below none", [](NetFightData& r) { r.m_nCurHP = -1; }},
      {"a card's experience lowered", [](NetFightData& r) { r.m_aCard[1].m_dwExp = 10u; }},
      {"a card's extra value changed", [](NetFightData& r) { r.m_aCard[1].m_dwExp = (7u << 16) | 100u; }},
      {"a card the player does not have", [](NetFightData& r) { r.m_aCard[2].m_nIndex = 9; }},
  };
  p.SetMoney(5000);
  p.FindCard(6)->SetCard(6, 100);
  ASSERT_NE(p.FindCard(6)->GetKind(), kCardDataCollectionKind);
  ASSERT_FALSE(p.HasCard(9));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFightData r;
    p.InitNetDate(r);
    c.change(r);
    std::string why;
    EXPECT_FALSE(p.ApplyNetDate(r, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(p.GetMoney(), 5000);
    EXPECT_EQ(p.GetExp(), 0);
    EXPECT_EQ(p.GetCurHP(), p.GetMaxHP());
    EXPECT_EQ(p.FindCard(6)->GetExp(), 100);
    EXPECT_EQ(p.FindCard(6)->GetExtra(), 0);
  }
}

// Each card entry is held to the copy it changes, the card at its deck place: with
// two copies of a card, one entry cannot lower the first copy because the second
// has less, and an honest record gives each copy its own experience. Card 0 is
// checked like any other card, in the deck and at the empty places after it.
TEST_F(NetFight, EachCardEntryIsCheckedAgainstTheCopyItChanges) {
  const auto deckOf = [this](std::initializer_list<std::pair<int, int>> cards) {
    p.m_aCard.clear();
    p.m_aDeck.clear();
    for (const auto& [index, exp] : cards) {
      CCardCalcData card;
      ASSERT_TRUE(card.SetCard(index, exp));
      p.m_aCard.push_back(card);
      p.m_aDeck.push_back(static_cast<WORD>(p.m_aCard.size() - 1));
    }
  };
  const auto deckExps = [this] {
    std::vector<int> out;
    for (WORD at : p.m_aDeck) out.push_back(p.m_aCard[at].GetExp());
    return out;
  };
  struct Case {
    const char* what;
    std::initializer_list<std::pair<int, int>> deck;
    std::function<void(NetFightData&)> change;
    bool taken;
    std::vector<int> after;  // the deck's experience afterwards
  };
  const Case cases[] = {
      {"the first copy lowered to what the second has", {{6, 100}, {6, 10}},
       [](NetFightData& r) { r.m_aCard[0].m_dwExp = 20u; }, false, {100, 10}},
      {"each copy raised on its own", {{6, 100}, {6, 10}},
       [](NetFightData& r) {
         r.m_aCard[0].m_dwExp = 105u;
         r.m_aCard[1].m_dwExp = 15u;
       },
       true, {105, 15}},
      {"the copies' entries swapped", {{6, 100}, {1, 10}},
       [](NetFightData& r) { std::swap(r.m_aCard[0], r.m_aCard[1]); }, false, {100, 10}},
      {"card 0 in the deck re-marked", {{0, 40}, {6, 10}},
       [](NetFightData& r) { r.m_aCard[0].m_dwExp = (5u << 16) | 9800u; }, false, {40, 10}},
      {"card 0 in the deck raised", {{0, 40}, {6, 10}},
       [](NetFightData& r) { r.m_aCard[0].m_dwExp = 45u; }, true, {45, 10}},
      {"an empty place marked", {{6, 100}}, [](NetFightData& r) { r.m_aCard[5].m_dwExp = (5u << 16) | 9800u; },
       false, {100}},
      {"an empty place naming a card", {{6, 100}}, [](NetFightData& r) { r.m_aCard[5].m_nIndex = 6; }, false, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    deckOf(c.deck);
    NetFightData r;
    p.InitNetDate(r);
    c.change(r);
    std::string why;
    EXPECT_EQ(p.ApplyNetDate(r, &why), c.taken) << why;
    EXPECT_EQ(deckExps(), c.after);
    for (const CCardCalcData& card : p.m_aCard) EXPECT_EQ(card.GetExtra(), 0);
  }
}

// The money a record may leave: at most 3 tenths of the player's money (never more
// than 9999) and 1000 of duel fees below it, and one won battle's pay above it.
TEST_F(NetFight, TheMoneyARecordMayLeaveEndsExactlyAtTheBounds) {
  struct Case {
    int own, left;
    bool taken;
  };
  const Case cases[] = {
      {5000, 5000 - 1500 - 1000, true},       {5000, 5000 - 1500 - 1001, false},
      {100000, 100000 - 9999 - 1000, true},   {100000, 100000 - 9999 - 1001, false},
      {5000, 5000 + 1966350, true},           {5000, 5000 + 1966351, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + " -> " + std::to_string(c.left));
    p.SetMoney(c.own);
    NetFightData r;
    p.InitNetDate(r);
    r.m_nMoney = c.left;
    EXPECT_EQ(p.ApplyNetDate(r), c.taken);
    EXPECT_EQ(p.GetMoney(), c.taken ? c.left : c.own);
  }
}

// The places after the deck carry card 0 with an empty experience word: they take
// nothing from a card 0 the player owns.
TEST_F(NetFight, EmptyPlacesAfterTheDeckLeaveACardZeroAsItWas) {
  CCardCalcData zero;
  ASSERT_TRUE(zero.SetCard(0, 40));
  p.m_aCard.push_back(zero);
  NetFightData r;
  p.InitNetDate(r);
  ASSERT_EQ(r.m_aCard[29].m_nIndex, 0);
  ASSERT_EQ(r.m_aCard[29].m_dwExp, 0u);
  EXPECT_TRUE(p.ApplyNetDate(r));
  EXPECT_EQ(p.FindCard(0)->GetExp(), 40);
}

TEST_F(NetFight, APeersRecordIsBoundedWhenTheOpponentIsRebuilt) {
  NetFightData r;
  std::memcpy(r.m_szName, "ABCDEFGHIJK", 11);  // no terminator
  r.m_nWork = 9;
  r.m_nWorkLevel = 2;
  r.m_nExp = 40;
  r.m_nCurHP = -5;
  r.m_nMaxHP = 50000;
  r.m_nReputation = -5;
  r.m_nIntelligence = 20000;
  r.m_nMoney = 2000000000;
  r.m_aSkill[0] = {250, 1, 1, 3};  // beyond the skill list
  r.m_aSkill[1] = {3, 1, 1, 2};
  r.m_aSkill[2] = {4, 0, 1, 2};  // not present
  r.m_aCard[0] = {7, {}, (2u << 16) | 300u};
  r.m_aCard[1].m_nIndex = -1;
  r.m_aCard[2].m_nIndex = 1000;
  const std::uint8_t slots[5] = {3, 200, 29, 30, 0};
  std::memcpy(r.m_abySlot, slots, 5);

  CMainNpcData opponent;
  opponent = r;
  EXPECT_EQ(opponent.GetName(), "ABCDEFGHIJK");
  EXPECT_EQ(opponent.GetIndex(), 9);
  EXPECT_EQ(opponent.GetWorkLevel(9), 2);
  EXPECT_EQ(opponent.GetLevel(), 2);
  EXPECT_EQ(opponent.GetMaxHP(), 9999);
  EXPECT_EQ(opponent.GetCurHP(), 0);
  EXPECT_EQ(opponent.GetReputation(), 0);
  EXPECT_EQ(opponent.GetIntelligence(), 9999);
  EXPECT_EQ(opponent.GetMoney(), 9999999);
  EXPECT_EQ(opponent.m_aWorkSkillData[3]->m_byLevel, 2);
  EXPECT_EQ(opponent.m_aWorkSkillData[3]->m_bOwned, 1);
  EXPECT_EQ(opponent.m_aWorkSkillData[4]->m_bOwned, 0);
  // Card 7 and one card 0 for each of the 27 entries after it; -1 and 1000 add nothing.
  ASSERT_EQ(opponent.m_aCard.size(), 28u);
  EXPECT_EQ(opponent.m_aCard[0].GetCardIndex(), 7);
  EXPECT_EQ(opponent.m_aCard[0].GetExp(), 300);
  EXPECT_EQ(opponent.m_aCard[0].GetExtra(), 2);
  EXPECT_EQ(opponent.m_aCard[1].GetCardIndex(), 0);
  EXPECT_EQ(opponent.m_aDeck.size(), 28u);
  EXPECT_EQ(std::vector<int>(opponent.m_anFightSlot, opponent.m_anFightSlot + 5), (std::vector<int>{3, 0, 29, 0, 0}));
  // The player's own game is not touched by the rebuild.
  EXPECT_EQ(g_MainNpc.GetName(), "Hero");
}

}  // namespace
