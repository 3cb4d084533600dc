#include "app/BackgroundLoader.h"

#include <chrono>
#include <system_error>

#include "battle/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXPlayer.h"
#include "engine/DXTGA.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"

CBackgroundLoader g_BackgroundLoader;

namespace {

constexpr DWORD kPollMs = 200;
constexpr int kPausePolls = 15;

}  // namespace

CBackgroundLoader::~CBackgroundLoader() { Stop(); }

BOOL CBackgroundLoader::Start() {
  ++m_nStarts;
  if (m_bRunning) return TRUE;
  {
    std::lock_guard<std::mutex> hold(m_WakeLock);
    m_bWakeCreated = true;
    m_bWakeSet = false;
  }
  WriteRunLogLine("Creat event successfully!");
  m_bExit = false;
  m_bRunning = true;
  try {
    m_Worker = std::thread([this] { WorkerMain(); });
  } catch (const std::system_error& e) {
    m_bRunning = false;
    WriteRunLogLine("Creat Thead failse!,Error code = " + std::to_string(e.code().value()));
    return FALSE;
  }
  WriteRunLogLine("Creat Thead successfully!");
  return TRUE;
}

int CBackgroundLoader::Append(C_BaseWnd* target, const std::string& file, CCardCalcData* card, int id, int flag) {
  auto r = std::make_unique<CLoadDataStruct>(CLoadDataStruct{target, file, card, id, flag});
  std::lock_guard<std::mutex> hold(m_QueueLock);
  m_aQueue.push_back(std::move(r));
  return 1;
}

int CBackgroundLoader::Add(C_BaseWnd* target, const std::string& file, int id, int flag) {
  return Append(target, file, nullptr, id, flag);
}

int CBackgroundLoader::AddUnlocked(C_BaseWnd* target, CCardCalcData* card, int id, int flag) {
  return Append(target, std::string(), card, id, flag);
}

int CBackgroundLoader::GetQueueSize() const {
  std::lock_guard<std::mutex> hold(m_QueueLock);
  return static_cast<int>(m_aQueue.size());
}

void CBackgroundLoader::Wake() {
  // Without a worker nothing would ever clear the busy flag: the waits return at once.
  std::lock_guard<std::mutex> hold(m_WakeLock);
  if (!m_bWakeCreated) return;
  // The flags first, under the queue lock under which the worker decides to go
  // idle: either it sees them (and the requests added before) and goes on, or it
  // went idle before and the event below brings it back; a wait in between finds
  // the loader busy.
  {
    std::lock_guard<std::mutex> queue(m_QueueLock);
    m_bStop = 0;
    m_bBusy = 1;
  }
  m_bWakeSet = true;
  m_WakeSignal.notify_one();
}

void CBackgroundLoader::WaitForWake() {
  std::unique_lock<std::mutex> hold(m_WakeLock);
  m_WakeSignal.wait(hold, [&] { return m_bWakeSet; });
  m_bWakeSet = false;
}

void CBackgroundLoader::WorkerMain() {
  // The windows loaded here are shown by the main thread, which alone writes the
  // dirty rectangle: their redraws wait for its next frame.
  DeferRedrawsOnThisThread(true);
  for (;;) {
    WaitForWake();
    if (m_bExit) break;
    {
      std::lock_guard<std::mutex> hold(m_QueueLock);
      m_bBusy = 1;
    }
    for (;;) {
      {
        // Going idle is decided in one step with the look at the queue, under the
        // lock that Add and Wake take: nothing can be added and woken in between.
        std::lock_guard<std::mutex> hold(m_QueueLock);
        if (m_aQueue.empty() || !m_bBusy) {
          m_bBusy = 0;
          break;
        }
        m_pCurrent = std::move(m_aQueue.front());
        m_aQueue.pop_front();
      }
      {
        std::lock_guard<std::mutex> work(m_WorkLock);
        LoadOne(*m_pCurrent);
      }
      {
        std::lock_guard<std::mutex> hold(m_QueueLock);
        m_pCurrent.reset();
        ++m_nDone;
        if (m_bStop) m_bBusy = 0;
      }
      m_Progress.notify_all();
    }
    m_Progress.notify_all();
    if (m_GoingIdleHook) m_GoingIdleHook();
  }
  m_bRunning = false;
}

// The load step of the target's window type; a window of another type, or of a
// type whose class it is not, is dropped.
void CBackgroundLoader::LoadOne(const CLoadDataStruct& r) {
  C_BaseWnd* w = r.m_pWnd;
  if (w == nullptr) return;
  const char* file = r.m_strFile.c_str();
  switch (w->GetType()) {
    case WNDTYPE_BITMAP:
      if (auto* bmp = dynamic_cast<C_DXBitmap*>(w)) bmp->LoadFile(file, FALSE);
      break;
    case WNDTYPE_BUTTON:
      if (auto* button = dynamic_cast<C_DXButton*>(w)) button->SetImage(file, FALSE);
      break;
    case WNDTYPE_DIALOG:
      w->Create(r.m_nID, nullptr, 0, 0);
      break;
    case WNDTYPE_PLAYER:
      if (auto* player = dynamic_cast<C_DXPlayer*>(w)) player->Load(file, r.m_nFlag > 0);
      break;
    case 8:  // the card picture's type (a scroll bar shares the number and is dropped)
      if (auto* card = dynamic_cast<CCardBitmap*>(w)) card->SetCard(r.m_pCard, 0);
      break;
    case WNDTYPE_IMAGELIST:
      if (auto* tga = dynamic_cast<C_DXTGA*>(w))
        tga->Load(file, r.m_nFlag > 0);
      else if (auto* flic = dynamic_cast<C_DXFlic*>(w))
        flic->Load(file, r.m_nFlag != 0);
      break;
    default:
      break;
  }
}

void CBackgroundLoader::WaitForProgress(DWORD ms) {
  std::unique_lock<std::mutex> hold(m_QueueLock);
  const unsigned done = m_nDone;
  m_Progress.wait_for(hold, std::chrono::milliseconds(ms), [&] { return m_nDone != done || !m_bBusy; });
}

void CBackgroundLoader::Pause() {
  if (!m_bBusy) return;
  m_bStop = 1;
  { std::lock_guard<std::mutex> hold(m_QueueLock); }
  for (int i = 0; i < kPausePolls && m_bBusy; ++i) {
    { std::lock_guard<std::mutex> work(m_WorkLock); }
    WaitForProgress(kPollMs);
  }
}

void CBackgroundLoader::WaitForWindow(C_BaseWnd* window) {
  if (window == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    bool queued = m_pCurrent && m_pCurrent->m_pWnd == window;
    for (const auto& r : m_aQueue) queued = queued || r->m_pWnd == window;
    if (!queued) return;
  }
  while (!window->m_bCreated.load(std::memory_order_acquire)) {
    {
      std::lock_guard<std::mutex> hold(m_QueueLock);
      if (!HasWorkLocked() || !m_bBusy) return;  // an idle worker will not load it
    }
    { std::lock_guard<std::mutex> work(m_WorkLock); }
    WaitForProgress(kPollMs);
  }
}

void CBackgroundLoader::Cancel(C_BaseWnd* window) {
  if (window == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    if (!HasWorkLocked()) return;
  }
  Pause();
  bool loading = false;
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    for (auto it = m_aQueue.begin(); it != m_aQueue.end(); ++it) {
      if ((*it)->m_pWnd == window) {
        m_aQueue.erase(it);
        break;
      }
    }
    loading = m_pCurrent && m_pCurrent->m_pWnd == window;
  }
  // The worker holds the work lock for the whole load: once it is had, the
  // window's load has ended and its owner may delete it.
  if (loading) std::lock_guard<std::mutex> work(m_WorkLock);
}

void CBackgroundLoader::Stop() {
  Pause();
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    std::lock_guard<std::mutex> work(m_WorkLock);
    m_aQueue.clear();
  }
  if (m_Worker.joinable()) {
    m_bExit = true;
    {
      std::lock_guard<std::mutex> hold(m_WakeLock);
      m_bWakeSet = true;
      m_bWakeCreated = false;
    }
    m_WakeSignal.notify_one();
    m_Worker.join();
  }
  m_bBusy = 0;
  m_bStop = 0;
}
