// The own rooms. CSelfRoom: rows in the order of the known people with portraits
// in their own places, the kept texts, the tabs, one call a name. CSelfRoomTwo:
// the journal's scrolling, the friends list (refused with nobody known), a
// friend's card and renaming her, people the opponent table does not hold.
#include <gtest/gtest.h>

#include "HeroineTestUtil.h"
#include "app/MainProc.h"
#include "screens/activity/SelfRoom.h"

namespace {

using screentest::Action;
using screentest::ClickAt;
using screentest::KeyPress;
using screentest::Wait;

POINT ButtonAt(int x, int y) { return POINT{x + fixtures::kButtonWidth / 2, y + fixtures::kButtonStrip / 2}; }

class OwnRoom : public heroinetest::HeroineWorld {
 protected:
  ~OwnRoom() override { g_pEventWnd = nullptr; }
  static void Keep(int person, const std::string& text) { g_MainNpc.m_aPeopleName.push_back({person, text, 2}); }
};

TEST_F(OwnRoom, WithNobodyKnownTheRoomShowsNoRowsAndTheNoMessageText) {
  CSelfRoom room;
  ASSERT_EQ(room.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(room.GetTextBox().GetText(), "No message");
  EXPECT_FALSE(room.IsTextShown());
  for (int r = 0; r < CSelfRoom::kRows; ++r) {
    EXPECT_FALSE(room.GetNameRow(r).bEnabled) << r;
    EXPECT_FALSE(room.GetPortraitRow(r).bEnabled) << r;
  }
}

// Rows follow the known people; a heroine's portrait keeps its own place; a person
// the opponent table does not hold gets an empty name. The first row's kept text
// shows with the star above it; on the message tab a portrait shows its person's.
TEST_F(OwnRoom, RowsFollowTheKnownPeopleAndPortraitsKeepTheirPlaces) {
  g_MainNpc.m_aPeople = {24, 22, 99};
  Keep(24, "Call me");
  Keep(22, "");
  CSelfRoom room;
  room.Create(0, &screen, 0, 0);
  EXPECT_EQ(room.GetNameRow(0).label.GetText(), "Bea");
  EXPECT_EQ(room.GetNameRow(1).label.GetText(), "Anna");
  EXPECT_EQ(room.GetNameRow(2).label.GetText(), "");
  EXPECT_FALSE(room.GetNameRow(3).bEnabled);
  EXPECT_EQ(room.GetNameRow(1).label.GetY(), 60 + 165 + 34 - 15);
  EXPECT_EQ(room.GetPortraitRow(0).portrait.GetX(), 591) << "person 24's place";
  EXPECT_EQ(room.GetPortraitRow(1).portrait.GetX(), 497) << "person 22's place";
  EXPECT_FALSE(room.GetPortraitRow(2).portrait.m_bCreated) << "no portrait for another person";
  EXPECT_EQ(room.GetTextBox().GetText(), "Call me");
  EXPECT_TRUE(room.IsTextShown());
  EXPECT_EQ(room.GetStar().GetX(), 515);

  std::string text;
  int star = 0, messageState = -1;
  EXPECT_EQ(RunModal(room, {ClickAt(ButtonAt(354, 227)), ClickAt(POINT{547 + 20, 190}), KeyPress(1)}, {},
                     [&](std::size_t done) {
                       if (done == 1) messageState = room.GetButton(CSelfRoom::ID_MESSAGES).GetState();
                       if (done == 2) text = room.GetTextBox().GetText(), star = room.GetStar().GetX();
                     }),
            0);
  EXPECT_EQ(messageState, C_DXButton::STATE_DISABLED);
  EXPECT_EQ(text, "No message") << "row 1 keeps nothing for person 22";
  EXPECT_EQ(star, 562);
}

// On the telephone tab a name lights up under the mouse; a click calls her once a
// visit, and her name turns green.
TEST_F(OwnRoom, ANameIsCalledOnceAVisit) {
  g_MainNpc.m_aPeople = {23};
  CSelfRoom room;
  room.Create(0, &screen, 0, 0);
  const POINT name{600, 60 + 165 - 7};
  COLORREF hover = 0;
  int hoverX = 0;
  C_BaseWnd* firstCall = nullptr;
  C_BaseWnd* secondCall = &screen;
  RunModal(room, {ClickAt(ButtonAt(354, 187)), Action{Action::WAIT}, ClickAt(name), Wait(), ClickAt(name), KeyPress(1)},
           {}, [&](std::size_t done) {
             if (done == 1) {
               devices.Move(name.x, name.y);  // hovering, seen in the wait
             } else if (done == 2) {
               hover = room.GetNameRow(0).label.m_crText;
               hoverX = room.GetNameRow(0).label.GetX();
             } else if (done == 3) {
               firstCall = g_pEventWnd;
               g_pEventWnd = nullptr;
             } else if (done == 5) {
               secondCall = g_pEventWnd;
             }
           });
  EXPECT_EQ(hover, 0xA003FAu);
  EXPECT_EQ(hoverX, 575);
  EXPECT_EQ(firstCall, &room) << "the call ran with the room";
  EXPECT_EQ(secondCall, nullptr) << "not again";
  EXPECT_EQ(room.GetNameRow(0).label.m_crText, 0x00FF00u);
}

// The journal scrolls only past 14 lines: 20 lines scroll over 7 positions, 15
// lines shown from the position.
TEST_F(OwnRoom, TheJournalScrollsPastFourteenLines) {
  for (int lines : {14, 20}) {
    g_MainNpc.m_astrJournal = fixtures::JournalLines(lines);
    CSelfRoomTwo room;
    ASSERT_EQ(room.Create(0, &screen, 0, 0), 1);
    EXPECT_EQ(room.GetScrollCount(), lines == 20 ? 7 : 0) << lines;
    EXPECT_EQ(room.GetGrowthText().GetText().substr(0, 12), "Day 1\nDay 2\n");
    if (lines != 20) continue;
    RunModal(room, {ClickAt(POINT{665 + 8, 330 + 8}), ClickAt(POINT{665 + 8, 330 + 8}), KeyPress(1)});
    EXPECT_EQ(room.GetScrollPos(), 2);
    EXPECT_EQ(room.GetGrowthText().m_nFirstLine, 2);
    EXPECT_EQ(room.GetGrowthText().m_nLastLine, 2 + 14);
  }
}

// With nobody known the friends list is refused with its message (the list's
// lines would divide its height by none).
TEST_F(OwnRoom, TheFriendsListIsRefusedWithNobodyKnown) {
  CSelfRoomTwo room;
  room.Create(0, &screen, 0, 0);
  RunModal(room, {ClickAt(ButtonAt(482, 346)), KeyPress(1)});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"You know nobody yet"}));
  EXPECT_FALSE(room.IsFriendsShown());
}

// The friends list: a line per known person (a heroine with her affection, others
// empty), 160 / count high; a release on a line opens the card; renaming her to an
// empty name is kept and her line follows; the growth button goes back.
TEST_F(OwnRoom, AFriendsCardRenamesHerEvenToNothing) {
  g_MainNpc.m_aPeople = {22, 7, 99};
  g_MainNpc.m_anAffection[0] = 321;
  CSelfRoomTwo room;
  room.Create(0, &screen, 0, 0);
  ASSERT_EQ(room.GetEntryCount(), 3);
  EXPECT_EQ(room.GetLine(0).GetText(), "Anna likes you 321");
  EXPECT_EQ(room.GetLine(1).GetText(), "");
  EXPECT_EQ(room.GetLine(2).GetText(), "");
  EXPECT_EQ(room.GetLine(1).GetY(), 130 + 53);
  EXPECT_EQ(room.GetEntry(2).name.GetText(), "") << "nobody of that number";
  int listMode = -1, selected = -2, backY = 0;
  COLORREF hovered = 0;
  RunModal(room,
           {ClickAt(ButtonAt(482, 346)), ClickAt(POINT{400, 140}), Wait(), ClickAt(ButtonAt(617, 346)),
            ClickAt(ButtonAt(321, 347)), KeyPress(1)},
           {}, [&](std::size_t done) {
             if (done == 1) devices.Move(400, 140);
             if (done == 2) {
               listMode = room.IsListMode();
               selected = room.GetSelected();
               backY = room.GetButton(CSelfRoomTwo::ID_BACK).GetY();
               hovered = room.GetLine(0).m_crText;
               room.GetEntry(0).name.SetText("");
             }
           });
  EXPECT_EQ(hovered, CSelfRoomTwo::kHover);
  EXPECT_EQ(listMode, 0);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(backY, 97);
  EXPECT_EQ(g_apNpcData[22]->GetName(), "");
  EXPECT_EQ(room.GetLine(0).GetText(), " likes you 321");
  EXPECT_EQ(room.IsListMode(), 1) << "the growth button went back";
  EXPECT_EQ(room.GetButton(CSelfRoomTwo::ID_BACK).GetY(), 349);
  EXPECT_FALSE(room.IsFriendsShown());
}

}  // namespace
