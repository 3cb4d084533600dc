/*
 * Plays a script against the headless program, one thing per frame. Run sends the oldest queued
 * input record; with none queued it lets the first ready rule act, and failing that it tries the
 * front step. The input methods only queue records through Send, so a step's act returns before
 * its clicks are delivered, and the next step's condition is not looked at until they have all
 * gone out.
 */
#include "support/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/Sync.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/TextTyping.h"

namespace support {

void ScriptedPlayer::Then(std::string what, std::function<bool()> ready, std::function<void()> act) {
  m_steps.push_back({std::move(what), std::move(ready), std::move(act)});
}

void ScriptedPlayer::Whenever(std::function<bool()> ready, std::function<void()> act) {
  m_rules.push_back({std::move(ready), std::move(act)});
}

void ScriptedPlayer::Move(POINT p) { Send([p](plat::HeadlessInput& in) { in.MoveCursor(p.x, p.y); }); }

void ScriptedPlayer::Click(POINT p) {
  Move(p);
  Send([](plat::HeadlessInput& in) { in.Button(0, true); });
  Send([](plat::HeadlessInput& in) { in.Button(0, false); });
}

void ScriptedPlayer::QuickClick(POINT p) {
  Move(p);
  Send([](plat::HeadlessInput& in) {
    in.Button(0, true);
    in.Button(0, false);
  });
}

// Five records in all: move, down, up, down, up. Without an input gap the two presses are two
// frames apart; a gap of 1 makes it four.
void ScriptedPlayer::DoubleClick(POINT p) {
  Click(p);
  Send([](plat::HeadlessInput& in) { in.Button(0, true); });
  Send([](plat::HeadlessInput& in) { in.Button(0, false); });
}

void ScriptedPlayer::Drag(POINT from, POINT to) {
  Move(from);
  Send([](plat::HeadlessInput& in) { in.Button(0, true); });
  Move(to);
  Send([](plat::HeadlessInput& in) { in.Button(0, false); });
}

void ScriptedPlayer::Key(int scanCode) {
  Send([scanCode](plat::HeadlessInput& in) { in.Key(scanCode, true); });
  Send([scanCode](plat::HeadlessInput& in) { in.Key(scanCode, false); });
}

void ScriptedPlayer::Hold(int scanCode, bool down) {
  Send([scanCode, down](plat::HeadlessInput& in) { in.Key(scanCode, down); });
}

void ScriptedPlayer::RightClick(POINT p) {
  Move(p);
  Send([](plat::HeadlessInput& in) { in.Button(1, true); });
  Send([](plat::HeadlessInput& in) { in.Button(1, false); });
}

void ScriptedPlayer::TypeKey(int scanCode) {
  const int vk = plat::ScanCodeToVk(scanCode);
  char typed = 0;
  switch (scanCode) {
    case DIK_BACK: typed = 8; break;
    case DIK_TAB: typed = 9; break;
    case DIK_RETURN: case DIK_NUMPADENTER: typed = 13; break;
    case DIK_ESCAPE: typed = 27; break;
    default: break;
  }
  Send([scanCode, vk, typed](plat::HeadlessInput& in) {
    // The view points at the record's own copy of the character, which lives as long as the record
    // runs; 0 means the key makes none.
    if (typed) TypeText(std::string_view(&typed, 1));
    in.Key(scanCode, true);
    plat::MainThreadQueue().Post(nullptr, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
  });
  Send([scanCode, vk](plat::HeadlessInput& in) {
    in.Key(scanCode, false);
    plat::MainThreadQueue().Post(nullptr, WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u));
  });
}

void ScriptedPlayer::Type(std::string utf8) {
  Send([text = std::move(utf8)](plat::HeadlessInput&) { TypeText(text); });
}

void ScriptedPlayer::Run() {
  C_BaseWnd* top = g_DialogList.GetTop();
  m_nTopAge = top == m_pLastTop ? m_nTopAge + 1 : 0;
  m_pLastTop = top;
  if (!m_input.empty()) {
    // The record is dropped even when the backend is not a headless one, so the queue drains
    // either way.
    if (auto* in = dynamic_cast<plat::HeadlessInput*>(plat::GetInputBackend())) m_input.front()(*in);
    m_input.pop_front();
    return;
  }
  // Rules are tried in the order they were added, and one that stays ready keeps the steps from
  // being reached.
  for (Rule& rule : m_rules)
    if (rule.ready()) {
      rule.act();
      return;
    }
  if (m_steps.empty()) return Stop();
  Step& step = m_steps.front();
  if (!step.ready()) {
    // Only frames that get this far count, not those spent on input or rules. With a limit of 600,
    // the 601st unready frame gives up.
    if (++m_nWaited > m_nMaxWait) {
      if (m_bFailWhenOut) ADD_FAILURE() << "the player waited in vain: " << step.what;
      m_strStuck = step.what;
      m_steps.clear();
      Stop();
    }
    return;
  }
  m_nWaited = 0;
  m_strLast = step.what;
  // The action is moved out first because pop_front destroys the step it belongs to; it can then
  // add or drop steps itself.
  const std::function<void()> act = std::move(step.act);
  m_steps.pop_front();
  if (act) act();
}

void ScriptedPlayer::Stop() {
  if (auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD ? g_lpDD->GetPresenter() : nullptr))
    screen->QueueWindowEvents({.closed = true});
}

}  // namespace support
