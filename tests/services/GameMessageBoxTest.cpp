// The game's message boxes over the headless frame: ShowMessage and ShowMessageAt
// answering scripted clicks and keys, a box whose picture is missing, the fight
// result box's value lines, the tool and card box, and the self-closing box.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "support/WidgetWorld.h"
#include "services/BeginData.h"
#include "services/GameMessageBox.h"
#include "app/PlayWnd.h"
#include "data/LanguageText.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "platform/CodePage.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"
#include "support/ResourceTexts.h"

namespace {

using Script = std::map<int, std::function<void()>>;

constexpr const char* kBackground = "uidata/pvd/modulate_card/dialog_ui/ditu.bmp";

class GameMessageBox : public widgettest::WidgetWorld {
 protected:
  GameMessageBox() {
    // A 300 by 150 box; buttons of 90 by 15 (four strips); the frame animation.
    folder.Write(kBackground, fixtures::BmpDirect(300, 150, 24, std::vector<COLORREF>(300 * 150, RGB(40, 60, 200))));
    const auto filled = [](int w, int h) { return fixtures::ArgbPicture::Filled(w, h, 0xFF20A020); };
    folder.Write("UIData/pvd/comm_dialog/kuang_s.tgl", fixtures::Tgl(fixtures::TglFromPictures({filled(16, 16)})));
    for (const char* b : {"icon-queding.tgl", "icon-quxiao.tgl"})
      folder.Write(std::string("uidata/pvd/modulate_card/dialog_ui/") + b,
                   fixtures::Tgl(fixtures::TglFromPictures({filled(90, 60)})));
    ShownMessages().clear();
    plat::ClearMessageBoxLog();
  }
  ~GameMessageBox() override {
    driver.SetBeforeFrame(nullptr);
    support::ClearResStrings();
    g_ZR5Data.m_apUint.clear();
    g_ZR5Data.m_apCardInfor.clear();
  }

  // Runs `show` (which runs a box modally) with the script's steps at the frames of
  // the run; a box that nothing ends is ended with -1 after `limit` frames.
  int Run(const std::function<int()>& show, const Script& script, int limit = 40) {
    const int start = driver.FramesRun();
    driver.SetBeforeFrame([&, start](int frame) {
      const int n = frame - start;
      if (auto it = script.find(n); it != script.end()) it->second();
      if (n == limit)
        if (auto* box = dynamic_cast<CDXMessageBox*>(GetTopDialog())) box->EndDialog(-1);
    });
    const int result = show();
    driver.SetBeforeFrame(nullptr);
    // Nothing held over into the next run: every record reaches the windows in a poll
    // of its own, so each release gets a frame.
    for (int k : {DIK_ESCAPE, DIK_SPACE, DIK_RETURN}) {
      devices.ReleaseKey(k);
      Frame();
    }
    devices.Release(0);
    devices.Release(1);
    Settle();
    return result;
  }
  Script Click(int x, int y, int button = 0) {
    return Script{{2, [=, this] { devices.Move(x, y); }},
                  {5, [=, this] { devices.Press(button); }},
                  {8, [=, this] { devices.Release(button); }}};
  }
  Script KeyPress(int scanCode) { return Script{{2, [=, this] { devices.PressKey(scanCode); }}}; }
  // Where the box running now stands (read inside a run).
  Script Where(POINT& at) {
    return Script{{2, [&at] {
      auto* box = dynamic_cast<CDXMessageBox*>(GetTopDialog());
      at = box ? POINT{box->GetX(), box->GetY()} : POINT{-99, -99};
      if (box) box->EndDialog(6);
    }}};
  }
};

// A plain message has no button and closes on the first click or key with 6; an
// OK-and-Cancel one answers 6 for OK and 7 for Cancel or a right click. Centred
// on the top screen (800 by 600 here): the box at (250, 225), OK at (330, 327) and
// Cancel at (419, 327) of two.
TEST_F(GameMessageBox, ShowMessageAnswersScriptedClicksAndKeys) {
  struct Case {
    const char* what;
    int type;
    Script script;
    int result;
  };
  const Case cases[] = {
      {"a click anywhere", 0, Click(20, 20), 6},
      {"Esc", 0, KeyPress(DIK_ESCAPE), 6},
      {"OK", 4, Click(340, 333), 6},
      {"Cancel", 4, Click(430, 333), 7},
      {"right click", 4, Click(20, 20, 1), 7},
      {"a click beside the buttons", 4, Click(20, 20), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run([&] { return ShowMessage("question", c.type); }, c.script), c.result);
    EXPECT_EQ(GetTopDialog(), &screen) << "the box has left the stack";
  }
  ASSERT_EQ(ShownMessages().size(), std::size(cases));
  EXPECT_EQ(ShownMessages()[0].text, "question");
  EXPECT_EQ(ShownMessages()[0].style, 7) << "a plain message is a box without a button";
  EXPECT_EQ(ShownMessages()[2].style, 4);

  // Where the boxes stand: centred on the top screen, or at the given corner.
  POINT at{};
  Run([&] { return ShowMessage("where", 0); }, Where(at));
  EXPECT_EQ(at.x, 250);
  EXPECT_EQ(at.y, 225);
  Run([&] { return ShowMessageAt("where", 10, 20, 0); }, Where(at));
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.y, 20);
  Run([&] { return ShowMessageAt("where", -30, 40, 0); }, Where(at));
  EXPECT_EQ(at.x, 0) << "a negative coordinate counts as 0";
  EXPECT_EQ(at.y, 40);
  Run([&] { return ShowMessageAt("where", 600, 500, 0); }, Where(at));
  EXPECT_EQ(at.x, 250) << "partly off the screen: centred";
  EXPECT_EQ(at.y, 225);
  EXPECT_EQ(ShownMessages().back().x, 600);
}

// A window of the screen that acts on the release of a click, as a button does.
class ClickTarget : public C_BaseWnd {
 public:
  void OnLButtonUp(UINT*, POINT*) override {
    if (onClick) onClick();
  }
  std::function<void()> onClick;
};

// The loss of the other player as it comes in an online trade: the Ready click
// sends, and the main thread waits for the undelivered message while the player
// presses Enter and clicks; then the box with text 704 opens. It shows, its text
// read on the screen, and it stays until the player answers it.
TEST_F(GameMessageBox, TheLossShowsThoughThePlayerWentOnWhileTheGameWaited) {
  support::SetResString(704, "The other player is gone");
  ClickTarget ready;
  ready.SetSize(800, 600);
  ready.Show(TRUE);
  screen.AddChild(&ready, FALSE);
  int answer = 0, framesToAnswer = 0;
  bool shownBeforeAnswer = false;
  ready.onClick = [&] {
    // The keys and clicks the player gives while the send waits come from the
    // window system, not from the waiting thread.
    std::thread player([this] {
      devices.PressKey(DIK_RETURN);
      devices.ReleaseKey(DIK_RETURN);
      devices.Press(0);
      devices.Release(0);
    });
    player.join();
    const int start = driver.FramesRun();
    driver.SetBeforeFrame([&, start](int frame) {
      const int n = frame - start;
      if (n == 8)
        if (auto* box = dynamic_cast<CDXMessageBox*>(GetTopDialog()))
          shownBeforeAnswer = box->IsVisible() && ShowsText(box->GetText());
      if (n == 9) devices.PressKey(DIK_SPACE);
      if (n == 12) devices.ReleaseKey(DIK_SPACE);
      if (n == 40)
        if (auto* box = dynamic_cast<CDXMessageBox*>(GetTopDialog())) box->EndDialog(-1);
    });
    answer = ShowMessage(LoadResString(704), 0);
    framesToAnswer = driver.FramesRun() - start;
    driver.SetBeforeFrame(nullptr);
  };
  WidgetWorld::Click(400, 300);  // the fixture's Click is a script
  screen.RemoveChild(&ready);
  EXPECT_TRUE(shownBeforeAnswer) << "the box was on the screen, its text read, until the player answered";
  EXPECT_EQ(answer, 6);
  EXPECT_GT(framesToAnswer, 12) << "the key given once it showed answered it";
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "The other player is gone");
}

// A box whose picture does not load is not run: nothing is confirmed.
TEST_F(GameMessageBox, ABoxWithoutItsPictureIsNotRun) {
  folder.Write(kBackground, std::string("not a picture"));
  const int frames = driver.FramesRun();
  EXPECT_EQ(ShowMessage("lost", 4), 7);
  EXPECT_EQ(ShowMessage("lost", 0), 6);
  EXPECT_EQ(driver.FramesRun(), frames) << "no modal run";
  EXPECT_NE(RunLog().find("ShowMessage(lost)::CreateBox return false\r\n"), std::string::npos);
  EXPECT_EQ(ShownMessages().size(), 2u);
}

// The fight result: six value lines from the library's format texts (the second
// text of a line for a negative value, with its magnitude; 0 counts as not
// negative), placed in the box and moving with it; any click, or Esc, Enter, Space
// or keypad Enter pressed, ends it with 6.
TEST_F(GameMessageBox, TheFightResultShowsItsValueLines) {
  support::SetResStrings({{36, "Lv %d -> %d"}, {37, "+%d exp"}, {38, "+%d money"}, {39, "+%d hp"},
                          {40, "+%d card"},    {41, "won %d"},  {42, "-%d exp"},   {43, "-%d money"},
                          {44, "-%d hp"},      {45, "-%d card"}, {46, "lost %d"}});
  CZR5MessageBox box;
  ASSERT_TRUE(box.CreateWithSound("", CDXMessageBox::TYPE_ANYINPUT));
  box.SetValues(3, 4, 0, -50, 7, -2, 0);
  const char* expected[6] = {"Lv 3 -> 4", "won 0", "-50 exp", "+7 money", "-2 hp", "+0 card"};
  const POINT places[6] = {{0, 33}, {0, 63}, {58, 93}, {58, 123}, {163, 93}, {163, 123}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(box.GetValueText(i).GetText(), expected[i]) << i;
    EXPECT_EQ(box.GetValueText(i).GetX(), box.GetX() + places[i].x) << i;
    EXPECT_EQ(box.GetValueText(i).GetY(), box.GetY() + places[i].y) << i;
  }
  EXPECT_EQ(box.GetValueText(0).GetSize().cx, 300) << "the first two lines are as wide as the box";
  EXPECT_EQ(box.GetValueText(2).GetSize().cx, 96);
  box.SetText("ignored");
  EXPECT_EQ(box.GetText().GetText(), "");
  box.MoveBox(10, 20);
  EXPECT_EQ(box.GetValueText(5).GetX(), 173);
  EXPECT_EQ(box.GetValueText(5).GetY(), 143);

  EXPECT_EQ(Run([&] { return box.DoModal(); }, KeyPress(DIK_SPACE)), 6);
  CZR5MessageBox second;
  ASSERT_TRUE(second.CreateWithSound("", CDXMessageBox::TYPE_ANYINPUT));
  EXPECT_EQ(Run([&] { return second.DoModal(); }, Click(20, 20, 1)), 6);

  // Without the box's picture there are no value lines.
  folder.Write(kBackground, std::string("not a picture"));
  CZR5MessageBox bare;
  EXPECT_FALSE(bare.CreateWithSound("", CDXMessageBox::TYPE_ANYINPUT));
  bare.SetValues(1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(bare.GetValueText(0).GetText(), "");
}

// The box of a tool or card the player gets: its picture and "You got" text; with
// auto-close it ends itself after 3000 ms of frame time with 0, and earlier on a
// click with 6. An index outside the item table gives an empty box; an item of an
// unknown kind says so first.
TEST_F(GameMessageBox, TheToolAndCardBox) {
  support::SetResStrings({{320, "You got %s"}, {594, "You lost %s"}});
  for (int i = 0; i < 3; ++i) g_ZR5Data.m_apUint.push_back(fixtures::MakeUnit(i));
  g_ZR5Data.m_apUint[0]->m_nKind = 3;
  g_ZR5Data.m_apUint[0]->m_astrExtra[0] = "pic\\tool.bmp";
  g_ZR5Data.m_apUint[1]->m_nKind = 2;
  Plain("pic/tool.bmp", 40, 40, RGB(200, 0, 0));
  for (int i = 0; i < 2; ++i) g_ZR5Data.m_apCardInfor.push_back(fixtures::MakeCard(i));

  {
    CMessageDialog box;
    box.SetAutoClose(1);
    ASSERT_TRUE(box.CreateText("", 0));
    EXPECT_EQ(box.GetX(), 250) << "its centre at the screen's centre";
    EXPECT_EQ(box.GetY(), 225);
    const int start = driver.FramesRun();
    EXPECT_EQ(Run([&] { return box.ShowToolEffect(0, 0, 1); }, {}, 1000), 0);
    EXPECT_EQ(box.GetMessage().GetText(), "You got " + g_ZR5Data.m_apUint[0]->m_strName);
    ASSERT_NE(box.GetToolPicture(), nullptr);
    EXPECT_EQ(box.GetToolPicture()->GetX(), 280);
    EXPECT_EQ(box.GetToolPicture()->GetY(), 261);
    EXPECT_EQ(box.GetMessage().GetX(), 356);
    EXPECT_EQ(box.GetMessage().GetY(), 273);
    const int frames = driver.FramesRun() - start;
    EXPECT_GE(frames, 250) << "about 3000 ms of 10 ms frames";
    EXPECT_LE(frames, 320);
  }
  {
    CMessageDialog box;
    box.SetAutoClose(1);
    ASSERT_TRUE(box.CreateText("", 0));
    EXPECT_EQ(Run([&] { return box.ShowToolEffect(1, 0, 0); }, Click(20, 20)), 6);
    ASSERT_NE(box.GetCardPicture(), nullptr);
    EXPECT_EQ(box.GetMessage().GetText(), "You got " + g_ZR5Data.m_apCardInfor[1]->m_astrName[0]);
  }
  {
    CMessageDialog box;
    ASSERT_TRUE(box.CreateText("", 0));
    EXPECT_EQ(Run([&] { return box.ShowToolEffect(1, 0, 1); }, Click(20, 20)), 6);
    EXPECT_EQ(plat::MessageBoxLog(), std::vector<std::string>{"tool's type is unknown,type is 2"});
    EXPECT_EQ(box.GetToolPicture(), nullptr);
    EXPECT_EQ(box.GetMessage().GetText(), "");
  }
  for (int index : {-1, 3}) {
    CMessageDialog box;
    ASSERT_TRUE(box.CreateText("", 0));
    EXPECT_EQ(Run([&] { return box.ShowToolEffect(index, 0, 1); }, Click(20, 20)), 6);
    EXPECT_EQ(box.GetToolPicture(), nullptr);
    EXPECT_EQ(box.GetMessage().GetText(), "");
  }
}

// The self-closing box ends with 0 after two seconds; a left click does nothing.
TEST_F(GameMessageBox, TheSelfClosingBoxIgnoresClicks) {
  CShitBox box;
  ASSERT_TRUE(box.CreateBox(0, nullptr, 0, 0, "wait", CDXMessageBox::TYPE_ANYINPUT));
  const int start = driver.FramesRun();
  EXPECT_EQ(Run([&] { return box.DoModal(); }, Click(20, 20), 1000), 0);
  EXPECT_GT(box.m_nElapsed, 2000);
  EXPECT_GE(driver.FramesRun() - start, 190);
}

}  // namespace
