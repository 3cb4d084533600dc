// The online event data (the index's conditions, the event tests, running an event
// on the account, damaged files) and the caption table with its text-file reader.
#include <gtest/gtest.h>

#include <set>

#include "engine/IniFile.h"
#include "data/ZR5Data.h"
#include "fixtures/GameServerFiles.h"
#include "fixtures/GameTables.h"
#include "net/GameServerAccount.h"
#include "net/NetCaption.h"
#include "net/NetEventData.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "support/TempDir.h"
#include "NetTablesWorld.h"

namespace {

NETEVENT_STATE Cond(LONG key, BYTE value, BYTE join = 0) { return NETEVENT_STATE{key, join, value}; }

// An event every player meets: no codes, no minimums, its state key unknown.
CNetEvent OpenEvent(LONG priority = 0) {
  CNetEvent e;
  e.m_nPriority = priority;
  e.m_nStateKey = 999;
  e.m_nTrigger2 = -1;  // met by trigger 1 alone (mode -1)
  e.m_strName = "open";
  return e;
}

class NetEventDataTest : public nettest::NetTablesWorld<8, 8> {
 protected:
  void SetUp() override {
    NetTablesWorld::SetUp();
    CNetEventData::s_bIndexRead = FALSE;
  }
  void TearDown() override {
    NetTablesWorld::TearDown();
    CNetEventData::s_bIndexRead = FALSE;
    g_aCaption.clear();
  }

  CGameServerAccount m_player;
};

}  // namespace

// Conditions A, then B joined by AND, then C joined by OR: with A and B true the
// entry qualifies on reaching C; with B false C alone decides. No conditions never
// qualify; a single condition of key -1 always does; an unknown state counts as 1.
TEST_F(NetEventDataTest, IndexConditionsChooseTheCandidates) {
  const std::vector<NETEVENT_STATE> abc = {Cond(1, 1), Cond(2, 1), Cond(3, 1, 1)};
  fixtures::WriteNetEvents(s_dir->Path(),
                           {CNetEventIndex{1, "abc", abc, {}}, CNetEventIndex{2, "none", {}, {}},
                            CNetEventIndex{3, "any", {Cond(-1, 0)}, {}}, CNetEventIndex{4, "unknown", {Cond(50, 1)}, {}}},
                           {});
  const struct {
    LONG a, b, c;
    bool abcQualifies;
  } cases[] = {{1, 0, 1, true}, {1, 0, 0, false}, {1, 1, 0, true}, {0, 1, 1, true}, {0, 1, 0, false}, {0, 0, 0, false}};
  CNetEventData data;
  ASSERT_TRUE(data.LoadAll(FALSE));
  for (const auto& c : cases) {
    m_player.m_aState = {{1, c.a}, {2, c.b}, {3, c.c}};
    EXPECT_EQ(data.SelectEvent(&m_player, 0, 0, 0, 0, 0), nullptr) << "no event file exists";
    std::vector<std::string> expected;
    if (c.abcQualifies) expected.push_back("abc");
    expected.insert(expected.end(), {"any", "unknown"});
    EXPECT_EQ(data.CandidateFiles(), expected) << c.a << c.b << c.c;
  }
}

// The value test: high 0 waives it, low 5 and high 5 need exactly 5, low 5 and high
// 9 take 5 to 8, high below low waives it. Of two qualifying events of equal
// priority the first wins; a lower priority wins over both.
TEST_F(NetEventDataTest, ValueTestAndPriority) {
  const struct {
    LONG low, high, value;
    bool met;
  } cases[] = {{0, 0, 123, true}, {5, 5, 5, true}, {5, 5, 4, false}, {5, 9, 5, true}, {5, 9, 8, true},
               {5, 9, 9, false}, {5, 9, 4, false}, {9, 5, 1, true}};
  CNetEvent e = OpenEvent();
  for (const auto& c : cases) {
    e.m_nValueLow = c.low;
    e.m_nValueHigh = c.high;
    fixtures::WriteNetEvents(s_dir->Path(), {CNetEventIndex{1, "v", {Cond(-1, 0)}, {}}}, {{"v", e}});
    CNetEventData data;
    CNetEvent* got = data.SelectEvent(&m_player, 0, 0, 0, 0, c.value);
    EXPECT_EQ(got != nullptr, c.met) << c.low << " " << c.high << " " << c.value;
  }

  CNetEvent first = OpenEvent(3), second = OpenEvent(3), best = OpenEvent(1);
  first.m_strName = "first";
  second.m_strName = "second";
  best.m_strName = "best";
  const std::vector<NETEVENT_STATE> any = {Cond(-1, 0)};
  fixtures::WriteNetEvents(s_dir->Path(), {CNetEventIndex{1, "f", any, {}}, CNetEventIndex{2, "s", any, {}}},
                           {{"f", first}, {"s", second}});
  CNetEventData equal;
  ASSERT_NE(equal.SelectEvent(&m_player, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(equal.SelectEvent(&m_player, 0, 0, 0, 0, 0)->m_strName, "first");
  CNetEventData::s_bIndexRead = FALSE;
  fixtures::WriteNetEvents(s_dir->Path(),
                           {CNetEventIndex{1, "f", any, {}}, CNetEventIndex{2, "s", any, {}}, CNetEventIndex{3, "b", any, {}}},
                           {{"b", best}});
  CNetEventData preloaded;
  ASSERT_TRUE(preloaded.LoadAll(TRUE));
  ASSERT_NE(preloaded.SelectEvent(&m_player, 0, 0, -1, 0, 0), nullptr);
  EXPECT_EQ(preloaded.SelectEvent(&m_player, 0, 0, -1, 0, 0)->m_strName, "best");
}

// Preloaded events where one file failed to load: an index entry past the loaded
// ones ends the picking with no event, though an earlier one qualified.
TEST_F(NetEventDataTest, APositionPastThePreloadedEventsPicksNone) {
  const std::vector<NETEVENT_STATE> any = {Cond(-1, 0)};
  fixtures::WriteNetEvents(s_dir->Path(), {CNetEventIndex{1, "loaded.ned", any, {}}, CNetEventIndex{2, "missing.ned", any, {}}},
                           {{"loaded.ned", OpenEvent()}});
  CNetEventData data;
  EXPECT_FALSE(data.LoadAll(TRUE)) << "one file failed";
  EXPECT_EQ(data.SelectEvent(&m_player, 0, 0, -1, 0, 0), nullptr);

  CNetEventData::s_bIndexRead = FALSE;
  fixtures::WriteNetEvents(s_dir->Path(), {CNetEventIndex{1, "loaded.ned", any, {}}}, {});
  CNetEventData whole;
  ASSERT_TRUE(whole.LoadAll(TRUE));
  ASSERT_NE(whole.SelectEvent(&m_player, 0, 0, -1, 0, 0), nullptr) << "the loaded event qualifies alone";
}

// Running an event: choice 1 applies the entries keyed with the event's own id and
// the second of the others; the results change attributes, money, experience and
// items; a card result of -3 with one candidate removes three copies in one call,
// with two candidates makes three single removals of drawn candidates.
TEST_F(NetEventDataTest, RunEventAppliesChangesAndResults) {
  CNetEvent one = OpenEvent(), two = OpenEvent();
  one.m_aCardResult = {CNetEventCardGroup{}};
  one.m_aCardResult[0].m_nCount = -3;
  one.m_aCardResult[0].m_anCard = {2};
  one.m_aItemResult = {CNetEventItem{}};
  one.m_aItemResult[0].m_nItem = 3;
  one.m_aItemResult[0].m_nCount = 2;
  for (int i = 0; i < 6; ++i) one.m_anChange[i] = 10 * (i + 1);
  two.m_aCardResult = one.m_aCardResult;
  two.m_aCardResult[0].m_anCard = {2, 3};
  const std::vector<NETEVENT_STATE> changes = {Cond(20, 1), Cond(10, 5), Cond(21, 2), Cond(22, 3)};
  fixtures::WriteNetEvents(s_dir->Path(), {CNetEventIndex{10, "one", {}, changes}, CNetEventIndex{11, "two", {}, {}}},
                           {{"one", one}, {"two", two}});
  CNetEventData data;
  ASSERT_TRUE(data.LoadAll(FALSE));

  CCardItem copy;
  copy.Set(2, 0, 0, 0);
  m_player.m_aCard.assign(4, copy);
  ASSERT_NE(data.RunEvent(10, &m_player, 1), nullptr);
  EXPECT_EQ(m_player.m_aState, (std::vector<std::pair<LONG, LONG>>{{10, 5}, {21, 2}}));
  EXPECT_EQ(m_player.m_aCard.size(), 1u);
  EXPECT_EQ(m_player.CountItems(3), 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m_player.m_user.Attribute(i), 10 * (i + 1));
  EXPECT_EQ(m_player.m_user.Long(GAMESERVER_USER::OFF_MONEY), 50);
  EXPECT_EQ(m_player.m_user.Long(GAMESERVER_USER::OFF_EXP), 60);

  CCardItem other;
  other.Set(3, 0, 0, 0);
  m_player.m_aCard = {copy, copy, copy, copy, other, other, other, other};
  plat::srand(9);
  int left[2] = {4, 4};
  for (int k = 0; k < 3; ++k) --left[plat::rand() % 2];
  plat::srand(9);
  data.RunEvent(11, &m_player, -1);
  EXPECT_EQ(m_player.CountCards(2, 0), left[0]);
  EXPECT_EQ(m_player.CountCards(3, 0), left[1]);
  EXPECT_EQ(data.RunEvent(-1, &m_player, 0), data.RunEvent(77, &m_player, 0)) << "unknown ids apply nothing";
}

// Damaged files: counts past the end fail the file; a string longer than 4095
// bytes is cut and its rest skipped, so the fields after it stay in place.
TEST_F(NetEventDataTest, DamagedFilesFailAndLongStringsStayAligned) {
  CNetEvent e = OpenEvent(42);
  e.m_strName = std::string(5000, 'n');
  e.m_aList3 = {"tail"};
  CNetEvent read;
  ASSERT_TRUE(ParseNetEvent(fixtures::NetEventFileBytes(e), read));
  EXPECT_EQ(read.m_strName, std::string(4095, 'n'));
  EXPECT_EQ(read.m_nPriority, 42);
  EXPECT_EQ(read.m_aList3, std::vector<std::string>{"tail"});

  fixtures::Bytes cut = fixtures::NetEventFileBytes(OpenEvent());
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(ParseNetEvent(cut, read));
  e.m_aItemReq.resize(1);
  fixtures::Bytes many = fixtures::NetEventFileBytes(e);
  const std::size_t countAt = 4 + 4 + 2 + 5000 + 4 * 7 + 1 + 8 + 20 + 4;
  ASSERT_EQ(many[countAt], 1);
  many[countAt + 3] = 0x10;  // 0x10000001 item requirements
  EXPECT_FALSE(ParseNetEvent(many, read));

  fixtures::Bytes index = fixtures::NetEventIndexBytes({CNetEventIndex{1, "x", {Cond(-1, 0)}, {}}});
  index[0] = 200;
  std::vector<std::unique_ptr<CNetEventIndex>> entries;
  EXPECT_FALSE(ParseNetEventIndex(index, entries));
  EXPECT_TRUE(entries.empty());
}

// Captions: five quoted fields each; the last is lost without a closing line end;
// a Unicode file of either byte order reads as the ANSI one; pairs of quotes stay in
// the text; empty Unicode text gives 0, and a last odd byte is left out.
TEST_F(NetEventDataTest, CaptionFiles) {
  const std::vector<std::vector<std::string>> three = {
      {"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}, {"甲", "k\"\"l", "m", "n", "o"}};
  ASSERT_EQ(LoadCaptionBytes(fixtures::CaptionBytes(three, fixtures::CaptionEncoding::Ansi)), 1);
  ParseCaptions();
  ASSERT_EQ(g_aCaption.size(), 3u);
  const std::vector<CNetCaption> ansi = g_aCaption;
  EXPECT_EQ(ansi[2].m_nNumber, 3);
  EXPECT_EQ(ansi[2].m_astrText[1], "k\"\"l");
  EXPECT_EQ(ansi[2].m_astrText[0], plat::Utf8ToAnsi("甲"));
  for (auto encoding : {fixtures::CaptionEncoding::Utf16Le, fixtures::CaptionEncoding::Utf16Be}) {
    g_aCaption.clear();
    ASSERT_EQ(LoadCaptionBytes(fixtures::CaptionBytes(three, encoding)), 1);
    ParseCaptions();
    ASSERT_EQ(g_aCaption.size(), 3u);
    for (int c = 0; c < 3; ++c)
      for (int f = 0; f < 5; ++f) EXPECT_EQ(g_aCaption[c].m_astrText[f], ansi[c].m_astrText[f]);
  }
  g_aCaption.clear();
  ASSERT_EQ(LoadCaptionBytes(fixtures::CaptionBytes(three, fixtures::CaptionEncoding::Ansi, false)), 1);
  ParseCaptions();
  EXPECT_EQ(g_aCaption.size(), 2u) << "the last caption's closing quote is never looked at";
  g_aCaption.clear();
  ASSERT_EQ(LoadCaptionBytes(fixtures::CaptionBytes({{"a", "b", "c", "d"}}, fixtures::CaptionEncoding::Ansi)), 1);
  ParseCaptions();
  EXPECT_TRUE(g_aCaption.empty());

  for (const fixtures::Bytes& bad : {fixtures::Bytes{0xFF, 0xFE}, fixtures::Bytes{0xFE, 0xFF, 0x41},
                                     fixtures::Bytes{}, fixtures::Bytes{'x'}})
    EXPECT_EQ(LoadCaptionBytes(bad), 0) << bad.size();
  for (const fixtures::Bytes& odd : {fixtures::Bytes{0xFF, 0xFE, 0x41, 0x00, 0x42}, fixtures::Bytes{0xFE, 0xFF, 0x00, 0x41, 0x42}}) {
    g_strCaptionText.clear();
    EXPECT_EQ(LoadCaptionBytes(odd), 1) << int(odd[0]);
    EXPECT_EQ(g_strCaptionText, "A") << int(odd[0]);
  }
}

// The picker: the file is read from the current folder when the table is empty;
// three captions give all three, twelve give ten different ones.
TEST_F(NetEventDataTest, PickCaptionsDrawsDifferentOnes) {
  std::vector<std::vector<std::string>> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"t" + std::to_string(i), "b", "c", "d", "e"});
  const fixtures::Bytes threeFile = fixtures::CaptionBytes({twelve[0], twelve[1], twelve[2]}, fixtures::CaptionEncoding::Ansi);
  s_dir->Write("netd/editdata/caption.txt", std::string(threeFile.begin(), threeFile.end()));
  std::vector<CNetCaption> picked;
  {
    testutil::ScopedCwd cwd(s_dir->Path());
    PickCaptions(picked);
  }
  std::set<LONG> numbers;
  for (const CNetCaption& c : picked) numbers.insert(c.m_nNumber);
  EXPECT_EQ(numbers, (std::set<LONG>{1, 2, 3}));

  g_aCaption.clear();
  ASSERT_EQ(LoadCaptionBytes(fixtures::CaptionBytes(twelve, fixtures::CaptionEncoding::Utf16Le)), 1);
  ParseCaptions();
  PickCaptions(picked);
  numbers.clear();
  for (const CNetCaption& c : picked) numbers.insert(c.m_nNumber);
  EXPECT_EQ(picked.size(), 10u);
  EXPECT_EQ(numbers.size(), 10u);
}
