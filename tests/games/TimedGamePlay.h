// A play of one timed game as the game square runs it: constructed on the stack,
// created with (0, the square's screen, 0, 0), and only when that succeeds the
// music started and the modal run; then destroyed. The intro (a window of class
// `Intro`) is passed with Enter, every end screen (of class `End`) is closed with
// two clicks 2.6 seconds apart (its changes apply), and the play's own script runs
// as steps before the frames in which the game is on top; when they are done,
// Escape ends the play. The games differ in their intro's pace, how long Escape is
// held and which keys a play may leave down: members a fixture sets.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "TimedGameWorld.h"
#include "engine/DXBGWavePlayer.h"
#include "data/PlayerCommand.h"
#include "games/timed/EndGame.h"
#include "games/timed/GamePrev.h"

namespace timedtest {

// What an end screen showed: its result animation (empty for none) and its
// changes as (type, amount), in order.
struct EndSeen {
  std::string animation;
  std::vector<std::pair<int, int>> changes;
};

template <class Game, class Intro = CGamePrev, class End = CEndGame>
class GamePlay : public TimedWorld {
 protected:
  // One step of a play's script: called before each frame while the game is on
  // top, until it answers true; then the next, at once.
  using PlayStep = std::function<bool(Game& game)>;

  // Returns whether Create succeeded; with `run` false only Create runs; with no
  // `music` none is started. `m_Each` runs before every frame in which the game is
  // on top, before the steps; `after` sees the game after its modal run.
  bool Play(std::vector<PlayStep> steps, const char* music, bool run = true,
            std::function<void(Game&)> after = nullptr) {
    std::size_t next = 0;
    int escape = -1;
    m_aEnds.clear();
    m_nGameFrames = 0;
    m_nModalCode = -1;
    Game game;
    Script([&](C_BaseWnd* top, int age) {
      if (As<Intro>(top)) {
        m_nWorkMs = m_nIntroFrameMs;
        KeyStep(age, m_nIntroEnterAt, kKeyEnter);
        return;
      }
      if (auto* end = As<End>(top)) {
        if (end->GetStep() == 1 && m_nLastEndStep != 1) {
          const C_DXFlic* animation = end->GetResultAnimation();
          EndSeen seen;
          if (animation) seen.animation = animation->GetFileName();
          for (const CChange_Paramater* change : end->GetChanges())
            seen.changes.emplace_back(change->m_nType, change->m_nValue);
          m_aEnds.push_back(std::move(seen));
          m_nEndAge = 0;
        }
        m_nLastEndStep = end->GetStep();
        m_nWorkMs = 200;
        ClickStep(m_nEndAge, 5);
        ClickStep(m_nEndAge, 18);
        ++m_nEndAge;
        return;
      }
      m_nLastEndStep = 0;
      if (top != &game) return;
      m_nWorkMs = m_nGameFrameMs;
      ++m_nGameFrames;
      if (m_Each) m_Each(game);
      while (next < steps.size() && steps[next](game)) ++next;
      if (next == steps.size() && escape < 0) escape = age;
      if (escape >= 0) KeyStep(age, escape + 1, kKeyEscape, m_nEscapeHeld);
      if (m_nGameFrames > m_nFrameLimit) game.EndDialog(-7);
    });
    const bool created = game.Create(0, &screen, 0, 0) != 0;
    if (created && run) {
      if (music) g_BGWavePlayer.Play(music, 1, nullptr, 1);
      m_nModalCode = game.DoModal();
      if (after) after(game);
    }
    Script(nullptr);
    for (int key : m_aKeysAfter) devices.ReleaseKey(key);
    Settle();
    m_nWorkMs = 0;
    m_bCompleted = next == steps.size();
    return created;
  }

  void ClickStep(int age, int at) {
    if (age == at - 2) devices.Move(400, 300);
    if (age == at) devices.Press();
    if (age == at + 2) devices.Release();
  }
  void KeyStep(int age, int at, int key, int held = 2) {
    if (age == at) devices.PressKey(key);
    if (age == at + held) devices.ReleaseKey(key);
  }

  static PlayStep Do(std::function<void(Game&)> f) {
    return [f](Game& game) {
      f(game);
      return true;
    };
  }
  static PlayStep Until(std::function<bool(Game&)> f) { return f; }
  static PlayStep Frames(int n) {
    auto left = std::make_shared<int>(n);
    return [left](Game&) { return --*left <= 0; };
  }
  // Runs the play to its own end (a step that never finishes).
  static PlayStep ToTheEnd() {
    return [](Game&) { return false; };
  }

  // Escape held this many frames stays down until the play is over.
  static constexpr int kHeldToTheEnd = 1 << 24;

  int m_nGameFrameMs = 60;  // a step in every frame
  int m_nIntroFrameMs = 200, m_nIntroEnterAt = 3;
  int m_nEscapeHeld = 2;  // frames
  int m_nFrameLimit = 20000;  // a play that runs away is ended with -7
  std::vector<int> m_aKeysAfter = {kKeyEscape};  // released when the play is over
  std::function<void(Game&)> m_Each;
  int m_nGameFrames = 0;
  int m_nModalCode = -1;  // what the game's modal run returned
  std::vector<EndSeen> m_aEnds;
  int m_nLastEndStep = 0, m_nEndAge = 0;
  bool m_bCompleted = false;
};

}  // namespace timedtest
