// The monster encounter screen, run modally on the headless frames from a monster
// list "flc.inf" written here: the animation by the card's level, the walk over
// the numbered sections, the cards and names it refuses, and the three animations
// played in turn until the screen ends by itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/WidgetWorld.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "screens/character/cards/MonsterTalkDlg.h"
#include "data/ZR5Data.h"
#include "fixtures/FlicWriter.h"
#include "support/ResourceTexts.h"

namespace {

const std::string kDir = "uidata/pvd/risk_ui/monster/";

class MonsterTalkDlgTest : public widgettest::WidgetWorld {
 protected:
  MonsterTalkDlgTest() {
    std::memcpy(m_szOldExeDir, g_szExeDir, sizeof m_szOldExeDir);
    m_nOldExeDirLen = g_nExeDirLen;
    std::snprintf(g_szExeDir, sizeof g_szExeDir, "%s", folder.Path().c_str());
    g_nExeDirLen = static_cast<int>(std::strlen(g_szExeDir));
    support::SetResStrings({{265, "talk"}, {266, "talk2"}, {267, "talk3"}});
    m_aOldCards.swap(g_MainNpc.m_aCard);
    // Card records 0 (number 5, a monster), 1 (number 7, a monster) and 2 (number 9, not).
    for (auto [number, kind] : {std::pair{5, 1}, {7, 1}, {9, 0}}) {
      auto rec = std::make_unique<CCardInfor>();
      rec->m_nNumber = number;
      rec->m_nKind = kind;
      g_ZR5Data.m_apCardInfor.push_back(std::move(rec));
    }
  }
  ~MonsterTalkDlgTest() override {
    g_ZR5Data.m_apCardInfor.clear();
    g_MainNpc.m_aCard.swap(m_aOldCards);
    support::ClearResStrings();
    std::memcpy(g_szExeDir, m_szOldExeDir, sizeof m_szOldExeDir);
    g_nExeDirLen = m_nOldExeDirLen;
  }
  // A player's card of table record `record` at `level`; its index.
  int GiveCard(int record, int level) {
    CCardCalcData card;
    card.m_nCardIndex = static_cast<SHORT>(record);
    card.m_byKind = static_cast<BYTE>(g_ZR5Data.m_apCardInfor[(std::size_t)record]->m_nKind);
    card.m_nLevel = static_cast<SHORT>(level);
    g_MainNpc.m_aCard.push_back(card);
    return static_cast<int>(g_MainNpc.m_aCard.size()) - 1;
  }
  // An animation of `frames` frames of 20 ms, 8 x 8 at the animations' place.
  void WriteFlc(const std::string& name, int frames, int colourIndex) {
    fixtures::IndexedAnimation a;
    a.width = a.height = 8;
    a.palette = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    std::vector<std::uint8_t> frame(64, (std::uint8_t)colourIndex);
    frame[0] = 0;  // black, the key colour
    for (int i = 0; i < frames; ++i) a.frames.push_back(frame);
    a.delayMs = 20;
    folder.Write(kDir + name, fixtures::Flc(a));
  }
  void WriteList(const std::string& text) { folder.Write(kDir + "flc.inf", text); }
  static std::string Section(int n, int id, const std::string& f0, const std::string& f1, const std::string& f2) {
    return "[flc_" + std::to_string(n) + "]\r\nid=" + std::to_string(id) + "\r\nflc0=" + f0 + "\r\nflc1=" + f1 +
           "\r\nflc2=" + f2 + "\r\ntalk=monster " + std::to_string(id) + "\r\ntalk2=x\r\ntalk3=y\r\n";
  }

  char m_szOldExeDir[MAX_PATH];
  int m_nOldExeDirLen = 0;
  std::vector<CCardCalcData> m_aOldCards;
};

}  // namespace

// Levels 29, 30 and 60 take "flc0", "flc1" and "flc2" of the card's section; the
// sections are read from number 0 up to the first missing one.
TEST_F(MonsterTalkDlgTest, TheCardsLevelChoosesItsAnimation) {
  Plain(kDir + "shouji.bmp", 4, 4, RGB(255, 255, 255));
  WriteList(Section(0, 7, "x0.flc", "x1.flc", "x2.flc") + Section(1, 5, "a0.flc", "a1.flc", "a2.flc") +
            Section(3, 9, "n0.flc", "n1.flc", "n2.flc"));
  const auto list = CMonsterTalkDlg::ReadMonsterList();
  ASSERT_EQ(list.size(), 2u) << "no section 2: section 3 is never read";
  EXPECT_EQ(list[1].nId, 5);
  EXPECT_EQ(list[1].astrText[0], "monster 5");
  const std::pair<int, const char*> cases[] = {{29, "a0.flc"}, {30, "a1.flc"}, {59, "a1.flc"}, {60, "a2.flc"}};
  for (const auto& [level, file] : cases) {
    CMonsterTalkDlg dlg;
    ASSERT_TRUE(dlg.Create(GiveCard(0, level), 3, nullptr, 0, 0)) << level;
    EXPECT_EQ(dlg.GetCardAnimation()->GetFileName(), "uidata\\pvd\\risk_ui\\monster\\" + std::string(file));
    EXPECT_FALSE(dlg.GetCardAnimation()->IsVisible());
    EXPECT_TRUE(dlg.GetNoise()->IsVisible());
    EXPECT_EQ(dlg.GetNoise()->GetX(), 688);
    EXPECT_EQ(dlg.GetFrame()->GetY(), 348);
    EXPECT_EQ(dlg.GetText()->GetText(), "monster 5");
  }
}

TEST_F(MonsterTalkDlgTest, CardsAndNamesItRefuses) {
  WriteList(Section(0, 5, "a0.flc", "", "..\\..\\..\\secret.flc") + Section(1, 9, "n.flc", "n.flc", "n.flc"));
  CMonsterTalkDlg dlg;
  EXPECT_FALSE(dlg.Create(0, 3, nullptr, 0, 0)) << "no cards";
  EXPECT_FALSE(dlg.Create(GiveCard(2, 10), 3, nullptr, 0, 0)) << "not a monster card";
  EXPECT_FALSE(dlg.Create(GiveCard(1, 10), 3, nullptr, 0, 0)) << "number 7 has no section";
  EXPECT_FALSE(dlg.Create(GiveCard(0, 40), 3, nullptr, 0, 0)) << "an empty name";
  EXPECT_FALSE(dlg.Create(GiveCard(0, 70), 3, nullptr, 0, 0)) << "a name leaving the folder";
  EXPECT_NE(RunLog().find("Refused the file name"), std::string::npos);
  EXPECT_FALSE(dlg.Create(-1, 3, nullptr, 0, 0));
  const int ok = GiveCard(0, 1);
  int suppressor = 0;
  dlg.SetSuppress(&suppressor);
  EXPECT_FALSE(dlg.Create(ok, 3, nullptr, 0, 0)) << "a suppressed screen";
  EXPECT_EQ(dlg.GetCardAnimation(), nullptr);
  dlg.SetSuppress(nullptr);
  EXPECT_TRUE(dlg.Create(ok, 3, nullptr, 0, 0));

  folder.Write(kDir + "flc.inf", std::string());
  std::filesystem::remove(folder.Path() / kDir / "flc.inf");
  plat::ClearMessageBoxLog();
  CMonsterTalkDlg none;
  EXPECT_FALSE(none.Create(ok, 3, nullptr, 0, 0)) << "no monster list";
  EXPECT_FALSE(pkgtest::Boxes().empty()) << "the file-error report";
}

// Noise, the card's animation, the closing noise, each hidden when the next one
// starts from its first frame; then the run ends with 0. A missing animation
// counts as ended.
TEST_F(MonsterTalkDlgTest, TheAnimationsPlayInTurnAndTheScreenEnds) {
  WriteList(Section(0, 5, "card.flc", "card.flc", "card.flc"));
  WriteFlc("NOICE.FLC", 2, 1);
  WriteFlc("card.flc", 3, 2);
  WriteFlc("NOICE_B.FLC", 2, 3);
  Plain(kDir + "shouji.bmp", 4, 4, RGB(255, 255, 255));
  CMonsterTalkDlg dlg;
  ASSERT_TRUE(dlg.Create(GiveCard(0, 50), 3, nullptr, 0, 0));
  std::vector<std::string> seen;
  std::vector<std::uint16_t> drawn;
  const int start = driver.FramesRun();
  driver.SetBeforeFrame([&](int frame) {
    const std::string shown = std::string(dlg.GetNoise()->IsVisible() ? "noise " : "") +
                              (dlg.GetCardAnimation()->IsVisible() ? "card " : "") +
                              (dlg.GetNoiseEnd()->IsVisible() ? "end" : "");
    if (seen.empty() || seen.back() != shown) {
      seen.push_back(shown);
      if (frame > start + 1) drawn.push_back(Pixel(690, 480));  // drawn by the frame before
    }
    if (frame == start + 2) drawn.push_back(Pixel(690, 480));
    if (frame == start + 500) dlg.EndDialog(99);
  });
  EXPECT_EQ(dlg.DoModal(), 0);
  driver.SetBeforeFrame(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"noise ", "card ", "end"}));
  EXPECT_EQ(drawn, (std::vector<std::uint16_t>{0xF800, 0x07E0, 0x001F})) << "noise, card, closing noise drawn";
  EXPECT_EQ(dlg.GetState(), 2);
  EXPECT_LT(driver.FramesRun() - start, 100);

  // Without the noise files the card's animation still plays and the screen ends.
  std::filesystem::remove(folder.Path() / kDir / "NOICE.FLC");
  std::filesystem::remove(folder.Path() / kDir / "NOICE_B.FLC");
  CMonsterTalkDlg bare;
  ASSERT_TRUE(bare.Create(GiveCard(0, 50), 3, nullptr, 0, 0));
  const int again = driver.FramesRun();
  driver.SetBeforeFrame([&](int frame) {
    if (frame == again + 500) bare.EndDialog(99);
  });
  EXPECT_EQ(bare.DoModal(), 0);
  driver.SetBeforeFrame(nullptr);
}
