// The dialog base: controls placed relative to the dialog, the modal run ended by a
// control's command, ownership of added and built widgets, and drawing a dialog
// onto a surface.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "fixtures/ZipWriter.h"
#include "platform/Archive.h"
#include "platform/System.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ModalScript.h"
#include "ui/UIDialog.h"
#include "support/WindowTestUtil.h"

namespace {

// A window that behaves like a button: a left-button release inside it sends
// WM_COMMAND with its id to its notify window.
class ClickWnd : public C_BaseWnd {
 public:
  ClickWnd(int x, int y, int w, int h, int* alive = nullptr) : m_pAlive(alive) {
    SetSize(w, h);
    MoveTo(x, y, FALSE);
    if (m_pAlive) ++*m_pAlive;
  }
  ~ClickWnd() override {
    if (m_pAlive) --*m_pAlive;
  }
  BOOL MoveTo(int x, int y, BOOL) override {
    C_BaseWnd::MoveTo(x, y, FALSE);
    m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
    return TRUE;
  }
  void OnLButtonUp(UINT*, POINT* pt) override {
    if (!PtInRect(&m_rcWnd, *pt)) return;
    UINT msg = WM_COMMAND;
    WPARAM w = MAKEWPARAM(static_cast<WORD>(m_nID), 0);
    LPARAM l = reinterpret_cast<LPARAM>(this);
    SendNotify(&msg, &w, &l);
  }
  int* m_pAlive;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("zr5dlg." + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "pics");
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE);
    plat::ClearMessageBoxLog();
  }
  void TearDown() override {
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
    plat::ClearMessageBoxLog();
  }
  std::string RunLog() {
    std::ifstream in(m_dir / "RunLog.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path m_dir, m_old;
  support::HeadlessDriver driver;
};

}  // namespace

TEST_F(DialogTest, ControlsArePlacedRelativeToTheDialog) {
  CDXDialog dlg;
  ASSERT_TRUE(dlg.Create(5, nullptr, 100, 50));
  EXPECT_EQ(dlg.GetDialogID(), 5);
  ClickWnd button(10, 20, 30, 10);
  EXPECT_EQ(dlg.AddControl(&button), 0);
  EXPECT_EQ(button.GetX(), 110);
  EXPECT_EQ(button.GetY(), 70);
  EXPECT_EQ(button.GetNotifyWnd(), &dlg);
  dlg.MoveTo(0, 0, TRUE);
  EXPECT_EQ(button.GetX(), 10);
  EXPECT_EQ(button.GetY(), 20);

  EXPECT_EQ(dlg.AddControl(nullptr), -1);
  EXPECT_EQ(dlg.GetControlCount(), 1);
  EXPECT_NE(RunLog().find("CDXDialog::AddControl()::pObject==NULL\r\n"), std::string::npos);
}

TEST_F(DialogTest, ACommandEndsTheModalRunWithTheControlId) {
  CDXDialog dlg;
  dlg.Create(1, nullptr, 0, 0);
  const auto command = [&] {
    UINT msg = WM_COMMAND;
    WPARAM w = 0x00010007;
    LPARAM l = 0;
    dlg.WindowProc(&msg, &w, &l);
  };
  EXPECT_EQ(support::RunModal(driver, dlg, {{2, command}}, 100), 7);
  EXPECT_EQ(g_DialogList.GetCount(), 0);
}

// The whole road of a click: injected mouse records, the poll, the dispatch through
// the dialog to the button, its command to the dialog, the end of the run.
TEST_F(DialogTest, AClickOnAButtonEndsTheRunWithItsId) {
  support::InputDriver devices;
  C_BaseInput input;
  g_pInput = &input;
  ASSERT_TRUE(input.Create(TRUE, TRUE));

  CDXDialog dlg;
  dlg.Create(1, nullptr, 200, 100);
  ClickWnd other(0, 0, 40, 20), button(50, 30, 60, 20);
  other.SetID(3);
  button.SetID(42);
  dlg.AddControl(&other);
  dlg.AddControl(&button);
  const int result = support::RunModal(driver, dlg,
                                       {{2, [&] { devices.Click(100, 60); }},  // nothing there
                                        {5, [&] { devices.Click(270, 140); }}},  // inside the button at (250, 130)
                                       100);  // -1: the click was lost
  g_pInput = nullptr;
  EXPECT_EQ(result, 42);
  EXPECT_GE(driver.FramesRun(), 7);
}

TEST_F(DialogTest, AddedControlsOutliveTheDialogAndBuiltOnesDoNot) {
  int alive = 0;
  ClickWnd added(0, 0, 10, 10, &alive);
  {
    CDXDialog dlg;
    dlg.AddControl(&added);
    dlg.AddCreatedControl(new ClickWnd(1, 1, 5, 5, &alive));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 1);  // the built one went with the dialog

  // A modal run ends by deleting the built widgets.
  CDXDialog dlg;
  dlg.AddCreatedControl(new ClickWnd(1, 1, 5, 5, &alive));
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(support::RunModal(driver, dlg, {{0, [&] { dlg.EndDialog(9); }}}, 100), 9);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(dlg.GetCreatedCount(), 0);
}

TEST_F(DialogTest, MovesCarryBuiltWidgetsAndBackgrounds) {
  fixtures::WriteArchiveFile((m_dir / "pics/bg.bmp").string(), fixtures::MakeBmp(64, 48, 24));
  CDXDialog dlg;
  dlg.SetPictureFolder("");
  EXPECT_EQ(dlg.GetPictureFolder(), "");
  dlg.SetPictureFolder("pics");
  EXPECT_EQ(dlg.GetPictureFolder(), "pics\\");
  std::vector<std::pair<std::string, std::string>> shown;  // text and caption
  plat::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
    shown.emplace_back(text, caption);
    return IDOK;
  });
  EXPECT_FALSE(dlg.CreateFromBitmap(2, nullptr, "none.bmp", 10, 10));
  plat::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"load pics\\none.bmp failed", AfxGetAppName()}}))
      << "the program's name as caption";

  dlg.SetSize(64, 48);
  ASSERT_TRUE(dlg.CreateFromBitmap(2, nullptr, "bg.bmp", 10, 20));
  EXPECT_EQ(dlg.GetLayoutBackground().GetX(), 10);
  const RECT want{10, 20, 74, 68};
  EXPECT_TRUE(EqualRect(dlg.GetRect(), &want));
  auto* built = new ClickWnd(15, 25, 5, 5);
  dlg.AddCreatedControl(built);
  ClickWnd child(12, 22, 4, 4);
  dlg.AddChild(&child, FALSE);
  ASSERT_TRUE(dlg.LoadBackground("pics\\bg.bmp"));
  EXPECT_EQ(dlg.GetBackground()->GetX(), 10);
  EXPECT_FALSE(dlg.LoadBackground("pics\\missing.bmp"));

  dlg.MoveTo(110, 220, TRUE);
  EXPECT_EQ(built->GetX(), 115);
  EXPECT_EQ(built->GetY(), 225);
  EXPECT_EQ(dlg.GetLayoutBackground().GetX(), 110);
  EXPECT_EQ(dlg.GetBackground()->GetY(), 220);
  EXPECT_EQ(child.GetX(), 12);  // the container's own children stay
  dlg.RemoveChild(&child);
}

TEST_F(DialogTest, DrawingTheDialogOntoASurface) {
  fixtures::WriteArchiveFile((m_dir / "pics/bg.bmp").string(), fixtures::MakeBmp(40, 30, 24));
  CUIDialog dlg;
  dlg.SetSize(40, 30);
  dlg.SetPictureFolder("pics");
  ASSERT_TRUE(dlg.CreateFromBitmap(1, nullptr, "bg.bmp", 300, 200));
  auto* item = new C_DXBitmap;
  ASSERT_TRUE(item->CreateEmpty(4, 4, 310, 205, RGB(255, 0, 0)));
  dlg.AddCreatedControl(item);
  const std::uint16_t red = ColorTo16(RGB(255, 0, 0));
  const plat::Surface* bg = dlg.GetLayoutBackground().GetSurface();

  plat::Surface target(100, 100);
  const POINT offset{20, 30};
  dlg.DrawToSurface(&target, nullptr, &offset);
  EXPECT_EQ(target.Row(30)[20], bg->Row(0)[0]);
  EXPECT_EQ(target.Row(35)[30], red);  // (10, 5) in the dialog
  EXPECT_EQ(target.Row(29)[20], 0);

  plat::Surface fresh(100, 100);
  const RECT outside{0, 0, 41, 30};
  dlg.DrawToSurface(&fresh, &outside, nullptr);  // a clip beyond the dialog draws nothing
  EXPECT_EQ(fresh.Row(5)[10], 0);
  const POINT off{100, 0};
  dlg.DrawToSurface(&fresh, nullptr, &off);  // an offset off the surface neither
  EXPECT_EQ(fresh.Row(5)[10], 0);
  const RECT left{0, 0, 8, 30};
  dlg.DrawToSurface(&fresh, &left, nullptr);  // the item lies outside the clip
  EXPECT_EQ(fresh.Row(5)[10], bg->Row(5)[10]);
}

// A screen whose own creation builds itself over a picture: the picture's creation
// runs the base window's creation, never the screen's again.
TEST_F(DialogTest, AScreenMayCreateItselfOverAPictureInItsOwnCreate) {
  fixtures::WriteArchiveFile((m_dir / "pics/bg.bmp").string(), fixtures::MakeBmp(20, 10, 24));
  class PictureScreen : public CDXDialog {
   public:
    BOOL Create(int id, C_BaseWnd* notify, int x, int y) override {
      ++creates;
      SetPictureFolder("pics");
      SetSize(20, 10);
      return CreateFromBitmap(id, notify, "bg.bmp", x, y);
    }
    int creates = 0;
  };
  PictureScreen screen;
  ASSERT_TRUE(screen.Create(8, nullptr, 30, 40));
  EXPECT_EQ(screen.creates, 1);
  EXPECT_EQ(screen.GetDialogID(), 8);
  EXPECT_EQ(screen.GetX(), 30);
  EXPECT_EQ(screen.GetLayoutBackground().GetY(), 40);
}

namespace {

// A widget whose handler, the first time it runs, adds many widgets to the list it
// is walked in (a list that grows moves its elements), and one that records when
// it is drawn.
class Grower : public C_BaseWnd {
 public:
  void Update(int*) override { Fire(); }
  int Draw() override {
    Fire();
    return 0;
  }
  BOOL MoveTo(int x, int y, BOOL bRedraw) override {
    C_BaseWnd::MoveTo(x, y, bRedraw);
    Fire();
    return TRUE;
  }
  void Fire() {
    if (!grow) return;
    const std::function<void()> g = std::move(grow);
    grow = nullptr;
    g();
  }
  std::function<void()> grow;
};

class DrawnWnd : public C_BaseWnd {
 public:
  DrawnWnd(std::vector<std::string>& order, std::string name) : m_order(order), m_name(std::move(name)) {}
  int Draw() override {
    m_order.push_back(m_name);
    return 0;
  }
  std::vector<std::string>& m_order;
  std::string m_name;
};

class DrawnBitmap : public C_DXBitmap {
 public:
  DrawnBitmap(std::vector<std::string>& order, std::string name) : m_order(order), m_name(std::move(name)) {
    CreateEmpty(2, 2, 0, 0, RGB(1, 2, 3));
  }
  int Draw() override {
    m_order.push_back(m_name);
    return 0;
  }
  std::vector<std::string>& m_order;
  std::string m_name;
};

}  // namespace

// Each of the dialog's lists is walked so that a handler may add to it: the walk
// goes on over the grown list without touching freed memory.
TEST_F(DialogTest, AHandlerMayAddWidgetsToTheListBeingWalked) {
  constexpr int kAdded = 40;
  using Keep = std::vector<std::unique_ptr<C_BaseWnd>>;  // the added controls are not the dialog's
  struct List {
    const char* what;
    // Puts the widget into the list (the list may own it) and adds one more.
    std::function<void(CDXDialog&, C_BaseWnd*)> place;
    std::function<void(CDXDialog&, Keep&)> addOne;
    std::function<int(CDXDialog&)> count;
    bool owns;
  };
  const List lists[] = {
      {"built widgets", [](CDXDialog& d, C_BaseWnd* w) { d.AddCreatedControl(w); },
       [](CDXDialog& d, Keep&) { d.AddCreatedControl(new C_BaseWnd); },
       [](CDXDialog& d) { return d.GetCreatedCount(); }, true},
      {"added controls", [](CDXDialog& d, C_BaseWnd* w) { d.AddControl(w); },
       [](CDXDialog& d, Keep& keep) {
         keep.push_back(std::make_unique<C_BaseWnd>());
         d.AddControl(keep.back().get());
       },
       [](CDXDialog& d) { return d.GetControlCount(); }, false},
      {"a group view's page",
       [](CDXDialog& d, C_BaseWnd* w) {
         auto* view = new CUIGroupView;
         view->SetPageCount(1);
         view->AddToPage(0, w);
         d.GroupViews().push_back(view);
       },
       [](CDXDialog& d, Keep&) { d.GroupViews()[0]->AddToPage(0, new C_BaseWnd); },
       [](CDXDialog& d) { return static_cast<int>(d.GroupViews()[0]->GetPage(0)->size()); }, true},
  };
  const std::pair<const char*, std::function<void(CDXDialog&)>> walks[] = {
      {"update", [](CDXDialog& d) { int ms = 10; d.Update(&ms); }},
      {"draw", [](CDXDialog& d) { d.Draw(); }},
      {"move", [](CDXDialog& d) { d.MoveTo(7, 9, FALSE); }},
  };
  for (const List& list : lists)
    for (const auto& [walk, run] : walks) {
      SCOPED_TRACE(std::string(list.what) + ", " + walk);
      Keep keep;  // declared first: outlives the dialog
      CDXDialog dlg;
      auto* grower = new Grower;
      if (!list.owns) keep.emplace_back(grower);
      list.place(dlg, grower);
      list.addOne(dlg, keep);  // walked after the grower
      grower->grow = [&] {
        for (int i = 0; i < kAdded; ++i) list.addOne(dlg, keep);
      };
      run(dlg);
      EXPECT_EQ(list.count(dlg), 2 + kAdded);
    }
}

// The container's own children: a child's move may add children; none is refused.
TEST_F(DialogTest, TheContainersChildrenAreWalkedTheSameWayAndNoneIsRefused) {
  C_DXDialog dlg;
  auto* grower = new Grower;
  dlg.AddChild(grower, TRUE);
  dlg.AddChild(new C_BaseWnd, TRUE);  // walked after the grower
  grower->grow = [&] {
    for (int i = 0; i < 600; ++i) dlg.AddChild(new C_BaseWnd, TRUE);  // past the first blocks of the queue
  };
  dlg.MoveTo(3, 4, FALSE);
  EXPECT_EQ(dlg.GetChildCount(), 602);
  EXPECT_EQ(dlg.GetChild(601)->GetX(), 3) << "children added during the walk move too";

  C_DXDialog other;
  EXPECT_EQ(other.AddChild(nullptr, TRUE), 0);
  EXPECT_EQ(other.AddChild(nullptr, FALSE), 0);
  wndtest::FakeInput input;
  int ms = 10;
  other.MoveTo(5, 5, TRUE);
  other.Update(&ms);
  other.ProcessMouse();
  EXPECT_EQ(other.Draw(), 0);
}

// Both dialog classes draw in a fixed order: the container's children, the layout
// background, the built widgets, the group views' pages, then the screen's own
// background and its added controls.
TEST_F(DialogTest, BothDialogClassesDrawInTheirOrder) {
  std::vector<std::string> order;
  DrawnWnd control1(order, "control1"), control2(order, "control2");
  CDXDialog dlg;
  dlg.AddControl(&control1);
  dlg.AddControl(&control2);
  dlg.SetBackground(new DrawnBitmap(order, "background"));
  dlg.AddCreatedControl(new DrawnWnd(order, "built1"));
  auto* view = new CUIGroupView;
  view->SetPageCount(2);
  view->AddToPage(0, new DrawnWnd(order, "page0"));
  view->AddToPage(1, new DrawnWnd(order, "page1"));
  view->SetCurPage(1);
  dlg.GroupViews().push_back(view);
  dlg.AddCreatedControl(new DrawnWnd(order, "built2"));
  dlg.AddChild(new DrawnWnd(order, "child"), TRUE);
  dlg.Draw();
  EXPECT_EQ(order, (std::vector<std::string>{"child", "built1", "built2", "page1", "background", "control1",
                                             "control2"}));

  // The layout background lies over the container's children and under the built widgets.
  fixtures::WriteArchiveFile((m_dir / "pics/bg.bmp").string(), fixtures::MakeBmp(40, 30, 24));
  CUIDialog ui;
  ui.SetPictureFolder("pics");
  ASSERT_TRUE(ui.CreateFromBitmap(1, nullptr, "bg.bmp", 0, 0));
  auto* built = new C_DXBitmap;
  ASSERT_TRUE(built->CreateEmpty(4, 4, 2, 2, RGB(255, 0, 0)));
  ui.AddCreatedControl(built);
  class Filler : public C_BaseWnd {  // a child that paints the whole dirty rectangle
   public:
    int Draw() override {
      plat::Fill(*g_lpDD->GetBackBuffer(), &g_rcDirty, 0x1234);
      return 0;
    }
  };
  ui.AddChild(new Filler, TRUE);
  g_rcDirty = g_rcScreen;
  ui.Draw();
  const plat::Surface& back = driver.BackBuffer();
  EXPECT_EQ(back.Row(0)[0], ui.GetLayoutBackground().GetSurface()->Row(0)[0]);
  EXPECT_EQ(back.Row(3)[3], ColorTo16(RGB(255, 0, 0)));
  EXPECT_EQ(back.Row(40)[40], 0x1234);
}

// Setting the background the dialog already has keeps it.
TEST_F(DialogTest, TheSameBackgroundSetAgainStays) {
  CDXDialog dlg;
  dlg.Create(1, nullptr, 30, 40);
  auto* bg = new C_DXBitmap;
  ASSERT_TRUE(bg->CreateEmpty(24, 16, 0, 0, RGB(9, 9, 9)));
  ASSERT_TRUE(dlg.SetBackground(bg));
  EXPECT_TRUE(dlg.SetBackground(dlg.GetBackground()));
  ASSERT_EQ(dlg.GetBackground(), bg);
  EXPECT_TRUE(bg->GetSurface() != nullptr);
  EXPECT_EQ(bg->GetX(), 30);
  EXPECT_EQ(dlg.GetSize().cx, 24);
  EXPECT_EQ(dlg.GetSize().cy, 16);
}
