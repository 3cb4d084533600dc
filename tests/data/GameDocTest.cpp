// The game document: registry settings with their defaults and write-back, hot
// keys across a restart, the tool list and the new-game operation.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace {

// Fixture for documents that share the registry file in the test's folder. A test writes through
// one document, calls Restart, and then reads back what really reached the file.
class GameDoc : public playertest::PlayerWorld {
 protected:
  // Drops what the registry has cached, as a new run of the program would.
  void Restart() { plat::SetRegistryFile(m_Dir.Host("registry")); }

  // Reads a value straight from the registry, without a CGameDoc that could fill in a default.
  // Callers must look at the returned status first: value stays unchanged when the key cannot be
  // opened, and is 0 when a failed query leaves the buffer untouched.
  static LSTATUS QueryDword(const char* name, DWORD& value) {
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, g_szRegistryKey, &key) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    BYTE data[4] = {};
    DWORD type = 0, size = 4;
    const LSTATUS r = RegQueryValueEx(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    // Puts the bytes together with the lowest first, so 1C 01 00 00 gives 0x11C. The top byte is
    // widened to DWORD before the shift because shifting it as an int could reach the sign bit.
    value = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
    return r;
  }
};

TEST_F(GameDoc, FirstRunWritesEveryNumberDefaultBack) {
  CGameDoc doc;
  // The result reports on the collection file, not on the settings, which are filled with their
  // defaults all the same.
  EXPECT_EQ(doc.Init(), 0);  // no collection file yet
  EXPECT_EQ(doc.m_nMusicVolume, 100);
  EXPECT_EQ(doc.m_nSoundVolume, 100);
  EXPECT_EQ(doc.m_bFirstRun, 1);
  EXPECT_EQ(doc.m_nMouseSpeed, 10);
  EXPECT_EQ(doc.m_anChatColor[4], 0xFFFFFF);
  EXPECT_EQ(doc.m_anCommunity[3], 0);
  EXPECT_TRUE(doc.m_strSrcDisk.empty());
  EXPECT_EQ(doc.m_bCheat, 0);
  EXPECT_EQ(doc.m_bOnline, 0);
  const BYTE defaults[17] = {48, 20, 28, 2, 3, 4, 5, 6, 30, 31, 35, 50, 19, 46, 18, 44, 45};
  // Hot keys are numbered from 1 and the array from 0, so key 17 is compared with defaults[16],
  // which is 45.
  for (int n = 1; n <= 17; ++n) EXPECT_EQ(doc.GetHotKey(n), defaults[n - 1]) << n;
  // The layout: current codes of 4..17, their defaults, current 1..3, their defaults, the digits.
  EXPECT_EQ(doc.m_abyHotKey[CGameDoc::HK_DEFAULT4], 2);
  // The default rows for keys 1 to 3 lie together, so an offset of 2 is key 3, whose default is
  // 28.
  EXPECT_EQ(doc.m_abyHotKey[CGameDoc::HK_DEFAULT1 + 2], 28);
  EXPECT_EQ(doc.m_abyHotKey[CGameDoc::HK_DIGITS + 8], 10);

  // Dropping the cache first means that the queries below see what Init wrote to the file.
  Restart();
  const struct {
    const char* name;
    DWORD value;
  } written[] = {{"Volume1", 100},
                 {"Volume2", 100},
                 {"FirstRun", 1},
                 {"ColorSystemMsg", 0xFFFFFF},
                 {"ColorReceiver", 0xFFFFFF},
                 {"FirstLogin", 0},
                 {"ChatSound", 0},
                 {"HotKey1", 48},
                 {"HotKey17", 45}};
  for (const auto& w : written) {
    DWORD v = 0;
    ASSERT_EQ(QueryDword(w.name, v), ERROR_SUCCESS) << w.name;
    EXPECT_EQ(v, w.value) << w.name;
  }
  DWORD v = 0;
  // The empty disk text and the mouse speed are not written by Init. The mouse speed appears in
  // the registry once the settings are saved, as the restart test shows.
  EXPECT_EQ(QueryDword("SrcDisk", v), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryDword("MouseSpeed", v), ERROR_FILE_NOT_FOUND);
}

TEST_F(GameDoc, StoredValuesAreClampedAndCutToTheirByte) {
  WriteRegDword(HKEY_LOCAL_MACHINE, g_szRegistryKey, "Volume1", 250);
  // Stored as 0xFFFFFFFB. It must be read as the signed number -5 and raised to 0; read as
  // unsigned it would be a huge value and end up at the upper limit of 100.
  WriteRegDword(HKEY_LOCAL_MACHINE, g_szRegistryKey, "Volume2", static_cast<DWORD>(-5));
  // A hot key is held in one byte, so 0x11C loses its upper part and becomes 0x1C, which is 28.
  WriteRegDword(HKEY_LOCAL_MACHINE, g_szRegistryKey, "HotKey3", 0x11C);
  WriteRegString(HKEY_LOCAL_MACHINE, g_szRegistryKey, "SrcDisk", "D:\\Game");
  CGameDoc doc;
  doc.Init();
  EXPECT_EQ(doc.m_nMusicVolume, 100);
  EXPECT_EQ(doc.m_nSoundVolume, 0);
  EXPECT_EQ(doc.GetHotKey(3), 28);
  EXPECT_EQ(doc.m_strSrcDisk, "D:\\Game");
}

TEST_F(GameDoc, SettingsAndHotKeysSurviveARestart) {
  {
    CGameDoc doc;
    doc.Init();
    doc.m_nMusicVolume = 40;
    doc.m_nSoundVolume = 70;
    doc.m_bFirstRun = 0;
    doc.m_anChatColor[1] = 0x123456;
    doc.m_anCommunity[2] = 1;
    // The changed keys come from both stored blocks, 1 to 3 and 4 to 17, and include the last one.
    // Key 2 is left alone to show that its neighbours' changes do not touch it.
    doc.SetHotKey(1, 57);
    doc.SetHotKey(5, 31);
    doc.SetHotKey(17, 16);
    doc.SaveSettings();
  }
  Restart();
  CGameDoc doc;
  doc.Init();
  EXPECT_EQ(doc.m_nMusicVolume, 40);
  EXPECT_EQ(doc.m_nSoundVolume, 70);
  EXPECT_EQ(doc.m_bFirstRun, 0);
  EXPECT_EQ(doc.m_anChatColor[1], 0x123456);
  EXPECT_EQ(doc.m_anCommunity[2], 1);
  EXPECT_EQ(doc.GetHotKey(1), 57);
  EXPECT_EQ(doc.GetHotKey(5), 31);
  EXPECT_EQ(doc.GetHotKey(17), 16);
  EXPECT_EQ(doc.GetHotKey(2), 20);
  // The default rows are the table's, whatever the current codes are.
  EXPECT_EQ(doc.m_abyHotKey[CGameDoc::HK_DEFAULT1], 48);
  DWORD v = 0;
  // The test never sets the mouse speed, so the 10 found here is the default, written out with the
  // other settings.
  EXPECT_EQ(QueryDword("MouseSpeed", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 10u);
}

// Sections are read by rising number until one is missing. With Tool2 absent, Tool3 is never
// reached and the list holds two tools.
TEST_F(GameDoc, ToolListEndsAtTheFirstMissingSection) {
  const std::string ini =
      "[Tool0]\r\nname=Lamp\r\nprice=-20\r\ninfo=Lights\r\nfilename=lamp.bmp\r\nbigefilename=lamp_big.bmp\r\n"
      "[Tool1]\r\nname=Rope\r\nprice=35\r\n"
      "[Tool3]\r\nname=Ghost\r\nprice=5\r\n";
  fixtures::WriteHostFile(m_Dir.Host("uidata/pvd/tools/tools.inf"), datatest::Bytes(ini.begin(), ini.end()));
  CGameDoc doc;
  doc.LoadTools();
  ASSERT_EQ(doc.m_apTool.size(), 2u);
  EXPECT_EQ(doc.m_apTool[0]->m_strName, "Lamp");
  // The stored price of -20 is raised to 0, so a tool cannot pay the buyer.
  EXPECT_EQ(doc.m_apTool[0]->m_nPrice, 0);
  EXPECT_EQ(doc.m_apTool[0]->m_strInfo, "Lights");
  EXPECT_EQ(doc.m_apTool[0]->m_strFileName, "lamp.bmp");
  EXPECT_EQ(doc.m_apTool[0]->m_strBigFileName, "lamp_big.bmp");
  EXPECT_EQ(doc.m_apTool[1]->m_strName, "Rope");
  EXPECT_EQ(doc.m_apTool[1]->m_nPrice, 35);

  // With no file there is no [Tool0] either, so the list stays empty.
  CGameDoc none;
  std::filesystem::remove(m_Dir.Host("uidata/pvd/tools/tools.inf"));
  none.LoadTools();
  EXPECT_TRUE(none.m_apTool.empty());
}

TEST_F(GameDoc, APriceTooLargeForANumberIsNeverFree) {
  const std::string ini =
      "[Tool0]\r\nname=Gem\r\nprice=99999999999\r\n"
      "[Tool1]\r\nname=Stone\r\nprice=-99999999999\r\n"
      "[Tool2]\r\nname=Coin\r\nprice=2147483647\r\n";
  fixtures::WriteHostFile(m_Dir.Host("uidata/pvd/tools/tools.inf"), datatest::Bytes(ini.begin(), ini.end()));
  CGameDoc doc;
  doc.LoadTools();
  ASSERT_EQ(doc.m_apTool.size(), 3u);
  // 99999999999 does not fit an int, whose largest value is 2147483647, so the price stops at that
  // limit instead of wrapping round. The negative counterpart in Tool1 ends at 0.
  EXPECT_EQ(doc.m_apTool[0]->m_nPrice, INT_MAX);
  EXPECT_EQ(doc.m_apTool[1]->m_nPrice, 0);
  // This price is exactly INT_MAX and fits, so it is kept as it is.
  EXPECT_EQ(doc.m_apTool[2]->m_nPrice, INT_MAX);
  EXPECT_NE(m_Dir.Log().find("uidata\\pvd\\tools\\tools.inf: the price of [Tool0] is too large: 99999999999"),
            std::string::npos);
}

TEST_F(GameDoc, NewGameKeepsTheCollectionAndTheSettings) {
  CGameDoc doc;
  doc.Init();
  // The values set from here to the call differ from those of a fresh game, so the checks can tell
  // what NewGameData resets from what it leaves alone.
  doc.m_nMusicVolume = 33;
  doc.AddMetPeople(7);
  doc.AddCardSaveInfor(5, 100);
  g_bPassEventsRestored = 1;
  g_Switch[5] = 1;
  g_fVariable[5] = 3.0f;
  g_MainNpc.m_nMoney = 5000;
  EXPECT_EQ(doc.NewGameData(1), 1);
  EXPECT_EQ(doc.m_nMusicVolume, 33);
  EXPECT_EQ(doc.m_anMetPeople, (std::vector<int>{7}));
  EXPECT_EQ(doc.m_aCardSaveInfor.size(), 1u);
  EXPECT_EQ(g_bPassEventsRestored, 0);
  EXPECT_EQ(g_Switch[5], 0);
  EXPECT_EQ(g_fVariable[5], 3.0f);  // the variables outlive a new game
  // The variables are global and a new game does not clear them, so the test puts this one back
  // itself for the tests that follow.
  g_fVariable[5] = 0.0f;
  EXPECT_EQ(g_MainNpc.m_nLoopCount, 1);
  // The 5000 set above is replaced by the starting money, not added to it.
  EXPECT_EQ(g_MainNpc.GetMoney(), 2100);
  const std::string log = m_Dir.Log();
  // find gives npos, the largest value, for a start line that is absent, so the comparison fails
  // in that case as well as when the order is wrong.
  EXPECT_LT(log.find("g_MainNpc.Create(0,0,TRUE) start"), log.find("g_MainNpc.Create(0,0,TRUE) end"));
}

}  // namespace
