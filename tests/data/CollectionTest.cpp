// The collection file shared by all games: merging cards, the backgrounds, scenes,
// people and icons seen, its round trip, and a damaged file kept aside.
#include <gtest/gtest.h>

#include <cstring>

#include "PlayerTestSupport.h"
#include "engine/IniFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the collection lists of a CGameDoc through their Add calls and through SaveGlobal and
// LoadGlobal, then checks the lists, the run log and the bytes of save\Golbal.sav. For each test
// the fixture sets the program folder to "/game", so stored paths have a known prefix to lose, and
// puts the old folder back afterwards. Saves are mostly read back into a second CGameDoc, so
// nothing left in the first one's memory can pass for loaded data. The pass-events flag is a
// global outside the document, so tests set or clear it themselves around a load.
class Collection : public playertest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    // Copies the whole array, not just the string, so g_szExeDir must hold at least MAX_PATH
    // bytes.
    std::memcpy(m_szOldExeDir, g_szExeDir, sizeof m_szOldExeDir);
    m_nOldExeDirLen = g_nExeDirLen;
    std::strcpy(g_szExeDir, "/game");
    // The length of "/game" without its terminator; folder and length must change together.
    g_nExeDirLen = 5;
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the folder goes back before the base class tears down
    // its world.
    std::memcpy(g_szExeDir, m_szOldExeDir, sizeof m_szOldExeDir);
    g_nExeDirLen = m_nOldExeDirLen;
    PlayerWorld::TearDown();
  }
  char m_szOldExeDir[MAX_PATH] = {};
  int m_nOldExeDirLen = 0;
  CGameDoc m_Doc;
};

TEST_F(Collection, CardsMergeSortedKeepingTheHighestExperience) {
  EXPECT_TRUE(m_Doc.AddCardSaveInfor(5, 100));
  EXPECT_TRUE(m_Doc.AddCardSaveInfor(2, 7));
  // Card 5 is already held with 100, so 30 changes nothing and the call returns false.
  EXPECT_FALSE(m_Doc.AddCardSaveInfor(5, 30));
  // Order follows the card number, not the order of adding: 5 came first, yet 2 leads.
  EXPECT_EQ(m_Doc.m_aCardSaveInfor, (std::vector<CCardSaveInfor>{{2, 7}, {5, 100}}));
  // Experience compares as an unsigned number.
  m_Doc.AddCardSaveInfor(9, -1);
  // As unsigned, -1 is 4294967295, so 5 cannot replace it.
  m_Doc.AddCardSaveInfor(9, 5);
  EXPECT_EQ(m_Doc.m_aCardSaveInfor.back(), (CCardSaveInfor{9, -1}));
  // A save merges the player's cards first.
  g_MainNpc.AddCard(6, 300, FALSE);
  // True because the player's cards bring in new entries; the repeat finds nothing to change and
  // returns false.
  EXPECT_TRUE(m_Doc.UpdateCardSaveInfor());
  EXPECT_FALSE(m_Doc.UpdateCardSaveInfor());
  EXPECT_EQ(m_Doc.m_aCardSaveInfor.size(), 6u);  // cards 1, 6 and 22 joined 2, 5 and 9
  // The sorted cards are 1, 2, 5, 6, 9 and 22, so position 3 is card 6. Its experience is read
  // from the player's card, so the check holds whatever AddCard made of the 300.
  EXPECT_EQ(m_Doc.m_aCardSaveInfor[3], (CCardSaveInfor{6, g_MainNpc.FindCard(6)->GetExp()}));
}

TEST_F(Collection, BackgroundsAreKeptRelativeAndOnce) {
  // The table names pictures inside the background folder.
  g_aBackground = {{"other.bmp", "other"}, {"bg1.bmp", "the lake"}};
  const std::string folder = "Data\\event\\data\\beijing\\";
  // An empty path adds no entry.
  m_Doc.AddSeenBackground("");
  // The program folder and its separator are cut off, 5 + 1 characters, so the stored path begins
  // at "Data".
  m_Doc.AddSeenBackground("/game\\" + folder + "bg1.bmp");
  m_Doc.AddSeenBackground("/game\\" + folder + "bg1.bmp");
  // An already relative path equals the stored form, so these three calls leave one entry.
  m_Doc.AddSeenBackground(folder + "bg1.bmp");
  // A picture the table lacks is still kept, with an empty description, so that both lists stay
  // the same length and share their indices.
  m_Doc.AddSeenBackground("/game\\" + folder + "unknown.bmp");
  EXPECT_EQ(m_Doc.m_astrBackground, (std::vector<std::string>{folder + "bg1.bmp", folder + "unknown.bmp"}));
  // bg1.bmp is the second row of the table but the first entry here, which shows the description
  // is found by file name and not by position.
  EXPECT_EQ(m_Doc.m_astrBackgroundInfo, (std::vector<std::string>{"the lake", ""}));
  EXPECT_NE(m_Dir.Log().find("/game\\" + folder + "unknown.bmp's intruction can not be found!"), std::string::npos);
  std::string path;
  EXPECT_EQ(m_Doc.GetBackground(1, path), 1);
  EXPECT_EQ(path, folder + "unknown.bmp");
  // Two entries make 0 and 1 the valid indices; 2 is the first past the end, and a negative index
  // is refused too.
  EXPECT_EQ(m_Doc.GetBackground(2, path), 0);
  EXPECT_EQ(m_Doc.GetBackground(-1, path), 0);
}

TEST_F(Collection, ScenesPeopleAndIconsAreRecordedOnce) {
  // A scene is recorded only if its file opens, so one has to exist; a single byte is enough.
  fixtures::WriteHostFile(m_Dir.Host("scene.flk"), Bytes{1});
  m_Doc.AddEventScene("scene.flk");
  m_Doc.AddEventScene("scene.flk");
  m_Doc.AddEventScene("missing.flk");
  EXPECT_EQ(m_Doc.m_astrEventScene, (std::vector<std::string>{"scene.flk"}));
  EXPECT_NE(m_Dir.Log().find("AddEventScene(missing.flk),this File can not be opened!"), std::string::npos);
  m_Doc.AddMetPeople(7);
  m_Doc.AddMetPeople(7);
  EXPECT_EQ(m_Doc.m_anMetPeople, (std::vector<int>{7}));
  m_Doc.AddNpcIcon("a.bmp", "Ann", "first");
  m_Doc.AddNpcIcon("a.bmp", "Ann", "second");
  // The name tells entries apart even when the picture is the same, but a new text does not: Ann's
  // second call adds nothing and Bob's brings the count to 2.
  m_Doc.AddNpcIcon("a.bmp", "Bob", "third");
  ASSERT_EQ(m_Doc.m_aNpcIcon.size(), 2u);
  EXPECT_EQ(m_Doc.m_aNpcIcon[0].m_strText, "first");
}

TEST_F(Collection, TheFileComesBackWhole) {
  m_Doc.AddCardSaveInfor(3, 40);
  // The lists are filled directly, which needs no scene file or background table.
  m_Doc.m_astrBackground = {"pic\\a.bmp"};
  m_Doc.m_astrBackgroundInfo = {"desc"};
  m_Doc.m_astrEventScene = {"s1", "s2"};
  m_Doc.m_anMetPeople = {4, 2};
  m_Doc.m_aNpcIcon = {{"i.bmp", "Name", "Text"}};
  g_bPassEventsRestored = 1;
  ASSERT_TRUE(m_Doc.SaveGlobal());
  // Cleared between save and load, so the 1 checked below can only come from the file.
  g_bPassEventsRestored = 0;
  CGameDoc other;
  ASSERT_TRUE(other.LoadGlobal());
  EXPECT_EQ(other.m_aCardSaveInfor, m_Doc.m_aCardSaveInfor);
  EXPECT_EQ(other.m_astrBackground, m_Doc.m_astrBackground);
  EXPECT_EQ(other.m_astrBackgroundInfo, m_Doc.m_astrBackgroundInfo);
  EXPECT_EQ(other.m_astrEventScene, m_Doc.m_astrEventScene);
  EXPECT_EQ(other.m_anMetPeople, m_Doc.m_anMetPeople);
  EXPECT_EQ(other.m_aNpcIcon, m_Doc.m_aNpcIcon);
  EXPECT_EQ(g_bPassEventsRestored, 1);
  Bytes file;
  ASSERT_TRUE(plat::ReadWholeFile("save\\Golbal.sav", file));
  // The file opens with the card count, then number and experience as 32-bit values: 1, 3, 40 make
  // 12 bytes.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 12), datatest::B().i32(1).i32(3).i32(40).get());
}

// The file laid out by hand in its order, every field distinct: each list lands
// where it belongs (two text lists, or ids against icons, would otherwise trade
// places in both directions unnoticed), and it is written back byte for byte.
TEST_F(Collection, TheFileByteForByte) {
  // Each list carries its own count in front, the descriptions included; the closing flag has
  // none.
  const Bytes file = datatest::B()
                         .i32(2).i32(3).i32(40).i32(9).i32(777)                // cards (3, 40), (9, 777)
                         .i32(2).ar("bg\\lake.bmp").ar("bg\\hill.bmp")       // backgrounds seen
                         .i32(2).ar("the lake").ar("the hill")                 // their descriptions
                         .i32(3).ar("s1.flk").ar("s2.flk").ar("s3.flk")        // event scenes
                         .i32(4).i32(21).i32(5).i32(13).i32(8)                 // people met
                         .i32(1).ar("ann.bmp").ar("Ann").ar("met at the lake")  // character icons
                         .i32(1)                                               // pass events restored
                         .get();
  plat::CreateFolder("save");
  ASSERT_TRUE(plat::WriteFileAtomic("save\\Golbal.sav", file));
  g_bPassEventsRestored = 0;
  ASSERT_TRUE(m_Doc.LoadGlobal());
  EXPECT_EQ(m_Doc.m_aCardSaveInfor, (std::vector<CCardSaveInfor>{{3, 40}, {9, 777}}));
  EXPECT_EQ(m_Doc.m_astrBackground, (std::vector<std::string>{"bg\\lake.bmp", "bg\\hill.bmp"}));
  EXPECT_EQ(m_Doc.m_astrBackgroundInfo, (std::vector<std::string>{"the lake", "the hill"}));
  EXPECT_EQ(m_Doc.m_astrEventScene, (std::vector<std::string>{"s1.flk", "s2.flk", "s3.flk"}));
  EXPECT_EQ(m_Doc.m_anMetPeople, (std::vector<int>{21, 5, 13, 8}));
  ASSERT_EQ(m_Doc.m_aNpcIcon.size(), 1u);
  EXPECT_EQ(m_Doc.m_aNpcIcon[0].m_strIcon, "ann.bmp");
  EXPECT_EQ(m_Doc.m_aNpcIcon[0].m_strName, "Ann");
  EXPECT_EQ(m_Doc.m_aNpcIcon[0].m_strText, "met at the lake");
  EXPECT_EQ(g_bPassEventsRestored, 1);
  // Emptied first, so the bytes read back must come from SaveGlobal and not from the file written
  // above.
  ASSERT_TRUE(plat::WriteFileAtomic("save\\Golbal.sav", Bytes{}));
  ASSERT_TRUE(m_Doc.SaveGlobal());
  Bytes written;
  ASSERT_TRUE(plat::ReadWholeFile("save\\Golbal.sav", written));
  EXPECT_EQ(written, file);
}

TEST_F(Collection, ADamagedFileIsKeptAsideBeforeAFreshOneReplacesIt) {
  // One whole card (3, 40), then a background count of 1000000 with no bytes behind it, so reading
  // fails after a card was already read.
  const Bytes damaged = datatest::B().i32(1).i32(3).i32(40).i32(1000000).get();
  plat::CreateFolder("save");
  ASSERT_TRUE(plat::WriteFileAtomic("save\\Golbal.sav", damaged));
  // Person 3 and the flag stand for state from before the load; a failed load must clear both, and
  // must not keep the card it managed to read.
  m_Doc.AddMetPeople(3);
  g_bPassEventsRestored = 1;
  EXPECT_FALSE(m_Doc.LoadGlobal());
  EXPECT_TRUE(m_Doc.m_aCardSaveInfor.empty());
  EXPECT_TRUE(m_Doc.m_anMetPeople.empty());
  EXPECT_EQ(g_bPassEventsRestored, 0);

  m_Doc.AddMetPeople(8);
  ASSERT_TRUE(m_Doc.SaveGlobal());
  Bytes kept;
  ASSERT_TRUE(plat::ReadWholeFile("save\\Golbal.sav.damaged", kept));
  EXPECT_EQ(kept, damaged);
  CGameDoc other;
  ASSERT_TRUE(other.LoadGlobal());
  EXPECT_EQ(other.m_anMetPeople, (std::vector<int>{8}));
  // Only the damaged file is kept aside, not every later one.
  ASSERT_TRUE(m_Doc.SaveGlobal());
  // The second save replaces a good file. Were that one kept aside too, it would overwrite the
  // only copy of the damaged bytes.
  ASSERT_TRUE(plat::ReadWholeFile("save\\Golbal.sav.damaged", kept));
  EXPECT_EQ(kept, damaged);
}

// When the damaged file cannot be put aside (here a folder holds that name), the
// save still writes a fresh collection file.
TEST_F(Collection, ADamagedFileThatCannotBeKeptAsideIsReplacedAllTheSame) {
  plat::CreateFolder("save");
  // Five cards announced and none present, so the load fails.
  ASSERT_TRUE(plat::WriteFileAtomic("save\\Golbal.sav", datatest::B().i32(5).get()));
  plat::CreateFolder("save\\Golbal.sav.damaged");
  // A file inside keeps the folder from being empty, so a plain folder removal cannot free the
  // name.
  fixtures::WriteHostFile(m_Dir.Host("save/Golbal.sav.damaged/inside"), Bytes{1});
  EXPECT_FALSE(m_Doc.LoadGlobal());
  m_Doc.AddMetPeople(8);
  ASSERT_TRUE(m_Doc.SaveGlobal());
  CGameDoc other;
  ASSERT_TRUE(other.LoadGlobal());
  EXPECT_EQ(other.m_anMetPeople, (std::vector<int>{8}));
  // The save succeeds all the same, and the run log is where the loss is told.
  EXPECT_NE(m_Dir.Log().find("The damaged collection file could not be kept as save\\Golbal.sav.damaged; a fresh one "
                             "replaces it"),
            std::string::npos);
}

}  // namespace
