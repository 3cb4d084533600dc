// Loading the game data once, with its texts normalised, and freeing it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/DataTestSupport.h"
#include "services/BackgroundLoader.h"
#include "data/EventTables.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "engine/IniFile.h"
#include "data/QuestionBank.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "fixtures/SceneFiles.h"
#include "platform/CodePage.h"

using datatest::ScratchDir;

namespace {

// Fixture that gives a test its own scratch folder filled with table and scene files, and makes
// that folder the program folder for the time of the test. The tables under test are globals, so
// they are emptied both before and after a test to keep one case from seeing the rows of another.
class GameDataTest : public ::testing::Test {
 protected:
  // InitGameData returns at once while g_bGameDataLoaded is set, so the flag is cleared here along
  // with the tables. Without that, a test would check what an earlier one had loaded instead of
  // the files written below.
  void SetUp() override {
    // Code page 936 decides which bytes lead a two-byte character, which the normalising test
    // depends on.
    plat::SetACP(936);
    g_bGameDataLoaded = 0;
    FreeGameData();
    fixtures::WriteGameTableFiles(m_dir.Path(), m_sizes);
    // The scene data of the event start-up lies in the program folder.
    plat::SetProgramDir(m_dir.Path());
    // The result is dropped, so the call is made for its effect. It has to follow SetProgramDir,
    // here as in TearDown.
    GetModulePath();
    fixtures::WriteSceneFiles(m_dir.Path(), fixtures::DefaultSceneFiles());
  }
  void TearDown() override {
    FreeGameData();
    g_bGameDataLoaded = 0;
    plat::SetProgramDir(m_savedProgramDir);
    GetModulePath();
  }
  // Initialised when the fixture is constructed, so it holds the folder in use before SetUp
  // changes it.
  std::string m_savedProgramDir = plat::ProgramDir();
  ScratchDir m_dir;
  // Row counts handed to the file writer and used again as the expected table sizes, so the tests
  // need no fixed numbers.
  fixtures::GameTableSizes m_sizes;
};

// The run log of a successful start, in order. The first five lines carry the table sizes, and the
// newline at the end of the fifth is part of the expected entry. The last two entries are the ends
// of the event steps; the failing-start test cuts exactly these off, so a line added at the end
// changes that test too.
std::vector<std::string> SizeLines(int work, int card, int unit, int type, int spirit) {
  return {"g_ZR5Data.m_apWork's size = " + std::to_string(work),
          "g_ZR5Data.m_apCardInfor's size = " + std::to_string(card),
          "g_ZR5Data.m_apUint's size = " + std::to_string(unit),
          "g_ZR5Data.m_apWorkType's size = " + std::to_string(type),
          "g_ZR5Data.m_apSpirit's size = " + std::to_string(spirit) + "\n",
          "Creat event successfully!",
          "Creat Thead successfully!",
          "InitEvent() start",
          "LoadZr5Information() start",
          "LoadZr5Information() end and success",
          "LoadEventFromOneDir(\"ALL\") start",
          "LoadEventFromOneDir(\"ALL\") end and success",
          "InitEvent() end and success"};
}

}  // namespace

TEST_F(GameDataTest, LoadsEverythingOnceAndLogsTheSizes) {
  // The loader is a global whose count may already be above zero, so the test compares with this
  // starting value instead of with 1.
  const int starts = g_BackgroundLoader.GetStartCount();
  EXPECT_EQ(InitGameData(), 1);
  EXPECT_EQ(g_bGameDataLoaded, 1);
  EXPECT_EQ(g_ZR5Data.m_apCardInfor.size(), static_cast<std::size_t>(m_sizes.cards));
  EXPECT_EQ(g_ZR5Data.m_apNpcInfor.size(), static_cast<std::size_t>(m_sizes.npcs));
  EXPECT_EQ(g_ZR5Data.m_apWorkSkill.size(), static_cast<std::size_t>(m_sizes.workSkills));
  EXPECT_EQ(g_apQuesAData.size(), static_cast<std::size_t>(m_sizes.quesA));
  EXPECT_EQ(g_apQuesCData.size(), static_cast<std::size_t>(m_sizes.quesC));
  EXPECT_EQ(g_apMonsterExplore.size(), static_cast<std::size_t>(m_sizes.explore));
  EXPECT_EQ(g_apWorkEvent.size(), static_cast<std::size_t>(m_sizes.workEvents));
  EXPECT_EQ(g_ZR5Data.m_apNpcInfor[14]->m_astrAnim[1][0], "Data\\guishou\\yecha2\\stand.tgl");
  EXPECT_EQ(g_BackgroundLoader.GetStartCount(), starts + 1);
  EXPECT_EQ(g_aPass.size(), 5u);  // the event start-up read the scene data
  const auto expected = SizeLines(m_sizes.works, m_sizes.cards, m_sizes.units, m_sizes.workTypes, m_sizes.spirits);
  EXPECT_EQ(m_dir.LogLines(), expected);

  // A later call returns at once: nothing is read again.
  std::filesystem::remove_all(m_dir.Host("data"));
  // The data folder has just been deleted, so a second read could not give the same card count,
  // and a second run of the start-up would add lines to the log.
  EXPECT_EQ(InitGameData(), 1);
  EXPECT_EQ(m_dir.LogLines(), expected);
  EXPECT_EQ(g_ZR5Data.m_apCardInfor.size(), static_cast<std::size_t>(m_sizes.cards));
  // Still one start more than at the beginning: the repeated call did not start the loader again.
  EXPECT_EQ(g_BackgroundLoader.GetStartCount(), starts + 1);

  FreeGameData();
  EXPECT_TRUE(g_ZR5Data.m_apCardInfor.empty());
  EXPECT_TRUE(g_apQuesBData.empty());
  EXPECT_TRUE(g_apWorkEvent.empty());
}

// A game folder without common events cannot start: the event start-up says why.
TEST_F(GameDataTest, AnEmptyScriptFolderFailsTheStart) {
  std::filesystem::remove_all(m_dir.Host("data/event/script/ALL"));
  // The folder is made again, empty, so that the search runs and finds no .trg file; a folder that
  // does not exist would be a different case.
  std::filesystem::create_directories(m_dir.Host("data/event/script/ALL"));
  EXPECT_EQ(InitGameData(), 0);
  auto expected = SizeLines(m_sizes.works, m_sizes.cards, m_sizes.units, m_sizes.workTypes, m_sizes.spirits);
  // Of the 13 lines of a good start, 11 remain, ending with the start of
  // LoadEventFromOneDir("ALL"). The reason for the failure then follows as the twelfth and last
  // line.
  expected.resize(expected.size() - 2);
  expected.push_back("No .trg files found.");
  EXPECT_EQ(m_dir.LogLines(), expected);
}

// A missing table file does not fail the start: InitGameData still returns 1, the other tables
// load, and the size is logged as 0.
TEST_F(GameDataTest, AMissingFileLeavesItsTablesEmpty) {
  std::filesystem::remove(m_dir.Host("data/EditerData/Card.dat"));
  std::filesystem::remove(m_dir.Host("data/WorkEvent/WorkEvent.wep"));
  g_apWorkEvent.push_back(fixtures::MakeWorkEvent(0));  // emptied before the tables load
  EXPECT_EQ(InitGameData(), 1);
  EXPECT_TRUE(g_ZR5Data.m_apCardInfor.empty());
  // Cards and card effects come from the same Card.dat, so removing that one file empties both
  // tables.
  EXPECT_TRUE(g_ZR5Data.m_apCardEffect.empty());
  EXPECT_TRUE(g_apWorkEvent.empty());
  EXPECT_EQ(g_ZR5Data.m_apUint.size(), static_cast<std::size_t>(m_sizes.units));
  // Index 1 is the card line, the second of the lines built by SizeLines.
  EXPECT_EQ(m_dir.LogLines()[1], "g_ZR5Data.m_apCardInfor's size = 0");
}

// Texts that the code page cannot hold come out as it shows them; tables and fields
// that the game does not show are left as stored.
TEST_F(GameDataTest, TableTextsAreNormalisedToTheCodePage) {
  const std::string bad = "ok\x81";  // a lead byte with nothing after it
  // A separate set of tables, filled like the fixture's, damaged in chosen fields and written over
  // the files from SetUp. The globals get the bad texts only through the load.
  CZR5Data data;
  fixtures::FillTables(data, m_sizes);
  data.m_apCardInfor[0]->m_astrName[0] = bad;
  data.m_apCardInfor[0]->m_astrText[2][1] = bad;
  data.m_apCardInfor[0]->m_strExtra1 = bad;
  data.m_apCardEffect[0]->m_strName = bad;
  // The bad text goes into m_astrMultiText[2] alone. After the load, m_astrLine[10] holds its
  // normalised form while the source field keeps the stored bytes.
  data.m_apNpcInfor[0]->m_astrMultiText[2] = bad;
  data.m_apWork[0]->m_strText4 = bad;
  data.m_apWorkText[0]->m_strText1 = bad;
  fixtures::WriteHostFile(m_dir.Host("data/EditerData/Card.dat"), fixtures::DatFileBytes(data, CZR5Data::FILE_CARD));
  fixtures::WriteHostFile(m_dir.Host("data/EditerData/NPC.dat"), fixtures::DatFileBytes(data, CZR5Data::FILE_NPC));
  fixtures::WriteHostFile(m_dir.Host("data/EditerData/Work.dat"), fixtures::DatFileBytes(data, CZR5Data::FILE_WORK));
  auto events = fixtures::MakeMany<CWorkEvent>(2, fixtures::MakeWorkEvent);
  events[1]->m_strLetter = bad;
  // Two fields of the same record get the same bytes, to show that the choice is made by field:
  // m_strLetter is normalised and m_strNote is not.
  events[1]->m_strNote = bad;
  fixtures::WriteHostFile(m_dir.Host("data/WorkEvent/WorkEvent.wep"), fixtures::WorkEventBytes(events));
  auto questions = fixtures::MakeMany<CQuesAData>(4, fixtures::MakeQuesA);
  // Two complete double-byte characters, BF A8 and C5 C6, which must survive the conversion to
  // UTF-16 and back.
  const std::string doubleByte = questions[3]->m_strQuestion + "\xBF\xA8\xC5\xC6";
  questions[3]->m_strQuestion = doubleByte;
  fixtures::WriteHostFile(fixtures::HostPath(m_dir.Path(), g_szQuesAFile), fixtures::QuesABytes(questions));

  ASSERT_EQ(InitGameData(), 1);
  // The expected text is made by the same round trip through UTF-16, so the test does not fix
  // which replacement character the platform layer chooses.
  const std::string shown = plat::Utf16ToAnsi(plat::AnsiToUtf16(bad));
  // If the round trip left the bytes as they were, the normalised and the untouched fields would
  // look alike and the checks below would prove nothing.
  ASSERT_NE(shown, bad);
  EXPECT_EQ(g_ZR5Data.m_apCardInfor[0]->m_astrName[0], shown);
  EXPECT_EQ(g_ZR5Data.m_apCardInfor[0]->m_astrText[2][1], shown);
  EXPECT_EQ(g_ZR5Data.m_apNpcInfor[0]->m_astrLine[10], shown);
  EXPECT_EQ(g_ZR5Data.m_apWork[0]->m_strText4, shown);
  EXPECT_EQ(g_apWorkEvent[1]->m_strLetter, shown);
  EXPECT_EQ(g_ZR5Data.m_apCardInfor[0]->m_strExtra1, bad);
  EXPECT_EQ(g_ZR5Data.m_apCardEffect[0]->m_strName, bad);
  EXPECT_EQ(g_ZR5Data.m_apNpcInfor[0]->m_astrMultiText[2], bad);
  EXPECT_EQ(g_ZR5Data.m_apWorkText[0]->m_strText1, bad);
  EXPECT_EQ(g_apWorkEvent[1]->m_strNote, bad);
  // Valid double-byte texts pass unchanged.
  EXPECT_EQ(g_ZR5Data.m_apCardInfor[1]->m_astrName[0], fixtures::MakeCard(1)->m_astrName[0]);
  EXPECT_EQ(g_apQuesAData[3]->m_strQuestion, doubleByte);
}

// SafeDelete takes the address of the pointer so that it can set the caller's variable to null,
// which makes a second call on the same variable harmless.
TEST(SafeDelete, DeletesAndClears) {
  struct Counted {
    explicit Counted(int* n) : m_n(n) {}
    virtual ~Counted() { ++*m_n; }
    int* m_n;
  };
  int deleted = 0;
  Counted* p = new Counted(&deleted);
  SafeDelete(&p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(deleted, 1);
  // The pointer is null by now, so the destructor must not run again and the count stays at 1.
  SafeDelete(&p);
  EXPECT_EQ(deleted, 1);
  void* block = std::malloc(16);
  SafeDelete(&block);
  EXPECT_EQ(block, nullptr);
  SafeDelete(&block);
}
