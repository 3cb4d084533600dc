// The widget layer's drop-down boxes: the drop button runs the list modally; the
// box over a row list reports the selection held when the run ended and learns the
// clicked row one frame later; the plain box reports the string's data, or nothing
// for a click outside.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/WidgetWorld.h"
#include "ui/DXCommoBox.h"
#include "ui/DXCommoBoxEx.h"

namespace {

using widgettest::Note;
using Notes = std::vector<Note>;

class ComboBoxTest : public widgettest::WidgetWorld {
 protected:
  C_DXButton* NewDropButton(int x, int y) {
    if (!folder.Exists("drop.bmp")) StripPicture("drop.bmp", 16, 16, {0x303030, 0x404040, 0x505050, 0x606060});
    auto* b = new C_DXButton;
    b->CreateButton(77, nullptr, x, y, "drop.bmp", FALSE);
    return b;
  }
  // A text box at (x, y) with its drop button at its right over a list of three
  // text rows below it: "red", "green", "blue".
  CDXTextListBox* MakeTextBox(CDXTextCommoBox& box, int x, int y) {
    EXPECT_TRUE(box.Create(60, &owner, x, y, ""));
    auto* editor = new C_DXTextEditer;
    editor->Create(120, 20, x, y, 61, nullptr, TRUE);
    auto* list = new CDXTextListBox;
    Plain("bg.bmp", 120, 60, RGB(0, 0, 64));
    list->Create(62, nullptr, "bg.bmp", 3, 0, 0);
    list->MoveList(x, y + 22);
    box.AttachEditor(editor, NewDropButton(x + 130, y), list);
    for (const char* s : {"red", "green", "blue"}) box.AddString(s, 120, 20, -1);
    return list;
  }
  // Runs the frames of a click while `dropped` says the list runs: `act` gets the
  // number of each frame of the run, from 1.
  void ClickWhileDropped(int x, int y, std::function<bool()> dropped, std::function<void(int)> act) {
    int n = 0;
    driver.SetBeforeFrame([&](int) {
      if (dropped()) act(++n);
    });
    Click(x, y);
    driver.SetBeforeFrame(nullptr);
  }
};

}  // namespace

// The run ends on the press with the selection it had (1175 with 0); the row's own
// report comes in the next frame, selects it and shows its text in the editor.
TEST_F(ComboBoxTest, TheTextBoxLearnsTheClickedRowAFrameLate) {
  CDXTextCommoBox box;
  CDXTextListBox* list = MakeTextBox(box, 100, 100);
  EXPECT_EQ(box.GetSize().cx, 120);
  EXPECT_EQ(list->GetNotifyWnd(), &box);
  EXPECT_EQ(box.GetCount(), 3);
  EXPECT_TRUE(box.SetCurSel(0));
  EXPECT_EQ(box.GetText(), "red");
  EXPECT_FALSE(box.SetCurSel(3));
  EXPECT_STREQ(box.GetLBText(2), "blue");
  EXPECT_EQ(box.GetLBText(3), nullptr);
  screen.AddChild(&box, FALSE);

  ClickWhileDropped(238, 105, [&] { return box.IsDropped() != 0; }, [&](int n) {
    if (n == 1) devices.Move(110, 167);  // "blue"
    if (n == 3) devices.Press();
    if (n == 60) list->EndDialog(99);
  });
  EXPECT_EQ(owner.Take(MSG_COMBO_SELECT), (Notes{{MSG_COMBO_SELECT, 60, 0}}));
  EXPECT_FALSE(box.IsDropped());
  EXPECT_EQ(box.GetCurSel(), 0);
  Frame();
  EXPECT_EQ(box.GetCurSel(), 2) << "the row's report reached the list after the run";
  EXPECT_EQ(box.GetText(), "blue");
  devices.Release();
  Frame();

  // A run the owner ends without a selection reports nothing.
  list->RemoveAll();
  driver.SetBeforeFrame([&](int) { list->EndDialog(-1); });
  box.DropDown();
  driver.SetBeforeFrame(nullptr);
  EXPECT_TRUE(owner.Take(MSG_COMBO_SELECT).empty());
  g_DialogList.m_List.clear();
}

// The box over a row list draws the chosen row at its own place, then puts it back.
TEST_F(ComboBoxTest, TheRowBoxDrawsTheChosenRowInItself) {
  std::vector<COLORREF> pixels(40 * 20, RGB(255, 0, 0));
  pixels[0] = RGB(0, 0, 0);  // the key pixel, top left
  folder.Write("red.bmp", fixtures::BmpDirect(40, 20, 24, pixels));
  CDXCommoBoxEx box;
  ASSERT_TRUE(box.Create(63, &owner, 300, 300, ""));
  EXPECT_EQ(box.GetCount(), -1);
  box.DropDown();  // without a list: nothing
  EXPECT_EQ(box.GetItem(0), nullptr);
  auto* list = new CDXImageListBox;
  list->Create(64, nullptr, "", 2, 0, 0);
  list->Resize(40, 40);
  list->MoveList(500, 500);
  list->AddImage("red.bmp", -1);
  box.SetDropControls(nullptr, list);
  EXPECT_TRUE(box.SetCurSel(0));
  screen.AddChild(&box, FALSE);
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Pixel(310, 305), 0xF800);
  EXPECT_EQ(list->GetItem(0)->GetX(), 500) << "the row went back to its place";
  box.ResetContent();
  EXPECT_EQ(box.GetCount(), 0);
  g_DialogList.m_List.clear();
}

// The plain box: "OK" until a string is chosen; a click outside the run's list
// sends nothing; a click on a row shows it and sends its data.
TEST_F(ComboBoxTest, ThePlainBoxReportsTheChosenStringsData) {
  CDXCommoBox box;
  ASSERT_TRUE(box.Create(70, &owner, 100, 400, "", 12));
  EXPECT_EQ(box.GetCaption().GetText(), "OK");
  auto* list = new CDXListBox;
  list->Create(71, nullptr, 100, 60, 3, 0, 0);
  list->MoveList(100, 420);
  EXPECT_FALSE(box.SetDropControls(nullptr, list));
  ASSERT_TRUE(box.SetDropControls(NewDropButton(170, 400), list));
  for (auto [s, d] : {std::pair{"one", 11}, {"two", 22}, {"three", 33}}) box.AddString(s, d);
  EXPECT_EQ(box.GetCaption().GetText(), "OK");
  screen.AddChild(&box, FALSE);
  Click(110, 405);  // the caption
  EXPECT_TRUE(owner.notes.empty()) << "its click report stays in the box";

  auto dropped = [&] { return box.IsDropped() != 0; };
  ClickWhileDropped(175, 405, dropped, [&](int n) {
    if (n == 1) devices.Move(600, 300);
    if (n == 3) devices.Press();
    if (n == 5) devices.Release();
    if (n == 60) list->EndDialog(99);
  });
  EXPECT_TRUE(owner.Take(MSG_COMBO_SELECT).empty());
  EXPECT_EQ(box.GetCaption().GetText(), "OK");

  Frames(60);
  ClickWhileDropped(175, 405, dropped, [&](int n) {
    if (n == 1) devices.Move(110, 445);  // "two"
    if (n == 3) devices.Press();
    if (n == 5) devices.Release();
    if (n == 60) list->EndDialog(99);
  });
  EXPECT_EQ(owner.Take(MSG_COMBO_SELECT), (Notes{{MSG_COMBO_SELECT, 70, 22}}));
  EXPECT_EQ(box.GetCaption().GetText(), "two");
  EXPECT_EQ(box.GetCurSelData(), 22u);
  EXPECT_TRUE(box.SetCurSel(2));
  EXPECT_EQ(box.GetCaption().GetText(), "three");
  EXPECT_FALSE(box.SetCurSel(3));
  owner.notes.clear();
  g_DialogList.m_List.clear();
}

// Both kinds of box over a running list: the arrows move its selection, while
// Enter and Escape leave the run going (a click ends it, or its owner), and the
// end of the run reports the row the arrows reached.
TEST_F(ComboBoxTest, TheRunningListsMoveByTheArrowsAndEndOnlyByAClickOrTheirOwner) {
  CDXCommoBox plain;
  ASSERT_TRUE(plain.Create(70, &owner, 100, 400, "", 12));
  auto* strings = new CDXListBox;
  strings->Create(71, nullptr, 100, 60, 3, 0, 0);
  strings->MoveList(100, 420);
  ASSERT_TRUE(plain.SetDropControls(NewDropButton(170, 400), strings));
  for (auto [s, d] : {std::pair{"one", 11}, {"two", 22}, {"three", 33}}) plain.AddString(s, d);
  screen.AddChild(&plain, FALSE);

  CDXTextCommoBox text;
  CDXTextListBox* rows = MakeTextBox(text, 400, 100);
  text.SetCurSel(0);
  screen.AddChild(&text, FALSE);

  // The drop button clicked, then the keys pressed and released in turn while the
  // list runs; the owner ends a run still going at its 60th frame with `end`.
  // Gives the frames the run took.
  const auto run = [&](POINT drop, C_DXDialog& list, std::function<bool()> dropped, std::vector<int> keys, int end) {
    int frames = 0;
    ClickWhileDropped(drop.x, drop.y, dropped, [&](int n) {
      frames = n;
      const std::size_t k = static_cast<std::size_t>(n / 4);
      if (n % 4 == 1 && k < keys.size()) devices.PressKey(keys[k]);
      if (n % 4 == 3 && k < keys.size()) devices.ReleaseKey(keys[k]);
      if (n == 60) list.EndDialog(end);
    });
    Frames(4);
    return frames;
  };
  const POINT plainDrop{175, 405}, textDrop{535, 105};
  const auto plainDropped = [&] { return plain.IsDropped() != 0; };
  const auto textDropped = [&] { return text.IsDropped() != 0; };

  EXPECT_EQ(run(plainDrop, *strings, plainDropped, {DIK_DOWN, DIK_RETURN, DIK_ESCAPE}, 10000), 60)
      << "Enter and Escape left the run going";
  EXPECT_EQ(owner.Take(MSG_COMBO_SELECT), (Notes{{MSG_COMBO_SELECT, 70, 22}}));
  EXPECT_EQ(plain.GetCaption().GetText(), "two");

  EXPECT_EQ(run(textDrop, *rows, textDropped, {DIK_DOWN, DIK_DOWN, DIK_RETURN, DIK_ESCAPE}, 0), 60)
      << "Enter and Escape left the run going";
  EXPECT_EQ(owner.Take(MSG_COMBO_SELECT), (Notes{{MSG_COMBO_SELECT, 60, 2}}));
  EXPECT_EQ(text.GetCurSel(), 2);
  owner.notes.clear();
  g_DialogList.m_List.clear();
}
