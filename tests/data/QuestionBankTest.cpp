// The three question banks: layouts, renumbering, and damaged or empty files.
#include <gtest/gtest.h>

#include "support/DataTestSupport.h"
#include "data/QuestionBank.h"
#include "fixtures/GameTables.h"
#include "platform/Rand.h"

using datatest::B;
using datatest::Bytes;
using datatest::ScratchDir;

namespace {

// Fixture for tests that work on the global banks g_apQuesAData, g_apQuesBData and g_apQuesCData.
// The loaders and writers share these globals, so records one test puts there would be seen by the
// next.
class QuestionBankTest : public ::testing::Test {
 protected:
  // Empties all three banks after each test. The damaged-file test relies on this when it expects
  // banks B and C to be empty at its end.
  void TearDown() override {
    g_apQuesAData.clear();
    g_apQuesBData.clear();
    g_apQuesCData.clear();
  }
  ScratchDir m_dir;
};

}  // namespace

TEST_F(QuestionBankTest, OneRecordOfEachBankHasItsExactBytes) {
  auto a = std::make_unique<CQuesAData>();
  a->m_strQuestion = "Q";
  for (int i = 0; i < 4; ++i) {
    a->m_aAnswer[i].m_strText = std::string(1, static_cast<char>('a' + i));
    // Only the third answer is right, so the expected bytes carry the flags 0, 0, 1, 0, each ahead
    // of its answer's text.
    a->m_aAnswer[i].m_bRight = i == 2;
  }
  g_apQuesAData.push_back(std::move(a));
  // The first 1 is the record count, the second the record's id. The id was never set here, so the
  // writer takes it from the position, counting from one.
  EXPECT_EQ(WriteQuesAData(),
            B().u32(1).u32(1).ar("Q").i32(0).ar("a").i32(0).ar("b").i32(1).ar("c").i32(0).ar("d").get());

  auto b = std::make_unique<CQuesBData>();
  b->m_strText1 = "S";
  b->m_strText2 = "T";
  auto ba = std::make_unique<CQuesBDataAnsw>();
  ba->m_strText1 = "x";
  ba->m_strText2 = "y";
  ba->m_Values.m_anValue[0] = 5;
  // Setting the first and last of the ten values pins both ends of the array: 5, eight zeros, then
  // -2.
  ba->m_Values.m_anValue[9] = -2;
  b->m_aAnswer.push_back(std::move(ba));
  g_apQuesBData.push_back(std::move(b));
  EXPECT_EQ(WriteQuesBData(),
            B().u32(1).u32(1).ar("S").ar("T").u32(1).u32(1).ar("x").ar("y").i32(5).i32n(8, 0).i32(-2).get());

  auto c = std::make_unique<CQuesCData>();
  c->m_strTitle = "P";
  auto q = std::make_unique<CQuesCDataQues>();
  q->m_strQuestion = "q";
  auto qa = std::make_unique<CQuesCDataQuesAnsw>();
  qa->m_nMark = 4;
  qa->m_strText = "m";
  q->m_aAnswer.push_back(std::move(qa));
  c->m_aQuestion.push_back(std::move(q));
  auto r = std::make_unique<CQuesCDataMarkRange>();
  r->m_nLow = 1;
  r->m_nHigh = 9;
  r->m_Values.m_anValue[3] = 7;
  r->m_strResult = "R";
  c->m_aRange.push_back(std::move(r));
  g_apQuesCData.push_back(std::move(c));
  // Questions, their answers and the mark ranges each have their own count, and each entry starts
  // with its id. The range's ten values come out as three zeros, the 7 at index 3, and six zeros.
  EXPECT_EQ(WriteQuesCData(), B().u32(1).u32(1).ar("P").u32(1).u32(1).ar("q").u32(1).u32(1).i32(4).ar("m").u32(1)
                                  .u32(1).i32(1).i32(9).i32n(3, 0).i32(7).i32n(6, 0).ar("R").get());
}

TEST_F(QuestionBankTest, BanksRoundTripWithIdsRenumberedFromOne) {
  auto a = fixtures::MakeMany<CQuesAData>(5, fixtures::MakeQuesA);
  auto b = fixtures::MakeMany<CQuesBData>(4, fixtures::MakeQuesB);
  auto c = fixtures::MakeMany<CQuesCData>(3, fixtures::MakeQuesC);
  a[1]->m_aAnswer[3].m_bRight = 1;  // two right answers are kept as stored
  for (auto& t : c) {
    // 42 is nobody's position, so an id carried over unchanged would fail the checks for 3 below.
    t->m_nId = 42;
    for (auto& q : t->m_aQuestion) q->m_nId = 42;
  }
  fixtures::WriteHostFile(m_dir.Host("uidata/pvd/question_data/questiona.que"), fixtures::QuesABytes(a));
  fixtures::WriteHostFile(m_dir.Host("uidata/pvd/question_data/QuestionB.que"), fixtures::QuesBBytes(b));
  fixtures::WriteHostFile(m_dir.Host("uidata/pvd/question_data/QuestionC.que"), fixtures::QuesCBytes(c));
  ASSERT_TRUE(LoadQuesAData());
  ASSERT_TRUE(LoadQuesBData());
  ASSERT_TRUE(LoadQuesCData());

  // The size checks are assertions because the lines after them index into the bank.
  ASSERT_EQ(g_apQuesAData.size(), 5u);
  EXPECT_EQ(g_apQuesAData[4]->m_nId, 5);
  EXPECT_EQ(g_apQuesAData[2]->m_strQuestion, a[2]->m_strQuestion);
  EXPECT_EQ(g_apQuesAData[1]->m_aAnswer[1].m_bRight, 1);
  EXPECT_EQ(g_apQuesAData[1]->m_aAnswer[3].m_bRight, 1);
  EXPECT_EQ(g_apQuesAData[3]->m_aAnswer[0].m_strText, a[3]->m_aAnswer[0].m_strText);
  ASSERT_EQ(g_apQuesBData.size(), 4u);
  ASSERT_EQ(g_apQuesBData[2]->m_aAnswer.size(), b[2]->m_aAnswer.size());
  // Answer ids restart within each record: index 1 gives id 2, whatever the earlier records hold.
  EXPECT_EQ(g_apQuesBData[2]->m_aAnswer[1]->m_nId, 2);
  EXPECT_EQ(g_apQuesBData[2]->m_aAnswer[1]->m_strText2, b[2]->m_aAnswer[1]->m_strText2);
  for (int v = 0; v < 10; ++v)
    EXPECT_EQ(g_apQuesBData[2]->m_aAnswer[1]->m_Values.m_anValue[v], b[2]->m_aAnswer[1]->m_Values.m_anValue[v]);
  ASSERT_EQ(g_apQuesCData.size(), 3u);
  EXPECT_EQ(g_apQuesCData[2]->m_nId, 3);
  EXPECT_EQ(g_apQuesCData[2]->m_aQuestion[2]->m_nId, 3);
  EXPECT_EQ(g_apQuesCData[1]->m_aQuestion[1]->m_aAnswer[2]->m_nMark, c[1]->m_aQuestion[1]->m_aAnswer[2]->m_nMark);
  EXPECT_EQ(g_apQuesCData[0]->m_aRange[1]->m_strResult, c[0]->m_aRange[1]->m_strResult);
  EXPECT_EQ(g_apQuesCData[0]->m_aRange[1]->m_nHigh, 39);

  // Saving writes beside the program, in the same layout.
  ASSERT_TRUE(SaveQuesCData());
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(plat::ReadWholeFile("QuestionC.que", saved));
  // Compares the file with a fresh encoding of the same loaded bank. The layout itself is pinned
  // by the exact-bytes test.
  EXPECT_EQ(saved, WriteQuesCData());
}

TEST_F(QuestionBankTest, EmptyMissingOrDamagedBanksKeepWhatWasLoaded) {
  auto a = fixtures::MakeMany<CQuesAData>(3, fixtures::MakeQuesA);
  const Bytes good = fixtures::QuesABytes(a);
  ASSERT_TRUE(ReadQuesAData(good, "a.que"));
  // The bank's encoding serves as a snapshot, compared again after all the bad reads.
  const Bytes before = WriteQuesAData();

  EXPECT_FALSE(LoadQuesAData()) << "no file";
  // A count of zero is a successful read, yet it must not empty the bank already loaded.
  EXPECT_TRUE(ReadQuesAData(B().u32(0).get(), "zero"));
  // Tries each proper prefix, from no bytes up to one short of the whole, so a cut at any field
  // boundary or inside a field must be refused.
  for (std::size_t len = 0; len < good.size(); ++len)
    EXPECT_FALSE(ReadQuesAData(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len)), "cut")) << len;
  // The counts here promise far more entries than the few bytes left could hold, at the record,
  // answer and range level in turn.
  EXPECT_FALSE(ReadQuesAData(B().u32(0xFFFFFFFF).u32(1).get(), "huge"));
  EXPECT_FALSE(ReadQuesBData(B().u32(1).u32(1).ar("").ar("").u32(0x10000000).get(), "huge answers"));
  EXPECT_FALSE(ReadQuesCData(B().u32(1).u32(1).ar("").u32(0).u32(0x7FFFFFFF).get(), "huge ranges"));
  // 0xFF and then -1 (0xFFFF) are the archive string's escapes to a wider length, so the 32-bit
  // value is the length, with no text behind it.
  EXPECT_FALSE(ReadQuesAData(B().u32(1).u32(1).u8(0xFF).i16(-1).u32(0x7FFFFFF0).get(), "string past the data"));
  EXPECT_EQ(WriteQuesAData(), before);
  // The refused B and C reads must not leave their partly read first record behind.
  EXPECT_TRUE(g_apQuesBData.empty());
  EXPECT_TRUE(g_apQuesCData.empty());
  EXPECT_NE(m_dir.Log().find("LoadQuesAData(cut)::"), std::string::npos) << m_dir.Log();
}

TEST_F(QuestionBankTest, ANewKnowledgeQuestionHasOneRightAnswerDrawnAtRandom) {
  for (unsigned seed : {1u, 7u, 12345u}) {
    plat::srand(seed);
    const int expected = plat::rand() % 4;
    // Seeding again rewinds the sequence, so the constructor's first draw is the one just used for
    // the prediction.
    plat::srand(seed);
    CQuesAData q;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.m_aAnswer[i].m_bRight, i == expected ? 1 : 0) << seed;
    EXPECT_EQ(q.m_nId, 0);
  }
}
