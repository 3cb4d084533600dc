// The headless presenter: the screen is a memory surface that the tests read.
// It records which rectangles were shown, can list made-up display modes, can
// pretend that the screen surface was lost, saves a frame as a BMP, and hands
// out window events that a script queued (main thread), calling a hook at each
// pump as the window system would deliver its messages then.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Presenter.h"

namespace plat {

class HeadlessPresenter : public Presenter {
 public:
  explicit HeadlessPresenter(PixelFormat format = PixelFormat::Rgb565()) : m_format(format) {}

  PixelFormat Format() const override { return m_format; }
  bool IsLost() const override { return m_lost; }
  bool Restore() override;
  std::vector<DisplayMode> ListModes() const override { return m_modes; }
  WindowEvents PumpEvents() override;

  void SetModes(std::vector<DisplayMode> modes) { m_modes = std::move(modes); }
  // The screen surface is lost until restored; with failRestore the restore fails too.
  void SetLost(bool lost, bool failRestore = false) {
    m_lost = lost;
    m_failRestore = failRestore;
  }
  // The last rectangles shown (kKeptRects at most, so that a long run does not grow),
  // one per present on the main thread or pending show.
  static constexpr std::size_t kKeptRects = 4096;
  std::vector<RECT> ShownRects() const;
  // The parts of them whose pixels changed (what a screen would upload), one per
  // show that changed anything; as many kept.
  std::vector<RECT> ChangedRects() const;
  // Forgets both.
  void ClearShownRects();
  bool SaveFrame(const std::string& gamePath) const;
  // Reported (with what the hook adds) by the next pump.
  void QueueWindowEvents(const WindowEvents& ev);
  void SetPumpHook(std::function<void()> hook) { m_pumpHook = std::move(hook); }
  // What the program asked of its window: raises, and the last icon's size.
  // Counted, and told to the debug output (a run without a window shows it there).
  void Raise() override;
  int RaiseCount() const { return m_nRaises; }
  void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) override {
    m_iconWidth = width;
    m_iconHeight = height;
  }
  int IconWidth() const { return m_iconWidth; }
  int IconHeight() const { return m_iconHeight; }
  void SetTitle(const std::string& utf8) override { m_title = utf8; }
  const std::string& Title() const { return m_title; }

 protected:
  void Display(const Surface& primary, const RECT& presented, const RECT& changed) override;

 private:
  PixelFormat m_format;
  std::vector<DisplayMode> m_modes;
  std::deque<RECT> m_shown;    // guarded by the presenter's lock
  std::deque<RECT> m_changed;  // guarded by the presenter's lock
  std::atomic<bool> m_lost{false};
  std::atomic<bool> m_failRestore{false};
  WindowEvents m_queued;
  std::function<void()> m_pumpHook;
  int m_nRaises = 0;
  int m_iconWidth = 0, m_iconHeight = 0;
  std::string m_title;
};

}  // namespace plat
