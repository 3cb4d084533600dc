// A scripted player for runs of the real program: steps run in order, each
// waiting until its condition holds and then acting (looking at the screen,
// clicking, pressing keys). Standing rules answer what may come at any time (a
// message box) before the next step is looked at. Mouse and key records go out
// one per frame, so that each reaches a poll of its own (but for a quick click's
// two). Installed as the headless presenter's pump hook, the script runs before
// every frame the program runs, modal runs included. When the steps are done, or
// one waited in vain, the player closes the window: the program leaves every
// modal run and ends.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/WinTypes.h"

class C_BaseWnd;

namespace plat {
class HeadlessInput;
}

namespace support {

class ScriptedPlayer {
 public:
  static constexpr int kMaxWait = 600;  // frames a step may wait

  void Then(std::string what, std::function<bool()> ready, std::function<void()> act = {});
  // A rule looked at before each step while no input is queued: when ready holds,
  // act runs (the steps wait meanwhile).
  void Whenever(std::function<bool()> ready, std::function<void()> act);
  // Frames a step may wait, and whether waiting in vain is a test failure (else
  // the player only closes the window and WaitedInVain tells).
  void SetPatience(int frames, bool failWhenOut) {
    m_nMaxWait = frames;
    m_bFailWhenOut = failWhenOut;
  }

  // Input, sent in frames of its own after what was queued before.
  void Move(POINT p);
  void Click(POINT p);
  // A click quicker than a frame: the press and the release reach one poll.
  void QuickClick(POINT p);
  void DoubleClick(POINT p);
  // The left button pressed at `from`, the mouse moved with it held to `to`, and
  // released there: a drag and drop.
  void Drag(POINT from, POINT to);
  void Key(int scanCode);
  // A key pressed (down) or released, in a frame of its own: held between the two.
  void Hold(int scanCode, bool down);
  // A click of the right button.
  void RightClick(POINT p);
  // A key as the desktop delivers it: the device's record, the window's key message
  // (its VK code) and, for Backspace, Tab, Enter and Escape, the character the
  // window system makes of it; pressed in one frame, released in the next.
  void TypeKey(int scanCode);
  // Text typed (UTF-8), in a frame of its own.
  void Type(std::string utf8);

  // Frames the screen on top has been on top.
  int TopAge() const { return m_nTopAge; }

  // Before a frame.
  void Run();
  bool Finished() const { return m_steps.empty() && m_input.empty(); }
  const std::string& LastStep() const { return m_strLast; }
  // The step that waited in vain; empty when none did.
  const std::string& WaitedInVain() const { return m_strStuck; }

  // For a test that runs its own frames and modal runs to their ends: before a
  // frame, the player runs while steps or input are left; once they are done it
  // leaves the window open.
  void RunWhileBusy() {
    if (!Finished()) Run();
  }
  // Pumps of quiet after each input record, for a program whose frame may pump
  // more than once: each record still reaches a poll of its own.
  void SetInputGap(int pumps) { m_nGap = pumps; }
  // The step waiting now; empty when none is.
  std::string Waiting() const { return m_steps.empty() ? std::string() : m_steps.front().what; }
  // The steps and input left are dropped: a script given up on.
  void Drop() {
    m_steps.clear();
    m_input.clear();
    m_nWaited = 0;
  }

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  struct Rule {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void Send(std::function<void(plat::HeadlessInput&)> record) {
    m_input.push_back(std::move(record));
    for (int i = 0; i < m_nGap; ++i) m_input.push_back([](plat::HeadlessInput&) {});
  }
  void Stop();

  std::deque<Step> m_steps;
  std::deque<Rule> m_rules;
  std::deque<std::function<void(plat::HeadlessInput&)>> m_input;
  int m_nWaited = 0, m_nTopAge = 0;
  int m_nMaxWait = kMaxWait;
  bool m_bFailWhenOut = true;
  int m_nGap = 0;
  C_BaseWnd* m_pLastTop = nullptr;
  std::string m_strLast, m_strStuck;
};

}  // namespace support
