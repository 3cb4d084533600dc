// Widgets of the widget layer deleted by their owner from inside their own
// notification: the scroll bar from a button's step, the row list from a queued
// row report, the combo box from the end of its drop-down.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "engine/MessageBuffer.h"
#include "ui/DXCommoBoxEx.h"
#include "ui/DXListBoxEx.h"
#include "ui/SimpleScrollBar.h"

namespace {

using widgettest::Note;

// Each test builds one heap widget, hands it to the screen, and arms the owner to remove it while
// that widget's own report is still being delivered.
class WidgetDeletionTest : public widgettest::WidgetWorld {
 protected:
  // The owner takes the widget off the screen (deleting it) at the first `msg`.
  void DeleteOn(UINT msg, C_BaseWnd*& widget) {
    // The lambda holds a reference to the test's local pointer, so that local must outlive every
    // note the owner gets. Nulling it after removal makes later notes return early, so the widget
    // is removed once.
    owner.onNote = [this, msg, &widget](const Note& n) {
      if (n.msg != msg || widget == nullptr) return;
      screen.RemoveChild(widget);
      widget = nullptr;
    };
  }
  // The dialog list is global, so entries left in it would carry over into the next test.
  ~WidgetDeletionTest() override { g_DialogList.m_List.clear(); }
};

}  // namespace

TEST_F(WidgetDeletionTest, TheScrollBarGoesInItsStepReport) {
  StripPicture("up.bmp", 16, 16, {0x303030, 0x404040, 0x505050, 0x606060});
  Plain("thumb.bmp", 16, 20, RGB(255, 255, 255));
  auto* bar = new CSimpleScrollBar;
  bar->SetNotifyWnd(&owner);
  bar->SetThumbImage("thumb.bmp", FALSE, 0, 0, FALSE);
  bar->SetButtonImages("up.bmp", 100, 30, "up.bmp", 100, 280, FALSE, 0, 0, 0, 0);
  bar->SetRange(100, 50, 100, 266, 4, 2);
  screen.AddChild(bar, TRUE);
  // DeleteOn binds a C_BaseWnd*&, which a CSimpleScrollBar* cannot satisfy, hence the separate
  // base pointer.
  C_BaseWnd* widget = bar;
  DeleteOn(MSG_SIMPLESCROLL, widget);
  // Eight pixels inside the 16x16 button placed at (100, 30).
  Click(108, 38);
  EXPECT_EQ(widget, nullptr);
  EXPECT_EQ(owner.Take(MSG_SIMPLESCROLL).size(), 1u);
  Frames(3);
}

TEST_F(WidgetDeletionTest, TheRowListGoesInItsSelectionReport) {
  auto* list = new CDXTextListBox;
  list->Create(40, &owner, "", 3, 0, 0);
  list->Resize(120, 60);
  list->MoveList(100, 100);
  for (const char* s : {"a", "b", "c"}) list->AddString(s, 120, 20, -1);
  screen.AddChild(list, TRUE);
  C_BaseWnd* widget = list;
  DeleteOn(MSG_LISTBOXEX_SELECT, widget);
  // 25 pixels below the list's top at y 100; with rows 20 high that is the second row, "b".
  Click(110, 125);
  Frame();
  EXPECT_EQ(widget, nullptr);
  EXPECT_TRUE(owner.Take(MSG_LISTBOXEX_RELEASE).empty()) << "nothing after the list went";
  EXPECT_EQ(g_MessageBuffer.GetCount(), 0);
  Frames(3);
}

TEST_F(WidgetDeletionTest, TheComboBoxGoesInItsChoiceReport) {
  StripPicture("drop.bmp", 16, 16, {0x303030, 0x404040, 0x505050, 0x606060});
  auto* box = new CDXCommoBoxEx;
  box->Create(60, &owner, 100, 100, "");
  auto* list = new CDXTextListBox;
  list->Create(62, nullptr, "", 3, 0, 0);
  list->Resize(120, 60);
  list->MoveList(100, 122);
  auto* button = new C_DXButton;
  button->CreateButton(77, nullptr, 230, 100, "drop.bmp", FALSE);
  box->SetDropControls(button, list);
  for (const char* s : {"a", "b", "c"}) list->AddString(s, 120, 20, -1);
  list->SetCurSel(1);
  screen.AddChild(box, TRUE);
  C_BaseWnd* widget = box;
  DeleteOn(MSG_COMBO_SELECT, widget);
  driver.SetBeforeFrame([&](int) {
    // Testing widget first matters: once it is null, box is already deleted and must not be
    // dereferenced.
    if (widget && box->IsDropped()) list->EndDialog(1);
  });
  Click(235, 105);
  // The hook refers to this test's locals, so it is dropped before they go.
  driver.SetBeforeFrame(nullptr);
  EXPECT_EQ(widget, nullptr);
  EXPECT_EQ(owner.Take(MSG_COMBO_SELECT), (std::vector<Note>{{MSG_COMBO_SELECT, 60, 1}}));
  Frames(3);
}
