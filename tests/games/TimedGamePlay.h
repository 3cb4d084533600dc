// A play of one timed game as the game square runs it: constructed on the stack,
// created with (0, the square's screen, 0, 0), and only when that succeeds the
// music started and the modal run; then destroyed. The intro is passed with Enter,
// every end screen is closed with two clicks 2.6 seconds apart (its changes apply),
// and the play's own script runs as steps before the frames in which the game is
// on top; when they are done, Escape ends the play.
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

template <class Game>
class GamePlay : public TimedWorld {
 protected:
  // One step of a play's script: called before each frame while the game is on
  // top, until it answers true; then the next, at once.
  using PlayStep = std::function<bool(Game& game)>;

  // Returns whether Create succeeded; with `run` false only Create runs. `each`
  // runs before every frame in which the game is on top, before the steps; `after`
  // sees the game after its modal run.
  bool Play(std::vector<PlayStep> steps, const char* music, bool run = true,
            std::function<void(Game&)> after = nullptr) {
    std::size_t next = 0;
    int escape = -1;
    m_aEnds.clear();
    m_nGameFrames = 0;
    m_nModalCode = -1;
    Game game;
    Script([&](C_BaseWnd* top, int age) {
      if (As<CGamePrev>(top)) {
        m_nWorkMs = 200;
        KeyStep(age, 3, kKeyEnter);
        return;
      }
      if (auto* end = As<CEndGame>(top)) {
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
      if (escape >= 0) KeyStep(age, escape + 1, kKeyEscape);
      if (m_nGameFrames > 20000) game.EndDialog(-7);
    });
    const bool created = game.Create(0, &screen, 0, 0) != 0;
    if (created && run) {
      g_BGWavePlayer.Play(music, 1, nullptr, 1);
      m_nModalCode = game.DoModal();
      if (after) after(game);
    }
    Script(nullptr);
    devices.ReleaseKey(kKeyEscape);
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

  int m_nGameFrameMs = 60;  // a step in every frame
  std::function<void(Game&)> m_Each;
  int m_nGameFrames = 0;
  int m_nModalCode = -1;  // what the game's modal run returned
  std::vector<EndSeen> m_aEnds;
  int m_nLastEndStep = 0, m_nEndAge = 0;
  bool m_bCompleted = false;
};

}  // namespace timedtest
