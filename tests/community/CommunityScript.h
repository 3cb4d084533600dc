// The script of a headless run of the community panel: steps taken in order before
// frames (those of modal runs too), each when its condition holds.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <utility>

class CommunityScript {
 public:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void When(std::string what, std::function<bool()> ready, std::function<void()> act = {}) {
    m_Steps.push_back(Step{std::move(what), std::move(ready), std::move(act)});
  }
  void Do(std::string what, std::function<void()> act) { When(std::move(what), [] { return true; }, std::move(act)); }
  // A condition on what the network brings: a little real time passes while it fails.
  static std::function<bool()> Net(std::function<bool()> cond) {
    return [cond] {
      if (cond()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return false;
    };
  }

 protected:
  std::deque<Step> m_Steps;
};
