// The scene data files: written by the fixtures, read into exactly the expected
// tables, with the stop rules of the numbered sections and the lists, the files
// that are missing, and the texts that are and are not converted to the code page.
#include <gtest/gtest.h>

#include "support/SceneTestSupport.h"
#include "data/EventPool.h"
#include "data/SceneLookup.h"
#include "fixtures/IniText.h"
#include "fixtures/SceneFiles.h"

namespace {

using fixtures::IniSection;

// Flattens a pass into one string so that a whole record is compared at once. The fields stand in
// the order name, map, sound, music, event file, type, backgrounds, so a failure shows which one
// differs.
std::string Str(const CPass& p) {
  std::string s = p.m_strPass + "|" + p.m_strMapFile + "|" + p.m_strSoundFile + "|" + p.m_strFightMusic + "|" +
                  p.m_strEventFile + "|" + std::to_string(p.m_nPassType) + "|";
  // The comma after each entry keeps an empty list ("") apart from a list holding one empty name
  // (",").
  for (const auto& bg : p.m_astrFightBG) s += bg + ",";
  return s;
}

// Keeps order and count, so comparing two results also catches a missing, extra or swapped pass.
std::vector<std::string> Strs(const std::vector<CPass>& passes) {
  std::vector<std::string> v;
  for (const CPass& p : passes) v.push_back(Str(p));
  return v;
}

// Each test writes its data files, runs the real loaders and then checks the global tables they
// fill.
class SceneData : public eventtest::SceneWorld {
 protected:
  void WriteIni(const std::string& rel, const std::vector<IniSection>& sections) {
    Write(rel, fixtures::MakeIniText(sections));
  }
  // A text the code page cannot hold, and what it becomes when converted.
  const std::string m_strBad = "bad\x81";
  // The expected text is computed by the same round trip through UTF-16, not spelled out. A check
  // against Shown() means the loader converts that field; a check against m_strBad means it keeps
  // the raw bytes.
  std::string Shown() const { return plat::Utf16ToAnsi(plat::AnsiToUtf16(m_strBad)); }
};

TEST_F(SceneData, TheFixtureWorldLoadsIntoExactlyItsTables) {
  const fixtures::SceneFiles files = fixtures::DefaultSceneFiles();
  fixtures::WriteSceneFiles(m_Dir.Path(), files);
  // Planted before the load so that the size check on this kind's subjects below can show that
  // loading sets the kind names without clearing the subjects.
  g_aHearsayKind[2].AddHearsay("kept", "");  // heard rumours are not scene data
  EXPECT_EQ(LoadZr5Information(), 1);

  EXPECT_EQ(Strs(g_aPass), Strs(files.passes));
  EXPECT_EQ(Strs(g_aHidePass), Strs(files.hiddenPasses));
  EXPECT_EQ(g_aGridName, files.gridNames);
  ASSERT_EQ(g_aWalkInfo.size(), 1u);
  EXPECT_EQ(g_aWalkInfo[0].m_strMapName, "field1.map");
  EXPECT_EQ(FindWalkInfo("Pass1", "Field"), 0);
  EXPECT_EQ(g_aSwitchName, files.switchNames);
  ASSERT_EQ(g_aPeople.size(), 3u);
  ASSERT_EQ(g_aPeopleBmp.size(), 3u);
  EXPECT_EQ(g_aPeople[2].m_strText, "Girl B");
  EXPECT_EQ(g_aPeople[2].m_nValue, 23);
  // The loaded picture path is absolute, starting at the program's directory.
  EXPECT_EQ(g_aPeopleBmp[0].m_strHeadFlc, Exe() + "\\Data\\event\\data\\headflc\\cook.flc");
  for (int k = 0; k < HEARSAY_KINDS; ++k) EXPECT_EQ(g_aHearsayKind[k].m_strName, files.hearsayKinds[k]);
  EXPECT_EQ(g_aHearsayKind[2].m_mapSubject.size(), 1u);
  ASSERT_EQ(g_aBackground.size(), 2u);
  EXPECT_EQ(g_aBackground[1].m_strBmp, "field.bmp");
  EXPECT_EQ(g_aBackground[1].m_strIntruction, "the field");
  EXPECT_TRUE(m_Dir.LogLines().empty());
  EXPECT_TRUE(plat::MessageBoxLog().empty());

  // Loading again replaces every table.
  LoadZr5Information();
  // A loader that appended instead of replacing would give ten passes and six pictures here.
  EXPECT_EQ(g_aPass.size(), 5u);
  EXPECT_EQ(g_aPeopleBmp.size(), 3u);
}

TEST_F(SceneData, PassSectionsAndBattleBackgroundsStopWhereTheRulesSay) {
  const std::string longName(300, 'L');
  // Map0 repeats "A" as its third background, which ends the list at A,B before "C". Map1 has an
  // empty second one, which ends its list before "E". There is no Map3, so the table ends after
  // three passes although Map4 has a name.
  WriteIni("data/event/map.ini",
           {{"Map0", {{"Pass", "First"}, {"MapFile", "first.map"}, {"EventFile", "001"}, {"FightBGBmp1", "A"},
                      {"FightBGBmp2", "B"},
                      {"FightBGBmp3", "A"}, {"FightBGBmp4", "C"}}},
            {"Map1", {{"Pass", m_strBad}, {"MapFile", longName}, {"FightBGBmp1", "D"}, {"FightBGBmp2", ""},
                      {"FightBGBmp3", "E"}}},
            {"Map2", {{"Pass", "Third"}}},
            {"Map4", {{"Pass", "never read"}}}});
  LoadPassTables();
  ASSERT_EQ(g_aPass.size(), 3u);
  EXPECT_EQ(Str(g_aPass[0]), "First|first.map|||001|0|A,B,");
  EXPECT_EQ(g_aPass[1].m_strPass, Shown());  // converted
  // The 300 characters written are cut to 255.
  EXPECT_EQ(g_aPass[1].m_strMapFile, std::string(255, 'L'));
  EXPECT_EQ(g_aPass[1].m_astrFightBG, (std::vector<std::string>{"D"}));
  // The type of an ordinary pass is its section number: 0 for Map0 above, 1 here.
  EXPECT_EQ(g_aPass[1].m_nPassType, 1);
  EXPECT_TRUE(g_aPass[2].m_astrFightBG.empty());

  // A first section without "Pass" ends the table before it starts.
  WriteIni("data/event/map.ini", {{"Map1", {{"Pass", "Second"}}}, {"Map0", {{"MapFile", "x.map"}}}});
  LoadPassTables();
  // The table held three passes from the load above, so this also shows that a load that finds
  // nothing drops the old entries.
  EXPECT_TRUE(g_aPass.empty());
}

TEST_F(SceneData, HiddenPassesTakeTheirNumberAndBattleSettings) {
  // Music and background differ between the two sections, so the result shows which one a hidden
  // pass borrowed from.
  WriteIni("data/event/map.ini", {{"Map0", {{"Pass", "P0"}, {"FightMusic", "m0.mp3"}, {"FightBGBmp1", "s0"}}},
                                  {"Map1", {{"Pass", "P1"}, {"FightMusic", "m1.mp3"}, {"FightBGBmp1", "s1"}}}});
  WriteIni("data/event/hide.ini",
           {{"Map0", {{"Pass", "Girl"}, {"MapFile", "g.map"}, {"EventFile", "005-001"}, {"ID", "22"},
                      {"FightMusic", "own.mp3"}, {"FightBGBmp1", "own"}}},
            {"Map1", {{"Pass", m_strBad}, {"EventFile", "005-002"}}}});
  LoadPassTables();
  ASSERT_EQ(g_aHidePass.size(), 2u);
  EXPECT_EQ(Str(g_aHidePass[0]), "Girl|g.map||own.mp3|005-001|22|own,");
  // Without an ID the number is 0; without its own battle settings the pass
  // section of the same number gives them. The name is not converted.
  EXPECT_EQ(Str(g_aHidePass[1]), m_strBad + "|||m1.mp3|005-002|0|s1,");
}

TEST_F(SceneData, SquareNamesWalkTableHearsayKindsAndBackgrounds) {
  WriteIni("mapdata/zr5.ini", {{"Grid0", {{"Name", "Start"}}}, {"Grid1", {{"Name", m_strBad}}}});
  WriteIni("data/event/Walk.ini",
           {{"Walk0", {{"Pass", m_strBad}, {"GridName", m_strBad}, {"MapName", m_strBad}, {"SoundName", "w.mp3"}}}});
  std::vector<IniSection> kinds;
  // Writes ten kinds, two more than the table takes, so "kind8" is in the file but must not be
  // found.
  for (int k = 0; k < 10; ++k) kinds.push_back({"Hearsay" + std::to_string(k), {{"Kind", "kind" + std::to_string(k)}}});
  kinds[3].entries[0].second = m_strBad;
  WriteIni("data/event/hearsay.ini", kinds);
  // The keys must keep these spellings, since the loader looks them up as written here.
  WriteIni("data/event/background.ini",
           {{"Bmp0", {{"BackgoundBmp", m_strBad}, {"Intruction", m_strBad}}}, {"Bmp1", {{"BackgoundBmp", "b.bmp"}}}});
  LoadZr5Information();

  EXPECT_EQ(g_aGridName, (std::vector<std::string>{"Start", Shown()}));
  EXPECT_EQ(FindSquareTypeIndex(Shown()), 1);
  ASSERT_EQ(g_aWalkInfo.size(), 1u);
  EXPECT_EQ(g_aWalkInfo[0].m_strPass, Shown());
  EXPECT_EQ(g_aWalkInfo[0].m_strGridName, Shown());
  // Within one walk section the pass and square names are converted, but the map name stays raw.
  EXPECT_EQ(g_aWalkInfo[0].m_strMapName, m_strBad);
  EXPECT_EQ(g_aHearsayKind[3].m_strName, Shown());
  EXPECT_EQ(g_aHearsayKind[7].m_strName, "kind7");
  EXPECT_EQ(FindHearsayKind("kind8"), -1);  // only eight kinds
  ASSERT_EQ(g_aBackground.size(), 2u);
  EXPECT_EQ(g_aBackground[0].m_strBmp, m_strBad);
  EXPECT_EQ(g_aBackground[0].m_strIntruction, m_strBad);
  // A missing text leaves the field empty and does not drop the entry.
  EXPECT_EQ(g_aBackground[1].m_strIntruction, "");
}

TEST_F(SceneData, SwitchNamesAreLinesAndAnEmptyLineNamesASwitch) {
  // A line break ends a line and does not open another, so "a\r\n\r\n" gives "a" and one empty
  // name, not two. A bare \n also ends a line, and a last line without a break still counts.
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"first\r\n\r\nthird\r\n", {"first", "", "third"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"", {}},
      {"  spaced \x81\r\n", {"  spaced \x81"}},  // names are not converted
  };
  for (const auto& c : cases) {
    Write("data/event/switch.ini", c.text);
    LoadZr5Information();
    EXPECT_EQ(g_aSwitchName, c.names) << c.text;
  }
  // "b" came from the second case; later loads replaced the table, so it is gone.
  EXPECT_EQ(FindSwitchIndex("b"), -1);
}

TEST_F(SceneData, MissingFilesLeaveTheirTablesEmpty) {
  // A leftover entry, so that the check below proves the table is cleared even when its file is
  // missing.
  g_aPass.resize(1);
  fixtures::WriteTrgFiles(m_Dir.Path(), {fixtures::DefaultSceneFiles().eventFiles[0]});  // the common events
  EXPECT_EQ(InitEvent(), true);  // the start-up goes on without any scene file
  EXPECT_TRUE(g_aPass.empty());
  EXPECT_TRUE(g_aGridName.empty());
  EXPECT_TRUE(g_aSwitchName.empty());
  EXPECT_TRUE(g_aPeople.empty());
  EXPECT_EQ(FindWalkInfo("Pass1", "Field"), -1);
  // The whole log is compared in order: the scene data loads before the common events, and only
  // the square names and the walk table report a missing file.
  EXPECT_EQ(m_Dir.LogLines(), (std::vector<std::string>{"LoadZr5Information() start",
                                                        "Unable to open file: mapdata\\zr5.ini",
                                                        "Unable to open file for Walk::Data\\event\\Walk.ini",
                                                        "LoadZr5Information() end and success",
                                                        "LoadEventFromOneDir(\"ALL\") start",
                                                        "LoadEventFromOneDir(\"ALL\") end and success"}));
}

}  // namespace
