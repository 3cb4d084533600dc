// The battle's command records: sizes, the offsets of every field, the bytes no
// field covers, name cutting, and readers that refuse records the bytes do not hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/engine/FightCommand.h"
#include "platform/CodePage.h"

namespace {

using battletest::ExpectLayout;
using battletest::Field;
using battletest::FieldCase;

// Each field gets a value of its own, so two fields swapped in Write would show up as wrong bytes.
TEST(FightCommand, AttackActionFieldsAtTheirOffsets) {
  CFightCommand_AttackAction a;
  a.m_nFighter = 1;
  a.m_byCode = FIGHT_ACTION_CARD;
  a.m_byDetail = 31;
  a.m_nOtherHP = -120;
  a.m_nOwnHP = 15;
  a.m_nShieldGain = 40;
  a.m_nMoneyGain = 77;
  a.m_nOtherMoney = -200;
  a.m_nPoison = -9;
  a.m_byCritical = 1;
  a.m_byCapture = 2;
  a.m_byReduced = 3;
  a.m_bySecondHit = 4;
  a.m_byKill = 5;
  a.m_byDrivenOff = 6;
  a.m_byPierce = 7;
  const FightBytes b = a.Write();
  // Each entry is offset, width and expected value. The fields leave gaps: 14 and 15 lie between
  // the detail byte and the first word, and 34 lies between the bytes at 33 and 35.
  ExpectLayout(b, 36, {{0, 2, 36}, {4, 4, 3},    {8, 2, 1},     {12, 1, 2},   {13, 1, 31}, {16, 2, -120},
                       {18, 2, 15}, {20, 2, 40}, {22, 2, 77},   {24, 2, -200}, {26, 2, -9}, {28, 1, 1},
                       {29, 1, 2},  {30, 1, 3},  {31, 1, 4},    {32, 1, 5},   {33, 1, 6},  {35, 1, 7}});
  // Writing the record read back compares every byte at once, so a field that Read left out would
  // differ here.
  CFightCommand_AttackAction back;
  ASSERT_TRUE(back.Read(b.data(), b.size()));
  EXPECT_EQ(back.Write(), b);
}

TEST(FightCommand, SmallRecordsFieldsAtTheirOffsets) {
  // The values are given by position, so a change in the order of the members would move them to
  // other offsets.
  FightAttackEnd end{1, -5, 300, 400, 500, 60, 70, FIGHT_RESULT_ESCAPED};
  ExpectLayout(end.Write(), 28,
               {{0, 2, 28}, {4, 4, 8}, {8, 2, 1}, {12, 2, -5}, {14, 2, 300}, {16, 2, 400}, {18, 2, 500},
                {20, 2, 60}, {22, 2, 70}, {24, 1, 4}});
  // The five-value list goes out as one byte each, at 14 to 18.
  FightBeginAttack begin{0, 0x13, 4, {1, 2, 3, 4, 29}, 25, 1, 0xAB};
  ExpectLayout(begin.Write(), 24,
               {{0, 2, 24}, {4, 4, 2}, {12, 1, 0x13}, {13, 1, 4}, {14, 1, 1}, {15, 1, 2}, {16, 1, 3},
                {17, 1, 4}, {18, 1, 29}, {19, 1, 25}, {20, 1, 1}, {21, 1, 0xAB}});
  FightCardSelect sel{1, 0x05, 55, -3, 2, 9};
  ExpectLayout(sel.Write(), 20,
               {{0, 2, 20}, {4, 4, 7}, {8, 2, 1}, {12, 1, 5}, {14, 2, 55}, {16, 2, -3}, {18, 1, 2}, {19, 1, 9}});
  // 0x12345 does not fit in 16 bits, so the field at 20 has to keep all four of its bytes.
  CFightCommand_AttachAttrib att{1, 0, 37, 1, 0x12345, -1};
  ExpectLayout(att.Write(), 28,
               {{0, 2, 28}, {4, 4, 13}, {8, 2, 1}, {12, 2, 0}, {14, 1, 37}, {16, 4, 1}, {20, 4, 0x12345}, {24, 2, -1}});
  FightBothMV both{{-7, 900}};
  ExpectLayout(both.Write(), 16, {{0, 2, 16}, {4, 4, 9}, {12, 2, -7}, {14, 2, 900}});
}

TEST(FightCommand, ValueRecordsCarryAByteOrAWordAtTwelve) {
  struct Case {
    int type;
    int value;
    std::size_t size;
    int width;
  };
  // A record is a 12-byte header and, if the type has a value, four more bytes, of which the value
  // fills one or two. -300 needs the signed word. Width 0 marks the types that end with the
  // header.
  const Case cases[] = {
      {FIGHTCOMMAND_TYPE_CanAttack, 1, 16, 1},  {FIGHTCOMMAND_TYPE_FireBall, 5, 16, 1},
      {FIGHTCOMMAND_TYPE_PlayCard, 101, 16, 1}, {FIGHTCOMMAND_TYPE_SelectCard, 4, 16, 1},
      {FIGHTCOMMAND_TYPE_BattleMode, 32, 16, 1}, {FIGHTCOMMAND_TYPE_SetCurMV, -300, 16, 2},
      {FIGHTCOMMAND_TYPE_SetMaxMV, 1400, 16, 2}, {FIGHTCOMMAND_TYPE_ActionDone, 0, 12, 0},
      {FIGHTCOMMAND_TYPE_EndWait, 0, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const FightBytes b = FightValueCommand{c.type, 1, c.value}.Write();
    std::vector<FieldCase> fields = {{0, 2, static_cast<long long>(c.size)}, {4, 4, c.type}, {8, 2, 1}};
    if (c.width) fields.push_back({12, c.width, c.value});
    ExpectLayout(b, c.size, fields);
    // Read is not told the type and has to take the value's width from the bytes: -300 read as a
    // single byte would come back as another number.
    FightValueCommand back;
    ASSERT_TRUE(back.Read(b.data(), b.size()));
    EXPECT_EQ(back.m_nValue, c.value);
  }
}

// The base is 620 bytes and an entry 8, so even an empty list gives 620 + 8 = 628. The filler
// entry is not all zero: its second byte is 1.
TEST(FightCommand, OpeningRecordWithoutEntriesStillCarriesOneEntry) {
  FightSetData d;
  d.m_nFighter = 1;
  d.m_nTimeLimit = 60000;
  const FightBytes b = d.Write();
  ASSERT_EQ(b.size(), 628u);
  EXPECT_EQ(Field(b, 612, 1), 0);
  EXPECT_EQ(Field(b, 613, 1), 0);
  EXPECT_EQ(Field(b, 616, 2), -1);
  EXPECT_EQ(Field(b, 608, 4), 60000);
  EXPECT_EQ(Field(b, 620, 1), 0);
  EXPECT_EQ(Field(b, 621, 1), 1);
  EXPECT_EQ(Field(b, 624, 4), 0);
  // The filler entry must not come back as a real one, so the zero counts decide and not the
  // record's size.
  FightSetData back;
  ASSERT_TRUE(back.Read(b.data(), b.size()));
  EXPECT_TRUE(back.m_aEntry.empty());
}

TEST(FightCommand, OpeningRecordEntriesFollowTheBase) {
  FightSetData d;
  d.m_abyEntryCount[0] = 2;
  d.m_abyEntryCount[1] = 1;
  // The list holds the entries of both sides together, and its length matches the counts: 2 + 1 =
  // 3. Entry k starts at 620 + 8k, which makes the size 620 + 24 = 644.
  d.m_aEntry = {{9, 1, 2}, {25, 1, 0x00030009}, {13, 1, 1}};
  const FightBytes b = d.Write();
  ASSERT_EQ(b.size(), 644u);
  const std::vector<FieldCase> entries = {{620, 1, 9},  {621, 1, 1}, {624, 4, 2},          {628, 1, 25},
                                          {629, 1, 1},  {632, 4, 0x00030009}, {636, 1, 13}, {637, 1, 1},
                                          {640, 4, 1}};
  for (const FieldCase& f : entries) EXPECT_EQ(Field(b, f.at, f.width), f.value) << f.at;
  FightSetData back;
  ASSERT_TRUE(back.Read(b.data(), b.size()));
  EXPECT_EQ(back.m_aEntry, d.m_aEntry);
}

// Cards start at 28 and take 8 bytes each. Without cards the room for one stays, 28 + 8 = 36; two
// cards give 28 + 16 = 44.
TEST(FightCommand, UpgradeWithoutCardsIs36BytesWithCountZero) {
  FightUpgrade up;
  up.m_nFighter = 0;
  up.m_wExp = 27;
  up.m_nMoney = -300;
  const FightBytes b = up.Write();
  ExpectLayout(b, 36, {{0, 2, 36}, {4, 4, 5}, {12, 2, 27}, {14, 2, -300}, {16, 2, -1}, {26, 1, 0}});
  up.m_aCard = {{2, 45, 47, 60}, {13, 100, 101, 5}};
  const FightBytes c = up.Write();
  ASSERT_EQ(c.size(), 44u);
  EXPECT_EQ(Field(c, 26, 1), 2);
  EXPECT_EQ(Field(c, 28, 2), 2);
  // A card is four words, so the third word of card 0 is at 28 + 4 and the last word of card 1 at
  // 28 + 8 + 6 = 42.
  EXPECT_EQ(Field(c, 32, 2), 47);
  EXPECT_EQ(Field(c, 42, 2), 5);
  FightUpgrade back;
  ASSERT_TRUE(back.Read(c.data(), c.size()));
  EXPECT_EQ(back.m_aCard, up.m_aCard);
}

// The records are framed by 14 bytes in front and one zero byte behind: 14 + 28 + 1 = 43, and 15
// for an empty batch.
TEST(FightCommand, BatchOfOneRecordIsFifteenBytesMore) {
  const FightBytes end = FightAttackEnd{}.Write();
  const FightBytes batch = WriteFightBatch({end});
  ASSERT_EQ(batch.size(), 43u);
  EXPECT_EQ(Field(batch, 0, 2), 43);
  EXPECT_EQ(Field(batch, 4, 4), 50);
  EXPECT_EQ(Field(batch, 12, 2), 1);
  EXPECT_EQ(FightBytes(batch.begin() + 14, batch.begin() + 42), end);
  EXPECT_EQ(batch[42], 0);
  std::vector<FightBytes> inner;
  ASSERT_TRUE(ReadFightBatch(batch.data(), batch.size(), inner));
  EXPECT_EQ(inner, std::vector<FightBytes>{end});
  EXPECT_EQ(WriteFightBatch({}).size(), 15u);
}

TEST(FightCommand, NamesAreCutTo19BytesWithoutSplittingACharacter) {
  // Code page 936 has two-byte characters; the cut depends on it to know which bytes belong
  // together.
  plat::SetACP(936);
  const std::string han = "\xD3\xC2";  // one double-byte character
  struct Case {
    std::string name;
    std::string sent;
  };
  // In the last case ten characters make 20 bytes. Nine of them fill 18, and the nineteenth byte
  // is given up because half a character may not be sent.
  const Case cases[] = {
      {"Short", "Short"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRS"},
      {std::string(18, 'a') + han, std::string(18, 'a')},          // the character would need bytes 18 and 19
      {std::string(17, 'a') + han + "b", std::string(17, 'a') + han},  // it fits exactly
      {han + han + han + han + han + han + han + han + han + han, han + han + han + han + han + han + han + han + han},
  };
  for (const Case& c : cases) {
    FightSetData d;
    d.m_astrName[1] = c.name;
    const FightBytes b = d.Write();
    const std::string sent(reinterpret_cast<const char*>(b.data() + 34), c.sent.size());
    EXPECT_EQ(sent, c.sent) << c.name;
    // The comparison above looks only at the expected length, so this zero byte is what proves
    // that nothing more of the name was sent.
    EXPECT_EQ(b[34 + c.sent.size()], 0) << c.name;
    FightSetData back;
    ASSERT_TRUE(back.Read(b.data(), b.size()));
    EXPECT_EQ(back.m_astrName[1], c.sent);
  }
}

TEST(FightCommand, ReadersRefuseRecordsTheBytesDoNotHold) {
  const FightBytes end = FightAttackEnd{0, 1, 2, 3, 4, 5, 6, 2}.Write();
  FIGHTCOMMAND h;
  EXPECT_FALSE(ReadFightHeader(end.data(), 11, h));  // no whole header
  EXPECT_FALSE(ReadFightHeader(end.data(), 27, h));  // the size field names more than given
  EXPECT_FALSE(ReadFightHeader(nullptr, 0, h));
  // The buffer keeps its 28 bytes; only the low byte of the size field changes, so that field
  // alone causes the refusal.
  FightBytes small = end;
  small[0] = 20;  // below the type's least size
  EXPECT_FALSE(ReadFightHeader(small.data(), small.size(), h));
  FightBytes unknown = end;
  unknown[4] = 6;  // a type no one writes
  EXPECT_FALSE(ReadFightHeader(unknown.data(), unknown.size(), h));
  CFightCommand_AttackAction action;
  EXPECT_FALSE(action.Read(end.data(), end.size()));  // another type

  FightSetData d;
  // Write does not check the counts against the list, which lets the test build this record.
  d.m_abyEntryCount[0] = 3;
  d.m_aEntry = {{9, 1, 2}};
  FightBytes opening = d.Write();  // counts promise three entries, one is there
  FightSetData back;
  EXPECT_FALSE(back.Read(opening.data(), opening.size()));

  FightUpgrade up;
  FightBytes upgrade = up.Write();
  // Five cards would need 28 + 40 = 68 bytes, and the record has 36.
  upgrade[26] = 5;  // five cards in a record with room for one
  EXPECT_FALSE(FightUpgrade().Read(upgrade.data(), upgrade.size()));

  FightBytes batch = WriteFightBatch({end, end});
  // The list starts with one element so that a failed read that clears or fills it is noticed.
  std::vector<FightBytes> inner{FightBytes{1}};
  batch[12] = 3;  // one more record than the batch holds
  EXPECT_FALSE(ReadFightBatch(batch.data(), batch.size(), inner));
  EXPECT_EQ(inner.size(), 1u);  // untouched
  batch = WriteFightBatch({end});
  // Byte 14 is the low byte of the inner record's size. From there 40 bytes would reach 54, past
  // the batch's 43.
  batch[14] = 40;  // the enclosed record claims more than the batch holds
  EXPECT_FALSE(ReadFightBatch(batch.data(), batch.size(), inner));
}

TEST(FightCommand, ResultsMirrorForTheOtherSide) {
  // Only 2 and 3 swap. Mirroring twice need not give the start back: 4, the escape, becomes 2,
  // which becomes 3.
  const std::pair<int, int> cases[] = {{1, 1}, {2, 3}, {3, 2}, {4, 2}, {11, 1}, {12, 1}, {13, 1}, {0, 1}};
  for (const auto& [r, mirror] : cases) EXPECT_EQ(MirrorFightResult(r), mirror) << r;
}

}  // namespace
