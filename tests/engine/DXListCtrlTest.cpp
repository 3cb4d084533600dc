// The list control: cells placed in their grid, the windows of far cells deleted
// and made again as the grid scrolls, clicks and hover reports, column widths.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "engine/DXButton.h"
#include "engine/DXListCtrl.h"
#include "engine/DXStaticText.h"
#include "platform/KeyCodes.h"

namespace {

using widgettest::Note;

// A grid that records the commands of its cells' buttons.
class Grid : public C_DXListCtrl {
 public:
  void OnCommand(WPARAM* pW, LPARAM*) override { commands.push_back((int)LOWORD(*pW)); }
  std::vector<int> commands;
};

class ListCtrl : public widgettest::WidgetWorld {
 protected:
  // One column of `rows` text labels "r0"... (180 x 16, ids 200...), four rows in
  // view, 200 x 80 at (100, 100).
  void FillText(C_DXListCtrl& grid, int rows) {
    ASSERT_TRUE(grid.Create(30, &owner, 100, 100, 200, 80, 4, 1));
    for (int r = 0; r < rows; ++r) {
      auto* label = new C_DXStaticText;
      label->Create(("r" + std::to_string(r)).c_str(), 180, 16, 0, 0, 200 + r, &owner);
      ASSERT_EQ(grid.InsertItem(label, r, 0), r);
    }
  }
  // One column of `rows` caption buttons "b0"... (ids 300...).
  void FillButtons(C_DXListCtrl& grid, int rows) {
    ASSERT_TRUE(grid.Create(31, &owner, 100, 100, 200, 80, 4, 1));
    for (int r = 0; r < rows; ++r) {
      auto* button = new C_DXButton;
      button->CreateText(300 + r, &owner, 0, 0, ("b" + std::to_string(r)).c_str(), 120, 16, FALSE);
      ASSERT_EQ(grid.InsertItem(button, r, 0), r);
    }
  }
  // The text shown in each visible row, "-" for a row without a window.
  static std::vector<std::string> Shown(C_DXListCtrl& grid) {
    std::vector<std::string> out;
    for (int row = 0; row < 4; ++row) {
      CLCItem* cell = grid.GetCell(row, 0);
      C_BaseWnd* wnd = cell ? cell->m_pContain->GetWnd() : nullptr;
      if (auto* text = dynamic_cast<C_DXStaticText*>(wnd))
        out.push_back(text->GetText());
      else if (auto* button = dynamic_cast<C_DXButton*>(wnd))
        out.push_back(button->GetCaption().GetText());
      else
        out.push_back("-");
    }
    return out;
  }
  using Texts = std::vector<std::string>;
};

// Ten rows, four in view: the view's cells have windows in place; cells more than
// four rows away have none.
TEST_F(ListCtrl, ScrollingKeepsWindowsOnlyNearTheView) {
  C_DXListCtrl grid;
  FillText(grid, 10);
  grid.ScrollHome();
  EXPECT_EQ(grid.CountLiveWindows(), 8) << "rows 0 to 7";
  grid.ScrollEnd();
  EXPECT_EQ(grid.GetFirstVisibleRow(), 6);
  EXPECT_EQ(Shown(grid), (Texts{"r6", "r7", "r8", "r9"}));
  EXPECT_EQ(grid.CountLiveWindows(), 8) << "rows 2 to 9";
  C_BaseWnd* r6 = grid.GetCell(0, 0)->m_pContain->GetWnd();
  EXPECT_EQ(r6->GetX(), 110);
  EXPECT_EQ(r6->GetY(), 102) << "centred in the first row";

  grid.ScrollHome();
  grid.PageDown();
  EXPECT_EQ(Shown(grid), (Texts{"r4", "r5", "r6", "r7"}));
  grid.PageDown();
  EXPECT_EQ(Shown(grid), (Texts{"r6", "r7", "r8", "r9"})) << "the last page is whole";
  grid.ScrollHome();
  EXPECT_EQ(Shown(grid), (Texts{"r0", "r1", "r2", "r3"})) << "made again";
  EXPECT_EQ(grid.GetCell(1, 0)->m_pContain->GetWnd()->GetY(), 100 + 20 + 2);

  C_DXListCtrl small;
  FillText(small, 3);
  small.ScrollEnd();
  EXPECT_EQ(small.GetFirstVisibleRow(), 0);
  small.PageDown();
  EXPECT_EQ(small.GetFirstVisibleRow(), 0);
}

// Driven by keys and by its scroll bar far down and back up, the grid's buttons are
// made again with their ids, and a click on one reports the cell with 1674 and the
// button's own command to the grid.
TEST_F(ListCtrl, ButtonsMadeAgainKeepTheirIds) {
  Grid grid;
  FillButtons(grid, 20);
  C_DXScrollBar* bar = NewBar(0, 0, 80, FALSE);  // no notify window: the grid owns it and feeds it
  ASSERT_TRUE(grid.SetScrollBar(bar, 5));
  EXPECT_EQ(bar->GetX(), 305);
  grid.ScrollHome();
  screen.AddChild(&grid, FALSE);

  Click(160, 110);  // b0: the grid takes the focus
  EXPECT_EQ(owner.Take(MSG_LISTCTRL_CLICK), (std::vector<Note>{{MSG_LISTCTRL_CLICK, 31, 0}}));
  EXPECT_EQ(grid.commands, (std::vector<int>{300}));
  Key(DIK_END);
  EXPECT_EQ(Shown(grid), (Texts{"b16", "b17", "b18", "b19"}));
  EXPECT_EQ(bar->GetPos(), 16);
  EXPECT_EQ(grid.CountLiveWindows(), 8);
  Key(DIK_PRIOR);
  Key(DIK_PRIOR);
  Key(DIK_PRIOR);
  EXPECT_EQ(grid.GetFirstVisibleRow(), 4);
  const POINT prev{bar->GetPrevButton()->GetX() + 5, bar->GetPrevButton()->GetY() + 5};
  for (int i = 0; i < 4; ++i) Click(prev.x, prev.y);
  EXPECT_EQ(grid.GetFirstVisibleRow(), 0);
  EXPECT_EQ(Shown(grid), (Texts{"b0", "b1", "b2", "b3"}));

  grid.commands.clear();
  owner.notes.clear();
  Click(160, 130);  // b1, made again
  EXPECT_EQ(grid.commands, (std::vector<int>{301}));
  EXPECT_EQ(owner.Take(MSG_LISTCTRL_CLICK), (std::vector<Note>{{MSG_LISTCTRL_CLICK, 31, 1}}));
  EXPECT_TRUE(owner.Take(WM_COMMAND).empty()) << "the grid hears its cells";

  Press(160, 110);
  MoveTo(160, 130);
  Release(160, 130);
  EXPECT_TRUE(owner.Take(MSG_LISTCTRL_CLICK).empty()) << "pressed on one cell, released on another";
}

// The mouse over a cell's window reports the window, the grid and the cell.
TEST_F(ListCtrl, HoverReportsTheCell) {
  C_DXListCtrl grid;
  FillText(grid, 6);
  grid.ScrollHome();
  grid.LineDown();
  screen.AddChild(&grid, FALSE);
  MoveTo(150, 125);  // the second row in view: cell row 2
  const std::vector<Note> hovers = owner.Take(MSG_LISTCTRL_HOVER);
  ASSERT_FALSE(hovers.empty());
  EXPECT_EQ(hovers.back(), (Note{MSG_LISTCTRL_HOVER, 202u << 16 | 30, 2}));
  MoveTo(102, 125);  // in the cell, beside its window
  owner.notes.clear();
  Frame();
  EXPECT_TRUE(owner.Take(MSG_LISTCTRL_HOVER).empty());
}

// Widening a column takes the difference from the columns after it.
TEST_F(ListCtrl, ColumnWidthsShareTheDifference) {
  struct Case {
    int index, width;
    BOOL result;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {0, 130, 1, {130, 90, 90, 90}}, {0, 131, 1, {131, 89, 90, 90}}, {0, 70, 1, {70, 110, 110, 110}},
      {1, 100, 1, {100, 100, 100, 100}}, {3, 50, 0, {100, 100, 100, 100}}, {0, 401, 0, {100, 100, 100, 100}},
      {-1, 50, 0, {100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.width));
    C_DXListCtrl grid;
    ASSERT_TRUE(grid.Create(1, nullptr, 0, 0, 400, 100, 1, 4));
    EXPECT_EQ(grid.SetColumnWidth(c.index, c.width), c.result);
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) widths.push_back(grid.GetColumnWidth(i));
    EXPECT_EQ(widths, c.widths);
  }
}

}  // namespace
