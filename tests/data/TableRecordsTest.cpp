// The editor-file stream, the record layouts with their defaults, the effect path
// and its sampling, and the record-level operations.
#include <gtest/gtest.h>

#include "data/DatStream.h"
#include "data/EffectPath.h"
#include "data/TableRecords.h"
#include "support/DataTestSupport.h"

using datatest::B;
using datatest::Bytes;
using datatest::RecordBytes;

namespace {

// Checks the binary form of the table records from both sides: bytes laid out by hand are read
// into records, and records are written out and compared byte for byte. ReadRecord supplies the
// reading half and hands the stream's failure flag back on request, while RecordBytes supplies the
// writing half. A record that passes through both must give the same bytes again, apart from the
// values the format clears or fills in on the way. The effect path, which several records embed,
// is checked alone as well, along with the names and answers that records derive from their
// fields.
template <class T>
T ReadRecord(const Bytes& bytes, bool* failed = nullptr) {
  T rec;
  CDatInStream in(bytes.data(), bytes.size());
  rec.Read(in);
  if (failed) *failed = in.Failed();
  return rec;
}

// A path without steps still takes eight bytes in a record, the mode 0 and the step count 0, so
// each layout that embeds a path has to include them.
B EmptyPath() { return std::move(B().u32(0).i32(0)); }

}  // namespace

TEST(DatStream, PrimitiveEncodings) {
  CDatOutStream out;
  WriteDatString(out, std::string("ab"));
  WriteDatString(out, static_cast<const char*>(nullptr));
  WriteDatInt(out, -2);
  WriteDatWord(out, 0x01020304u);
  WriteDatFloat(out, 1.5f);
  WriteDatBool(out, true);
  WriteDatBool(out, false);
  WriteDatByte(out, 0xAB);
  // Numbers are little-endian and strings carry a 16-bit length with no terminator. "ab" becomes
  // 2, 0, 'a', 'b', the null pointer becomes the bare length 0, and 1.5f, which is 0x3FC00000,
  // becomes 0, 0, 0xC0, 0x3F. A bool takes one byte, so the eight writes come to 21 bytes.
  EXPECT_EQ(out.Bytes(), (Bytes{2, 0, 'a', 'b', 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0, 0, 0xC0, 0x3F, 1, 0,
                                0xAB}));

  const Bytes in{7, 0, 0, 0, 0x02};
  CDatInStream s(in.data(), in.size());
  int v = 0;
  bool b = false;
  ReadDatInt(s, v);
  ReadDatBool(s, b);
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(b) << "any non-zero byte reads as true";
  EXPECT_FALSE(s.Failed());
}

TEST(DatStream, StringsPastTheLimitOrTheDataNeverOverread) {
  // A string above the buffer keeps the limit and skips the rest, so the next field
  // is read from its place.
  const std::string longText(5000, 'x');
  // The stored length is the full 5000, more than DAT_STRING_LIMIT. If the reader stopped at the
  // limit without moving past the remaining characters, the 42 would be read out of the middle of
  // the text.
  const Bytes data = B().dat(longText).i32(42);
  CDatInStream in(data.data(), data.size());
  std::string s;
  EXPECT_EQ(ReadDatString(in, s), DAT_STRING_LIMIT);
  EXPECT_EQ(s, std::string(DAT_STRING_LIMIT, 'x'));
  int next = 0;
  ReadDatInt(in, next);
  EXPECT_EQ(next, 42);
  EXPECT_FALSE(in.Failed());

  // A text longer than a 16-bit length can say is written cut, length and bytes agreeing.
  CDatOutStream huge;
  // 32767 is the largest signed 16-bit length, 0x7FFF, stored as 0xFF, 0x7F. Writing all 40000
  // characters behind it would shift every later field of the record.
  WriteDatString(huge, std::string(40000, 'y'));
  ASSERT_EQ(huge.Bytes().size(), 2u + 32767u);
  EXPECT_EQ(huge.Bytes()[0], 0xFF);
  EXPECT_EQ(huge.Bytes()[1], 0x7F);

  // The stored text has 12 characters and the buffer 12 bytes, one of which is needed for the
  // terminator. So 11 characters are kept, the final X is dropped, and the returned length counts
  // what was kept.
  char small[12];
  const Bytes version = B().dat("ZR5DataVer1X");
  CDatInStream vin(version.data(), version.size());
  EXPECT_EQ(ReadDatString(vin, small, sizeof small), 11);
  EXPECT_STREQ(small, "ZR5DataVer1");

  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case broken[] = {{"negative length", B().i16(-1).i32(0)},
                         {"length past the data", B().i16(10).u8('a')},
                         {"length cut in half", Bytes{5}},
                         {"nothing", Bytes{}}};
  for (const Case& c : broken) {
    CDatInStream bin(c.bytes.data(), c.bytes.size());
    // The text starts out non-empty to show that a failed read clears the target instead of
    // leaving the previous value in it.
    std::string t = "old";
    EXPECT_EQ(ReadDatString(bin, t), 0) << c.what;
    EXPECT_EQ(t, "") << c.what;
    EXPECT_TRUE(bin.Failed()) << c.what;
  }
}

// Each record written with its constructor defaults gives the layout of its table,
// field by field.
TEST(TableRecords, DefaultRecordsWriteTheirLayoutExactly) {
  // The defaults are part of what is pinned here: a changed constructor value fails this test just
  // as a moved field does. For the card, the nine strings after the three names are three pictures
  // for each of three stages, and the twelve values of 30 are four bonuses for each stage.
  CCardInfor card;
  EXPECT_EQ(RecordBytes(card), B().u8(0).u8(1).datn(2).bytes(EmptyPath()).i32(0).datn(3).datn(9).i32(0).i32(-1)
                                   .i32n(3, 5).i32n(3, 5).f32(1).f32(1).f32(1).f32(1).f32(1).f32(1).i32n(12, 30)
                                   .datn(6).datn(2).get());
  CCardEffectInfor effect;
  // The name and the text of a new effect are placeholder words, not empty strings, and they are
  // written like any other text.
  EXPECT_EQ(RecordBytes(effect), B().i32(0).dat("AA Name").dat("AA Infor").bytes(EmptyPath()).u8(1).i32(0)
                                     .u8(0).i32(0).f32(0).i32(0).u8(0).i32(0).f32(0).i32(0).dat("").get());
  CNpcInfor npc;
  // The twelve zeros in a row are the cleared values, the per-level gains and the bracket bonuses.
  // They share one type and one default, so this check alone would not notice two of them swapped;
  // the test with distinct values covers that.
  EXPECT_EQ(RecordBytes(npc), B().i32(0).i32(0).u8(0).i32(-1).datn(6).datn(3).datn(9).i32n(6, -1).i32n(3, 5)
                                  .i32s({100, 50, 50}).i32n(3, 0).i32n(3, 0).i32n(12, 0).datn(4).datn(2).i32(0)
                                  .datn(3).datn(8).datn(2).i32n(3, 0).get());
  CSpiritInfor spirit;
  // Twelve strings and nothing else: the name, three extras, the text and seven animations.
  EXPECT_EQ(RecordBytes(spirit), B().datn(12).get());
  CUnitInfor unit;
  EXPECT_EQ(RecordBytes(unit), B().dat("DaojuName").i32(0).i32(0).datn(3).datn(2).i32(0).u8(1).i32n(8, 0)
                                   .f32(0).i32(0).i32(0).get());
  CWorkInfor work;
  // The single 0 after the three values of -1 is the length of the byte list. With an empty list
  // no bytes follow it.
  EXPECT_EQ(RecordBytes(work), B().datn(3).i32s({0, -1, -1}).u8(0).dat("").i32n(18, 0).i32n(3, -1).i32(0)
                                   .i32n(3, 1).i32n(3, 1000).dat("").i32s({8, 20}).bytes(EmptyPath()).datn(2)
                                   .get());
  CWorkTypeInfor type;
  EXPECT_EQ(RecordBytes(type), B().datn(2).get());
  CWorkSkillInfor skill;
  EXPECT_EQ(RecordBytes(skill), B().datn(2).i32n(3, 0).bytes(EmptyPath()).dat("").get());
  CWorkTextInfor text;
  EXPECT_EQ(RecordBytes(text), B().datn(2).get());
}

TEST(TableRecords, PopulatedRecordsWriteTheirFieldsInFileOrder) {
  CWorkInfor work;
  work.m_strName = "Smith";
  work.m_nValue1 = 3;
  work.m_bLocked = true;
  work.m_anRequire[1][5] = 77;
  work.m_abyList = {9, 8};
  work.m_anWorkSkill[2] = 4;
  // The requirements are stored row by row with six values to a row, so [1][5] is value 1 * 6 + 5
  // = 11. That puts eleven zeros before the 77 and six after it, 18 in all. The byte list is its
  // count, 2, followed by one byte for each entry.
  Bytes expected = B().dat("Smith").datn(2).i32s({3, -1, -1}).u8(1).dat("").i32n(11, 0).i32(77).i32n(6, 0)
                       .i32s({-1, -1, 4}).i32(2).u8(9).u8(8).i32n(3, 1).i32n(3, 1000).dat("").i32s({8, 20})
                       .bytes(EmptyPath()).datn(2);
  EXPECT_EQ(RecordBytes(work), expected);
  CWorkInfor back = ReadRecord<CWorkInfor>(expected);
  // Comparing the bytes of the record that was read covers every stored field at once, including
  // those that have no check of their own.
  EXPECT_EQ(RecordBytes(back), expected);

  CEffectPath path;
  auto step = std::make_unique<CEffectStep>();
  step->m_nKind = 2;
  step->m_aPoint = {{10, 20}, {-1, 80}};
  step->m_strPicture = "p.tgl";
  step->m_strSecond = "s";
  path.m_dwMode = 1;
  path.m_apStep.push_back(std::move(step));
  CDatOutStream out;
  path.Write(out);
  // A path is its mode and step count, then for each step the kind, the point count, the points as
  // x and y pairs, and the two strings.
  EXPECT_EQ(out.Bytes(), B().u32(1).i32(1).i32(2).i32(2).i32s({10, 20, -1, 80}).dat("p.tgl").dat("s").get());
}

// Records laid out field by field as the editor stores them, every value distinct,
// land in the members the card, monster and bag rules read (fields that share a
// default would otherwise trade places unnoticed), and write back the same bytes.
TEST(TableRecords, FileFieldsLandInTheMembersTheRulesRead) {
  const Bytes card = B().u8(1).u8(0).dat("x1").dat("x2").bytes(EmptyPath()).i32(3).dat("n0").dat("n1").dat("n2")
                         .dat("p00").dat("p01").dat("p02").dat("p10").dat("p11").dat("p12").dat("p20").dat("p21")
                         .dat("p22").i32(2).i32(4).i32s({11, 12, 13}).i32s({21, 22, 23}).f32(1.5f).f32(2.5f)
                         .f32(3.5f).f32(4.5f).f32(5.5f).f32(6.5f).i32s({31, 32, 33, 34, 41, 42, 43, 44, 51, 52, 53, 54})
                         .dat("t0a").dat("t0b").dat("t1a").dat("t1b").dat("t2a").dat("t2b").dat("x3").dat("x4");
  // Starting from true means that the check for false also proves that ReadRecord stored a result.
  bool failed = true;
  CCardInfor c = ReadRecord<CCardInfor>(card, &failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(c.m_bFlag1);
  EXPECT_FALSE(c.m_bFlag2);
  EXPECT_EQ(c.m_nNumber, 3);
  EXPECT_EQ(c.m_astrPicture[1][2], "p12");
  EXPECT_EQ(c.m_nKind, 2);
  EXPECT_EQ(c.m_nEffectIndex, 4);
  EXPECT_EQ(c.m_anDefenceBase[0], 11);
  EXPECT_EQ(c.m_anAttackBase[2], 23);
  EXPECT_EQ(c.m_afDefenceGrowth[0], 1.5f);
  EXPECT_EQ(c.m_afAttackGrowth[0], 4.5f);
  // Within a stage the attack and defence bonuses alternate, first the pair for 30 and then the
  // pair for 60. Stage 0 holds 31 to 34 in that order, and stage 2 ends with 54.
  EXPECT_EQ(c.m_anBonus[0][CCardInfor::BONUS_ATTACK30], 31);
  EXPECT_EQ(c.m_anBonus[0][CCardInfor::BONUS_DEFENCE30], 32);
  EXPECT_EQ(c.m_anBonus[0][CCardInfor::BONUS_ATTACK60], 33);
  EXPECT_EQ(c.m_anBonus[0][CCardInfor::BONUS_DEFENCE60], 34);
  EXPECT_EQ(c.m_anBonus[2][CCardInfor::BONUS_DEFENCE60], 54);
  EXPECT_EQ(c.m_astrText[1][1], "t1b");
  EXPECT_EQ(c.m_strExtra4, "x4");
  EXPECT_EQ(RecordBytes(c), card);

  // Field 13's pairs: (cleared, attack/level), (cleared, defence/level), (cleared,
  // HP/level), then the attack, defence and HP bonuses of brackets 1 and 2.
  const auto npcBytes = [](int cleared) {
    // The argument fills the three cleared places and leaves the other bytes alone, so the same
    // layout serves as input with 9 in them and as expected output with 0.
    return B().i32(6).i32(1).u8(1).i32(7).dat("b0").dat("b1").dat("b2").dat("q0").dat("q1").dat("q2").datn(3, "e")
        .dat("f0s").dat("f0a").dat("f0d").dat("f1s").dat("f1a").dat("f1d").dat("f2s").dat("f2a").dat("f2d")
        .i32s({101, 102, 111, 112, 121, 122}).i32s({5, 6, 7}).i32s({300, 40, 30}).i32s({1, 2, 3}).i32s({4, 5, 6})
        .i32s({cleared, 2, cleared, 3, cleared, 10, 5, 9, 4, 8, 50, 70}).dat("m0").dat("m1").dat("m2").dat("m3")
        .datn(2, "y").i32(77).datn(3, "z").dat("w0").dat("w1").dat("w2").dat("w3").dat("w4").dat("w5").dat("w6")
        .dat("w7").datn(2).i32s({91, 92, 93}).get();
  };
  CNpcInfor n = ReadRecord<CNpcInfor>(npcBytes(9), &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(n.m_nType, 1);
  EXPECT_EQ(n.m_nCardIndex, 7);
  EXPECT_EQ(n.m_astrName[2], "b2");
  EXPECT_EQ(n.m_astrPicture[0], "q0");
  // The nine animation strings are grouped by bracket, each with stand, attack and defence in that
  // order, so f1s is the stand animation of bracket 1.
  EXPECT_EQ(n.m_astrAnim[1][CNpcInfor::ANIM_STAND], "f1s");
  EXPECT_EQ(n.m_astrAnim[2][CNpcInfor::ANIM_DEFENCE], "f2d");
  // The six values are pairs, one for each bracket: 101 and 102, then 111 and 112, then 121 and
  // 122.
  EXPECT_EQ(n.m_anBracketValue[1][1], 112);
  EXPECT_EQ(n.m_anMaxMV[2], 7);
  // The three base values are stored as HP, attack, defence, while the bonuses further on come as
  // attack, defence, HP. Exchanging one order for the other would still read without an error.
  EXPECT_EQ(n.m_nHPBase, 300);
  EXPECT_EQ(n.m_nAttackBase, 40);
  EXPECT_EQ(n.m_nDefenceBase, 30);
  EXPECT_EQ(n.m_nAttackPerLevel, 2);
  EXPECT_EQ(n.m_nDefencePerLevel, 3);
  EXPECT_EQ(n.m_nHPPerLevel, 10);
  EXPECT_EQ(n.m_nAttackBonus1, 5);
  EXPECT_EQ(n.m_nAttackBonus2, 9);
  EXPECT_EQ(n.m_nDefenceBonus1, 4);
  EXPECT_EQ(n.m_nDefenceBonus2, 8);
  EXPECT_EQ(n.m_nHPBonus1, 50);
  EXPECT_EQ(n.m_nHPBonus2, 70);
  EXPECT_EQ(n.m_nValue, 77);
  EXPECT_EQ(n.m_astrWalk[5], "w5");
  EXPECT_EQ(n.m_anValue3[2], 93);
  EXPECT_EQ(RecordBytes(n), npcBytes(0)) << "the cleared values are written as 0";

  const Bytes unit = B().dat("U").i32(3).i32(250).dat("a").dat("b").dat("c").dat("T1").dat("T2").i32(17).u8(0)
                         .i32s({1, 2, 3, 4, 5, 6, 7, 8}).f32(0.25f).i32(18).i32(19);
  CUnitInfor u = ReadRecord<CUnitInfor>(unit, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(u.m_nKind, 3);
  EXPECT_EQ(u.m_nPrice, 250);
  EXPECT_EQ(u.m_strText1, "T1");
  EXPECT_EQ(u.m_nValue3, 17);
  EXPECT_FALSE(u.m_bFlag);
  EXPECT_EQ(u.m_anValue[7], 8);
  EXPECT_EQ(u.m_nValue4, 18);
  EXPECT_EQ(u.m_nValue5, 19);
  EXPECT_EQ(RecordBytes(u), unit);
}

// Records whose fields share a type (the two effect groups, a name and a text, a
// name and a folder) laid out by hand with distinct values: each field lands in
// its own member and is written back in its place.
TEST(TableRecords, SameTypedFieldsLandInTheirOwnMembers) {
  bool failed = true;
  const Bytes effect = B().i32(1).dat("Fire").dat("Burns the foe").bytes(EmptyPath()).u8(0).i32(2)
                           .u8(1).i32(3).f32(1.25f).i32(4)   // first group
                           .u8(0).i32(5).f32(2.5f).i32(6)    // second group
                           .dat("extra");
  CCardEffectInfor e = ReadRecord<CCardEffectInfor>(effect, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(e.m_nNumber, 1);
  EXPECT_EQ(e.m_strName, "Fire");
  EXPECT_EQ(e.m_strText, "Burns the foe");
  EXPECT_FALSE(e.m_bFlag);
  EXPECT_EQ(e.m_nValue, 2);
  EXPECT_TRUE(e.m_bGroup1);
  EXPECT_EQ(e.m_nGroup1Value1, 3);
  EXPECT_EQ(e.m_fGroup1Factor, 1.25f);
  EXPECT_EQ(e.m_nGroup1Value2, 4);
  EXPECT_FALSE(e.m_bGroup2);
  EXPECT_EQ(e.m_nGroup2Value1, 5);
  EXPECT_EQ(e.m_fGroup2Factor, 2.5f);
  EXPECT_EQ(e.m_nGroup2Value2, 6);
  EXPECT_EQ(e.m_strExtra, "extra");
  EXPECT_EQ(RecordBytes(e), effect);

  const Bytes spirit = B().dat("Imp").dat("x1").dat("x2").dat("x3").dat("A mischievous spirit").dat("a1").dat("a2")
                           .dat("a3").dat("a4").dat("a5").dat("a6").dat("a7");
  CSpiritInfor sp = ReadRecord<CSpiritInfor>(spirit, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(sp.m_strName, "Imp");
  EXPECT_EQ(sp.m_astrExtra[2], "x3");
  EXPECT_EQ(sp.m_strText, "A mischievous spirit");
  EXPECT_EQ(sp.m_astrAnim[0], "a1");
  EXPECT_EQ(sp.m_astrAnim[6], "a7");
  EXPECT_EQ(RecordBytes(sp), spirit);

  const Bytes skill = B().dat("Haggling").dat("Cheaper buys").i32s({7, 8, 9}).bytes(EmptyPath()).dat("k");
  CWorkSkillInfor sk = ReadRecord<CWorkSkillInfor>(skill, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(sk.m_strName, "Haggling");
  EXPECT_EQ(sk.m_strText, "Cheaper buys");
  EXPECT_EQ(std::vector<int>(sk.m_anValue, sk.m_anValue + 3), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(sk.m_strExtra, "k");
  EXPECT_EQ(RecordBytes(sk), skill);

  const Bytes type = B().dat("Cook").dat("Data\\Work\\chef");
  CWorkTypeInfor t = ReadRecord<CWorkTypeInfor>(type, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(t.m_strName, "Cook");
  EXPECT_EQ(t.m_strFolder, "Data\\Work\\chef");
  // The animation name is not in the bytes, which hold just the two strings. Reading the record
  // derives it from the folder's last part, chef.
  EXPECT_EQ(t.m_strAnimation, "Data\\Work\\chef\\JOB1\\zschef010000.flk") << "the names come from the folder";
  EXPECT_EQ(RecordBytes(t), type);
}

TEST(TableRecords, CardReadFallsBackToStageZeroNamesAndBonuses) {
  CCardInfor src;
  src.m_astrName[0] = "Blade";
  src.m_astrName[2] = "Great Blade";
  src.m_anBonus[0][CCardInfor::BONUS_ATTACK30] = 12;
  // A 0 in a later stage counts as not set, and reading replaces it with the value of stage 0.
  src.m_anBonus[2][CCardInfor::BONUS_ATTACK30] = 0;
  src.m_anBonus[1][CCardInfor::BONUS_DEFENCE60] = 0;
  src.m_anBonus[0][CCardInfor::BONUS_DEFENCE60] = 44;
  const CCardInfor card = ReadRecord<CCardInfor>(RecordBytes(src));
  EXPECT_EQ(card.m_astrName[1], "Blade");
  EXPECT_EQ(card.m_astrName[2], "Great Blade");
  EXPECT_EQ(card.m_anBonus[2][CCardInfor::BONUS_ATTACK30], 12);
  EXPECT_EQ(card.m_anBonus[1][CCardInfor::BONUS_DEFENCE60], 44);
  // The untouched default of 30 is not 0, so it stays even though stage 0 holds 12 for the same
  // bonus.
  EXPECT_EQ(card.m_anBonus[1][CCardInfor::BONUS_ATTACK30], 30);
}

TEST(TableRecords, CopiesAreDeep) {
  CCardInfor a;
  auto step = std::make_unique<CEffectStep>();
  step->m_strPicture = "one";
  a.m_EffectPath.m_apStep.push_back(std::move(step));
  CCardInfor b = a;
  // The steps are held through pointers, so copying a path has to create new steps. With shared
  // ones, this change to b would show up in a.
  b.m_EffectPath.m_apStep[0]->m_strPicture = "two";
  EXPECT_EQ(a.m_EffectPath.GetPicture(0), "one");
  CCardEffectInfor e;
  e.m_EffectPath = a.m_EffectPath;
  CCardEffectInfor f;
  f = e;
  EXPECT_NE(f.m_EffectPath.m_apStep[0].get(), e.m_EffectPath.m_apStep[0].get());
  EXPECT_EQ(RecordBytes(f), RecordBytes(e));
}

TEST(EffectPath, ReadingResizesStepsAndResetsUnknownModes) {
  CEffectPath path;
  // The path starts with more steps than the data describes, so old1 and old2 must disappear and
  // the step that stays must lose its old picture.
  for (int i = 0; i < 3; ++i) {
    path.m_apStep.push_back(std::make_unique<CEffectStep>());
    path.m_apStep.back()->m_strPicture = "old" + std::to_string(i);
  }
  const Bytes data = B().u32(7).i32(1).i32(4).i32(0).dat("new").dat("");
  CDatInStream in(data.data(), data.size());
  path.Read(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(path.m_dwMode, 0u) << "mode 7 reads as 0";
  ASSERT_EQ(path.GetStepCount(), 1);
  EXPECT_EQ(path.GetFirstPicture(), "new");
  // The step was stored with no points, and asking for its first point gives zero instead of
  // reading outside an empty list.
  EXPECT_EQ(path.GetFirstPoint(0).x, 0);

  // Counts the data cannot hold fail the read before anything is allocated.
  for (const Bytes& bad : {Bytes(B().u32(0).i32(0x7FFFFFFF)), Bytes(B().u32(0).i32(-1)),
                           Bytes(B().u32(0).i32(1).i32(1).i32(0x10000000))}) {
    // The third case passes the step count and fails on its points: 0x10000000 points of eight
    // bytes each would need 0x80000000 bytes, far more than the data holds.
    CEffectPath p;
    CDatInStream bin(bad.data(), bad.size());
    p.Read(bin);
    EXPECT_TRUE(bin.Failed());
  }
}

TEST(EffectPath, SamplingByStepKind) {
  struct Case {
    int kind;
    std::vector<POINT> points;
    int t, total;
    POINT expected;
  };
  const std::vector<POINT> line{{10, 20}, {110, 80}};
  const std::vector<POINT> three{{1, 2}, {3, 4}, {5, 6}};
  // Kind 1 moves x alone, so a quarter of the way is 10 + 100 / 4 = 35 with y still 20. Kind 2
  // moves y alone, 20 + 60 / 4 = 35. Kind 4 goes one point further with each unit of t and starts
  // again after the last, so with three points t = 3 is back at the first, and a negative t gives
  // the first too. Kind 3 stays at its first point.
  const Case cases[] = {
      {1, line, 1, 4, {35, 20}},   {2, line, 1, 4, {10, 35}},  {1, line, 4, 4, {110, 20}},
      {1, {{0, 0}, {-10, 0}}, 1, 3, {-3, 0}},  // truncates toward zero
      {4, three, 1, 9, {3, 4}},    {4, three, 3, 9, {1, 2}},   {4, three, -1, 9, {1, 2}},
      {3, line, 2, 4, {10, 20}},   {0, {}, 1, 4, {0, 0}},      {1, {{7, 7}}, 1, 4, {7, 7}},
      {1, line, 1, 0, {10, 20}},  // no time span: stays at its first point
  };
  for (const Case& c : cases) {
    CEffectStep step;
    step.m_nKind = c.kind;
    step.m_aPoint = c.points;
    const POINT p = step.GetPoint(c.t, c.total);
    EXPECT_EQ(p.x, c.expected.x) << "kind " << c.kind << " t " << c.t;
    EXPECT_EQ(p.y, c.expected.y) << "kind " << c.kind << " t " << c.t;
  }

  CEffectPath path;
  // With no steps, every index is out of range, and the getters answer with zero or an empty
  // string.
  EXPECT_EQ(path.GetPoint(0, 1, 4).x, 0);
  EXPECT_EQ(path.GetFirstPicture(), "");
  EXPECT_EQ(path.GetSecondString(-1), "");
}

TEST(TableRecords, NpcLinesSplitIntoFiveAndKeepTheRest) {
  CNpcInfor npc;
  npc.m_astrMultiText[0] = "a\r\nb\r\n";
  npc.m_astrMultiText[1] = "1\r\n2\r\n3\r\n4\r\n5\r\n6";
  npc.m_astrMultiText[2] = "tail only";
  npc.m_astrMultiText[3] = "";
  const Bytes bytes = RecordBytes(npc);
  CNpcInfor read;
  // The old text makes untouched lines visible: reading writes only the lines it finds and does
  // not blank the others.
  for (auto& l : read.m_astrLine) l = "old";
  CDatInStream in(bytes.data(), bytes.size());
  read.Read(in);
  const std::vector<std::string> expected = {"a",   "b",   "old", "old", "old", "1",   "2",   "3",   "4",   "5",
                                             "tail only",  "old", "old", "old", "old",
                                             "old", "old", "old", "old", "old"};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(read.m_astrLine[i], expected[static_cast<std::size_t>(i)]) << i;

}

TEST(TableRecords, NpcClearedValuesAndAnimationFolders) {
  CNpcInfor npc;
  npc.m_nCleared1 = 5;
  npc.m_nCleared3 = 6;
  npc.m_nAttackPerLevel = 3;
  // Writing changes the record itself, so a caller cannot count on these two values after saving.
  CNpcInfor read = ReadRecord<CNpcInfor>(RecordBytes(npc));
  EXPECT_EQ(npc.m_nCleared1, 0) << "the writer clears them too";
  EXPECT_EQ(read.m_nCleared3, 0);
  EXPECT_EQ(read.m_nAttackPerLevel, 3);

  // Bracket 5 does not exist, and the names go into bracket 0 instead. The empty string checked in
  // bracket 1 shows that just one bracket is filled.
  read.SetAnimFolder("Data\\guishou\\x", 5);
  const char* files[] = {"\\stand.tgl", "\\at01.tgl", "\\denf.tgl", "\\at02.tgl", "\\move.tgl"};
  for (int a = 0; a < 5; ++a) EXPECT_EQ(read.m_astrAnim[0][a], std::string("Data\\guishou\\x") + files[a]);
  EXPECT_EQ(read.m_astrAnim[1][0], "");
  read.SetAnimFolder("F", 2);
  EXPECT_EQ(read.m_astrAnim[2][4], "F\\move.tgl");
}

TEST(TableRecords, WorkTypeFileNamesFromItsFolder) {
  struct Case {
    const char* folder;
    const char* yd0;
    const char* animation;
    const char* head2;
  };
  // The last part of the folder goes into the file names, so cook gives zscook010000.flk. A
  // closing backslash is neither doubled nor taken for an empty last part, and a folder without a
  // backslash is used whole.
  const Case cases[] = {
      {"Data\\Work\\cook", "Data\\Work\\cook\\YDWXB.tgl", "Data\\Work\\cook\\JOB1\\zscook010000.flk",
       "Data\\Work\\cook\\z-tou\\z-txcook01.bmp"},
      {"Data\\Work\\cook\\", "Data\\Work\\cook\\YDWXB.tgl", "Data\\Work\\cook\\JOB1\\zscook010000.flk",
       "Data\\Work\\cook\\z-tou\\z-txcook01.bmp"},
      {"plain", "plain\\YDWXB.tgl", "plain\\JOB1\\zsplain010000.flk", "plain\\z-tou\\z-txplain01.bmp"},
  };
  for (const Case& c : cases) {
    CWorkTypeInfor src;
    src.m_strFolder = c.folder;
    // Only the folder is stored, so the names checked below must have been built during the read.
    const CWorkTypeInfor t = ReadRecord<CWorkTypeInfor>(RecordBytes(src));
    EXPECT_EQ(t.m_astrYD[0], c.yd0);
    EXPECT_EQ(t.m_strAnimation, c.animation);
    EXPECT_EQ(t.m_strHead2, c.head2);
    EXPECT_EQ(t.m_strHead, t.m_strHeadCopy);
  }
  CWorkTypeInfor t;
  t.m_strFolder = "W";
  // After the folder is set by hand nothing has built the names yet, so the call is needed before
  // they are used.
  t.BuildFileNames();
  EXPECT_EQ(t.m_astrDT[3], "W\\DTRXN.tgl");
  EXPECT_EQ(t.m_astrTY[5], "W\\TY3XN.tgl");
  EXPECT_EQ(t.m_astrYD[9], "W\\YDRN.tgl");
  EXPECT_EQ(t.m_astrZD[3], "W\\ZD2.tgl");
  EXPECT_EQ(t.m_astrNum[4], "W\\5.tgl");
  EXPECT_EQ(t.m_strHead, "W\\J-tou\\z-txW01.bmp");
}

TEST(TableRecords, ShopCards) {
  CCardInfor card;
  // These numbers lie just outside the accepted ones: 0 and 4 around 1 to 3, 5 and 9 around 6 to
  // 8, 11 and 34 around 12 to 33. A bound moved by one fails here or in the loop below.
  for (int n : {0, 4, 5, 9, 10, 11, 34, -1}) {
    card.m_nNumber = n;
    EXPECT_FALSE(card.IsShopCard()) << n;
  }
  for (int n : {1, 3, 6, 8, 12, 20, 33}) {
    card.m_nNumber = n;
    EXPECT_TRUE(card.IsShopCard()) << n;
  }
}
