// A headless world for the widget tests: the display on the headless presenter
// with the virtual clock, the real input object over injected devices, a game
// folder as the current folder for pictures and sounds, a screen on the stack that
// holds the widgets under test, and a window that records every notification.
//
// Input goes through the frame as the game's does: what is injected is read by the
// poll at the end of one frame and reaches the windows in the next, so each step
// below runs two frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "engine/BaseInput.h"
#include "engine/DXDialog.h"
#include "engine/DXScrollBar.h"
#include "engine/DXStaticText.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/FrameFileWriter.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ModalScript.h"
#include "support/RectEquality.h"
#include "support/ScreenReader.h"

namespace widgettest {

struct Note {
  UINT msg;
  WPARAM w;
  LPARAM l;
  bool operator==(const Note&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Note& n) {
  return o << "{" << n.msg << ", 0x" << std::hex << (unsigned long)n.w << std::dec << ", " << (long)n.l << "}";
}

// A notify window that records what reaches it; onNote runs after each record.
class Owner : public C_BaseWnd {
 public:
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    notes.push_back(Note{*pMsg, *pW, *pL});
    if (onNote) onNote(notes.back());
    return 1;
  }
  // The notes of one message, taken out of the record.
  std::vector<Note> Take(UINT msg) {
    std::vector<Note> out, rest;
    for (const Note& n : notes) (n.msg == msg ? out : rest).push_back(n);
    notes = rest;
    return out;
  }
  std::vector<Note> notes;
  std::function<void(const Note&)> onNote;
};

// A screen that paints the dirty part of the back buffer one colour, then its
// children over it.
class Screen : public C_DXDialog {
 public:
  static constexpr std::uint16_t kBack = 0x0841;
  int Draw() override {
    plat::Fill(*g_lpDD->GetBackBuffer(), &g_rcDirty, kBack);
    return C_DXDialog::Draw();
  }
};

class WidgetWorld : public ::testing::Test {
 protected:
  WidgetWorld() {
    g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE);
    input.Create(TRUE, TRUE);
    g_pInput = &input;
    screen.SetSize(800, 600);
    g_DialogList.Push(&screen, FALSE);
  }
  ~WidgetWorld() override {
    g_DialogList.m_List.clear();
    g_pInput = nullptr;
  }

  void Frame(DWORD ms = 10) { driver.RunFrame(ms); }
  void Frames(int n, DWORD ms = 10) {
    for (int i = 0; i < n; ++i) Frame(ms);
  }
  // The poll that reads what was injected, then the frame that dispatches it.
  void Settle(DWORD ms = 10) {
    Frame(ms);
    Frame(ms);
  }
  void MoveTo(int x, int y) {
    devices.Move(x, y);
    Settle();
  }
  // The mouse comes there first, as a hand brings it, then the button goes down.
  void Press(int x, int y) {
    MoveTo(x, y);
    devices.Press();
    Settle();
  }
  void Release(int x, int y) {
    devices.Move(x, y);
    devices.Release();
    Settle();
  }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  void DoubleClick(int x, int y) {
    Click(x, y);
    Click(x, y);
    Frame();  // the double click reaches the windows one frame late
  }
  // Runs a dialog modally with the script's steps at frames counted from the start
  // of the run (see support::RunModal).
  int RunModal(C_DXDialog& dlg, const std::map<int, std::function<void()>>& script, int limit, int unended = -1) {
    return support::RunModal(driver, dlg, script, limit, unended);
  }
  void Key(int scanCode) {
    devices.PressKey(scanCode);
    Settle();
    devices.ReleaseKey(scanCode);
    Settle();
  }

  // A picture file of four horizontal bands of the given colours, h4 pixels each.
  std::string StripPicture(const std::string& name, int width, int h4, const std::vector<COLORREF>& bands) {
    std::vector<COLORREF> pixels;
    for (COLORREF c : bands) pixels.insert(pixels.end(), (std::size_t)width * h4, c);
    folder.Write(name, fixtures::BmpDirect(width, h4 * (int)bands.size(), 24, pixels));
    return name;
  }
  std::string Plain(const std::string& name, int width, int height, COLORREF colour) {
    return StripPicture(name, width, height, {colour});
  }
  // A single-piece bar with 12-pixel arrows and thumb, its length counted with the
  // arrows; a bar without a notify window is fed by the list that takes it.
  C_DXScrollBar* NewBar(int x, int y, int length, BOOL bHorizontal, C_BaseWnd* notify = nullptr) {
    if (!folder.Exists("pic/arrow.bmp")) {
      StripPicture("pic/arrow.bmp", 12, 12, {0xA0A0A0, 0xB0B0B0, 0xC0C0C0, 0x404040});
      Plain("pic/thumb.bmp", 12, 12, 0xE0E0E0);
    }
    auto* bar = new C_DXScrollBar;
    ScrollBarInfo info;
    info.pNotifyWnd = notify;
    info.x = x;
    info.y = y;
    info.bHorizontal = bHorizontal;
    info.bSinglePiece = TRUE;
    info.nLength = length;
    info.bLengthWithArrows = TRUE;
    info.pszPrevImage = info.pszNextImage = "pic\\arrow.bmp";
    info.pszThumbImage = "pic\\thumb.bmp";
    EXPECT_TRUE(bar->CreateEx(info));
    return bar;
  }
  std::uint16_t Pixel(int x, int y) { return driver.BackBuffer().Row(y)[x]; }
  // The label's text reads on the screen the player was last shown.
  bool ShowsText(C_DXStaticText& label) { return support::LabelTextPresented(label, *driver.CapturePrimary()); }
  std::string RunLog() { return folder.Read("RunLog.txt"); }

  pkgtest::GameFolder folder;
  support::HeadlessDriver driver;
  support::InputDriver devices;
  C_BaseInput input;
  Screen screen;
  Owner owner;
};

}  // namespace widgettest

// Rectangles compare and print in the test messages.
