// The job and skill arrangement (slot and group limits, blocking, every way out
// applies the choice) and the information notebook (the slide, the skill buttons,
// the character page, the goods grid, the rumour categories with the hearts, the
// event maps and their replay), on the screens' art with the game tables.
#include <gtest/gtest.h>

#include <array>
#include <new>

#include "support/ScreenWorld.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "event/CommandRunner.h"
#include "data/EventPool.h"
#include "data/Hearsay.h"
#include "data/SceneData.h"
#include "data/Switch.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/EventScripts.h"
#include "fixtures/GameTables.h"
#include "fixtures/NotebookArt.h"
#include "fixtures/SceneFiles.h"
#include "platform/Files.h"
#include "screens/character/jobs/RegulateListSkill.h"
#include "screens/character/notebook/PlayerInformation.h"
#include "support/ResourceTexts.h"

namespace {

using screentest::ClickAt;
using screentest::KeyPress;

void NewNotebookPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

class NotebookWorld : public screentest::ScreenWorld {
 protected:
  NotebookWorld() : ScreenWorld(false) {
    fixtures::WriteNotebookArt(folder.Path().string());
    support::AddResStrings(fixtures::NotebookTexts());
    fixtures::SetEventKeywordTexts();
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    fixtures::GameTableSizes sizes;
    sizes.works = 35;
    sizes.workSkills = 50;
    fixtures::FillTables(g_ZR5Data, sizes);
    NewNotebookPlayer();
    for (int s = 0; s < 50; ++s) g_MainNpc.m_aWorkSkillData.push_back(std::make_unique<CWorkSkillData>());
    m_SavedSwitchNames = g_aSwitchName;
    const char* const kinds[] = {"People", "Places", "Things", "Tales", "Letters", "Jobs", "Cards", "Others"};
    for (int k = 0; k < HEARSAY_KINDS; ++k) g_aHearsayKind[k].m_strName = kinds[k];
  }
  ~NotebookWorld() override {
    for (CHearsay& kind : g_aHearsayKind) {
      kind.RemoveAll();
      kind.m_strName.clear();
    }
    std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
    g_aSwitchName = m_SavedSwitchNames;
    g_bEventReplay = 0;
    NewNotebookPlayer();
    g_ZR5Data.FreeAll();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  // The player in a work with its three skills, each skill learned, some in use.
  static void PutInWork(int work, std::array<int, 3> own, std::initializer_list<int> inUse) {
    auto& w = *g_ZR5Data.m_apWork[static_cast<std::size_t>(work)];
    std::copy(own.begin(), own.end(), w.m_anWorkSkill);
    g_MainNpc.SetIndex(work);
    for (auto& s : g_MainNpc.m_aWorkSkillData) *s = CWorkSkillData{0, 1, 1};
    for (int s : inUse) SkillCurrent(*g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(s)]) = 1;
  }
  static int InUse(int skill) { return SkillCurrent(*g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(skill)]); }
  static WPARAM Id(int id) { return static_cast<WPARAM>(id); }
  static void Command(C_BaseWnd& w, int id) {
    WPARAM wp = Id(id);
    LPARAM lp = 0;
    w.OnCommand(&wp, &lp);
  }
  std::string m_strSavedProgramDir;
  std::vector<std::string> m_SavedSwitchNames;
};

using Skills = C_Regulate_ListSkill_UI;

// Work 28: five slots; the three own-work skills and two chosen ones fill them, the
// total limit (4) counts only chosen skills, so more can go on within their groups.
TEST_F(NotebookWorld, WorkOf28FillsItsFiveSlotsAndStillTakesSkillsWithinTheirGroups) {
  PutInWork(28, {21, 16, 6}, {5, 7});
  Skills dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(dlg.GetSlotCount(), 5);
  EXPECT_EQ(dlg.GetSlots(), (std::vector<int>{2, 2, 2, 1, 1}));
  EXPECT_EQ(dlg.SlotTotalText().GetText(), "5/5");
  for (int s : {21, 16, 6}) EXPECT_EQ(dlg.GetState(s), Skills::SKILL_OWN_WORK) << s;
  for (int s : {5, 7}) EXPECT_EQ(dlg.GetState(s), Skills::SKILL_CHOSEN) << s;
  EXPECT_EQ(dlg.GetState(9), Skills::SKILL_OFF) << "group d holds one of two";
  EXPECT_EQ(dlg.GetState(23), Skills::SKILL_BLOCKED) << "group b is full";
  Command(dlg, 9);
  EXPECT_EQ(dlg.GetState(9), Skills::SKILL_CHOSEN);
  EXPECT_EQ(dlg.SlotTotalText().GetText(), "6/5");
  EXPECT_EQ(dlg.GetSlots(), (std::vector<int>{2, 2, 2, 1, 1})) << "no free slot is left for it";
  EXPECT_EQ(dlg.GetState(14), Skills::SKILL_BLOCKED) << "group d is full now";
}

// Work 1 in the first round has no slot: "N/A", and nothing switches on.
TEST_F(NotebookWorld, BeginnerWorkInTheFirstRoundHasNoSlots) {
  PutInWork(1, {-1, -1, -1}, {});
  Skills dlg;
  dlg.Create(0, &screen, 0, 0);
  EXPECT_EQ(dlg.SlotTotalText().GetText(), "N/A");
  Command(dlg, 16);
  Command(dlg, 21);
  EXPECT_EQ(dlg.GetState(16), Skills::SKILL_OFF);
  EXPECT_EQ(dlg.GetState(21), Skills::SKILL_OFF);
  g_MainNpc.m_nLoopCount = 1;
  Skills later;
  later.Create(0, &screen, 0, 0);
  EXPECT_EQ(later.SlotTotalText().GetText(), "0/2") << "a later round gives two";
}

// Group b takes one: one on blocks the other three, off frees them. On work 10 two
// chosen skills reach the total limit and block the rest; one off frees the groups
// below their own limit. On works 27 to 30 the limit is four.
TEST_F(NotebookWorld, GroupAndTotalLimitsBlockAndFree) {
  PutInWork(10, {-1, -1, -1}, {});
  Skills dlg;
  dlg.Create(0, &screen, 0, 0);
  Command(dlg, 16);
  for (int s : {23, 27, 43}) EXPECT_EQ(dlg.GetState(s), Skills::SKILL_BLOCKED) << s;
  Command(dlg, 16);
  for (int s : {16, 23, 27, 43}) EXPECT_EQ(dlg.GetState(s), Skills::SKILL_OFF) << s;

  Command(dlg, 5);
  Command(dlg, 7);
  for (int s : {21, 16, 6, 9, 15, 11}) EXPECT_EQ(dlg.GetState(s), Skills::SKILL_BLOCKED) << s;
  Command(dlg, 9);
  EXPECT_EQ(dlg.GetState(9), Skills::SKILL_BLOCKED) << "a blocked skill does not switch on";
  Command(dlg, 5);
  for (int s : {21, 16, 6, 9, 11}) EXPECT_EQ(dlg.GetState(s), Skills::SKILL_OFF) << s;
  EXPECT_EQ(dlg.GetState(7), Skills::SKILL_CHOSEN);

  // Works 27 to 30 take four chosen skills, the works on either side of them two:
  // one below the limit leaves the others free, the limit blocks them.
  const struct {
    int work, limit;
  } limits[] = {{26, 2}, {27, 4}, {28, 4}, {29, 4}, {30, 4}, {31, 2}};
  const int chosen[] = {21, 16, 6, 5};
  for (const auto& c : limits) {
    SCOPED_TRACE(c.work);
    PutInWork(c.work, {-1, -1, -1}, {});
    Skills high;
    high.Create(0, &screen, 0, 0);
    for (int i = 0; i + 1 < c.limit; ++i) Command(high, chosen[i]);
    EXPECT_EQ(high.GetState(7), Skills::SKILL_OFF);
    Command(high, chosen[c.limit - 1]);
    EXPECT_EQ(high.GetState(chosen[c.limit - 1]), Skills::SKILL_CHOSEN);
    for (int s : {7, 11, 35, 12}) EXPECT_EQ(high.GetState(s), Skills::SKILL_BLOCKED) << s;
    if (c.limit == 4) EXPECT_EQ(high.SlotTotalText().GetText(), "4/5");
  }
}

// Escape and the right button close and apply; skills 48 and 49 have no button
// but are applied like the others; an unlearned skill is left alone.
TEST_F(NotebookWorld, EveryWayOutAppliesTheChoice) {
  PutInWork(10, {-1, -1, -1}, {48});
  *g_MainNpc.m_aWorkSkillData[20] = CWorkSkillData{1, 0, 0};  // in use but not learned
  const POINT skill16 = Skills::EntryPosition(5);  // group b's first entry
  const POINT at16{skill16.x + fixtures::kListSkillButtonW / 2, skill16.y + fixtures::kListSkillButtonH / 2};
  {
    Skills dlg;
    dlg.Create(0, &screen, 0, 0);
    dlg.Draw();
    EXPECT_FALSE(dlg.ShownButton(48)->IsVisible());
    EXPECT_FALSE(dlg.ShownButton(49)->IsVisible());
    EXPECT_EQ(dlg.GetState(48), Skills::SKILL_CHOSEN);
    EXPECT_EQ(RunModal(dlg, {ClickAt(at16), KeyPress(1)}), 0);
  }
  EXPECT_EQ(InUse(16), 1) << "switched on by the click, applied by Escape";
  EXPECT_EQ(InUse(48), 1);
  EXPECT_EQ(InUse(20), 1) << "not learned: not touched";
  {
    Skills dlg;
    dlg.Create(0, &screen, 0, 0);
    Command(dlg, 48);
    EXPECT_EQ(RunModal(dlg, {ClickAt(at16), screentest::RightClick()}), 0);
  }
  EXPECT_EQ(InUse(16), 0);
  EXPECT_EQ(InUse(48), 0) << "switched off without a button, applied";
}

// The notebook slides in over 28 ticks of 20 ms to x = 4, a right click meanwhile
// does nothing; after a close request the 20th tick ends it.
TEST_F(NotebookWorld, NotebookSlidesInAndOut) {
  CPlayer_Information info;
  ASSERT_EQ(info.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(info.GetX(), CPlayer_Information::kStartX);
  int ms = CPlayer_Information::kSlideMs;
  UINT flags = 0;
  POINT p{400, 300};
  for (int tick = 1; tick <= 27; ++tick) {
    info.Update(&ms);
    info.OnRButtonUp(&flags, &p);
    ASSERT_FALSE(info.m_bOpen) << tick;
  }
  info.Update(&ms);
  EXPECT_TRUE(info.m_bOpen);
  EXPECT_EQ(info.GetX(), 4);
  info.Update(&ms);
  EXPECT_EQ(info.GetX(), 4) << "the timer rests while open";
  info.OnRButtonUp(&flags, &p);
  for (int tick = 1; tick <= 19; ++tick) {
    info.Update(&ms);
    ASSERT_FALSE(info.m_bEndModal) << tick;
  }
  info.Update(&ms);
  EXPECT_TRUE(info.m_bEndModal);
}

// No owned skill from 5 on: one button without caption (it still opens the
// arrangement); eight owned: the first six, captioned. Level 0 shows "1".
TEST_F(NotebookWorld, CharacterPageSkillButtonsAndLevel) {
  {
    CPlayer_Information info;
    info.Create(0, &screen, 0, 0);
    EXPECT_EQ(info.m_txtInfo[0].GetText(), "1");
    EXPECT_TRUE(info.m_btnSkill[0].IsVisible());
    EXPECT_FALSE(info.m_btnSkill[0].HasCaption());
    for (int k = 1; k < 6; ++k) EXPECT_FALSE(info.m_btnSkill[k].IsVisible()) << k;
  }
  for (int s = 3; s <= 12; ++s) *g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(s)] = CWorkSkillData{1, 1, 1};
  CPlayer_Information info;
  info.Create(0, &screen, 0, 0);
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(info.m_btnSkill[k].IsVisible()) << k;
    EXPECT_EQ(info.m_btnSkill[k].GetCaption().GetText(), g_ZR5Data.m_apWorkSkill[5 + k]->m_strName) << k;
  }
}

// The goods grid: 8 entries give maximum 0 and an empty ninth cell; 10 give 1 and
// at position 1 the cells of entries 10 and 11 are empty. A broken last entry is
// dropped from the bag, one inside it stays.
TEST_F(NotebookWorld, GoodsGridScrollsByRowsAndDropsABrokenLastEntry) {
  CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
  const auto fill = [](int n) {
    CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
    bag.m_nCount = n;
    for (int i = 0; i < n; ++i) bag.m_aEntry[i] = CUnitEntry{i + 1, 2 * i + 1, 0};
  };
  fill(8);
  {
    CPlayer_Information info;
    info.Create(0, &screen, 0, 0);
    EXPECT_EQ(info.m_anScrollMax[CPlayer_Information::kGoodsSet], 0);
    EXPECT_EQ(info.m_txtGoodsName[7].GetText(), g_ZR5Data.m_apUint[8]->m_strName);
    EXPECT_EQ(info.m_txtGoodsCount[7].GetText(), "15");
    EXPECT_FALSE(info.m_txtGoodsName[8].IsVisible());
  }
  fill(10);
  CPlayer_Information info;
  info.Create(0, &screen, 0, 0);
  EXPECT_EQ(info.m_anScrollMax[CPlayer_Information::kGoodsSet], 1);
  info.m_nGoodsFirstRow = 1;
  info.FillGoodsCells();
  EXPECT_EQ(info.m_txtGoodsName[6].GetText(), g_ZR5Data.m_apUint[10]->m_strName) << "entry 9";
  EXPECT_FALSE(info.m_txtGoodsName[7].IsVisible());
  EXPECT_FALSE(info.m_txtGoodsName[8].IsVisible());

  bag.m_aEntry[3].m_nId = -1;
  bag.m_aEntry[9].m_nId = 999;
  info.FillGoodsCells();
  EXPECT_EQ(bag.m_nCount, 9) << "the broken last entry goes";
  info.m_nGoodsFirstRow = 0;
  info.FillGoodsCells();
  EXPECT_EQ(bag.m_nCount, 9) << "a broken entry inside the bag stays";
  bag.m_nCount = 500;  // a damaged save: never an entry past the bag
  info.m_nGoodsFirstRow = 33;
  info.FillGoodsCells();
  EXPECT_EQ(bag.m_nCount, 500);
}

// Rumour categories: an empty kind shows text 380; category 1 plain, 2 indented by
// two blanks, 3 numbered; a blank line in a name becomes one break.
TEST_F(NotebookWorld, RumourCategoriesFormatTheirEntries) {
  for (int k : {1, 2, 3}) {
    g_aHearsayKind[k].AddHearsay("b rumour", "line");
    g_aHearsayKind[k].AddHearsay("a\n\nfirst", "");
  }
  CPlayer_Information info;
  info.Create(0, &screen, 0, 0);
  EXPECT_EQ(info.m_strCategoryText[1], "a\nfirst\n\nb rumour\n\n");
  EXPECT_EQ(info.m_strCategoryText[2], "  a\nfirst\n\n  b rumour\n\n");
  EXPECT_EQ(info.m_strCategoryText[3], "1.a\nfirst\n\n2.b rumour\n\n");
  EXPECT_EQ(info.m_strCategoryText[4], "Nothing heard yet");
  EXPECT_EQ(info.m_anScrollMax[4], 0);
  EXPECT_EQ(info.m_strCategoryText[0], "");
  // Expanding entry 1 of category 2 lists its lines.
  Command(info, CPlayer_Information::ID_CATEGORY + 2);
  Command(info, CPlayer_Information::ID_EXPAND + 2);
  EXPECT_EQ(info.m_strCategoryText[2], "  a\nfirst\n\n  b rumour\n\n  1.line\n\n");
}

// The hearts of an affection value (the rule: 65 leaves 25, which is piece 2), and
// a heroine's entry takes her affection.
TEST_F(NotebookWorld, HeartsFollowTheAffection) {
  struct Case {
    int affection, full, piece;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{40, 1, 1}, Case{65, 1, 2}, Case{79, 1, 3}, Case{280, 7, 0},
                        Case{999, 7, 0}}) {
    int full = -1, piece = -1;
    CPlayer_Information::HeartPieces(c.affection, &full, &piece);
    EXPECT_EQ(full, c.full) << c.affection;
    EXPECT_EQ(piece, c.piece) << c.affection;
  }
  *g_MainNpc.GetParam(8) = 120;
  g_aHearsayKind[2].AddHearsay(g_ZR5Data.m_apNpcInfor[24]->m_astrName[0], "");
  g_aHearsayKind[2].AddHearsay("\x7f nobody", "");
  CPlayer_Information info;
  info.Create(0, &screen, 0, 0);
  EXPECT_EQ(info.m_anAffection[0], 120);
  EXPECT_EQ(info.m_anAffection[1], 0);
}

// A row of hearts crossing the bottom edge of the text area shows the part of its
// hearts inside: a full heart twice the row's height at line 12 is cut at the edge.
TEST_F(NotebookWorld, AHeartRowCrossingTheTextAreasEdgeShowsItsPartInside) {
  constexpr COLORREF kTallHeart = RGB(20, 200, 240);
  std::vector<std::uint8_t> indices(12 * 24, 1);
  indices[0] = 0;
  fixtures::WriteHostFile(fixtures::HostPath(folder.Path().string(), "uidata\\pvd\\playinfo\\notebook\\xin-4.4.bmp"),
                          fixtures::BmpIndexed(12, 24, 8, {fixtures::kKeyMagenta, kTallHeart}, indices, true));
  CPlayer_Information info;
  info.Create(0, &screen, 0, 0);
  info.m_aEntryLines[2] = {12, 1};
  info.m_aExpanded[2].assign(2, false);
  info.m_anAffection[0] = 0;
  info.m_anAffection[1] = 40;  // one full heart
  info.DrawAffection(2, 0);
  const plat::Surface& back = *info.m_bmpNoteBack.GetSurface();
  const std::uint16_t heart = back.Format().FromColor(kTallHeart);
  const int by = info.m_bmpNoteBack.GetY();
  ASSERT_LT(466 + 20 - by, back.Height());
  // The row stands at 18 x 12 + 250 = 466; the text area ends at 479.
  const struct {
    int y;
    bool shown;
  } rows[] = {{466 + 1, true}, {478, true}, {479, false}, {466 + 20, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.y);
    EXPECT_EQ(back.Row(r.y - by)[158 + 6] == heart, r.shown);
  }
}

// The event maps: pass 2 enables groups 0 to 2 and shows map 2; pass 23 shows map 7
// with "C104w-go" on, map 5 with none. A node whose record is missing or unseen stays
// disabled; map 2's node 7 replays its record and the next two with the replay flag
// set, finding alternatives by name and leaving the pool as it was.
TEST_F(NotebookWorld, EventMapsFollowThePassAndReplayTheirRecords) {
  g_aSwitchName = {"A103w-go", "B103w-go", "C104w-go", "D104x2-go"};
  g_MainNpc.m_nPassType = 2;
  {
    CPlayer_Information info;
    info.Create(0, &screen, 0, 0);
    EXPECT_EQ(info.m_nEventMap, 2);
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(info.m_btnMapGroup[k].GetState() == C_DXButton::STATE_DISABLED, k > 2) << k;
    EXPECT_TRUE(info.m_tgaEventMap[2].IsVisible());
    EXPECT_FALSE(info.m_tgaEventMap[0].IsVisible());
  }
  g_MainNpc.m_nPassType = 23;
  g_Switch[2] = 1;
  {
    CPlayer_Information info;
    info.Create(0, &screen, 0, 0);
    EXPECT_EQ(info.m_nEventMap, 7);
    EXPECT_EQ(info.m_btnMapGroup[4].GetState(), C_DXButton::STATE_DISABLED) << "the pass-4 map";
    EXPECT_NE(info.m_btnMapGroup[5].GetState(), C_DXButton::STATE_DISABLED);
  }
  g_Switch[2] = 0;

  // Map 2's record names are texts 930, 931, 933, ...: node 7 is text 938, node 8
  // text 941, node 9 text 943; text 931 names no record.
  for (UINT id : {930u, 931u, 933u, 934u, 935u, 936u, 937u, 938u, 941u, 943u})
    support::AddResStrings({{id, "ev" + std::to_string(id)}});
  g_MainNpc.m_aReplayEvent[2] = {{"ev930", 1}, {"ev938", 1}, {"ev941", 1}, {"ev943", 0}, {"other", 1}};
  CEventPool& pool = g_MainNpc.m_aReplayPool[2];
  const auto talk = [](const char* name, const char* group) {
    CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, name, 1);
    part.m_strGroup = group;
    part.AddAction(fixtures::WithValues(fixtures::KeywordFunction(286, {}, "Ann", {}, name), 1, -1));
    return fixtures::MakeTrgEvent({part});
  };
  // "ev941" is an alternative in the group of "ev938".
  pool.AddEvent({talk("ev938", "g938"), talk("ev941", "g938"), talk("ev943", "g943")});
  ASSERT_EQ(pool.m_aEvent[1].size(), 2u);
  const std::size_t alternatives = pool.m_aEvent[1][0]->m_apAlternative.size();
  ASSERT_EQ(alternatives, 1u);

  g_MainNpc.m_nPassType = 2;
  CPlayer_Information info;
  info.Create(0, &screen, 0, 0);
  const auto& nodes = info.m_apEventNode[2];
  EXPECT_NE(nodes[0]->m_Button.GetState(), C_DXButton::STATE_DISABLED);
  EXPECT_EQ(nodes[1]->m_Button.GetState(), C_DXButton::STATE_DISABLED) << "931 is no record";
  EXPECT_TRUE(nodes[1]->m_aRecord.empty());
  EXPECT_EQ(nodes[9]->m_Button.GetState(), C_DXButton::STATE_DISABLED) << "943 not seen";
  EXPECT_EQ(nodes[7]->m_aRecord, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(nodes[8]->m_aRecord, (std::vector<int>{2, 3}));

  static std::vector<std::pair<std::string, int>> s_Replayed;
  s_Replayed.clear();
  const PlayerCommandHook previous = SetPlayerCommandHook([](GAMEMSG_PLAYERCOMMAND& c) {
    if (const auto* t = dynamic_cast<const CPeople_Talk*>(&c)) s_Replayed.push_back({t->m_strText, g_bEventReplay});
    return 1;
  });
  Command(info, CPlayer_Information::ID_NODE + 200 + 7);
  SetPlayerCommandHook(previous);
  EXPECT_EQ(s_Replayed, (std::vector<std::pair<std::string, int>>{{"ev938", 1}, {"ev941", 1}, {"ev943", 1}}));
  EXPECT_EQ(g_bEventReplay, 0);
  EXPECT_EQ(pool.m_aEvent[1][0]->m_apAlternative.size(), alternatives) << "the pool is left as it was";
  EXPECT_TRUE(info.IsVisible());
  EXPECT_TRUE(screen.IsVisible());
}

}  // namespace
