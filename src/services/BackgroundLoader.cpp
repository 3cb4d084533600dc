#include "services/BackgroundLoader.h"

#include <chrono>
#include <system_error>

#include "services/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXPlayer.h"
#include "engine/DXTGA.h"
#include "engine/DirtyRect.h"
#include "engine/FlicData.h"
#include "engine/RunLog.h"
#include "engine/TgaData.h"

CBackgroundLoader g_BackgroundLoader;

namespace {

constexpr DWORD kPollMs = 200;
constexpr int kPausePolls = 15;

// How a window is loaded, by its type; a window of another type, or of a type
// whose class it is not, is dropped.
LoadStep LoaderStepFor(C_BaseWnd* w) {
  if (w == nullptr) return LoadStep::kNone;
  switch (w->GetType()) {
    case WNDTYPE_BITMAP:
      return dynamic_cast<C_DXBitmap*>(w) ? LoadStep::kBitmap : LoadStep::kNone;
    case WNDTYPE_BUTTON:
      return dynamic_cast<C_DXButton*>(w) ? LoadStep::kButton : LoadStep::kNone;
    case WNDTYPE_DIALOG:
      return LoadStep::kDialog;
    case WNDTYPE_PLAYER:
      return dynamic_cast<C_DXPlayer*>(w) ? LoadStep::kPlayer : LoadStep::kNone;
    case 8:  // the card picture's type (a scroll bar shares the number and is dropped)
      return dynamic_cast<CCardBitmap*>(w) ? LoadStep::kCardPicture : LoadStep::kNone;
    case WNDTYPE_IMAGELIST:
      if (dynamic_cast<C_DXTGA*>(w)) return LoadStep::kTga;
      return dynamic_cast<C_DXFlic*>(w) ? LoadStep::kFlic : LoadStep::kNone;
    default:
      return LoadStep::kNone;
  }
}

}  // namespace

CLoadedData::CLoadedData() = default;
CLoadedData::~CLoadedData() = default;

CBackgroundLoader::CBackgroundLoader() = default;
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
  auto r = std::make_unique<CLoadDataStruct>(CLoadDataStruct{target, file, card, id, flag, LoaderStepFor(target)});
  // The card's picture is named here, on the main thread, which alone changes cards.
  if (r->m_eStep == LoadStep::kCardPicture && card) r->m_strFile = card->GetPicture();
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
      std::unique_ptr<CLoadedData> loaded;
      {
        std::lock_guard<std::mutex> work(m_WorkLock);
        loaded = LoadOne(*m_pCurrent);
      }
      {
        std::lock_guard<std::mutex> hold(m_QueueLock);
        if (loaded) {
          loaded->m_pRequest = std::move(m_pCurrent);
          m_aLoaded.push_back(std::move(loaded));
        }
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

// The load step decided when the request was added. Animations and card pictures
// are read into the result, which the main thread shows; the other windows are
// loaded in place.
std::unique_ptr<CLoadedData> CBackgroundLoader::LoadOne(const CLoadDataStruct& r) {
  C_BaseWnd* w = r.m_pWnd;
  const char* file = r.m_strFile.c_str();
  std::unique_ptr<CLoadedData> loaded;
  switch (r.m_eStep) {
    case LoadStep::kBitmap:
      static_cast<C_DXBitmap*>(w)->LoadFile(file, FALSE);
      return nullptr;
    case LoadStep::kButton:
      static_cast<C_DXButton*>(w)->SetImage(file, FALSE);
      return nullptr;
    case LoadStep::kDialog:
      w->Create(r.m_nID, nullptr, 0, 0);
      return nullptr;
    case LoadStep::kPlayer:
      static_cast<C_DXPlayer*>(w)->Load(file, r.m_nFlag > 0);
      return nullptr;
    case LoadStep::kCardPicture:
      loaded = std::make_unique<CLoadedData>();
      if (r.m_pCard) loaded->m_pCardPicture = CCardBitmap::ReadPicture(r.m_strFile);
      return loaded;
    case LoadStep::kTga:
      loaded = std::make_unique<CLoadedData>();
      loaded->m_pTga = C_DXTGA::ReadFrames(file, r.m_nFlag > 0);
      return loaded;
    case LoadStep::kFlic:
      loaded = std::make_unique<CLoadedData>();
      loaded->m_pFlic = C_DXFlic::ReadFrames(file, r.m_nFlag != 0);
      return loaded;
    case LoadStep::kNone:
      break;
  }
  return nullptr;
}

// The rest of the window's load, on the main thread, with what the worker read.
void CBackgroundLoader::ShowLoaded(CLoadedData& d) {
  const CLoadDataStruct& r = *d.m_pRequest;
  const char* file = r.m_strFile.c_str();
  switch (r.m_eStep) {
    case LoadStep::kCardPicture:
      static_cast<CCardBitmap*>(r.m_pWnd)->SetCard(r.m_pCard, 0, r.m_strFile, std::move(d.m_pCardPicture));
      break;
    case LoadStep::kTga:
      static_cast<C_DXTGA*>(r.m_pWnd)->TakeFrames(file, r.m_nFlag > 0, std::move(d.m_pTga));
      break;
    case LoadStep::kFlic:
      static_cast<C_DXFlic*>(r.m_pWnd)->TakeFrames(file, r.m_nFlag != 0, std::move(d.m_pFlic));
      break;
    default:
      break;
  }
}

void CBackgroundLoader::DeliverLoaded() {
  std::deque<std::unique_ptr<CLoadedData>> loaded;
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    loaded.swap(m_aLoaded);
  }
  for (auto& d : loaded) ShowLoaded(*d);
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
  bool queued = false;
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    queued = m_pCurrent && m_pCurrent->m_pWnd == window;
    for (const auto& r : m_aQueue) queued = queued || r->m_pWnd == window;
    for (const auto& d : m_aLoaded) queued = queued || d->m_pRequest->m_pWnd == window;
  }
  if (!queued) {
    // Loaded already, or never asked for: what the worker read meanwhile (before
    // the window, if it made it) is shown all the same.
    DeliverLoaded();
    return;
  }
  for (;;) {
    bool working = false;
    {
      std::lock_guard<std::mutex> hold(m_QueueLock);
      working = HasWorkLocked() && m_bBusy;
    }
    // Whatever was read before the look at the worker is shown now; once the
    // window is there, so is whatever the worker read before it.
    DeliverLoaded();
    if (window->m_bCreated.load(std::memory_order_acquire)) {
      DeliverLoaded();
      return;
    }
    if (!working) return;  // an idle worker will not load it
    { std::lock_guard<std::mutex> work(m_WorkLock); }
    WaitForProgress(kPollMs);
  }
}

void CBackgroundLoader::Cancel(C_BaseWnd* window) {
  if (window == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    if (!HasWorkLocked() && m_aLoaded.empty()) return;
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
  // window's load has ended; once what was read is shown, its owner may delete it.
  if (loading) std::lock_guard<std::mutex> work(m_WorkLock);
  DeliverLoaded();
}

void CBackgroundLoader::Stop() {
  Pause();
  {
    std::lock_guard<std::mutex> hold(m_QueueLock);
    std::lock_guard<std::mutex> work(m_WorkLock);
    m_aQueue.clear();
    m_aLoaded.clear();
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
