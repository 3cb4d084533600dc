// The item list box: its grid of item windows, line and page moves, selection and
// hover through the row interface, clicks, the modal run and the scroll bar.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "engine/DXListBoxEx.h"
#include "platform/KeyCodes.h"

namespace {

using widgettest::Note;

// A row that logs the calls of its interface.
class Row : public CLBItemEXOp, public C_DXDialog {
 public:
  Row(std::vector<std::string>& log, int n) : m_log(log), m_n(n) { SetSize(40, 20); }
  void OnSelect() override { Say("select"); }
  void OnDeselect() override { Say("deselect"); }
  void OnHoverEnter() override { Say("enter"); }
  void OnHoverLeave() override { Say("leave"); }

 private:
  void Say(const char* what) { m_log.push_back(std::string(what) + " " + std::to_string(m_n)); }
  std::vector<std::string>& m_log;
  int m_n;
};

class ListBoxEx : public widgettest::WidgetWorld {
 protected:
  // `count` rows of 40 x 20 at (100, 100), `perLine` to a line, `lines` lines.
  void Make(C_DXListBoxEx& list, int count, int perLine, int lines) {
    ASSERT_TRUE(list.Create(40, &owner, 100, 100, nullptr, SIZE{40, 20}, lines, perLine));
    for (int i = 0; i < count; ++i) list.InsertItem(new Row(log, i), -1);
  }
  // The index and the lParam of each 15xx note since the last call, in order.
  std::vector<std::pair<UINT, LPARAM>> Notes() {
    std::vector<std::pair<UINT, LPARAM>> out;
    for (const Note& n : owner.notes) out.emplace_back(n.msg, n.l);
    owner.notes.clear();
    return out;
  }
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  using Notes_ = std::vector<std::pair<UINT, LPARAM>>;
  std::vector<std::string> log;
};

TEST_F(ListBoxEx, LineAndPageMovesShowLinesAndKeepTheSelection) {
  C_DXListBoxEx list;
  Make(list, 10, 1, 4);
  std::vector<int> firsts;
  for (int i = 0; i < 3; ++i) {
    list.PageDown();
    firsts.push_back(list.GetFirstVisible());
  }
  EXPECT_EQ(firsts, (std::vector<int>{4, 8, 8})) << "the last page may be partly empty";
  list.LineUp();
  list.LineUp();
  list.PageUp();
  EXPECT_EQ(list.GetFirstVisible(), 2);
  list.PageUp();
  EXPECT_EQ(list.GetFirstVisible(), 0);
  for (int i = 0; i < 10; ++i) list.LineDown();
  EXPECT_EQ(list.GetFirstVisible(), 6) << "line moves stop once the rest fits";
  EXPECT_EQ(list.GetItem(7)->GetY(), 120);
  EXPECT_EQ(list.GetCurSel(), -1);

  EXPECT_TRUE(list.SetCurSel(1));
  EXPECT_EQ(list.GetFirstVisible(), 1) << "an item outside the cells comes to the first one";
  EXPECT_FALSE(list.SetCurSel(10));

  C_DXListBoxEx row;  // one line of three
  Make(row, 8, 3, 1);
  auto* bar = new C_DXScrollBar;
  bar->SetRange(0, 1);
  row.SetScrollBar(bar, true);
  row.SetCurSel(4);
  EXPECT_EQ(row.GetFirstVisible(), 4);
  EXPECT_EQ(bar->GetPos(), 1);
  EXPECT_EQ(row.GetItem(6)->GetX(), 180);
  row.OnScroll();
  EXPECT_EQ(row.GetFirstVisible(), 3) << "the scroll position counts whole lines";
  owner.notes.clear();
}

// Clicks select on release and report; the row hears its selection and the mouse.
TEST_F(ListBoxEx, ClicksSelectAndTheRowsHearIt) {
  C_DXListBoxEx list;
  Make(list, 5, 3, 2);  // cells (100..220) x (100..140); the sixth is empty
  screen.AddChild(&list, FALSE);
  MoveTo(145, 105);
  EXPECT_EQ(Log(), (std::vector<std::string>{"enter 1"}));
  Press(145, 105);
  EXPECT_TRUE(Notes().empty()) << "nothing at the press";
  Release(145, 105);
  EXPECT_EQ(Notes(), (Notes_{{MSG_LISTBOXEX_SELECT, 1}, {MSG_LISTBOXEX_RELEASE, 1}}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"select 1"}));
  Click(190, 125);
  EXPECT_TRUE(Notes().empty()) << "the empty sixth cell";
  EXPECT_EQ(Log(), (std::vector<std::string>{"leave 1"}));
  DoubleClick(105, 125);
  EXPECT_EQ(owner.Take(MSG_LISTBOXEX_DBLCLK), (std::vector<Note>{{MSG_LISTBOXEX_DBLCLK, 40, 3}}));
  Notes();
  EXPECT_EQ(list.GetPrevSel(), 3);
  EXPECT_EQ(Log().front(), "enter 3");

  list.SetFocus(TRUE);
  MoveTo(600, 500);
  Log();
  Key(DIK_END);
  EXPECT_EQ(list.GetCurSel(), 4);
  EXPECT_EQ(list.GetFirstVisible(), 0) << "everything fits";
  EXPECT_EQ(Log(), (std::vector<std::string>{"deselect 3", "select 4"}));
}

// Modal: a click reports 1524 without moving the highlight; the owner ends the run;
// -1 puts back the selection held before, with its report.
TEST_F(ListBoxEx, TheModalRunPutsTheSelectionBackOnCancel) {
  C_DXListBoxEx list;
  Make(list, 5, 1, 5);
  list.SetCurSel(1);
  Notes();
  Log();
  owner.onNote = [&](const Note& n) {
    if (n.msg == MSG_LISTBOXEX_RELEASE) list.EndDialog(-1);
  };
  constexpr int kUnended = 99;
  EXPECT_EQ(RunModal(list,
                     {{2, [&] { devices.Move(110, 165); }},
                      {4, [&] { devices.Press(); }},
                      {6, [&] { devices.Release(); }}},
                     100, kUnended),
            -1);
  EXPECT_EQ(Notes(), (Notes_{{MSG_LISTBOXEX_SELECT, 1}, {MSG_LISTBOXEX_RELEASE, 3}, {MSG_LISTBOXEX_SELECT, 1}}));
  EXPECT_EQ(list.GetCurSel(), 1);
  std::vector<std::string> calls = Log();
  std::erase_if(calls, [](const std::string& s) { return s.starts_with("enter") || s.starts_with("leave"); });
  EXPECT_EQ(calls, (std::vector<std::string>{"deselect 1", "select 1", "deselect 3", "select 1"}));

  C_DXListBoxEx none;
  Make(none, 3, 1, 3);
  EXPECT_EQ(RunModal(none, {{0, [&] { none.EndDialog(-1); }}}, 100, kUnended), -1);
  EXPECT_TRUE(Notes().empty()) << "no selection: nothing to report or put back";
}

// The scroll bar takes the mouse only while there are more lines than shown.
TEST_F(ListBoxEx, TheScrollBarWorksOnlyWithMoreLinesThanShown) {
  C_DXListBoxEx list;
  Make(list, 4, 1, 4);
  C_DXScrollBar* bar = NewBar(150, 100, 80, FALSE);
  list.SetScrollBar(bar, true);
  screen.AddChild(&list, FALSE);
  const POINT next{bar->GetNextButton()->GetX() + 5, bar->GetNextButton()->GetY() + 5};
  Click(next.x, next.y);
  EXPECT_TRUE(owner.Take(MSG_LISTBOXEX_SCROLL).empty());
  list.InsertItem(new Row(log, 4), -1);
  Click(next.x, next.y);
  EXPECT_EQ(owner.Take(MSG_LISTBOXEX_SCROLL), (std::vector<Note>{{MSG_LISTBOXEX_SCROLL, 40, 1}}));
  EXPECT_EQ(list.GetFirstVisible(), 1);
}

}  // namespace
