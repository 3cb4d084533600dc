// The older occupation screens: the change test, the occupation list's entry
// states, texts, baked frames and change rule, the job list dialog's slides,
// scrolling and tips, the work information page's paging, plates, requirements
// and skill tips, and the change page's slide and change button; the list and the
// job list run modally with scripted input.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "support/WidgetWorld.h"
#include "services/GameMessageBox.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/FrameFileWriter.h"
#include "fixtures/GameTables.h"
#include "fixtures/OccupationArt.h"
#include "fixtures/OccupationListArt.h"
#include "platform/Files.h"
#include "screens/character/jobs/ChangeList.h"
#include "screens/character/jobs/ListInfo.h"
#include "screens/character/jobs/PlayInfo.h"
#include "support/PackagesInUse.h"
#include "support/ResourceTexts.h"

namespace {

// The art, the game tables and the player's entries are all built for this many works, and the
// three have to agree. One entry fewer on the player's side is enough to make the job list dialog
// report a mismatch. The highest work number the tests name is 32, inside the range 0 to 34.
constexpr int kListWorks = 35;

// Gives each test a full set of tables, texts and pictures and a fresh player, all held in globals
// that the screens read directly. The art is written once for the suite and linked into each
// test's own folder, while tables, texts and player are rebuilt per test. Tests change the player
// or tables first and then build a screen, because the screens read much of this state in their
// constructor or in Create.
class OccupationListWorld : public widgettest::WidgetWorld {
 protected:
  // Writing the art once saves repeating it for each test. The process id in the directory name
  // keeps test processes running at the same time from sharing, or removing, each other's files.
  static void SetUpTestSuite() {
    s_art = std::filesystem::temp_directory_path() / ("zr5occlist." + std::to_string(::getpid()));
    std::filesystem::create_directories(s_art);
    fixtures::WriteOccupationArt(s_art.string(), kListWorks);
    fixtures::WriteOccupationListArt(s_art.string(), kListWorks);
  }
  // The error code overload keeps a failed removal from throwing out of the suite's teardown.
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(s_art, ec);
  }

  OccupationListWorld() {
    // Links instead of copies: the test folder serves as the program directory, yet the pictures
    // stay in the shared directory. Removing a link leaves the art in place for the next test.
    for (const char* top : {"uidata", "data", "sound"})
      std::filesystem::create_directory_symlink(s_art / top, folder.Path() / top);
    // The result of GetModulePath is dropped, so the call is there for its effect. It follows
    // SetProgramDir here and in the destructor, and the two belong together in that order.
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    fixtures::GameTableSizes sizes;
    sizes.works = kListWorks;
    sizes.workTypes = kListWorks;
    sizes.workSkills = 25;
    fixtures::FillTables(g_ZR5Data, sizes);
    // Short made-up texts keep the expected strings readable. 26, 27, 29 and 30 are the marks for
    // the line breaking, 122 to 127 and 589 are state texts and titles, and 138 to 141 are formats
    // that each take one requirement value.
    support::AddResStrings({{26, "AA"}, {27, "BB"}, {29, "CC"}, {30, "DD"}, {122, "held"}, {123, "Needs "},
                            {124, "locked"}, {125, "current"}, {126, "work one"}, {127, "work two"},
                            {138, "rep %d"}, {139, "sta %d"}, {140, "int %d"}, {141, "cha %d"}, {589, "top"}});
    ResetPlayer();
  }
  // Undoes the constructor's global changes. The player is reset and its entries dropped before
  // the tables are freed, and the program directory goes back to the saved one last.
  ~OccupationListWorld() override {
    driver.SetBeforeFrame(nullptr);
    ResetPlayer();
    g_MainNpc.m_apWorkData.clear();
    g_ZR5Data.FreeAll();
    support::ClearResStrings();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }

  // A player of 35 works, all disabled and never held, current work 1, every
  // attribute high and the work counter past every sixth requirement value.
  static void ResetPlayer() {
    // Destroying and rebuilding in place gives every member its constructed value while the global
    // keeps its address. The two lines must stay paired, since the object does not exist between
    // them.
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
    // Clearing first makes the count exactly 35, whatever the constructor has put there.
    g_MainNpc.m_apWorkData.clear();
    for (int n = 0; n < kListWorks; ++n) g_MainNpc.m_apWorkData.push_back(std::make_unique<CMainNpcData::CWorkData>());
    g_MainNpc.SetIndex(1);
    g_MainNpc.SetAttributes(1000, 1000, 1000, 1000, 1000);
    g_MainNpc.m_nBout = 1000;
  }
  static CWorkInfor& Work(int n) { return *g_ZR5Data.m_apWork[static_cast<std::size_t>(n)]; }
  static CMainNpcData::CWorkData& Entry(int n) { return *g_MainNpc.m_apWorkData[static_cast<std::size_t>(n)]; }
  // The middle in whole pixels, used as a mouse position that is well inside the rectangle.
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Reads one 16-bit pixel, with x and y counted from the bitmap's own corner and not from the
  // screen's.
  static std::uint16_t At(C_DXBitmap& bmp, int x, int y) { return bmp.GetSurface()->Row(y)[x]; }
  // Converts through the surface's own format, so the result can be compared directly with a pixel
  // from At.
  static std::uint16_t Colour(C_DXBitmap& bmp, COLORREF c) { return bmp.GetSurface()->Format().FromColor(c); }
  // Calls the handler directly, so one call is one step of a slide and steps can be counted
  // without waiting for time to pass.
  static void Timer(C_BaseWnd& wnd, UINT id) { wnd.OnTimer(&id); }
  static void Command(C_BaseWnd& wnd, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    wnd.OnCommand(&w, &l);
  }
  // The work number travels in the high word of wParam with the low word 0: work 14 is sent as 14
  // << 16, or 917504. The notes the pages send to their owner are checked against the same
  // packing.
  static void Send(C_BaseWnd& wnd, UINT msg, int work) {
    WPARAM w = static_cast<WPARAM>(work) << 16;
    LPARAM l = 0;
    wnd.WindowProc(&msg, &w, &l);
  }
  // Counts the messages of one kind that the owner window has received; each comparison adds 1 or
  // 0.
  int Notes(UINT msg) {
    int n = 0;
    for (const auto& note : owner.notes) n += note.msg == msg;
    return n;
  }

  static inline std::filesystem::path s_art;
  // The initialiser runs before the constructor body points the program directory at the test
  // folder, so this holds the earlier value for the destructor to restore.
  std::string m_strSavedProgramDir = plat::ProgramDir();
};

// Starts from a player who meets the conditions and spoils one at a time, putting it back before
// the next, so that each refusal has a single cause.
TEST_F(OccupationListWorld, ChangeTestTakesEveryConditionInTurn) {
  for (int n = 0; n < kListWorks; ++n) Entry(n).m_bEnabled = 1;
  for (int w : {0, 1, 2}) EXPECT_FALSE(jobs::OccupationCanChangeTo(w)) << "basic work " << w;
  EXPECT_TRUE(jobs::OccupationCanChangeTo(14)) << "an empty prerequisite list passes";
  g_MainNpc.SetIndex(14);
  EXPECT_FALSE(jobs::OccupationCanChangeTo(14)) << "the current work";
  g_MainNpc.SetIndex(1);
  // Index 3 of a requirement row is charm, which is also the fourth argument of SetAttributes. The
  // row order is reputation, stamina text, intelligence text, charm, as the requirement sentences
  // in the list test show.
  const int charm = Work(14).m_anRequire[0][3];
  g_MainNpc.SetAttributes(1000, 1000, 1000, charm, 1000);
  EXPECT_TRUE(jobs::OccupationCanChangeTo(14)) << "a charm equal to the requirement";
  g_MainNpc.SetAttributes(1000, 1000, 1000, charm - 1, 1000);
  EXPECT_FALSE(jobs::OccupationCanChangeTo(14));
  g_MainNpc.SetAttributes(1000, 1000, 1000, 1000, 1000);
  Entry(14).m_bEnabled = 0;
  EXPECT_FALSE(jobs::OccupationCanChangeTo(14)) << "a disabled entry";
  EXPECT_FALSE(jobs::OccupationCanChangeTo(3)) << "prerequisite 0 never held";
  // A level of 1 already counts as having held the work. Nothing else changes between the two
  // checks of work 3, so its prerequisite alone decides.
  Entry(0).m_byLevel = 1;
  EXPECT_TRUE(jobs::OccupationCanChangeTo(3));
  EXPECT_FALSE(jobs::OccupationCanChangeTo(31)) << "special works are never a change";
}

// The marks are counted in the order 26, 27, 29, and a break needs all the earlier ones it depends
// on. In the first case AA and BB come before CC, so the break goes in front of CC; in the second
// BB is absent and the text stays whole.
TEST_F(OccupationListWorld, DescriptionBreaksBeforeTheThirdMarkOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"xAAyBBzCC", "xAAyBBz\nCC"},    // 26, 27 and 29
      {"xAAyCC", "xAAyCC"},            // 26 and 29: not enough
      {"AA CC DD DD", "AA CC \nDD \nDD"},  // 29 counts, then every 30 breaks
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(jobs::OccupationBreakLine(c.in), c.out) << c.in;
  // Adding id 29 again replaces its text. AA and BB are both in the input, so a further match
  // would bring a break, and the unchanged result shows there was none.
  support::AddResStrings({{29, ""}});
  EXPECT_EQ(jobs::OccupationBreakLine("AABBxx"), "AABBxx") << "an empty text occurs nowhere";
}

// Prepares one work for each kind of entry, creates the list once and then checks state, texts and
// pixels of each. The player must be complete before the list is built, because Create works the
// entries out from it.
TEST_F(OccupationListWorld, ListEntriesTextsLevelsAndBakedFrames) {
  g_MainNpc.SetIndex(5);
  Entry(5).m_byLevel = 1;
  Entry(5).m_bEnabled = 1;
  Entry(7).m_byLevel = 5;  // held above 3: lowered
  Entry(2).m_byLevel = 5;  // work 2 keeps it
  // Work 9 is hidden, unlocked, and its reputation requirement is not met.
  Entry(9).m_bEnabled = 1;
  // One point short in reputation with the other attributes at 1000, so work 9 fails the change
  // test for this reason alone.
  g_MainNpc.SetAttributes(Work(9).m_anRequire[0][0] - 1, 1000, 1000, 1000, 1000);
  // Work 13 is hidden and locked; work 14 is ordinary and may be taken.
  Entry(14).m_bEnabled = 1;
  CChangeList list;
  list.Create(0, &owner, 0, 0);
  jobs::COccupationEntries& e = list.Entries();
  EXPECT_EQ(e.m_strInfo[5], "current");
  EXPECT_EQ(list.TipInfo().GetText(), "current") << "the current work's tip card";
  EXPECT_EQ(list.TipName().GetText(), Work(5).m_strName);
  // The lowering from 5 to 3 is written into the player's own entry, not just into what the list
  // shows. Work 2 is exempt, and at level 5 it takes text 589 as its title.
  EXPECT_EQ(Entry(7).m_byLevel, 3);
  EXPECT_EQ(Entry(2).m_byLevel, 5);
  EXPECT_EQ(e.m_strName[2], "top");
  EXPECT_EQ(e.m_strValue[2], std::to_string(Work(2).m_anWorkValue[2]));
  EXPECT_EQ(e.m_strName[7], Work(7).m_strText2) << "the level-3 title";

  EXPECT_EQ(e.m_anState[9], jobs::COccupationEntries::HIDDEN_UNLOCKED);
  EXPECT_FALSE(e.m_bmpIcon[9].IsVisible()) << "no icon while the change test fails";
  EXPECT_TRUE(e.IsFullCard(9));
  const int* need = Work(9).m_anRequire[0];
  // The sentence is text 123, then the four formats joined by commas, then a full stop. All four
  // values are listed although reputation is the only one not met.
  EXPECT_EQ(e.m_strInfo[9], "Needs rep " + std::to_string(need[0]) + ",sta " + std::to_string(need[1]) + ",int " +
                                std::to_string(need[2]) + ",cha " + std::to_string(need[3]) + ".");
  EXPECT_EQ(e.m_anState[13], jobs::COccupationEntries::HIDDEN_LOCKED);
  EXPECT_FALSE(e.IsFullCard(13));
  EXPECT_EQ(e.m_strInfo[13], "locked");
  EXPECT_TRUE(e.m_bmpIcon[13].IsVisible()) << "the hidden picture";
  EXPECT_EQ(e.m_anState[3], jobs::COccupationEntries::ORDINARY);
  EXPECT_EQ(e.m_abOpen[3], 0);
  EXPECT_EQ(e.m_bmpIcon[3].GetBmp(), nullptr) << "an ordinary work that fails the test has no picture";
  EXPECT_EQ(e.m_strInfo[3], "Needs rep 3,sta 13,int 23,cha 33.") << "an ordinary work's requirement sentence";

  // Frames sit at (left - 70, top - 56) of the list background; the crown above.
  C_DXBitmap& back = list.ListBackground();
  // The frames are drawn into the list background itself, so they are checked by reading its
  // pixels, and the colour must be converted to that bitmap's format first.
  const std::uint16_t frame = Colour(back, fixtures::kOccupationListFrameColour);
  // Looks 5 pixels in from the frame's top left corner, which keeps the sample off the edge.
  auto frameAt = [&](int w) { return At(back, e.m_rcItem[w].left - 70 + 5, e.m_rcItem[w].top - 56 + 5); };
  EXPECT_NE(frameAt(9), frame) << "a hidden unlocked work that fails the test has no frame";
  EXPECT_NE(frameAt(3), frame);
  EXPECT_EQ(frameAt(7), frame) << "a held work";
  EXPECT_EQ(frameAt(5), frame);
  // The sample lies 5 pixels above the top of the frame, so a frame alone could not give this
  // colour.
  EXPECT_EQ(At(back, e.m_rcItem[7].left - 66 + 3, e.m_rcItem[7].top - 56 - 5),
            Colour(back, fixtures::kOccupationListCrownColour)) << "the crown over a work held at level 3";
  EXPECT_EQ(frameAt(14), frame) << "a work that may be taken";
}

// The pictures the list names (the work's icon from the list file, the type icon
// and the job animation from the tables) are asked of the packages first: each lies
// in a package, in a size of its own, beside its loose file.
TEST_F(OccupationListWorld, PicturesAndTheJobAnimationComeFromThePackagesFirst) {
  constexpr int kWork = 5;
  g_MainNpc.SetIndex(kWork);
  Entry(kWork).m_byLevel = 1;
  Entry(kWork).m_bEnabled = 1;
  // The work names its type by number in m_nValue1. The type icon and the animation path come from
  // that type's entry, not from the work.
  const CWorkTypeInfor& type = *g_ZR5Data.m_apWorkType[static_cast<std::size_t>(Work(kWork).m_nValue1)];
  const std::uint16_t red = fixtures::Rgb565(255, 0, 0);
  // One picture of 11 by 3, hence 33 pixels.
  const fixtures::Bytes flk = fixtures::Flk(fixtures::FlkFromPictures(11, 3, {std::vector<std::uint16_t>(33, red)}, 0));
  const std::string icon = "uidata\\pvd\\userinfo_ui\\occupation-list\\icon05.bmp";
  // Declared before the list, so the packages outlive it. The packed sizes 9x7, 13x5 and 11x3
  // differ from each other, which lets width and height alone tell which picture was loaded.
  const pkgtest::PackagesInUse packages(
      folder, {{"uidata.zip", {{icon, fixtures::MakeBmp(9, 7, 24)}}},
               {"Data.zip", {{type.m_strHead2, fixtures::MakeBmp(13, 5, 24)},
                             {type.m_strAnimation, std::string(flk.begin(), flk.end())}}}});
  ASSERT_TRUE(packages.Opened());
  CChangeList list;
  list.Create(0, &owner, 0, 0);
  jobs::COccupationEntries& e = list.Entries();
  const struct {
    const char* what;
    BOOL created;
    int width, height;
    int packedWidth, packedHeight;
  } cases[] = {
      {"the work's icon", e.m_bmpIcon[kWork].m_bCreated, e.m_bmpIcon[kWork].m_nWidth,
       e.m_bmpIcon[kWork].m_nHeight, 9, 7},
      {"the type icon", e.m_bmpTypeIcon[kWork].m_bCreated, e.m_bmpTypeIcon[kWork].m_nWidth,
       e.m_bmpTypeIcon[kWork].m_nHeight, 13, 5},
      {"the job animation", list.JobAnimation(kWork).m_bCreated, list.JobAnimation(kWork).GetWidth(),
       list.JobAnimation(kWork).GetHeight(), 11, 3},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.created) << c.what;
    EXPECT_EQ(c.width, c.packedWidth) << c.what;
    EXPECT_EQ(c.height, c.packedHeight) << c.what;
  }
}

// Escape and a right click both end the list with -1, while an accepted change ends it with the
// work number. Each list has its own scope or comes last, so no two are alive together.
TEST_F(OccupationListWorld, ListCloseAndChangeRule) {
  Entry(14).m_bEnabled = 1;
  {
    CChangeList list;
    list.Create(0, &owner, 0, 0);
    EXPECT_EQ(RunModal(list, {{3, [&] { devices.PressKey(1); }}, {6, [&] { devices.ReleaseKey(1); }}}, 100), -1);
  }
  {
    CChangeList list;
    list.Create(0, &owner, 0, 0);
    EXPECT_EQ(RunModal(list, {{3, [&] { devices.Move(300, 300); devices.Press(1); }},
                              {5, [&] { devices.Release(1); }}}, 100), -1);
    EXPECT_EQ(list.m_nResult, -1);
  }
  CChangeList list;
  list.Create(0, &owner, 0, 0);
  Send(list, MSG_DETAIL_WORK_CHANGED, 14);
  EXPECT_EQ(list.GetSelected(), 14);
  // One below the requirement is refused and the list stays open; an equal value is accepted. The
  // check is made when the accept message arrives, so the counter can be altered after Create.
  g_MainNpc.m_nBout = Work(14).m_anRequire[0][5] - 1;
  Send(list, MSG_DETAIL_ACCEPT, 14);
  EXPECT_EQ(list.m_bEndModal, 0) << "the sixth value above the work counter";
  g_MainNpc.m_nBout = Work(14).m_anRequire[0][5];
  Send(list, MSG_DETAIL_ACCEPT, 14);
  EXPECT_EQ(list.m_bEndModal, 1);
  EXPECT_EQ(list.m_nResult, 14);
}

TEST_F(OccupationListWorld, SpecialCurrentWorkHasNoAnimationOrTip) {
  g_MainNpc.SetIndex(32);
  CChangeList list;
  list.Create(0, &owner, 0, 0);
  EXPECT_EQ(list.GetShowIndex(), 32);
  for (int i = 0; i < CChangeList::kEntries; ++i) EXPECT_FALSE(list.JobAnimation(i).m_bCreated) << i;
  EXPECT_EQ(list.TipInfo().GetText(), "");
  // Two updates of 150 ms and a draw put the list through its normal frame work while no animation
  // is loaded.
  int ms = 150;
  list.Update(&ms);
  list.Update(&ms);
  list.Draw();
  g_MainNpc.SetIndex(5);
  // This list is never created: the constructor alone loads the animation for the current work.
  // SetIndex therefore has to come before the declaration.
  CChangeList second;
  EXPECT_TRUE(second.JobAnimation(5).m_bCreated) << "an ordinary current work has its type animation";
}

// Steps the slides by hand through the two timers, TIMER_IN for opening and TIMER_OUT for closing.
// The limit of 100 in both loops turns a slide that never finishes into a failed check instead of
// a hang.
TEST_F(OccupationListWorld, JobListSlidesScrollsAndIgnoresInputWhileSliding) {
  g_MainNpc.SetIndex(0);
  CPlayInfo dlg;
  dlg.Create(0, &owner, 0, 0);
  EXPECT_EQ(dlg.GetScrollPos(), 12) << "work 0 lies below the visible area";
  EXPECT_EQ(dlg.GetPosX(), -806);
  const int hover = dlg.GetHoverIndex();
  UINT f = 0;
  // m_rcItemView is where an entry is met by the mouse, while m_rcItem places it on the list
  // background.
  POINT p = Centre(dlg.Entries().m_rcItemView[14]);
  dlg.OnMouseMove(&f, &p);
  EXPECT_EQ(dlg.GetHoverIndex(), hover) << "no hover while sliding";
  int steps = 0;
  while (!dlg.IsOpened() && steps < 100) Timer(dlg, CPlayInfo::TIMER_IN), ++steps;
  EXPECT_EQ(steps, 28);
  EXPECT_EQ(dlg.GetPosX(), 3);
  std::vector<int> xs;
  dlg.StartClose();
  while (!dlg.m_bEndModal && xs.size() < 100) {
    Timer(dlg, CPlayInfo::TIMER_OUT);
    xs.push_back(dlg.GetPosX());
  }
  // The check below takes the last six positions, which needs at least six to exist.
  ASSERT_GE(xs.size(), 6u);
  // The first step goes 50 pixels, from 3 to -47. Near the end the steps shrink to 25 and then 4,
  // and the final call sets the end flag at -805 without moving.
  EXPECT_EQ(xs[0], -47);
  EXPECT_EQ(std::vector<int>(xs.end() - 6, xs.end()), (std::vector<int>{-747, -772, -797, -801, -805, -805}))
      << "the ending step does not move";
  EXPECT_EQ(dlg.m_nResult, 0);

  // Work 14 is already in view at the top, so the dialog opens unscrolled, unlike work 0 above.
  g_MainNpc.SetIndex(14);
  CPlayInfo top;
  top.Create(0, &owner, 0, 0);
  EXPECT_EQ(top.GetScrollPos(), 0);
}

// With 34 entries against 35 works the constructor itself shows the message, without Create. The
// entries are then left unfilled: work 5 has no text and an empty rectangle.
TEST_F(OccupationListWorld, JobListCountMismatchShowsTheMessage) {
  g_MainNpc.m_apWorkData.pop_back();
  // Messages from earlier tests would otherwise satisfy the check.
  ShownMessages().clear();
  CPlayInfo dlg;
  ASSERT_FALSE(ShownMessages().empty());
  EXPECT_EQ(ShownMessages().back().text, "List_index is not match whit g_mainNpc index!");
  EXPECT_EQ(dlg.Entries().m_strInfo[5], "");
  EXPECT_EQ(dlg.Entries().m_rcItem[5].right, 0);
}

TEST_F(OccupationListWorld, InfoPagePagingPlatesRequirementsAndSkillTips) {
  for (int n = 0; n < kListWorks; ++n) Entry(n).m_bEnabled = 1;
  {
    CListInfo page;
    ASSERT_TRUE(page.Create(3, &owner, 0, 0));
    // Work 3 stands first in the order, so going back changes nothing and the owner is not told.
    Command(page, CListInfo::ID_PREV);
    EXPECT_EQ(page.GetOrderPos(), 0);
    EXPECT_EQ(Notes(MSG_DETAIL_WORK_CHANGED), 0);
    EXPECT_FALSE(page.IsBackDirty()) << "one prerequisite";
    Command(page, CListInfo::ID_NEXT);
    // The order is not numeric: the work after 3 is 7. A real page change sends the owner one note
    // with the new work.
    EXPECT_EQ(page.GetShownWork(), 7);
    ASSERT_EQ(owner.notes.size(), 1u);
    EXPECT_EQ(owner.notes[0].w, static_cast<WPARAM>(7) << 16);
  }
  owner.notes.clear();
  {
    CListInfo page;
    ASSERT_TRUE(page.Create(30, &owner, 0, 0));
    // Position 27 is the last, so going forward here is ignored just as going back is at position
    // 0.
    EXPECT_EQ(page.GetOrderPos(), 27);
    Command(page, CListInfo::ID_NEXT);
    EXPECT_EQ(page.GetOrderPos(), 27);
    EXPECT_TRUE(owner.notes.empty());
  }
  {
    CListInfo page;
    EXPECT_FALSE(page.Create(31, &owner, 0, 0)) << "a work outside the order";
  }
  {
    CListInfo page;
    ASSERT_TRUE(page.Create(11, &owner, 0, 0));
    EXPECT_TRUE(page.IsBackDirty()) << "two prerequisites";
  }
  // Must come before the page is created, which turns the requirements into text. The tables are
  // refilled for each test, so the change does not spread.
  Work(10).m_anRequire[1][2] = -5;
  CListInfo page;
  ASSERT_TRUE(page.Create(10, &owner, 0, 0));
  EXPECT_EQ(page.Requirement(0, 0).GetText(), "N/A") << "a requirement of 0";
  // The indexes are swapped between page and table: Requirement(2, 1) shows m_anRequire[1][2],
  // attribute first and row second.
  EXPECT_EQ(page.Requirement(2, 1).GetText(), "N/A") << "a requirement below 0";
  EXPECT_EQ(page.Requirement(1, 0).GetText(), std::to_string(Work(10).m_anRequire[0][1]));
  EXPECT_EQ(page.Title(1).GetText(), Work(10).m_strText1);
  // The work holds a skill number; name and tip text are looked up with it in the skill table.
  const int skill = Work(10).m_anWorkSkill[0];
  EXPECT_EQ(page.Skill(0).GetText(), g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)]->m_strName);
  EXPECT_FALSE(page.Skill(1).IsVisible()) << "no skill";
  UINT f = 0;
  POINT p{page.Skill(0).GetRect()->left + 2, page.Skill(0).GetRect()->top + 2};
  page.OnMouseMove(&f, &p);
  EXPECT_EQ(page.GetSkillHover(), 0);
  EXPECT_TRUE(page.SkillTipBox().IsVisible());
  EXPECT_EQ(page.SkillTip().GetText(), g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)]->m_strText);
  // Leaving the skill must hide the tip box again.
  POINT away{5, 5};
  page.OnMouseMove(&f, &away);
  EXPECT_FALSE(page.SkillTipBox().IsVisible());

  // A disabled work opens its page all the same, but with "?" in place of its title and skill.
  Entry(12).m_bEnabled = 0;
  CListInfo hidden;
  ASSERT_TRUE(hidden.Create(12, &owner, 0, 0));
  EXPECT_EQ(hidden.Title(0).GetText(), "?");
  EXPECT_EQ(hidden.Skill(0).GetText(), "?");
  POINT q{hidden.Skill(0).GetRect()->left + 2, hidden.Skill(0).GetRect()->top + 2};
  hidden.OnMouseMove(&f, &q);
  EXPECT_EQ(hidden.GetSkillHover(), -1) << "a \"?\" skill shows no tip";
  EXPECT_FALSE(hidden.SkillTipBox().IsVisible());
}

// The page stays open through the right click and the Escape key. Its change button sends the
// accept message to the owner, and the modal result is 0, so the chosen work is learned from the
// message and not from the result.
TEST_F(OccupationListWorld, ChangePageSlidesInIgnoresRightClickAndChanges) {
  Entry(14).m_bEnabled = 1;
  CChange_ListInfo page;
  ASSERT_TRUE(page.Create(14, &owner, 0, 0));
  EXPECT_EQ(page.GetPosX(), -460);
  const int result = RunModal(page,
                              {{2, [&] { devices.Move(200, 300); devices.Press(1); }},
                               {4, [&] { devices.Release(1); }},
                               {6, [&] { devices.PressKey(1); }},
                               {8, [&] { devices.ReleaseKey(1); }},
                               {80, [&] {
                                  // Checked at frame 80, when the slide has ended; the button's
                                  // rectangle is read here because it is used as a screen
                                  // position.
                                  EXPECT_TRUE(page.IsReady());
                                  EXPECT_EQ(page.GetPosX(), 0);
                                  const RECT* r = page.ChangeButton().GetRect();
                                  devices.Move(r->left + 5, r->top + 5);
                                }},
                               {83, [&] { devices.Press(); }},
                               {86, [&] { devices.Release(); }}},
                              200);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(owner.notes.size(), 1u);
  EXPECT_EQ(owner.notes[0], (widgettest::Note{MSG_DETAIL_ACCEPT, static_cast<WPARAM>(14) << 16, 0}));

  CChange_ListInfo slide;
  ASSERT_TRUE(slide.Create(14, &owner, 0, 0));
  // This page uses one timer for both directions, and 20 steps bring it from -460 to 0.
  int n = 0;
  while (!slide.IsReady() && n < 100) Timer(slide, 0), ++n;
  EXPECT_EQ(n, 20);
  slide.StartClose();
  std::vector<int> xs;
  while (!slide.m_bEndModal && xs.size() < 100) {
    Timer(slide, 0);
    xs.push_back(slide.GetPosX());
  }
  // Nine steps of 50 reach -450, three of 25 reach -525, and the last call ends the page without
  // moving it. It thus leaves further out than the -460 it came in from.
  EXPECT_EQ(xs, (std::vector<int>{-50, -100, -150, -200, -250, -300, -350, -400, -450, -475, -500, -525, -525}));
}

// Covers the whole chain: a click on entry 14 opens the change page above the list, the page's
// button sends the accept message back, and the list ends with that work as its result.
TEST_F(OccupationListWorld, ModalListOpensTheChangePageAndEndsWithItsWork) {
  Entry(14).m_bEnabled = 1;
  CChangeList list;
  list.Create(0, &owner, 0, 0);
  const POINT at = Centre(list.Entries().m_rcItemView[14]);
  // The list creates the page itself and the test has no handle on it, so the button's place is
  // written out; the click lands at 240, 437. Moving the button on the page means changing these
  // numbers.
  const RECT change{235, 432, 235 + 40, 432 + 20};
  const int result = RunModal(list,
                              {{3, [&] { devices.Move(at.x, at.y); }},
                               {5, [&] { devices.Press(); }},
                               {7, [&] { devices.Release(); }},
                               {90, [&] { devices.Move(change.left + 5, change.top + 5); }},
                               {93, [&] { devices.Press(); }},
                               {96, [&] { devices.Release(); }}},
                              300);
  EXPECT_EQ(result, 14);
}

// Runs the dialog through opening, hovering and closing in one script. The early click falls into
// the opening slide, and the later steps wait until frame 80, when the dialog is open.
TEST_F(OccupationListWorld, ModalJobListShowsTheHoveredTipAndEndsAfterItsSlide) {
  for (int n = 0; n < kListWorks; ++n) Entry(n).m_bEnabled = 1;
  g_MainNpc.SetIndex(14);
  CPlayInfo dlg;
  dlg.Create(0, &owner, 0, 0);
  POINT at{};
  const int result = RunModal(dlg,
                              {{2, [&] { devices.Move(300, 300); devices.Press(); }},
                               {4, [&] {
                                  devices.Release();
                                  EXPECT_EQ(g_DialogList.GetTop(), &dlg) << "a click while sliding opens nothing";
                                }},
                               {80, [&] {
                                  EXPECT_TRUE(dlg.IsOpened());
                                  // Taken inside the script, after the slide, so the position is
                                  // the one valid while the mouse is moved there.
                                  at = Centre(dlg.Entries().m_rcItemView[20]);
                                  devices.Move(at.x, at.y);
                                }},
                               {84, [&] {
                                  EXPECT_EQ(dlg.GetHoverIndex(), 20);
                                  EXPECT_EQ(dlg.TipName().GetText(), dlg.Entries().m_strName[20]);
                                  EXPECT_EQ(dlg.TipInfo().GetText(), dlg.Entries().m_strInfo[20]);
                                  // The mouse moves to the exit button only after the tip has been
                                  // checked, since moving away could change what is hovered.
                                  const RECT* r = dlg.ExitButton().GetRect();
                                  devices.Move(r->left + 5, r->top + 5);
                                }},
                               {87, [&] { devices.Press(); }},
                               {90, [&] { devices.Release(); }}},
                              400);
  EXPECT_EQ(result, 0);
  // The exit button starts the closing slide, and by the time the modal run returns the dialog no
  // longer counts as opened.
  EXPECT_FALSE(dlg.IsOpened());
}

}  // namespace
