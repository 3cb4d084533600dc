// The occupation screens: the work detail pages (paging and its notifications,
// undiscovered works, skill buttons and categories, the change page's slide), the
// occupation tree (icon states, prerequisites, requirements at equality, the
// scroll range, the accept rule), the sliding overview and the work list screens.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "support/WidgetWorld.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/FrameFileWriter.h"
#include "fixtures/GameTables.h"
#include "fixtures/OccupationArt.h"
#include "fixtures/ZipWriter.h"
#include "platform/Files.h"
#include "screens/character/jobs/NewListDlg.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "screens/character/jobs/WorkDetail.h"
#include "support/ResourceTexts.h"

namespace {

// Thirty-five works reach past 30, the last work the screens show, so the tests can use numbers
// such as 31 and 32 that have table records but lie outside the pages, tree and list.
constexpr int kOccupationWorks = 35;
constexpr int kOccupationSkills = 45;

// Rebuilds the global player in its own storage: the destructor ends the old object and placement
// new constructs a fresh one at the same address. Every member returns to its constructed value,
// but pointers and references into the old player's contents are dead afterwards.
void NewOccupationPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

class OccupationWorld : public widgettest::WidgetWorld {
 protected:
  // The tables, button art, strings and player must all be in place before a test creates a
  // screen, so the constructor prepares them. Tests then change single records through Work and
  // Entry.
  OccupationWorld() {
    fixtures::GameTableSizes sizes;
    sizes.works = kOccupationWorks;
    sizes.workSkills = kOccupationSkills;
    fixtures::FillTables(g_ZR5Data, sizes);
    // The skill buttons' frames, so that the buttons exist and take captions.
    folder.Write("uidata/pvd/playinfo/playinfo/a_1.tgl",
                 fixtures::Tgl(fixtures::TglFromPictures({fixtures::ArgbPicture::Filled(60, 80, 0xFF505050u)})));
    support::AddResStrings({{895, "General"}, {889, "Group a"}, {888, "Unknown"}, {1009, "Level %d"}});
    NewOccupationPlayer();
    // One entry is made for each work of the tables, so the same number n is valid in both Work(n)
    // and Entry(n). The entries start undiscovered, and tests rely on that for works they leave
    // alone.
    g_MainNpc.m_apWorkData.clear();
    for (int n = 0; n < kOccupationWorks; ++n) g_MainNpc.m_apWorkData.push_back(std::make_unique<CMainNpcData::CWorkData>());
    g_MainNpc.SetIndex(1);
  }
  // The player and the tables are globals that outlive the test, so both are put back here.
  // Otherwise levels, prerequisites or strings set by one test would reach the next.
  ~OccupationWorld() override {
    NewOccupationPlayer();
    g_ZR5Data.FreeAll();
    support::ClearResStrings();
  }
  // Neither accessor checks its index: n must be from 0 to 34, and the record must exist. The
  // references point into the global tables, so a change made through them is what the screens
  // read.
  static CWorkInfor& Work(int n) { return *g_ZR5Data.m_apWork[static_cast<std::size_t>(n)]; }
  static CMainNpcData::CWorkData& Entry(int n) { return *g_MainNpc.m_apWorkData[static_cast<std::size_t>(n)]; }
  // Counts over all notes the owner has kept so far. Nothing here clears them, so expectations
  // within a test are running totals and not the notes of the last step.
  int Notes(UINT msg) {
    int n = 0;
    for (const auto& note : owner.notes) n += note.msg == msg;
    return n;
  }
  widgettest::Owner owner;
};

TEST_F(OccupationWorld, DetailPagePagesWithinOneToThirtyAndTellsEachMove) {
  for (int n = 0; n < kOccupationWorks; ++n) Entry(n).m_bEnabled = 1;
  C_NewListInfo page;
  page.Create(31, &owner, 0, 0);
  EXPECT_EQ(page.GetWork(), 0) << "a work past 30 opens as 0";
  // The page goes 0, 1, 2 and back to 1: three moves, three notes.
  page.OnNextWork();
  page.OnNextWork();
  page.OnPrevWork();
  EXPECT_EQ(page.GetWork(), 1);
  EXPECT_EQ(Notes(MSG_DETAIL_WORK_CHANGED), 3);
  page.OnPrevWork();
  EXPECT_EQ(page.GetWork(), 1) << "previous stops at work 1";
  EXPECT_EQ(Notes(MSG_DETAIL_WORK_CHANGED), 3);
  // From work 1, 29 of the 40 calls move the page up to 30 and the other 11 do nothing. With the 3
  // earlier notes that gives the 32 expected below.
  for (int k = 0; k < 40; ++k) page.OnNextWork();
  EXPECT_EQ(page.GetWork(), 30);
  EXPECT_EQ(Notes(MSG_DETAIL_WORK_CHANGED), 32) << "one note per move, none at the end";
  // The work number travels in the high 16 bits of w and the low 16 bits stay 0.
  EXPECT_EQ(owner.notes.back().w, static_cast<WPARAM>(30) << 16);
  EXPECT_FALSE(page.ChangeButton().IsVisible()) << "the view-only page hides its change button";
}

TEST_F(OccupationWorld, DetailShowsSkillsRequirementsAndUndiscoveredWorks) {
  Work(5).m_anWorkSkill[0] = 3;                   // no group
  // The table holds skills 0 to 44, so 45 is the first number without a record and tests the exact
  // bound.
  Work(5).m_anWorkSkill[1] = kOccupationSkills;   // past the table
  Work(5).m_anWorkSkill[2] = 21;                  // group a
  // A requirement of 0 is shown as "N/A" and not as the digit 0; the other cells show their
  // number.
  Work(5).m_anRequire[1][2] = 0;
  Entry(5).m_bEnabled = 1;
  C_NewListInfo page;
  page.Create(5, &owner, 0, 0);
  // A reference into the page and not a copy, so after the page turns to work 6 the same d shows
  // the new contents.
  _WorkDetail& d = page.Detail();
  EXPECT_TRUE(d.skillButton[0].IsVisible());
  EXPECT_EQ(d.skillText[0].GetText(), "General");
  EXPECT_FALSE(d.skillButton[1].IsVisible()) << "a skill number equal to the table size has no button";
  EXPECT_FALSE(d.skillText[1].IsVisible());
  EXPECT_EQ(d.skillText[2].GetText(), "Group a");
  EXPECT_EQ(d.require[1][2].GetText(), "N/A");
  EXPECT_EQ(d.require[0][0].GetText(), std::to_string(Work(5).m_anRequire[0][0]));
  for (int s = 0; s <= 4; ++s) EXPECT_EQ(GetWorkSkillCategoryText(s), "General") << s;

  // An undiscovered work hides how many skills it has: the first button stays with "?" as its
  // caption and the others disappear.
  page.OnNextWork();  // work 6, never discovered
  EXPECT_EQ(d.levelTitle[1].GetText(), "?");
  EXPECT_EQ(d.require[2][3].GetText(), "?");
  EXPECT_EQ(d.prerequisites.GetText(), "?");
  EXPECT_TRUE(d.skillButton[0].IsVisible());
  EXPECT_EQ(d.skillButton[0].GetCaption().GetText(), "?");
  EXPECT_FALSE(d.skillButton[1].IsVisible());
  EXPECT_FALSE(d.skillButton[2].IsVisible());
}

// A work whose own number has no work-type record shows no picture and no name.
TEST_F(OccupationWorld, WorkWithoutItsWorkTypeRecordShowsNothingOfIt) {
  // Leaves the work types 0 to 6, so work 8 still has its work record and player entry but no type
  // record. The lookup by its own number must be bounded by the size of the type table, which can
  // differ from that of the works.
  g_ZR5Data.m_apWorkType.resize(7);
  Entry(8).m_bEnabled = 1;
  Entry(8).m_byLevel = 1;
  // With no prerequisites, the detail page has no other work's name to look up for work 8.
  Work(8).m_abyList = {};
  C_NewListInfo page;
  page.Create(8, &owner, 0, 0);
  EXPECT_FALSE(page.Detail().picture.IsVisible());
  C_OtherListDlg tree;
  tree.Create(0, &owner, 0, 0);
  EXPECT_EQ(tree.Icon(8).name.GetText(), "");
}

TEST_F(OccupationWorld, ChangePageAsksOnlyForWorksFromThreeAndSlides) {
  C_NewListInfo_Second page;
  page.Create(2, &owner, 0, 0);
  EXPECT_TRUE(page.ChangeButton().IsVisible());
  page.OnChangeWork();
  EXPECT_EQ(Notes(MSG_DETAIL_ACCEPT), 0);
  EXPECT_EQ(page.m_bEndModal, 0) << "work 2 leaves the page open";

  // The limit of 100 turns a slide that never arrives into a failed count instead of a hanging
  // test. The same guard is used for the other slides.
  int steps = 0;
  while (!page.IsArrived() && steps < 100) page.OnTimer(), ++steps;
  EXPECT_EQ(steps, 16);
  EXPECT_EQ(page.GetSlideX(), 40);
  EXPECT_EQ(page.m_bCreated, 1);
  // Leaving only starts the slide out; the page ends its modal state when that slide is done, 14
  // timer calls later.
  page.OnExit();
  steps = 0;
  while (!page.m_bEndModal && steps < 100) page.OnTimer(), ++steps;
  EXPECT_EQ(steps, 14);

  C_NewListInfo_Second take;
  take.Create(7, &owner, 0, 0);
  take.OnChangeWork();
  // Must be an ASSERT: the next line reads the last note, and back() on an empty vector is
  // undefined. Work 2 above sent no such note, so the one counted here comes from this page.
  ASSERT_EQ(Notes(MSG_DETAIL_ACCEPT), 1);
  EXPECT_EQ(owner.notes.back().w, static_cast<WPARAM>(7) << 16);
  EXPECT_EQ(take.m_bEndModal, 1) << "the change closes the page at once";
}

TEST_F(OccupationWorld, TreeIconStatesAndTheAcceptRule) {
  // The player holds a work past the tree's range. Icon 6 is marked as current for it, yet the
  // selection keeps the real number 32, which has no icon of its own, so the selection frame stays
  // hidden.
  g_MainNpc.SetIndex(32);
  // Work 10: mastered, its prerequisite 4 never reached; work 11: mastered with 3 reached.
  for (int n : {10, 11, 12, 13}) Entry(n).m_bEnabled = 1;
  Entry(10).m_byLevel = Entry(11).m_byLevel = 3;
  Work(10).m_abyList = {4};
  // Work 4 is known but its level is not raised, and in the tree that does not fulfil a
  // prerequisite: work 10 is blocked even though it is mastered. Work 3 below has level 1, which
  // is enough for work 11.
  Entry(4).m_bEnabled = 1;
  Work(11).m_abyList = {3};
  Entry(3).m_bEnabled = 1;
  Entry(3).m_byLevel = 1;
  // Work 12: the player's values equal its first row, empty prerequisites.
  for (int k = 0; k < 5; ++k) Work(12).m_anRequire[0][k] = 40;
  Work(12).m_abyList = {};
  g_MainNpc.m_nReputation = g_MainNpc.m_nStamina = g_MainNpc.m_nIntelligence = g_MainNpc.m_nCharm = 40;
  g_MainNpc.m_nMoney = 40;
  // Work 13: one value short.
  for (int k = 0; k < 5; ++k) Work(13).m_anRequire[0][k] = 40;
  // The player has 40 in every value, so this single 41 is what makes work 13 closed while the
  // otherwise equal work 12 is open.
  Work(13).m_anRequire[0][3] = 41;
  Work(13).m_abyList = {};

  C_OtherListDlg tree;
  tree.Create(0, &owner, 0, 0);
  EXPECT_EQ(tree.Icon(6).state, C_OtherListDlg::ICON_CURRENT) << "work 32 shows on icon 6";
  EXPECT_EQ(tree.GetSelection(), 32);
  EXPECT_FALSE(tree.SelectionFrame().IsVisible());
  EXPECT_EQ(tree.Icon(10).state, C_OtherListDlg::ICON_BLOCKED);
  EXPECT_EQ(tree.Icon(11).state, C_OtherListDlg::ICON_MASTERED);
  EXPECT_EQ(tree.Icon(12).state, C_OtherListDlg::ICON_OPEN) << "requirements are met at equality";
  EXPECT_EQ(tree.Icon(13).state, C_OtherListDlg::ICON_CLOSED);
  EXPECT_EQ(tree.Icon(20).state, C_OtherListDlg::ICON_UNKNOWN);
  EXPECT_EQ(tree.Icon(1).state, C_OtherListDlg::ICON_BASIC);

  // Four refusals, each for a different reason: 10 is blocked, 13 is closed, 2 is a basic work and
  // 31 is outside the tree. They come before the accepted work 11 because m_bEndModal stays set
  // once a work is taken.
  tree.OnDetailAccept(10);
  tree.OnDetailAccept(13);
  tree.OnDetailAccept(2);
  tree.OnDetailAccept(31);
  EXPECT_EQ(tree.m_bEndModal, 0);
  tree.OnDetailAccept(11);
  EXPECT_EQ(tree.m_bEndModal, 1);
  EXPECT_EQ(tree.m_nResult, 11);
}

TEST_F(OccupationWorld, TreeScrollsFromTopRowToWorkZeroAndBasicWorksOpenNoPage) {
  C_OtherListDlg tree;
  tree.Create(0, &owner, 0, 0);
  const RECT area = tree.GetListArea();
  // Reads the icon's rectangle at each call, so the answer follows the current scroll position. An
  // icon counts as inside only when its full height fits the area.
  auto inside = [&](int n) {
    const RECT& r = tree.Icon(n).rect;
    return r.top >= area.top && r.bottom <= area.bottom;
  };
  EXPECT_EQ(tree.GetScrollMax(), 12);
  EXPECT_EQ(tree.GetScrollPos(), 12) << "the tree opens at its bottom";
  EXPECT_TRUE(inside(0));
  tree.ScrollTo(0);
  for (int n = 27; n <= 30; ++n) EXPECT_TRUE(inside(n)) << n;
  EXPECT_FALSE(inside(0));
  // Works 0 to 2 must be scrolled back into view first, since the clicks below aim at the icons'
  // present rectangles.
  tree.ScrollTo(tree.GetScrollMax());
  for (int n = 0; n <= 2; ++n) {
    POINT p{tree.Icon(n).rect.left + 3, tree.Icon(n).rect.top + 3};
    UINT flags = 0;
    tree.OnLButtonDown(&flags, &p);  // a detail page would run modally here
    EXPECT_EQ(tree.GetSelection(), n);
  }
}

TEST_F(OccupationWorld, OverviewSlidesInAndOutAndIgnoresInputWhileSliding) {
  g_MainNpc.SetIndex(5);
  C_List_Third_Dlg view;
  view.Create(0, &owner, 0, 0);
  EXPECT_EQ(view.GetScrollMax(), 23);
  POINT p{300, 300};
  UINT flags = 0;
  int steps = 0;
  while (!view.IsArrived() && steps < 100) {
    // If this click were obeyed, the view would turn back before arriving and the count of 29
    // steps would not hold.
    view.OnRButtonUp(&flags, &p);  // ignored while sliding in
    view.SlideStep(), ++steps;
  }
  EXPECT_EQ(steps, 29);
  EXPECT_EQ(view.GetSlideX(), 0);
  int elapsed = 20;
  view.Update(&elapsed);
  EXPECT_EQ(view.GetSlideX(), 0) << "in place, the update does not move it";
  // The detail page's work numbers move the frame only onto the tree's works.
  const auto pageShows = [&view](int work) {
    // Hands the view the note a detail page sends while paging, packed the same way with the work
    // in the high 16 bits. 31 is the first number past the tree, and 0xFFFF is the largest that
    // fits.
    UINT msg = MSG_DETAIL_WORK_CHANGED;
    WPARAM w = static_cast<WPARAM>(work) << 16;
    LPARAM l = 0;
    view.WindowProc(&msg, &w, &l);
  };
  const bool frameShown = view.SelectionFrame().IsVisible();
  const int frameY = view.SelectionFrame().GetY();
  for (int work : {31, 0xFFFF}) pageShows(work);
  EXPECT_EQ(view.SelectionFrame().IsVisible(), frameShown);
  EXPECT_EQ(view.SelectionFrame().GetY(), frameY);
  pageShows(7);
  EXPECT_TRUE(view.SelectionFrame().IsVisible());
  EXPECT_EQ(view.SelectionFrame().GetY(), view.Icon(7).rect.top);
  EXPECT_EQ(view.GetSelection(), 5) << "the selection itself stays";
  // The same click that was ignored during the slide now starts the slide out. The view ends with
  // -1 and the player's work is unchanged.
  view.OnRButtonUp(&flags, &p);
  steps = 0;
  while (!view.m_bEndModal && steps < 100) view.SlideStep(), ++steps;
  EXPECT_EQ(steps, 19);
  EXPECT_EQ(view.m_nResult, -1);
  EXPECT_EQ(g_MainNpc.GetIndex(), 5);

  // Run modally: Escape while it slides in does nothing; in place, Escape slides it out.
  constexpr int kEscape = 1;
  C_List_Third_Dlg run;
  run.Create(0, &owner, 0, 0);
  bool inPlace = false;
  // The driver's frame count runs on across modal runs, so the length of this run is the
  // difference from the start. Staying below the limit of 600 shows that the second Escape ended
  // it.
  const int start = driver.FramesRun();
  const int result = RunModal(run,
                              {{1, [&] { devices.PressKey(kEscape); }},
                               {3, [&] { devices.ReleaseKey(kEscape); }},
                               {150, [&] { inPlace = run.IsArrived() && run.m_bCreated && run.GetSlideX() == 0; }},
                               {151, [&] { devices.PressKey(kEscape); }},
                               {153, [&] { devices.ReleaseKey(kEscape); }}},
                              600);
  EXPECT_TRUE(inPlace) << "the Escape of the slide-in was ignored";
  EXPECT_EQ(result, -1);
  EXPECT_LT(driver.FramesRun() - start, 600) << "the Escape in place closed it";
  EXPECT_EQ(g_MainNpc.GetIndex(), 5);
}

TEST_F(OccupationWorld, WorkListStatesPagesAndTheChangeRule) {
  support::AddResStrings({{884, "Closed"}, {885, "Open"}, {886, "Current"}, {887, "Mastered"}, {899, "Basic"}});
  g_MainNpc.SetIndex(10);
  for (int n : {3, 5, 6, 7, 10}) Entry(n).m_bEnabled = 1;
  Entry(5).m_byLevel = 2;  // level 2 is already mastered in the list
  // Work 9 is undiscovered, yet work 5 is still listed as mastered: in this list mastery outranks
  // a missing prerequisite, unlike in the tree, where such a work is blocked.
  Work(5).m_abyList = {9};
  Work(6).m_abyList = {3};  // an enabled prerequisite counts whatever its level
  Work(7).m_abyList = {8};  // never discovered
  // Zero requirements are met by any player here, so the prerequisites alone decide between open
  // and closed for these works.
  for (int n : {3, 6, 7}) {
    for (int k = 0; k < 5; ++k) Work(n).m_anRequire[0][k] = 0;
  }
  Work(3).m_abyList = {};

  // The row highlight gives the rows' hit areas their size.
  folder.Write("uidata/pvd/_list_grid/select.bmp", fixtures::MakeBmp(180, 100, 24));
  C_NewListDlg list;
  list.Create(0, &owner, 0, 0);
  ASSERT_EQ(list.GetEntryCount(), 31) << "works past 30 are not listed";
  // The list has 31 entries, works 0 to 30, and shows four rows, so the last page starts at 31 - 4
  // = 27. A page number is the work in its first row.
  EXPECT_EQ(list.GetScrollMax(), 27);
  const struct {
    int work, state;
  } states[] = {{1, C_NewListDlg::ITEM_BASIC},   {3, C_NewListDlg::ITEM_OPEN},    {5, C_NewListDlg::ITEM_MASTERED},
                {6, C_NewListDlg::ITEM_OPEN},    {7, C_NewListDlg::ITEM_CLOSED},  {9, C_NewListDlg::ITEM_UNKNOWN},
                {10, C_NewListDlg::ITEM_CURRENT}};
  for (const auto& c : states) EXPECT_EQ(list.Entry(c.work).state, c.state) << c.work;
  EXPECT_EQ(list.Entry(9).name, "?");
  EXPECT_EQ(list.Row(1).stateText.GetText(), "Basic");
  EXPECT_EQ(list.Row(3).stateText.GetText(), "Open");

  // The selection stays on the page.
  list.ShowPage(5);
  EXPECT_EQ(list.GetSelection(), 5) << "scrolled down past it: the first shown row";
  EXPECT_EQ(list.Row(0).stateText.GetText(), "Mastered");
  // Page 0 shows works 0 to 3, so the selection 5 is pulled to 3, the fourth row. Its highlight
  // stands at 70 + 107 * 3 = 391.
  list.ShowPage(0);
  EXPECT_EQ(list.GetSelection(), 3) << "scrolled up past it: the last shown row";
  EXPECT_EQ(list.Highlight().GetY(), 70 + 107 * 3);
  list.ShowPage(28);
  EXPECT_EQ(list.GetScrollPos(), 0) << "a page past the maximum is not shown";

  // A click on a row selects it and shows its detail; undiscovered works show "?".
  list.ShowPage(8);
  // On page 8 row 1 is work 9. The point belongs to the row and not to the work, so the same p
  // selects work 2 when it is used again on page 1.
  POINT p{list.Row(1).hit.left + 2, list.Row(1).hit.top + 2};
  UINT flags = 0;
  list.OnLButtonDown(&flags, &p);
  EXPECT_EQ(list.GetSelection(), 9);
  EXPECT_EQ(list.Detail().prerequisites.GetText(), "?");

  // The change button takes only a work in state 1 or 3.
  const struct {
    int page, selection;
  } refused[] = {{9, 9}, {10, 10}, {4, 7}};  // undiscovered, current, closed
  // The order of the cases matters, as each page change moves the selection left by the one
  // before: page 9 keeps 9, page 10 pulls it to 10, and page 4 with works 4 to 7 pulls it back to
  // 7.
  for (const auto& c : refused) {
    list.ShowPage(c.page);
    ASSERT_EQ(list.GetSelection(), c.selection);
    list.OnChangeWork();
    EXPECT_EQ(list.m_bEndModal, 0) << c.selection;
  }
  list.ShowPage(1);
  list.OnLButtonDown(&flags, &p);  // row 1 of page 1: work 2, basic
  ASSERT_EQ(list.GetSelection(), 2);
  list.OnChangeWork();
  EXPECT_EQ(list.m_bEndModal, 0);
  // Page 5 pulls the selection from 2 to 5, a mastered work, which may be taken again; its number
  // becomes the result.
  list.ShowPage(5);
  list.OnChangeWork();
  EXPECT_EQ(list.m_bEndModal, 1);
  EXPECT_EQ(list.m_nResult, 5);

  C_NewListDlg other;
  other.Create(0, &owner, 0, 0);
  other.OnRButtonUp(&flags, &p);
  EXPECT_EQ(other.m_nResult, -1);
}

TEST_F(OccupationWorld, SecondWorkListSlidesInToFourAndOut) {
  C_Make_Effect in;
  in.Create(C_Make_Effect::MODE_IN, &owner, 0, 0);
  in.OnActivate();
  // The loop stores the position before each step, so after it last holds the place from which the
  // final step started.
  int steps = 0, last = in.GetSlideX();
  while (!in.m_bEndModal && steps < 100) last = in.GetSlideX(), in.Step(), ++steps;
  EXPECT_EQ(last, -5) << "the last long step stops short of the place";
  // From -5 a plain step of 4 would reach -1; the slide lands on 4 instead, so the final place
  // does not depend on the step sizes adding up.
  EXPECT_EQ(in.GetSlideX(), 4) << "the first 4-pixel step snaps to 4 and ends";
  EXPECT_EQ(steps, 28);
  EXPECT_EQ(in.m_nResult, 0);

  // The three-row list plays both slides as nested modal runs.
  C_New_Second_ListDlg list;
  list.Create(0, &owner, 0, 0);
  // Three rows instead of four let the list scroll one further: 31 - 3 = 28.
  EXPECT_EQ(list.GetScrollMax(), 28);
  EXPECT_EQ(list.GetRowCount(), 3);
  EXPECT_FALSE(list.ChangeButton().IsVisible());
  EXPECT_EQ(list.Highlight().GetX(), 4 + 41);
  list.ShowPage(28);
  EXPECT_EQ(list.GetSelection(), 28);
  EXPECT_EQ(list.Highlight().GetY(), 138 + 46);
  // No timer calls are needed here, unlike on the change page: the slide out runs inside OnExit,
  // so the list has already ended when the call returns.
  list.OnExit();
  EXPECT_EQ(list.m_bEndModal, 1);
  EXPECT_EQ(list.m_nResult, -1);
}

// The fixture world's art and tables: every screen finds each picture it loads,
// and the tables' prerequisites make the first works takeable for a new player.
TEST_F(OccupationWorld, FixtureArtAndTablesServeEveryScreen) {
  fixtures::WriteOccupationArt(folder.Path().string());
  // The tables' pictures are found in the program's folder.
  struct ProgramDirScope {
    // Initialised before the constructor's body changes the folder, so it holds the old one. The
    // destructor restores it however the test is left, and before the fixture's own members are
    // destroyed.
    std::string saved = plat::ProgramDir();
    explicit ProgramDirScope(const std::string& dir) {
      plat::SetProgramDir(dir);
      GetModulePath();
    }
    ~ProgramDirScope() {
      plat::SetProgramDir(saved);
      GetModulePath();
    }
  } programDir(folder.Path().string());
  // As a new game leaves the player: the works that are not hidden known, work 0 held.
  for (int n = 0; n < kOccupationWorks; ++n) Entry(n).m_bEnabled = Work(n).m_bLocked ? 0 : 1;
  // Work 0 at level 1 fulfils the prerequisite of the works that build on it; being known alone
  // would not be enough in the tree.
  Entry(0).m_byLevel = 1;
  g_MainNpc.SetIndex(0);
  g_MainNpc.m_nReputation = g_MainNpc.m_nStamina = g_MainNpc.m_nIntelligence = g_MainNpc.m_nCharm = 100;
  g_MainNpc.m_nMoney = 1000;
  {
    C_OtherListDlg tree;
    tree.Create(0, &owner, 0, 0);
    for (int n : {3, 4, 6, 7, 8}) EXPECT_EQ(tree.Icon(n).state, C_OtherListDlg::ICON_OPEN) << n;
    for (int n : {5, 9, 13}) EXPECT_EQ(tree.Icon(n).state, C_OtherListDlg::ICON_UNKNOWN) << n;
    for (int n : {10, 11, 12, 15, 16, 18, 23}) EXPECT_EQ(tree.Icon(n).state, C_OtherListDlg::ICON_CLOSED) << n;
    // Works after work 2 need no earlier work.
    for (int n : {14, 20, 22}) EXPECT_EQ(tree.Icon(n).state, C_OtherListDlg::ICON_OPEN) << n;
    EXPECT_TRUE(tree.Icon(3).icon.GetSurface() != nullptr);
    EXPECT_TRUE(tree.Icon(5).icon.GetSurface() != nullptr) << "the question mark";
    EXPECT_TRUE(tree.Line(32).shown && tree.Line(32).bitmap.GetSurface() != nullptr) << "work 1 to work 3";
  }
  // Every work known and held, so that every line shows; work 5 current, work 6
  // mastered: each badge.
  for (int n = 0; n < kOccupationWorks; ++n) Entry(n).m_bEnabled = Entry(n).m_byLevel = 1;
  // Must follow the loop above, which sets every level to 1 and would undo the mastery.
  Entry(6).m_byLevel = 3;
  g_MainNpc.SetIndex(5);
  {
    C_List_Second_Dlg change;
    change.Create(0, &owner, 0, 0);
    for (int i = 0; i < C_OtherListDlg::kLines; ++i)
      EXPECT_TRUE(change.Line(i).shown && change.Line(i).bitmap.GetSurface() != nullptr) << "line " << i;
    EXPECT_TRUE(change.Icon(5).badge.GetSurface() != nullptr);
    EXPECT_TRUE(change.Icon(6).badge.GetSurface() != nullptr && change.Icon(6).topBadge.GetSurface() != nullptr);
  }
  {
    C_List_Third_Dlg view;
    // Created without checks of its own: a picture it fails to load would show in the log searched
    // at the end.
    view.Create(0, &owner, 0, 0);
  }
  {
    C_NewListInfo page;
    page.Create(5, &owner, 0, 0);
    EXPECT_TRUE(page.Detail().picture.GetSurface() != nullptr);
    EXPECT_EQ(page.Detail().prerequisites.GetText(), g_ZR5Data.m_apWorkType[0]->m_strName);
    C_NewListInfo_Second second;
    // Work 23 has several prerequisites; their names are joined by ", " in the order 14, 22, 20,
    // 21, which is not sorted by number.
    second.Create(23, &owner, 0, 0);
    EXPECT_EQ(second.Detail().prerequisites.GetText(),
              g_ZR5Data.m_apWorkType[14]->m_strName + ", " + g_ZR5Data.m_apWorkType[22]->m_strName + ", " +
                  g_ZR5Data.m_apWorkType[20]->m_strName + ", " + g_ZR5Data.m_apWorkType[21]->m_strName);
  }
  {
    C_NewListDlg list;
    list.Create(0, &owner, 0, 0);
    EXPECT_EQ(list.Highlight().m_nWidth, fixtures::kWorkListRowW);
    C_New_Second_ListDlg second;
    second.Create(0, &owner, 0, 0);
  }
  // Read after all the screens have been created, so one search covers each of them. The search is
  // case-sensitive, hence the separate checks for "false" and "FALSE".
  const std::string log = RunLog();
  EXPECT_EQ(log.find("return false"), std::string::npos) << log;
  EXPECT_EQ(log.find("return FALSE"), std::string::npos) << log;
  EXPECT_EQ(log.find("failse"), std::string::npos) << log;
}

}  // namespace
