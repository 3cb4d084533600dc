// The button-row list (rows on caption buttons, clicks, keys, hover while modal,
// the modal run, the scroll bar) and the widget layer's check box and radio button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WidgetWorld.h"
#include "platform/KeyCodes.h"
#include "ui/DXCheckRadio.h"
#include "ui/DXListBox.h"

namespace {

using widgettest::Note;
using Notes = std::vector<Note>;
// Comes back as the second field of the notes the list sends to its owner, which is how the
// expected notes below are built.
constexpr int kId = 50;
const Note kSelect{MSG_LISTBOX_SELECT, kId, 0};

// Screen positions in the tests follow from Make's geometry: row r covers y from 100 + 20r to 119
// + 20r, so a click at y 130 lands on row 1 and one at y 170 on row 3.
class ButtonListBoxTest : public widgettest::WidgetWorld {
 protected:
  // Five rows of 100 x 20 at (100, 100) holding `count` strings "s0", "s1" ...
  void Make(CDXListBox& list, int count) {
    // A failed ASSERT leaves only Make, not the calling test, which would go on with an empty
    // list.
    ASSERT_TRUE(list.Create(kId, &owner, 100, 100, 5, 0, 0));
    list.MoveList(100, 100);
    list.SetItemColor(RGB(255, 255, 255), -1);
    // The data starts at 100 so that it can't be mistaken for an index or for the 0 that an index
    // past the end gives.
    for (int i = 0; i < count; ++i) list.AddString(("s" + std::to_string(i)).c_str(), 100 + i);
  }
  // `button` counts from the top button, not from the first string: once the list has scrolled to
  // 3, button 0 shows "s3".
  std::string Caption(CDXListBox& list, int button) { return list.GetRowButton(button)->GetCaption().GetText(); }
  // Whether anything but the screen's colour is drawn in the row's place.
  bool Drawn(int row) {
    // Reads the screen as last drawn, so a frame must have run since the list changed. One
    // differing pixel is enough.
    for (int y = 100 + 20 * row; y < 120 + 20 * row; ++y)
      for (int x = 100; x < 200; ++x)
        if (Pixel(x, y) != widgettest::Screen::kBack) return true;
    return false;
  }
};

}  // namespace

// Three strings on five buttons: three are drawn and take the mouse; a click
// selects and reports 1625 without the index.
TEST_F(ButtonListBoxTest, OnlyTheUsedButtonsShowAndClick) {
  CDXListBox list;
  Make(list, 3);
  screen.AddChild(&list, FALSE);
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Caption(list, 0), "s0");
  // An unused button still has a caption, so only the pixels tell whether its row is shown.
  EXPECT_EQ(Caption(list, 3), "Item");
  EXPECT_TRUE(Drawn(2));
  EXPECT_FALSE(Drawn(3));
  Click(150, 170);  // the fourth button
  EXPECT_TRUE(owner.notes.empty());
  Click(150, 130);
  EXPECT_EQ(owner.Take(MSG_LISTBOX_SELECT), (Notes{kSelect}));
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_STREQ(list.GetCurText(), "s1");
  EXPECT_EQ(list.GetItemData(1), 101u);
  EXPECT_EQ(list.GetItemData(7), 0u);
  DoubleClick(150, 150);
  EXPECT_EQ(owner.Take(MSG_LISTBOX_ACTIVATE), (Notes{{MSG_LISTBOX_ACTIVATE, kId, 0}}));
  owner.notes.clear();
  DoubleClick(150, 170);
  EXPECT_TRUE(owner.Take(MSG_LISTBOX_ACTIVATE).empty()) << "below the used rows";

  EXPECT_TRUE(list.SetString(2, "two"));
  EXPECT_EQ(Caption(list, 2), "two");
  EXPECT_EQ(list.FindString("two"), 2);
  EXPECT_EQ(list.FindString("Two"), -1);
  // The double click at y 150 had selected row 2. With string 0 gone the same string is at index
  // 1, and the selection moves with it.
  list.RemoveString(0);
  EXPECT_EQ(list.GetCurSel(), 1) << "the string before it went";
  EXPECT_EQ(Caption(list, 0), "s1");
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  owner.notes.clear();
  // The widgets are locals of the test and die before the fixture does, so the global dialog list
  // is emptied while they still exist.
  g_DialogList.m_List.clear();
}

// Keys while focused: Up and Right go back, Left and Down forward; a bar follows.
TEST_F(ButtonListBoxTest, KeysAndTheScrollBarMoveTheRows) {
  CDXListBox list;
  Make(list, 8);
  C_DXScrollBar* bar = NewBar(190, 100, 100, FALSE);
  ASSERT_TRUE(list.SetScrollBar(bar));
  // The bar was made at x 190; after this move its right edge lies on the list's, at 200.
  list.MoveList(100, 100);
  EXPECT_EQ(bar->GetX(), 200 - bar->GetSize().cx);
  screen.AddChild(&list, FALSE);
  list.SetFocus(TRUE);
  struct Step {
    int key;
    int sel;
    int first;
  };
  // Each step starts from the selection the one before left. End selects 7 and scrolls to 3, so
  // that rows 3 to 7 fill the five buttons; the page keys move the selection by five, 6 to 1 and
  // back to 6.
  const Step steps[] = {{DIK_LEFT, 1, 0}, {DIK_DOWN, 2, 0}, {DIK_RIGHT, 1, 0}, {DIK_END, 7, 3},
                        {DIK_UP, 6, 3},   {DIK_PRIOR, 1, 0}, {DIK_NEXT, 6, 4}, {DIK_HOME, 0, 0}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(list.GetCurSel(), s.sel) << s.key;
    EXPECT_EQ(list.GetFirstVisible(), s.first) << s.key;
    EXPECT_EQ(bar->GetPos(), s.first) << s.key;
  }
  // Every one of the eight keys changes the selection, and each change is reported once.
  EXPECT_EQ(owner.Take(MSG_LISTBOX_SELECT).size(), 8u);
  Click(bar->GetNextButton()->GetX() + 3, bar->GetNextButton()->GetY() + 3);
  EXPECT_EQ(owner.Take(WM_HSCROLL), (Notes{{WM_HSCROLL, kId, 1}}));
  EXPECT_EQ(Caption(list, 0), "s1");
  // Row 6 is below rows 1 to 5, which are showing after the bar's click, so selecting it has to
  // scroll the list.
  EXPECT_TRUE(list.SetCurSel(6));
  EXPECT_EQ(list.GetFirstVisible(), 3);
  EXPECT_EQ(Caption(list, 0), "s3");
  owner.notes.clear();
  g_DialogList.m_List.clear();
}

// A click on the third button ends the run with 10002; a click outside with -1,
// keeping the row the mouse went over. Nothing is reported while modal.
TEST_F(ButtonListBoxTest, TheModalRunEndsWithTheButtonId) {
  CDXListBox list;
  Make(list, 4);
  list.SetCurSel(0);
  owner.notes.clear();
  // A click outside ends the run with -1, so a run that the test itself has to stop needs a
  // different result.
  constexpr int kUnended = 99;
  // The pointer rests on row 2 (y 140 to 159) before the press, and the result is 10000 plus that
  // row.
  EXPECT_EQ(RunModal(list,
                     {{2, [&] { devices.Move(150, 145); }}, {4, [&] { devices.Press(); }},
                      {6, [&] { devices.Release(); }}},
                     200, kUnended),
            10002);
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(owner.Take(MSG_LISTBOX_SELECT), (Notes{kSelect})) << "only the start's own";

  EXPECT_EQ(RunModal(list,
                     {{2, [&] { devices.Move(150, 165); }}, {4, [&] { devices.Move(400, 400); }},
                      {6, [&] { devices.Press(); }}, {8, [&] { devices.Release(); }}},
                     200, kUnended),
            -1);
  EXPECT_EQ(list.GetCurSel(), 3) << "the row the mouse went over";
  EXPECT_EQ(owner.Take(MSG_LISTBOX_SELECT), (Notes{kSelect}));
}

TEST_F(ButtonListBoxTest, CheckAndRadioButtons) {
  StripPicture("box.bmp", 16, 8, {RGB(0, 0, 200), RGB(200, 0, 0)});
  CDXCheckRadio check, radio;
  // The width of 120 takes in the 16 pixel box, a gap of 5 and the caption, which leaves the
  // caption 99 wide from x 121.
  ASSERT_TRUE(check.Create(7, &owner, 100, 100, "box.bmp", 120, 0, TRUE));
  ASSERT_TRUE(radio.Create(8, &owner, 100, 150, "box.bmp", 120, 20, FALSE));
  check.SetCaption("check");
  radio.SetCaption("radio");
  EXPECT_EQ(check.GetCaption().GetSize().cy, 8) << "caption height 0: half the picture";
  EXPECT_EQ(check.GetCaption().GetSize().cx, 120 - 16 - 5);
  EXPECT_EQ(check.GetCaption().GetX(), 121);
  EXPECT_EQ(RectHeight(*check.GetRect()), 8);
  screen.AddChild(&check, FALSE);
  screen.AddChild(&radio, FALSE);
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Pixel(105, 105), 0x0019) << "the upper half: unchecked";
  auto clickAlone = [&](int x, int y) {
    Click(x, y);
    Frames(60);  // no double click
  };
  // Two clicks turn the check box on and off again, while the radio button stays set after its
  // first.
  for (int i = 0; i < 2; ++i) clickAlone(105, 103);
  for (int i = 0; i < 2; ++i) clickAlone(105, 155);
  EXPECT_EQ(owner.Take(MSG_CHECKRADIO_CLICK),
            (Notes{{MSG_CHECKRADIO_CLICK, 7, 1}, {MSG_CHECKRADIO_CLICK, 7, 0}, {MSG_CHECKRADIO_CLICK, 8, 1}}))
      << "a set radio button reports nothing";
  EXPECT_EQ(radio.GetCheck(), 1);
  EXPECT_EQ(Pixel(105, 155), 0xC800) << "the lower half: checked";
  Click(300, 103);
  EXPECT_TRUE(owner.notes.empty()) << "outside the box and its caption";

  StripPicture("tall.bmp", 10, 20, {RGB(0, 0, 200), RGB(200, 0, 0)});
  check.SetPicture("tall.bmp");
  EXPECT_EQ(check.GetCaption().GetSize().cy, 20);
  check.SetCaptionSize(100, 0);
  EXPECT_EQ(check.GetCaption().GetSize().cy, 20);
  EXPECT_EQ(check.GetCaption().GetSize().cx, 100 - 10 - 5);
  // The radio button was created with a caption height of 20; a height of 0 given later replaces
  // it with half of its own picture's, 8.
  radio.SetCaptionSize(100, 0);
  EXPECT_EQ(radio.GetCaption().GetSize().cy, 8);
  g_DialogList.m_List.clear();
}
