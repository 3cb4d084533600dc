// The widget layer's row list: selection and scrolling, the rows' queued reports
// and their order, rows coming and going while the list is shown (also with a
// report on its way), text and picture rows found by equality, hover colours and
// the modal run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WidgetWorld.h"
#include "engine/MessageBuffer.h"
#include "platform/KeyCodes.h"
#include "ui/DXListBoxEx.h"

namespace {

using widgettest::Note;
using Notes = std::vector<Note>;
constexpr int kRowListBoxId = 40;

Note Sel(int i) { return Note{MSG_LISTBOXEX_SELECT, kRowListBoxId, i}; }
Note Pressed(int i) { return Note{MSG_LISTBOXEX_RELEASE, kRowListBoxId, i}; }
Note Dbl(int i) { return Note{MSG_LISTBOXEX_DBLCLK, kRowListBoxId, i}; }

class RowListBoxTest : public widgettest::WidgetWorld {
 protected:
  // `count` text rows "row 0" ... of 120 x 20 on a 120 x (20 x rows) background at (100, 100).
  void Make(CDXTextListBox& list, int count, int rows, const std::vector<std::string>& texts = {}) {
    Plain("bg.bmp", 120, 20 * rows, RGB(0, 0, 64));
    ASSERT_TRUE(list.Create(kRowListBoxId, &owner, "bg.bmp", rows, 0, 0));
    list.MoveList(100, 100);
    for (int i = 0; i < count; ++i)
      list.AddString(texts.empty() ? ("row " + std::to_string(i)).c_str() : texts[(std::size_t)i].c_str(), 120, 20,
                     -1);
  }
  // The rows laid out, as indexes from the top place down.
  std::vector<int> Shown(CDXListBoxEx& list) {
    std::vector<int> out;
    for (int place = 0; place < list.GetRowsShown(); ++place)
      out.push_back(list.HitTest(POINT{110, 105 + 20 * place}));
    return out;
  }
};

}  // namespace

TEST_F(RowListBoxTest, SelectingScrollsTheRowToTheTop) {
  CDXTextListBox list;
  Make(list, 10, 4);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetSize().cy, 80) << "sized by its background";
  EXPECT_TRUE(list.SetCurSel(5));
  EXPECT_EQ(Shown(list), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_TRUE(list.SetCurSel(8));
  EXPECT_EQ(Shown(list), (std::vector<int>{6, 7, 8, 9}));
  EXPECT_TRUE(list.GetItem(8)->IsSelected());
  EXPECT_FALSE(list.GetItem(6)->IsSelected());
  list.PageDown();
  EXPECT_EQ(list.GetCurSel(), 9);
  EXPECT_EQ(Shown(list), (std::vector<int>{7, 8, 9, -1})) << "the last place stays empty";
  EXPECT_FALSE(list.SetCurSel(10));
  EXPECT_EQ(owner.Take(MSG_LISTBOXEX_SELECT), (Notes{Sel(5), Sel(8), Sel(9)}));

  // Keys move only while the list has the focus.
  struct Step {
    int key;
    int sel;
    int first;
  };
  const Step steps[] = {{DIK_HOME, 0, 0}, {DIK_DOWN, 1, 0},  {DIK_NEXT, 5, 4}, {DIK_UP, 4, 4},
                        {DIK_PRIOR, 0, 0}, {DIK_END, 9, 6}, {DIK_DOWN, 9, 6}};
  screen.AddChild(&list, FALSE);
  list.SetFocus(TRUE);
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(list.GetCurSel(), s.sel) << s.key;
    EXPECT_EQ(list.GetFirstVisible(), s.first) << s.key;
  }
  EXPECT_EQ(owner.Take(MSG_LISTBOXEX_SELECT).size(), 6u) << "the last Down did not move";
  list.SetFocus(FALSE);
  Key(DIK_HOME);
  EXPECT_EQ(list.GetCurSel(), 9);

  CDXTextListBox small;
  Make(small, 3, 4);
  screen.AddChild(&small, FALSE);
  small.SetFocus(TRUE);
  Key(DIK_END);
  EXPECT_EQ(small.GetCurSel(), 2);
  EXPECT_EQ(small.GetFirstVisible(), 0);
  owner.notes.clear();
  g_DialogList.m_List.clear();
}

// A press reports on the next frame: first the new selection, then the press; a
// double click reports 1525 with the row it made current.
TEST_F(RowListBoxTest, RowsReportThroughTheQueueInOrder) {
  CDXTextListBox list;
  Make(list, 4, 4, {"alpha", "beta", "alpha", "gamma"});
  screen.AddChild(&list, FALSE);
  Frame();
  Press(110, 125);
  EXPECT_TRUE(owner.notes.empty()) << "the row's report waits in the queue";
  EXPECT_EQ(g_MessageBuffer.GetCount(), 1);
  Frame();
  EXPECT_EQ(owner.notes, (Notes{Sel(1), Pressed(1)}));
  owner.notes.clear();
  Release(110, 125);
  Frames(60);  // past the double-click time
  Click(110, 125);
  EXPECT_EQ(owner.notes, (Notes{Pressed(1)})) << "the same row: no new selection";
  owner.notes.clear();

  Frames(60);
  Click(110, 145);  // the second "alpha" is found as the first
  Frame();
  EXPECT_EQ(owner.notes, (Notes{Sel(0), Pressed(0)}));
  owner.notes.clear();
  DoubleClick(110, 165);
  Frame();
  EXPECT_EQ(owner.Take(MSG_LISTBOXEX_DBLCLK), (Notes{Dbl(3)}));
  EXPECT_EQ(list.GetCurSel(), 3);
  owner.notes.clear();

  // Pictures are equal when their files are.
  Plain("a.bmp", 40, 20, RGB(200, 0, 0));
  Plain("b.bmp", 40, 20, RGB(0, 200, 0));
  CDXImageListBox pics;
  ASSERT_TRUE(pics.Create(kRowListBoxId, &owner, "bg.bmp", 4, 0, 0));
  pics.MoveList(300, 100);
  for (const char* f : {"a.bmp", "b.bmp", "a.bmp"}) pics.AddImage(f, -1);
  screen.AddChild(&pics, FALSE);
  Click(310, 145);
  Frame();
  EXPECT_EQ(owner.notes, (Notes{Sel(0), Pressed(0)}));
  g_DialogList.m_List.clear();
}

// Rows inserted and removed while the list is shown: the selection and the first
// shown row follow, the bar with them; a row deleted (or taken out) with its
// report still queued reports nothing.
TEST_F(RowListBoxTest, RowsComeAndGoWhileShown) {
  CDXTextListBox list;
  Make(list, 6, 3);
  C_DXScrollBar* bar = NewBar(230, 100, 60, FALSE);
  ASSERT_TRUE(list.SetScrollBar(bar));
  EXPECT_FALSE(list.SetScrollBar(nullptr));
  screen.AddChild(&list, FALSE);
  list.SetCurSel(4);  // shows 3, 4, 5
  Frame();
  list.DeleteItem(0);
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_EQ(list.GetFirstVisible(), 1) << "one up for the row before it, one more as the end is shown";
  EXPECT_EQ(bar->GetPos(), 1);
  EXPECT_STREQ(list.GetItemText(3), "row 4");
  list.InsertItem(nullptr, 0);
  auto* extra = new CTextItem;
  extra->Create("extra", 120, 20, 0, 0, nullptr);
  list.InsertItem(extra, 1);
  EXPECT_EQ(extra->GetNotifyWnd(), &list);
  EXPECT_EQ(list.GetCount(), 6);
  list.DeleteItem(6);
  EXPECT_EQ(list.GetCount(), 6) << "the count itself is no row";
  Frame();

  // A press queued for a row that goes before the queue is read.
  list.SetCurSel(0);
  owner.notes.clear();
  Press(110, 125);  // "extra", the second place
  ASSERT_EQ(g_MessageBuffer.GetCount(), 1);
  list.DeleteItem(1);
  EXPECT_EQ(g_MessageBuffer.GetCount(), 0);
  Frame();
  Release(110, 125);
  Press(110, 125);  // now "row 2"
  CLBITEMEX* kept = list.GetItem(1);
  list.RemoveItem(1);
  Frame();
  EXPECT_TRUE(owner.notes.empty()) << "reports of rows no longer in the list are ignored";
  delete kept;
  Release(110, 125);

  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_FALSE(bar->IsShown()) << "an empty range hides the bar";
  Frame();
  g_DialogList.m_List.clear();
}

// A text row under the mouse takes the hover colour; the current row keeps the
// selected colour, and a selection change recolours the row left.
TEST_F(RowListBoxTest, TextRowsTakeTheHoverAndSelectedColours) {
  CDXTextListBox list;
  list.SetTextColor(0x111111);
  list.SetHoverColor(0x222222);
  list.SetSelectColor(0x333333);
  Make(list, 3, 3);
  screen.AddChild(&list, FALSE);
  auto colour = [&](int i) {
    COLORREF text = 0, back = 0, seg = 0;
    static_cast<CTextItem*>(list.GetItem(i))->GetLabel().GetColors(&text, &back, &seg);
    return text;
  };
  list.SetCurSel(0);
  EXPECT_EQ(colour(0), 0x333333u);
  MoveTo(110, 125);
  EXPECT_EQ(colour(1), 0x222222u);
  MoveTo(110, 105);
  EXPECT_EQ(colour(1), 0x111111u);
  EXPECT_EQ(colour(0), 0x333333u) << "the current row keeps its colour under the mouse";
  list.SetCurSel(2);
  EXPECT_EQ(colour(0), 0x111111u);
  EXPECT_EQ(colour(2), 0x333333u);
  list.SetFocus(TRUE);
  Key(DIK_UP);
  EXPECT_EQ(colour(2), 0x111111u) << "a key move recolours the row it leaves";
  EXPECT_EQ(colour(1), 0x333333u);
  owner.notes.clear();
  g_DialogList.m_List.clear();
}

// The run ends on the press with the selection held before it; the row's report
// arrives in the next frame and selects it. -1 puts the earlier selection back.
TEST_F(RowListBoxTest, TheModalRunEndsOnAnyClick) {
  CDXTextListBox list;
  Make(list, 5, 5);
  C_DXScrollBar* bar = NewBar(230, 100, 100, FALSE);
  list.SetScrollBar(bar);
  list.SetCurSel(1);
  owner.notes.clear();
  constexpr int kUnended = 99;
  const POINT arrow{bar->GetPrevButton()->GetX() + 3, bar->GetPrevButton()->GetY() + 30};
  EXPECT_EQ(RunModal(list,
                     {{2, [&] { devices.Move(arrow.x, arrow.y); }},
                      {3, [&] { devices.Press(); }},
                      {5, [&] { devices.Release(); }},
                      {7, [&] { devices.Move(110, 165); }},
                      {8, [&] { devices.Press(); }}},
                     100, kUnended),
            1)
      << "the arrows' column did not end the run";
  EXPECT_EQ(owner.notes, (Notes{Sel(1)})) << "only the start's own selection";
  owner.notes.clear();
  devices.Release();
  Frame();
  EXPECT_EQ(owner.notes, (Notes{Sel(3), Pressed(3)}));
  EXPECT_EQ(list.GetCurSel(), 3);

  owner.notes.clear();
  const auto endAtOnce = [&] {
    list.SetCurSel(0);  // while modal: no report
    list.EndDialog(-1);
  };
  EXPECT_EQ(RunModal(list, {{0, endAtOnce}}, 100, kUnended), -1);
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_EQ(owner.notes, (Notes{Sel(3), Sel(3)}));
}
