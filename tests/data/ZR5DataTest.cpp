// The table set: loading and writing the five editor data files, the fix-ups, the
// lookups, and what damaged files leave behind.
#include <gtest/gtest.h>

#include "support/DataTestSupport.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"

using datatest::B;
using datatest::Bytes;
using datatest::RecordBytes;
using datatest::ScratchDir;

namespace {

// LoadAll reads the files in this order, which puts the work types in place before the NPC records
// arrive. The damage test walks the same list, so a file added here is loaded and cut there too.
constexpr CZR5Data::DataFile kFiles[] = {CZR5Data::FILE_WORK, CZR5Data::FILE_CARD, CZR5Data::FILE_UINT,
                                         CZR5Data::FILE_SPIRIT, CZR5Data::FILE_NPC};

// The stored fields of every table, as the records' writers give them.
template <class T>
std::vector<Bytes> TableBytes(CRecordTable<T>& table) {
  std::vector<Bytes> v;
  for (auto& rec : table) v.push_back(RecordBytes(*rec));
  return v;
}

// Comparing two snapshots compares the serialized bytes of each record in turn, so a difference in
// record count, order or any written field shows. A field the record writers leave out can't show
// here and has to be checked by itself.
struct Snapshot {
  std::vector<std::vector<Bytes>> tables;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(CZR5Data& d) {
  return {{TableBytes(d.m_apCardEffect), TableBytes(d.m_apCardInfor), TableBytes(d.m_apNpcInfor),
           TableBytes(d.m_apSpirit), TableBytes(d.m_apUint), TableBytes(d.m_apWorkText), TableBytes(d.m_apWork),
           TableBytes(d.m_apWorkType), TableBytes(d.m_apWorkSkill)}};
}

// A table set loaded from the fixture's files (Work first: the NPC fix-ups need it).
void LoadAll(CZR5Data& into, CZR5Data& from) {
  // A failed ASSERT ends only this helper, not the test that called it. The test then goes on with
  // whatever was loaded up to that point.
  for (auto f : kFiles) ASSERT_TRUE(into.ReadDataFile(f, fixtures::DatFileBytes(from, f), "mem"));
}

}  // namespace

// The saved state already has the fix-ups applied, and loading it applies them a second time.
// Equal snapshots therefore also show that running the fix-ups on their own results changes
// nothing.
TEST(ZR5Data, EveryFileRoundTripsWithItsFixUpsAsStoredValues) {
  ScratchDir dir;
  CZR5Data src;
  fixtures::FillTables(src);
  // Load once to apply the fix-ups, write that state to disk, load it into a new set.
  CZR5Data first;
  LoadAll(first, src);
  ASSERT_TRUE(first.SaveWorkData("Work.dat"));
  ASSERT_TRUE(first.SaveCardData("Card.dat"));
  ASSERT_TRUE(first.SaveUintData("DaoJu.dat"));
  ASSERT_TRUE(first.SaveSpiritData("Spirit.dat"));
  ASSERT_TRUE(first.SaveNpcData("NPC.dat"));
  CZR5Data second;
  ASSERT_TRUE(second.LoadWorkData("Work.dat"));
  ASSERT_TRUE(second.LoadCardData("Card.dat"));
  ASSERT_TRUE(second.LoadUintData("DaoJu.dat"));
  ASSERT_TRUE(second.LoadSpiritData("Spirit.dat"));
  ASSERT_TRUE(second.LoadNpcData("NPC.dat"));
  // The comparison is with first and not with src, because src was filled directly and never went
  // through the fix-ups.
  EXPECT_TRUE(Snap(first) == Snap(second));
  EXPECT_EQ(second.m_apCardInfor.size(), 40u);
  EXPECT_EQ(second.m_apWorkType[3]->m_astrYD[0], src.m_apWorkType[3]->m_astrYD[0]);
  // Fields that only live in memory come back too.
  EXPECT_EQ(second.m_apNpcInfor[14]->m_astrAnim[1][CNpcInfor::ANIM_MOVE], "Data\\guishou\\yecha2\\move.tgl");
  EXPECT_EQ(second.m_apNpcInfor[5]->m_astrLine[1], first.m_apNpcInfor[5]->m_astrLine[1]);
  EXPECT_FALSE(second.LoadCardData("missing.dat"));
}

// Pins the layout byte for byte, which a round trip can't do: a writer and reader that changed
// together would still agree with each other. Empty tables still write their zero count, so the
// single text record stands behind three zeros and its own count of 1.
TEST(ZR5Data, ExactBytesOfASmallFile) {
  CZR5Data data;
  auto text = std::make_unique<CWorkTextInfor>();
  text->m_strText1 = "hi";
  data.m_apWorkText.push_back(std::move(text));
  EXPECT_EQ(data.WriteDataFile(CZR5Data::FILE_WORK),
            B().dat("ZR5DataVer1").i32(0).i32(0).i32(0).i32(1).dat("hi").dat("").get());
  CZR5Data spirits;
  EXPECT_EQ(spirits.WriteDataFile(CZR5Data::FILE_SPIRIT), B().dat("ZR5DataVer1").i32(0).get());
}

TEST(ZR5Data, NumbersArePositionsAndLoadingAgainReplaces) {
  CZR5Data src;
  fixtures::FillTables(src);
  // These two values must not survive loading. The number is replaced by the record's position, so
  // card 0 comes back as 0 and not 7.
  src.m_apCardInfor[0]->m_nNumber = 7;
  src.m_apCardInfor[0]->m_bFlag1 = true;
  CZR5Data data;
  ASSERT_TRUE(data.ReadDataFile(CZR5Data::FILE_CARD, fixtures::DatFileBytes(src, CZR5Data::FILE_CARD), "a"));
  EXPECT_EQ(data.m_apCardInfor[0]->m_nNumber, 0);
  EXPECT_FALSE(data.m_apCardInfor[0]->m_bFlag1) << "the reader clears the first flag";
  EXPECT_EQ(data.m_apCardEffect[3]->m_nNumber, 3);

  // The second file is smaller on purpose: records left over from the first load would show as a
  // size above 20 cards or 2 effects. The marked name on card 19, the last one, proves that the
  // contents were replaced as well as the size.
  CZR5Data smaller;
  fixtures::GameTableSizes sizes;
  sizes.cards = 20;
  sizes.cardEffects = 2;
  fixtures::FillTables(smaller, sizes);
  smaller.m_apCardInfor[19]->m_astrName[0] = "second file";
  ASSERT_TRUE(data.ReadDataFile(CZR5Data::FILE_CARD, fixtures::DatFileBytes(smaller, CZR5Data::FILE_CARD), "b"));
  ASSERT_EQ(data.m_apCardInfor.size(), 20u);
  EXPECT_EQ(data.m_apCardInfor[19]->m_astrName[0], "second file");
  EXPECT_EQ(data.m_apCardInfor[19]->m_nNumber, 19);
  EXPECT_EQ(data.m_apCardEffect.size(), 2u);
}

TEST(ZR5Data, ZeroOrNegativeCountsKeepTheirTables) {
  CZR5Data src;
  fixtures::FillTables(src);
  CZR5Data data;
  LoadAll(data, src);
  const Snapshot before = Snap(data);
  // One zero for each of the four tables in the work file. A count of zero or below is valid
  // input, so the read returns true and the old records stay; such a file can't be used to empty a
  // table.
  EXPECT_TRUE(data.ReadDataFile(CZR5Data::FILE_WORK, B().dat("ZR5DataVer1").i32s({0, 0, 0, 0}).get(), "zero"));
  EXPECT_TRUE(data.ReadDataFile(CZR5Data::FILE_CARD, B().dat("ZR5DataVer1").i32(-5).i32(0).get(), "neg"));
  EXPECT_TRUE(Snap(data) == before);

  // A skipped table does not stop the next one from loading.
  const Bytes oneEffect = B().dat("ZR5DataVer1").i32(0).i32(1).i32(9).dat("E").dat("T").u32(0).i32(0).u8(1)
                              .i32(0).u8(0).i32(0).f32(0).i32(0).u8(0).i32(0).f32(0).i32(0).dat("");
  // The card count of 0 leaves the cards alone, while the effect count of 1 replaces the whole
  // effect table with this one record.
  EXPECT_TRUE(data.ReadDataFile(CZR5Data::FILE_CARD, oneEffect, "one"));
  EXPECT_EQ(data.m_apCardInfor.size(), src.m_apCardInfor.size());
  ASSERT_EQ(data.m_apCardEffect.size(), 1u);
  EXPECT_EQ(data.m_apCardEffect[0]->m_strName, "E");
}

TEST(ZR5Data, OtherVersionTextsChangeNothing) {
  CZR5Data src;
  fixtures::FillTables(src);
  CZR5Data data;
  LoadAll(data, src);
  const Snapshot before = Snap(data);
  // The version has to match exactly: a shorter text, different letter case and a longer text that
  // merely starts with the right one are all refused.
  for (const char* version : {"ZR5DataVer2", "ZR5Data", "", "zr5dataver1", "ZR5DataVer10"}) {
    // A complete spirit record follows each version, so the refusal can only come from the version
    // text.
    const Bytes bytes = B().dat(version).i32(1).bytes(datatest::RecordBytes(*src.m_apSpirit[0]));
    EXPECT_FALSE(data.ReadDataFile(CZR5Data::FILE_SPIRIT, bytes, "v")) << version;
  }
  EXPECT_TRUE(Snap(data) == before);
}

// Damaged files fail whole: a run-log line, false, and every table as it was.
TEST(ZR5Data, DamagedFilesFailWholeAndLeaveTheTables) {
  ScratchDir dir;
  CZR5Data src;
  fixtures::FillTables(src);
  CZR5Data data;
  LoadAll(data, src);
  // One snapshot serves all the cuts and cases below. They run against the same set, so a table
  // changed by any of them and not put back fails the comparison at the end.
  const Snapshot before = Snap(data);

  for (auto file : kFiles) {
    const Bytes good = fixtures::DatFileBytes(src, file);
    // Every cut inside the tables (the version alone is a mismatch, not damage).
    for (std::size_t len = 13; len < good.size(); len += 1 + len / 50) {
      const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len));
      ASSERT_FALSE(data.ReadDataFile(file, cut, "cut")) << "file " << file << " cut at " << len;
    }
  }
  struct Case {
    const char* what;
    CZR5Data::DataFile file;
    Bytes bytes;
  };
  // Each case puts one bad length or count where the reader will reach it. In the point case two
  // zero counts skip the first two work tables, so the bad number sits in a record of the third.
  // The lengths are either negative or far larger than the bytes behind them.
  const Case cases[] = {
      {"huge count", CZR5Data::FILE_SPIRIT, B().dat("ZR5DataVer1").i32(0x7FFFFFFF).datn(12)},
      {"negative string length", CZR5Data::FILE_SPIRIT, B().dat("ZR5DataVer1").i32(1).i16(-3).datn(11)},
      {"string past the data", CZR5Data::FILE_SPIRIT, B().dat("ZR5DataVer1").i32(1).datn(11).i16(400).u8('x')},
      {"huge point count", CZR5Data::FILE_WORK,
       B().dat("ZR5DataVer1").i32(0).i32(0).i32(1).datn(2).i32n(3, 0).u32(0).i32(1).i32(1).i32(0x3FFFFFFF)},
      {"huge byte list", CZR5Data::FILE_WORK,
       B().dat("ZR5DataVer1").i32(1).datn(3).i32n(3, 0).u8(0).dat("").i32n(21, 0).i32(0x40000000)},
      {"negative byte list", CZR5Data::FILE_WORK,
       B().dat("ZR5DataVer1").i32(1).datn(3).i32n(3, 0).u8(0).dat("").i32n(21, 0).i32(-2)},
  };
  for (const Case& c : cases) EXPECT_FALSE(data.ReadDataFile(c.file, c.bytes, c.what)) << c.what;
  EXPECT_TRUE(Snap(data) == before);
  // The label passed as the last argument of ReadDataFile appears in the log line, which is how a
  // damaged file can be told from the others.
  EXPECT_NE(dir.Log().find("CZR5Data::LoadSpiritData(huge count)::data is damaged, return false"),
            std::string::npos)
      << dir.Log();
}

TEST(ZR5Data, CardFixUpsGiveTheLastSixteenCardsFixedPictures) {
  CZR5Data src;
  fixtures::FillTables(src);  // 40 cards
  // Card 30 lies inside the range that gets pictures but has no step to hold one. The loop below
  // shows that its picture is skipped, not handed on: card 31 still gets entry 7.
  src.m_apCardInfor[30]->m_EffectPath = CEffectPath();
  CZR5Data data;
  ASSERT_TRUE(data.ReadDataFile(CZR5Data::FILE_CARD, fixtures::DatFileBytes(src, CZR5Data::FILE_CARD), "c"));
  // With 40 cards the last sixteen are 24 to 39, so card 23 is the nearest one that must keep its
  // own picture.
  EXPECT_EQ(data.m_apCardInfor[23]->m_EffectPath.GetFirstPicture(),
            src.m_apCardInfor[23]->m_EffectPath.GetFirstPicture());
  EXPECT_EQ(data.m_apCardInfor[24]->m_EffectPath.GetFirstPicture(), "data\\trw\\Fight\\wqtx\\wqsp.tgl");
  EXPECT_EQ(data.m_apCardInfor[39]->m_EffectPath.GetFirstPicture(), "data\\trw\\Fight\\wqtx\\wqsh.tgl");
  EXPECT_EQ(data.m_apCardInfor[30]->m_EffectPath.GetStepCount(), 0) << "a card without steps is left alone";
  for (int i = 24; i < 40; ++i) {
    if (i != 30) {
      EXPECT_EQ(data.m_apCardInfor[static_cast<std::size_t>(i)]->m_EffectPath.GetFirstPicture(),
                g_aszCardEffectPicture[i - 24]);
    }
  }
  // Only the first step changes.
  ASSERT_GE(data.m_apCardInfor[26]->m_EffectPath.GetStepCount(), 2);
  EXPECT_EQ(data.m_apCardInfor[26]->m_EffectPath.GetPicture(1), src.m_apCardInfor[26]->m_EffectPath.GetPicture(1));

  // A short table gets the pictures at the positions it has.
  fixtures::GameTableSizes sizes;
  sizes.cards = 5;
  CZR5Data few;
  fixtures::FillTables(few, sizes);
  CZR5Data fewLoaded;
  ASSERT_TRUE(fewLoaded.ReadDataFile(CZR5Data::FILE_CARD, fixtures::DatFileBytes(few, CZR5Data::FILE_CARD), "f"));
  // The pictures are lined up with the end of the table: card i of n gets entry 16 - n + i. With 5
  // cards, card 4 gets 16 - 5 + 4 = 15 and card 1 gets 12, while entries 0 to 10 go unused.
  EXPECT_EQ(fewLoaded.m_apCardInfor[4]->m_EffectPath.GetFirstPicture(), g_aszCardEffectPicture[15]);
  EXPECT_EQ(fewLoaded.m_apCardInfor[1]->m_EffectPath.GetFirstPicture(), g_aszCardEffectPicture[12]);
}

TEST(ZR5Data, NpcFixUpsSetFoldersAndWalkFiles) {
  CZR5Data src;
  fixtures::FillTables(src);
  CZR5Data data;
  LoadAll(data, src);
  const auto& npc = data.m_apNpcInfor;
  EXPECT_EQ(npc[0]->m_astrAnim[0][CNpcInfor::ANIM_STAND], "Data\\guishou\\amo\\stand.tgl");
  EXPECT_EQ(npc[14]->m_astrAnim[0][CNpcInfor::ANIM_ATTACK1], "Data\\guishou\\yecha\\at01.tgl");
  // The first index picks one of the record's animation sets. Record 14 has a different folder for
  // each, so both are checked.
  EXPECT_EQ(npc[14]->m_astrAnim[1][CNpcInfor::ANIM_DEFENCE], "Data\\guishou\\yecha2\\denf.tgl");
  EXPECT_EQ(npc[56]->m_astrAnim[0][CNpcInfor::ANIM_ATTACK2], "Data\\guishou\\lamosi\\at02.tgl");
  EXPECT_EQ(npc[12]->m_astrAnim[0][0], src.m_apNpcInfor[12]->m_astrAnim[0][0]) << "record 12 keeps its files";
  EXPECT_EQ(npc[30]->m_astrAnim[0][0], src.m_apNpcInfor[30]->m_astrAnim[0][0]);

  struct Walk {
    int record;
    const char* slots[4];
  };
  const Walk walks[] = {
      {35, {"Data\\npc\\nver\\dhxb1.tgl", "Data\\npc\\nver\\dhxn1.tgl", "Data\\npc\\nver\\dhxb2.tgl",
            "Data\\npc\\nver\\dhxn2.tgl"}},
      {47, {"Data\\npc\\dhwj\\dhxb1.tgl", "Data\\npc\\dhwj\\dhxb1.tgl", "Data\\npc\\dhwj\\dhxb2.tgl",
            "Data\\npc\\dhwj\\dhxb2.tgl"}},
      {39, {"Data\\npc\\guke3\\dhxb1.tgl", "Data\\npc\\guke3\\dhxn1.tgl", "Data\\npc\\guke3\\dhxb2.tgl",
            "Data\\npc\\guke3\\dhxn2.tgl"}},
  };
  // The fix-ups write only these four walk slots; each row above lists its files in this order.
  const int slots[4] = {0, 1, 4, 5};
  for (const Walk& w : walks)
    for (int s = 0; s < 4; ++s)
      EXPECT_EQ(npc[static_cast<std::size_t>(w.record)]->m_astrWalk[slots[s]], w.slots[s]) << w.record;
  EXPECT_EQ(npc[35]->m_astrWalk[2], src.m_apNpcInfor[35]->m_astrWalk[2]) << "other slots stay";

  // NPC records 21 to 24 take their walk files from work types 32 to 35, pair by pair. The first
  // file goes to slots 0 and 4, the second to slots 1 and 5.
  for (int k = 0; k < 4; ++k) {
    const CWorkTypeInfor& type = *data.m_apWorkType[static_cast<std::size_t>(32 + k)];
    const CNpcInfor& n = *npc[static_cast<std::size_t>(21 + k)];
    EXPECT_EQ(n.m_astrWalk[0], type.m_astrYD[0]);
    EXPECT_EQ(n.m_astrWalk[4], type.m_astrYD[0]);
    EXPECT_EQ(n.m_astrWalk[1], type.m_astrYD[1]);
    EXPECT_EQ(n.m_astrWalk[5], type.m_astrYD[1]);
    // Makes sure the strings compared above are real file names, since two empty ones would match
    // as well.
    EXPECT_NE(type.m_astrYD[0].find("YDWXB.tgl"), std::string::npos);
  }
}

TEST(ZR5Data, NpcFixUpsSkipRecordsShortTablesLack) {
  fixtures::GameTableSizes sizes;
  // The last NPC is 21 and the last work type 32, so of the four borrowed pairs only the first
  // exists on both sides. The fix-ups must apply that one and pass over the records beyond the
  // end.
  sizes.npcs = 22;
  sizes.workTypes = 33;
  CZR5Data src;
  fixtures::FillTables(src, sizes);
  CZR5Data data;
  LoadAll(data, src);
  ASSERT_EQ(data.m_apNpcInfor.size(), 22u);
  EXPECT_EQ(data.m_apNpcInfor[18]->m_astrAnim[0][0], "Data\\guishou\\slinmowang\\stand.tgl");
  EXPECT_EQ(data.m_apNpcInfor[21]->m_astrWalk[0], data.m_apWorkType[32]->m_astrYD[0]);
  // With no work types loaded the walk files stay as the file gave them.
  CZR5Data noTypes;
  ASSERT_TRUE(noTypes.ReadDataFile(CZR5Data::FILE_NPC, fixtures::DatFileBytes(src, CZR5Data::FILE_NPC), "n"));
  EXPECT_EQ(noTypes.m_apNpcInfor[21]->m_astrWalk[0], src.m_apNpcInfor[21]->m_astrWalk[0]);
}

TEST(ZR5Data, LookupsAndFreeAll) {
  CZR5Data data;
  // Card 5 appears twice so that the lookup has to choose: it returns the first match, 0 and not
  // 2. The value -1 is searched for like any other number and finds record 3.
  for (int card : {5, 9, 5, -1}) {
    data.m_apNpcInfor.push_back(std::make_unique<CNpcInfor>());
    data.m_apNpcInfor.back()->m_nCardIndex = card;
  }
  for (int i = 0; i < 10; ++i) {
    data.m_apCardInfor.push_back(std::make_unique<CCardInfor>());
    // Only card 5 gets kind 1. The lookup from NPC to card gives the card number for that kind and
    // -1 for kind 2, so NPC 1 with card 9 yields -1 although the card exists.
    data.m_apCardInfor.back()->m_nKind = i == 5 ? 1 : 2;
  }
  EXPECT_EQ(data.GetNpcIndexByCard(5), 0);
  EXPECT_EQ(data.GetNpcIndexByCard(9), 1);
  EXPECT_EQ(data.GetNpcIndexByCard(-1), 3);
  EXPECT_EQ(data.GetNpcIndexByCard(4), -1);
  struct Case {
    int npc, expected;
  };
  // The last two cases are NPC numbers just outside the table on either side, which also give -1.
  for (const Case& c : {Case{0, 5}, Case{1, -1} /* kind 2 */, Case{3, -1} /* no card */, Case{4, -1}, Case{-1, -1}})
    EXPECT_EQ(data.GetNpcCardIndex(c.npc), c.expected) << c.npc;
  // Ten cards are numbered 0 to 9, so 10 is the first number past the end.
  data.m_apNpcInfor[1]->m_nCardIndex = 10;
  EXPECT_EQ(data.GetNpcCardIndex(1), -1) << "a card number past the card table";
  data.FreeAll();
  EXPECT_TRUE(data.m_apNpcInfor.empty());
  EXPECT_TRUE(data.m_apCardInfor.empty());
}
