// The text list box and the combo box over it: the highlight that follows the
// mouse, clicks and keys, the scroll bar, the modal run, and the combo's drop list.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "engine/DXCommoBox.h"
#include "engine/DXListBox.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "platform/KeyCodes.h"

namespace {

using widgettest::Note;

class ListBox : public widgettest::WidgetWorld {
 protected:
  ListBox() {
    Plain("pic/list.bmp", 200, 88, 0x303030);
  }
  // Four rows of 20 pixels at (x + 4, y + 4), ten strings "s0" to "s9".
  void Make(C_DXListBox& list, int id, int x, int y, int strings = 10) {
    ASSERT_TRUE(list.Create(id, &owner, "pic\\list.bmp", x, y, 4, 4, 4, nullptr));
    for (int i = 0; i < strings; ++i) list.AddString(("s" + std::to_string(i)).c_str(), 100 + i, 0);
    screen.AddChild(&list, FALSE);
  }
  static int RowY(const C_DXListBox& list, int row) { return list.GetY() + 4 + 20 * row + 10; }
  // The selections reported with 1625.
  std::vector<int> Selections(int id) {
    std::vector<int> out;
    for (const Note& n : owner.Take(MSG_LISTBOX_SELECT)) {
      EXPECT_EQ(LOWORD(n.w), id);
      out.push_back(HIWORD(n.w));
    }
    return out;
  }
  std::vector<std::string> RowTexts(C_DXListBox& list) {
    std::vector<std::string> out;
    for (int n = 0; n < list.GetRowCount(); ++n) out.push_back(list.GetRow(n)->GetText());
    return out;
  }
};

// The highlight follows the mouse without a word; the click reports.
TEST_F(ListBox, HoverSelectsSilentlyAndTheClickReports) {
  C_DXListBox list;
  ASSERT_TRUE(list.Create(10, &owner, "pic\\list.bmp", 100, 100, 4, 4, 4, nullptr));
  EXPECT_EQ(list.GetCurSel(), 0) << "an empty list has selection 0";
  for (int i = 0; i < 10; ++i) list.AddString(("s" + std::to_string(i)).c_str(), 100 + i, 0);
  screen.AddChild(&list, FALSE);
  EXPECT_EQ(*list.GetRow(3)->GetRect(), (RECT{104, 164, 296, 184}));

  MoveTo(150, RowY(list, 2));
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(g_pFocusWnd, &list);
  EXPECT_FALSE(list.GetRow(2)->IsTransparent()) << "highlighted";
  EXPECT_TRUE(list.GetRow(0)->IsTransparent());
  EXPECT_TRUE(Selections(10).empty());
  Click(150, RowY(list, 2));
  EXPECT_EQ(Selections(10), (std::vector<int>{2}));
  DoubleClick(150, RowY(list, 1));
  EXPECT_EQ(owner.Take(MSG_LISTBOX_ACTIVATE), (std::vector<Note>{{MSG_LISTBOX_ACTIVATE, 1u << 16 | 10, 0}}));
  EXPECT_EQ(list.GetItemData(list.GetCurSel()), 101u);
}

// The keys with the focus; each move reports the selection.
TEST_F(ListBox, KeysMoveTheSelectionAndTheWindow) {
  C_DXListBox list;
  Make(list, 10, 100, 100);
  Click(150, RowY(list, 2));
  MoveTo(600, 500);
  owner.notes.clear();
  struct Step {
    int key;
    int sel, first;
  };
  const Step steps[] = {
      {DIK_END, 9, 6},  {DIK_HOME, 0, 0},   {DIK_NEXT, 4, 4},  {DIK_NEXT, 8, 5},
      {DIK_NEXT, 9, 6}, {DIK_PRIOR, 5, 2},  {DIK_RIGHT, 4, 2}, {DIK_LEFT, 5, 2},
      {DIK_UP, 4, 2},   {DIK_DOWN, 5, 2},   {DIK_DOWN, 6, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    Key(s.key);
    EXPECT_EQ(list.GetCurSel(), s.sel);
    EXPECT_EQ(list.GetFirstVisible(), s.first);
    EXPECT_EQ(Selections(10), (std::vector<int>{s.sel}));
  }
  EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"s3", "s4", "s5", "s6"}));
  EXPECT_FALSE(list.GetRow(3)->IsTransparent());

  list.SetCurSel(0);
  EXPECT_EQ(list.GetFirstVisible(), 3) << "setting the selection does not scroll";

  C_DXListBox few;
  Make(few, 11, 400, 100, 3);
  few.SetFocus(TRUE);
  Key(DIK_END);
  EXPECT_EQ(few.GetCurSel(), 2);
  EXPECT_EQ(few.GetFirstVisible(), 0);
  Key(DIK_HOME);
  Key(DIK_NEXT);
  EXPECT_EQ(few.GetCurSel(), 2);
  EXPECT_EQ(few.GetFirstVisible(), 0) << "everything fits: nothing scrolls";
}

// One memory of the hovered row serves all text lists: the same row index in a
// second list does nothing until another index has been hovered.
TEST_F(ListBox, TheLastHoveredRowIsSharedByAllLists) {
  C_DXListBox a, b;
  Make(a, 10, 100, 100);
  Make(b, 11, 400, 100);
  MoveTo(150, RowY(a, 1));
  EXPECT_EQ(a.GetCurSel(), 1);
  MoveTo(450, RowY(b, 1));
  EXPECT_EQ(b.GetCurSel(), 0);
  MoveTo(450, RowY(b, 2));
  MoveTo(450, RowY(b, 1));
  EXPECT_EQ(b.GetCurSel(), 1);
}

// A vertical bar inside the list scrolls its rows; strings keep their own colours.
TEST_F(ListBox, TheScrollBarMovesTheRows) {
  C_DXListBox list;
  Make(list, 10, 100, 100);
  list.SetItemTextColor(0x0000FF, 5);
  C_DXScrollBar* bar = NewBar(0, 0, 80, FALSE);
  ASSERT_TRUE(list.SetScrollBar(bar));
  EXPECT_EQ(bar->GetX(), 100 + 200 - 4 - 12);
  EXPECT_EQ(list.GetRow(0)->GetSize().cx, 200 - 8 - 12) << "the rows make room for the bar";
  const POINT next{bar->GetNextButton()->GetX() + 5, bar->GetNextButton()->GetY() + 5};
  for (int i = 0; i < 3; ++i) Click(next.x, next.y);
  EXPECT_EQ(list.GetFirstVisible(), 3);
  EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"s3", "s4", "s5", "s6"}));
  COLORREF text = 0;
  list.GetRow(2)->GetColors(&text, nullptr, nullptr);
  EXPECT_EQ(text, 0x0000FFu);
  EXPECT_TRUE(Selections(10).empty()) << "scrolling selects nothing";
}

// Modal: clicks select without reporting, a double click still activates, a click
// outside ends the run with -1 and keeps the selection; a run the owner ends with
// 0 puts the selection back.
TEST_F(ListBox, TheModalRun) {
  C_DXListBox list;
  ASSERT_TRUE(list.Create(10, &owner, "pic\\list.bmp", 100, 100, 4, 4, 4, nullptr));
  for (int i = 0; i < 10; ++i) list.AddString(("s" + std::to_string(i)).c_str(), 0, 0);
  const int row3 = RowY(list, 3);
  const auto press = [&] { devices.Press(); };
  const auto release = [&] { devices.Release(); };
  constexpr int kUnended = 99;
  EXPECT_EQ(RunModal(list,
                     {{2, [&] { devices.Move(150, row3); }},
                      {4, press},
                      {6, release},
                      {8, press},
                      {9, release},
                      {10, press},
                      {11, release},
                      {20, [&] { devices.Move(600, 500); }},
                      {22, press},
                      {24, release}},
                     200, kUnended),
            -1);
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_TRUE(Selections(10).empty());
  EXPECT_EQ(owner.Take(MSG_LISTBOX_ACTIVATE), (std::vector<Note>{{MSG_LISTBOX_ACTIVATE, 3u << 16 | 10, 0}}));
  EXPECT_FALSE(list.IsVisible());

  EXPECT_EQ(RunModal(list,
                     {{2, [&] { devices.Move(150, RowY(list, 1)); }},
                      {4, press},
                      {6, release},
                      {8, [&] { list.EndDialog(0); }}},
                     200, kUnended),
            0);
  EXPECT_EQ(list.GetCurSel(), 3) << "put back";
  EXPECT_EQ(Selections(10), (std::vector<int>{3}));
}

// ---------------------------------------------------------------------------
// The combo box

class ComboBox : public ListBox {
 protected:
  ComboBox() {
    Plain("pic/combo.bmp", 120, 20, 0x402020);
    StripPicture("pic/drop.bmp", 20, 20, {0x808000, 0xA0A000, 0xC0C000, 0x404000});
    Plain("pic/droplist.bmp", 120, 80, 0x202040);
  }
  // A box at (x, y) with the strings "c0" to "c4" (item data 10 to 14).
  void Make(C_DXCommoBox& box, int x, int y) {
    ASSERT_TRUE(box.CreateWithPicture(20, x, y, "pic\\combo.bmp", &owner, FALSE));
    auto* button = new C_DXButton;
    button->CreateButton(21, nullptr, 0, 0, "pic\\drop.bmp", FALSE);
    auto* list = new C_DXListBox;
    list->Create(22, nullptr, "pic\\droplist.bmp", 0, 0, 4, 2, 0, nullptr);
    ASSERT_TRUE(box.SetDropControls(button, list));
    for (int i = 0; i < 5; ++i) box.AddString(("c" + std::to_string(i)).c_str(), 10 + i, 0);
    screen.AddChild(&box, FALSE);
  }
  void Drop(C_DXCommoBox& box) { Click(box.GetX() + 110, box.GetY() + 10); }
  POINT Row(C_DXCommoBox& box, int n) { return POINT{box.GetX() + 50, box.GetList()->GetY() + 20 * n + 10}; }
  std::vector<Note> Choices() { return owner.Take(MSG_COMBO_SELECT); }
};

TEST_F(ComboBox, AChoiceGoesIntoTheFieldAndIsReported) {
  C_DXCommoBox box;
  Make(box, 100, 100);
  EXPECT_EQ(box.GetCurSel(), -1) << "no choice yet, whatever the list holds";
  EXPECT_FALSE(box.IsDropped());
  Drop(box);
  ASSERT_TRUE(box.IsDropped());
  EXPECT_EQ(box.GetList()->GetY(), 120) << "below the box";
  const POINT row2 = Row(box, 2);
  Click(row2.x, row2.y);
  EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 2u << 16 | 20, 12}}));
  EXPECT_EQ(box.GetEdit().GetText(), "c2");
  EXPECT_EQ(box.GetCurSel(), 2);
  EXPECT_FALSE(box.IsDropped());

  // Hovering another row and clicking outside puts the list's selection back.
  Drop(box);
  const POINT row0 = Row(box, 0);
  MoveTo(row0.x, row0.y);
  EXPECT_EQ(box.GetList()->GetCurSel(), 0);
  Click(600, 500);
  EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 2u << 16 | 20, 12}}));
  EXPECT_FALSE(box.IsDropped());

  Drop(box);
  Click(row2.x, row2.y);
  EXPECT_EQ(Choices().size(), 1u) << "the row already chosen is reported again";

  EXPECT_TRUE(box.SetCurSel(2));
  EXPECT_TRUE(Choices().empty()) << "the list's selection did not change";
  EXPECT_TRUE(box.SetCurSel(4));
  EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 4u << 16 | 20, 14}}));
  EXPECT_EQ(box.GetEdit().GetText(), "c4");
  EXPECT_FALSE(box.SetCurSel(5));
}

TEST_F(ComboBox, TheListOpensUpwardWithoutRoomBelow) {
  C_DXCommoBox box;
  Make(box, 100, 510);  // 510 + 20 + 80 passes 600
  Drop(box);
  EXPECT_EQ(box.GetList()->GetY(), 430);
  const POINT row1 = Row(box, 1);
  Click(row1.x, row1.y);
  EXPECT_EQ(box.GetEdit().GetText(), "c1");
}

// A control of the screen that records the keys and clicks that reach it.
class Recorder : public C_BaseWnd {
 public:
  void OnKeyDown(UINT* pKey, UINT*, UINT*) override { keys.push_back(static_cast<int>(*pKey)); }
  void OnLButtonDown(UINT*, POINT*) override { ++clicks; }
  std::vector<int> keys;
  int clicks = 0;
};

// The open list lies over the controls made after its box, its chosen row on the
// list's grey. It has the keys as the engine's lists have them: a move of an arrow
// or page key chooses that row and closes the list at once, and every key, Enter
// and Escape too, reaches the screen's other windows as when no list is open. A
// click on an entry chooses it and reaches no control under the list; a press
// outside closes it with the choice as it was and reaches the screen.
TEST_F(ComboBox, TheOpenListLiesAboveLaterControlsAndAKeyMoveChooses) {
  C_DXCommoBox box;
  Make(box, 100, 100);
  Plain("pic/cover.bmp", 120, 60, 0xC0FFC0);
  C_DXBitmap cover;
  ASSERT_TRUE(cover.Create("pic\\cover.bmp", 100, 140, FALSE));
  Recorder under;
  screen.AddChild(&cover, FALSE);
  screen.AddChild(&under, FALSE);
  Frame();
  const std::uint16_t coverPixel = Pixel(200, 150);

  Drop(box);
  ASSERT_TRUE(box.IsDropped());
  EXPECT_NE(Pixel(200, 150), coverPixel) << "the list shows over the control made after it";
  EXPECT_EQ(Pixel(200, 150), Pixel(200, 170)) << "its ground in both rows";
  Key(DIK_DOWN);
  EXPECT_FALSE(box.IsDropped()) << "the move chose";
  EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 1u << 16 | 20, 11}}));
  EXPECT_EQ(box.GetEdit().GetText(), "c1");
  EXPECT_EQ(under.keys, (std::vector<int>{DIK_DOWN})) << "the key reached the screen too";

  // Enter and Escape are the screen's: the open list neither chooses nor closes.
  under.keys.clear();
  Drop(box);
  Key(DIK_RETURN);
  Key(DIK_ESCAPE);
  EXPECT_TRUE(box.IsDropped());
  EXPECT_TRUE(Choices().empty());
  EXPECT_EQ(box.GetCurSel(), 1);
  EXPECT_EQ(under.keys, (std::vector<int>{DIK_RETURN, DIK_ESCAPE}));
  Key(DIK_HOME);
  EXPECT_FALSE(box.IsDropped());
  EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 0u << 16 | 20, 10}}));

  Drop(box);
  EXPECT_EQ(Pixel(200, 130), ColorTo16(0x898989)) << "the chosen row on the list's own grey";
  under.clicks = 0;
  const POINT row3 = Row(box, 3);
  Click(row3.x, row3.y);
  EXPECT_FALSE(box.IsDropped());
  EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 3u << 16 | 20, 13}}));
  EXPECT_EQ(under.clicks, 0) << "no click of the open list reaches the controls under it";

  // Reopened after a hover and a close by the drop button (which put the choice
  // back), the list opens on the choice and reports nothing.
  Drop(box);
  const POINT row0 = Row(box, 0);
  MoveTo(row0.x, row0.y);
  EXPECT_EQ(box.GetList()->GetCurSel(), 0);
  Drop(box);
  EXPECT_FALSE(box.IsDropped());
  EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 3u << 16 | 20, 13}}));
  Drop(box);
  EXPECT_TRUE(box.IsDropped()) << "opening chooses nothing, so nothing closes it";
  EXPECT_EQ(box.GetList()->GetCurSel(), 3);
  EXPECT_TRUE(Choices().empty());

  // A press outside the open list closes it and is the screen's, as without a list.
  under.clicks = 0;
  Click(600, 500);
  EXPECT_FALSE(box.IsDropped());
  EXPECT_EQ(box.GetCurSel(), 3);
  EXPECT_EQ(under.clicks, 1);
}

// A box hidden with its list open, or in a part of the screen that is hidden, or
// going away, leaves nothing of its list on the screen: what lay under the list
// shows again, and takes the presses there.
TEST_F(ComboBox, AHiddenOrDeletedBoxTakesItsOpenListWithIt) {
  Plain("pic/cover.bmp", 120, 60, 0xC0FFC0);
  C_DXBitmap cover;
  ASSERT_TRUE(cover.Create("pic\\cover.bmp", 100, 140, FALSE));
  C_DXDialog panel;
  panel.SetSize(800, 600);
  auto box = std::make_unique<C_DXCommoBox>();
  ASSERT_TRUE(box->CreateWithPicture(20, 100, 100, "pic\\combo.bmp", &owner, FALSE));
  auto* button = new C_DXButton;
  button->CreateButton(21, nullptr, 0, 0, "pic\\drop.bmp", FALSE);
  auto* list = new C_DXListBox;
  list->Create(22, nullptr, "pic\\droplist.bmp", 0, 0, 4, 2, 0, nullptr);
  ASSERT_TRUE(box->SetDropControls(button, list));
  box->AddString("c0", 0, 0);
  panel.AddChild(box.get(), FALSE);
  screen.AddChild(&panel, FALSE);
  screen.AddChild(&cover, FALSE);
  Frame();
  const std::uint16_t coverPixel = Pixel(200, 150);

  Drop(*box);
  ASSERT_TRUE(box->IsDropped());
  ASSERT_NE(Pixel(200, 150), coverPixel);
  box->Show(FALSE);
  Frame();
  EXPECT_FALSE(box->IsDropped()) << "the hidden box closed its list";
  EXPECT_EQ(Pixel(200, 150), coverPixel);

  box->Show(TRUE);
  Drop(*box);
  ASSERT_TRUE(box->IsDropped());
  panel.Show(FALSE);
  Frame();
  EXPECT_EQ(Pixel(200, 150), coverPixel) << "a hidden part of the screen draws none of its list";
  // Nor does a list that is not drawn keep the mouse from what shows where it lies.
  Recorder under;
  screen.AddChild(&under, FALSE);
  Click(200, 150);
  EXPECT_EQ(under.clicks, 1) << "the press reached the control that shows under the undrawn list";
  screen.RemoveChild(&under);
  panel.Show(TRUE);
  Frame();
  EXPECT_NE(Pixel(200, 150), coverPixel) << "shown again with it";

  panel.RemoveChild(box.get());
  box.reset();
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Pixel(200, 150), coverPixel) << "a deleted box leaves no list behind";
}

// The drop button closes the list with the choice as it was: a row the pointer
// highlighted meanwhile is put back into the list and the choice is reported again,
// so the list's data is the choice's; a press that follows, wherever it falls, finds
// nothing more to put back. Before any choice there is nothing to put back.
TEST_F(ComboBox, TheDropButtonClosesTheListWithTheChoiceAsItWas) {
  C_DXCommoBox box;
  Make(box, 100, 100);
  Drop(box);
  MoveTo(Row(box, 1).x, Row(box, 1).y);
  Drop(box);
  ASSERT_FALSE(box.IsDropped());
  EXPECT_EQ(box.GetList()->GetCurSel(), 1) << "no choice to put back";
  EXPECT_TRUE(Choices().empty());

  ASSERT_TRUE(box.SetCurSel(3));
  Choices();
  struct Case {
    const char* what;
    POINT at;
  };
  const Case cases[] = {
      {"a press elsewhere on the screen", {600, 500}},
      {"a press where the closed list would lie", Row(box, 2)},
      {"a press on the box's field", {120, 110}},
  };
  int hovered = 0;  // a row of its own each time: the lists follow the pointer onto another row only
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drop(box);
    const POINT row = Row(box, hovered);
    MoveTo(row.x, row.y);
    ASSERT_EQ(box.GetList()->GetCurSel(), hovered);
    Drop(box);
    EXPECT_FALSE(box.IsDropped());
    EXPECT_EQ(box.GetList()->GetCurSel(), 3);
    EXPECT_EQ(box.GetCurSelData(), 13u);
    EXPECT_EQ(Choices(), (std::vector<Note>{{MSG_COMBO_SELECT, 3u << 16 | 20, 13}}));
    Click(c.at.x, c.at.y);
    EXPECT_FALSE(box.IsDropped());
    EXPECT_EQ(box.GetList()->GetCurSel(), 3);
    EXPECT_TRUE(Choices().empty());
    EXPECT_EQ(box.GetCurSel(), 3);
    EXPECT_EQ(box.GetEdit().GetText(), "c3");
    ++hovered;
  }
}

// A list run modally by its box takes the arrows itself: the run's owner ends it
// on the row they moved to, whose text goes into the field.
TEST_F(ComboBox, TheModalRunOfTheListTakesTheArrows) {
  C_DXCommoBox box;
  Make(box, 100, 100);
  driver.SetBeforeFrame([&](int n) {
    if (n == 2) devices.PressKey(DIK_DOWN);
    if (n == 4) devices.ReleaseKey(DIK_DOWN);
    if (n == 8) box.GetList()->EndDialog(1);
  });
  box.DropDownModal();
  driver.SetBeforeFrame(nullptr);
  EXPECT_EQ(box.GetList()->GetCurSel(), 1);
  EXPECT_EQ(box.GetEdit().GetText(), "c1");
}

}  // namespace
