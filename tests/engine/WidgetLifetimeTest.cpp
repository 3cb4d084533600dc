// The widgets together: a dialog built by hand that runs modally and ends with the
// clicked id, and every widget deleted by its owner from inside its own
// notification (the sanitizers watch what happens after).
#include <gtest/gtest.h>

#include <functional>

#include "support/WidgetWorld.h"
#include "engine/DXButton.h"
#include "engine/DXCheckRadio.h"
#include "engine/DXCommoBox.h"
#include "engine/DXListBox.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXListCtrl.h"
#include "engine/DXScrollBar.h"
#include "platform/KeyCodes.h"

namespace {

using widgettest::Note;

// Ends its modal run with the id of the command that reaches it.
class HandDialog : public C_DXDialog {
 public:
  // The low word of the first parameter is the id of the sender, so the button with id 12 makes
  // the run return 12.
  void OnCommand(WPARAM* pW, LPARAM*) override { EndDialog((int)LOWORD(*pW)); }
};

class Widgets : public widgettest::WidgetWorld {
 protected:
  // The click positions in the tests depend on these sizes. A button at 100,100 is 40 by 15, so
  // 110,105 hits it.
  Widgets() {
    StripPicture("pic/btn.bmp", 40, 15, {0x0000FF, 0x00FF00, 0xFF0000, 0x808080});
    StripPicture("pic/check.bmp", 12, 12, {0x202080, 0x20C020});
    Plain("pic/list.bmp", 200, 88, 0x303030);
    Plain("pic/combo.bmp", 120, 20, 0x402020);
    Plain("pic/droplist.bmp", 120, 80, 0x202040);
  }
  C_DXButton* NewButton(int id, C_BaseWnd* notify, int x, int y) {
    auto* b = new C_DXButton;
    b->CreateButton(id, notify, x, y, "pic\\btn.bmp", FALSE);
    return b;
  }
  // A horizontal bar of length 100 between its arrows, over 0..max.
  C_DXScrollBar* NewRangeBar(int x, int y, int max) {
    // The 124 is the whole bar; the two arrows take up the 24 beyond the track of 100.
    C_DXScrollBar* bar = NewBar(x, y, 124, TRUE, &owner);
    bar->SetRange(0, max);
    return bar;
  }
  C_DXListBox* NewList(int id, C_BaseWnd* notify, const char* picture, int x, int y, int hMargin, int vMargin) {
    auto* list = new C_DXListBox;
    // Four rows show at a time, so two of the six strings start out of view. The list picture is
    // 88 high: less two margins of 4, that leaves 80, or 20 for a row.
    list->Create(id, notify, picture, x, y, 4, hMargin, vMargin, nullptr);
    for (int i = 0; i < 6; ++i) list->AddString(("s" + std::to_string(i)).c_str(), i, 0);
    return list;
  }
};

TEST_F(Widgets, AHandMadeDialogEndsWithTheClickedId) {
  HandDialog dlg;
  dlg.Create(1, nullptr, 0, 0);
  C_DXButton* ok = NewButton(11, &dlg, 100, 100);
  C_DXButton* cancel = NewButton(12, &dlg, 160, 100);
  C_DXListBox* list = NewList(13, &dlg, "pic\\list.bmp", 100, 200, 4, 4);
  auto* check = new C_DXCheckRadio;
  check->Create(14, &dlg, 100, 150, "pic\\check.bmp", "Again", 100, 12, TRUE);
  // Nothing in this test deletes the four widgets added with TRUE. The next test adds its widgets
  // with FALSE and deletes them itself.
  for (C_BaseWnd* w : std::initializer_list<C_BaseWnd*>{ok, cancel, list, check}) dlg.AddChild(w, TRUE);
  cancel->AddHotKey(DIK_ESCAPE);

  const auto press = [&] { devices.Press(); };
  const auto release = [&] { devices.Release(); };
  // No control has this id, so a run that was cut off cannot pass for one ended by a button.
  constexpr int kUnended = -2;
  // The script clicks the list, then the check box, then the cancel button. The first two must
  // leave the dialog running, which the result 12 and the two states below confirm.
  EXPECT_EQ(RunModal(dlg,
                     {{2, [&] { devices.Move(150, 224); }},  // over the list's second row
                      {4, press},
                      {6, release},
                      {8, [&] { devices.Move(105, 155); }},
                      {10, press},
                      {12, release},
                      {14, [&] { devices.Move(170, 105); }},
                      {16, press},
                      {18, release}},
                     200, kUnended),
            12);
  // Rows count from 0. The list starts at 200, so with its margin of 4 and rows of 20 the second
  // row begins at 224, where the mouse went.
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(check->GetCheck(), 1);
  EXPECT_EQ(C_DXButton::m_pHotButton, nullptr) << "the end of the run lets go of the button";
  EXPECT_EQ(g_DialogList.GetTop(), &screen);

  // The same dialog again, ended by the cancel button's hot key.
  const int again = driver.FramesRun();
  EXPECT_EQ(RunModal(dlg,
                     {{2, [&] { devices.PressKey(DIK_ESCAPE); }}, {4, [&] { devices.ReleaseKey(DIK_ESCAPE); }}},
                     200, kUnended),
            12);
  // Ending far below the limit of 200 shows that the key closed the dialog, not the limit.
  EXPECT_LT(driver.FramesRun() - again, 60);
}

// Each widget is deleted by its owner inside the notification it sends; what it
// does afterwards must not touch it, and nothing keeps pointing at it.
TEST_F(Widgets, EveryWidgetCanBeDeletedFromItsOwnNotification) {
  // Gives make_callback an object and a member function to call, as the callback case sends no
  // notification that the owner could react to.
  struct Hook {
    std::function<void()> f;
    void Run() { f(); }
  } hook;
  C_BaseWnd* victim = nullptr;
  // Takes the widget off the screen before deleting it, so that the screen keeps no pointer to
  // freed memory. The null test makes a second call harmless, whether from a repeated notification
  // or from the cleanup at the end of a case.
  auto kill = [&] {
    if (victim == nullptr) return;
    screen.RemoveChild(victim);
    delete victim;
    victim = nullptr;
  };
  // The copy captures victim by reference, so it acts on whichever widget the current case has
  // made.
  hook.f = kill;

  // One case: make builds the widget, act gives it input, and msg is the notification during which
  // it is deleted. A msg of 0 means that the hook deletes it instead.
  struct Case {
    const char* what;
    std::function<C_BaseWnd*()> make;
    UINT msg;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"button click", [&] { return NewButton(1, &owner, 100, 100); }, WM_COMMAND, [&] { Click(110, 105); }},
      {"button repeat at the press",
       [&] {
         C_DXButton* b = NewButton(1, &owner, 100, 100);
         b->SetAutoRepeat(500, 100);
         return b;
       },
       WM_COMMAND,
       [&] {
         // With auto repeat the command comes at the press, so the release arrives when the button
         // is already gone.
         Press(110, 105);
         Release(110, 105);
       }},
      {"button hot key",
       [&] {
         C_DXButton* b = NewButton(1, &owner, 100, 100);
         b->AddHotKey(DIK_SPACE);
         return b;
       },
       WM_COMMAND,
       [&] {
         Key(DIK_SPACE);
         // Leaves time for the command, which may come some frames after the key.
         Frames(50);
       }},
      {"button enter",
       [&] {
         C_DXButton* b = NewButton(1, &owner, 100, 100);
         b->SetHoverNotify(TRUE);
         return b;
       },
       MSG_BUTTON_HOVER, [&] { MoveTo(110, 105); }},
      {"button callback",
       [&] {
         C_DXButton* b = NewButton(1, &owner, 100, 100);
         b->SetCallback(make_callback(&hook, &Hook::Run));
         return b;
       },
       0, [&] { Click(110, 105); }},
      {"scroll bar arrow", [&] { return NewRangeBar(100, 300, 10); }, WM_HSCROLL, 
       [&] {
         // The arrow's position is read before the click, because the click deletes the bar.
         const C_DXButton* next = static_cast<C_DXScrollBar*>(victim)->GetNextButton();
         Click(next->GetX() + 5, next->GetY() + 5);
       }},
      {"scroll bar page", [&] { return NewRangeBar(100, 300, 10); }, WM_HSCROLL, [&] { Click(180, 305); }},
      {"check box",
       [&] {
         auto* c = new C_DXCheckRadio;
         c->Create(1, &owner, 100, 100, "pic\\check.bmp", "x", 60, 12, TRUE);
         return c;
       },
       MSG_CHECKRADIO_CLICK, [&] { Click(105, 105); }},
      {"radio group",
       [&] {
         auto* g = new C_DXRadioGroup;
         g->Create(1, &owner, 100, 100);
         g->SetItemSize(60, 12);
         g->AddItem("pic\\check.bmp");
         g->AddItem("pic\\check.bmp");
         return g;
       },
       MSG_RADIOGROUP_SELECT, [&] { Click(105, 125); }},
      {"list click", [&] { return NewList(1, &owner, "pic\\list.bmp", 100, 100, 4, 4); }, MSG_LISTBOX_SELECT,
       [&] { Click(150, 134); }},
      {"list key",
       [&] {
         C_DXListBox* list = NewList(1, &owner, "pic\\list.bmp", 100, 100, 4, 4);
         // The list needs the focus for the down key to reach it. The loop later checks that the
         // deleted list did not stay behind as the focus window.
         list->SetFocus(TRUE);
         return list;
       },
       MSG_LISTBOX_SELECT, [&] { Key(DIK_DOWN); }},
      {"combo choice",
       [&] {
         auto* box = new C_DXCommoBox;
         box->CreateWithPicture(1, 100, 100, "pic\\combo.bmp", &owner, FALSE);
         // The button and the list get no notify window of their own; the choice is reported to
         // the owner by the combo box.
         box->SetDropControls(NewButton(2, nullptr, 0, 0),
                              NewList(3, nullptr, "pic\\droplist.bmp", 0, 0, 2, 0));
         return box;
       },
       MSG_COMBO_SELECT,
       [&] {
         Click(205, 105);  // the drop button
         // The box is 20 high, so the opened list starts at 120 and its second row covers 140 to
         // 159.
         Click(150, 150);  // the list's second row
       }},
      {"list control click",
       [&] {
         auto* grid = new C_DXListCtrl;
         grid->Create(1, &owner, 100, 100, 200, 80, 4, 1);
         // Eight labels of 16 make 128, more than the height of 80, so the grid has something to
         // scroll. ScrollHome then puts the first row under the click.
         for (int r = 0; r < 8; ++r) {
           auto* label = new C_DXStaticText;
           label->Create("cell", 180, 16, 0, 0, r, nullptr);
           grid->InsertItem(label, r, 0);
         }
         grid->ScrollHome();
         return grid;
       },
       MSG_LISTCTRL_CLICK, [&] { Click(150, 110); }},
      {"item list click",
       [&] {
         auto* list = new C_DXListBoxEx;
         list->Create(1, &owner, 100, 100, nullptr, SIZE{40, 20}, 2, 1);
         for (int i = 0; i < 3; ++i) {
           auto* item = new C_DXDialog;
           item->SetSize(40, 20);
           list->InsertItem(item, -1);
         }
         return list;
       },
       MSG_LISTBOXEX_RELEASE, [&] { Click(110, 125); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Parks the mouse away from every widget position first, so that a new widget does not appear
    // under it and the hover case sees a real entry.
    devices.Move(600, 500);
    Settle();
    victim = c.make();
    screen.AddChild(victim, FALSE);
    owner.notes.clear();
    // Deletes the widget while its own code is still on the call stack, which is the situation
    // under test.
    owner.onNote = [&](const Note& n) {
      if (c.msg != 0 && n.msg == c.msg) kill();
    };
    c.act();
    // Also proves that the expected notification came at all, since nothing else has cleared the
    // pointer by now.
    EXPECT_EQ(victim, nullptr) << "deleted from its notification";
    // Runs further frames so that a pointer left behind would be used, and noticed, here.
    Frames(3);
    EXPECT_EQ(g_pFocusWnd, nullptr);
    EXPECT_EQ(C_DXButton::m_pHotButton, nullptr);
    kill();
    // The handler refers to this case and to locals of the test, while owner belongs to the
    // fixture and outlives them.
    owner.onNote = nullptr;
  }
}

}  // namespace
