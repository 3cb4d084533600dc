/*
 * Stands in for a window: what would reach a screen is logged as rectangles, and window events
 * come from a queue that a script fills. Display appends to the logs under the presenter's lock,
 * and the readers copy them out under the same lock. PumpEvents joins the parts: it runs the hook,
 * handles a requested raise, empties the event queue and shows what is pending.
 */
#include "platform/headless/HeadlessPresenter.h"

#include "platform/Bmp.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace plat {

void HeadlessPresenter::Raise() {
  ++m_nRaises;
  OutputDebugStringA("The window was brought to the front.\n");
}

bool HeadlessPresenter::Restore() {
  // A failed restore leaves the surface marked lost, so the caller can try again.
  if (m_failRestore) return false;
  m_lost = false;
  return true;
}

std::vector<RECT> HeadlessPresenter::ShownRects() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return {m_shown.begin(), m_shown.end()};
}

std::vector<RECT> HeadlessPresenter::ChangedRects() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return {m_changed.begin(), m_changed.end()};
}

void HeadlessPresenter::ClearShownRects() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_shown.clear();
  m_changed.clear();
}

namespace {

void Keep(std::deque<RECT>& kept, const RECT& rc) {
  kept.push_back(rc);
  // The oldest rectangle goes first: the 4097th pushes out the first.
  if (kept.size() > HeadlessPresenter::kKeptRects) kept.pop_front();
}

}  // namespace

// Called with the presenter's lock held.
void HeadlessPresenter::Display(const Surface&, const RECT& presented, const RECT& changed) {
  Keep(m_shown, presented);
  // A show that changed no pixels is logged as shown but not as changed, so the two lists can
  // differ in length and their indices do not correspond.
  if (!IsRectEmpty(&changed)) Keep(m_changed, changed);
}

bool HeadlessPresenter::SaveFrame(const std::string& gamePath) const {
  auto frame = Capture();
  if (!frame) return false;
  const std::vector<std::uint8_t> bytes = EncodeBmp16(*frame);
  return WriteFileAtomic(gamePath, bytes);
}

WindowEvents HeadlessPresenter::PumpEvents() {
  // Runs before the queue is read, so events the hook queues are part of this pump's answer.
  if (m_pumpHook) m_pumpHook();
  RaiseIfRequested();
  const WindowEvents ev = m_queued;
  m_queued = WindowEvents{};
  ShowPending();
  return ev;
}

void HeadlessPresenter::QueueWindowEvents(const WindowEvents& ev) {
  // Flags add up until the next pump; the same event queued twice is reported once.
  m_queued.closed |= ev.closed;
  m_queued.focusGained |= ev.focusGained;
  m_queued.focusLost |= ev.focusLost;
}

std::unique_ptr<Presenter> MakeHeadlessPresenter(PixelFormat format) {
  return std::make_unique<HeadlessPresenter>(format);
}

}  // namespace plat
