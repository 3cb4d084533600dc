// The background loader g_BackgroundLoader: screens that show many pictures queue
// load requests for their picture windows, wake the worker thread and go on; the
// worker loads one request at a time, in queue order, by the target window's type.
// A screen waits for a window before it first needs its picture and withdraws
// what it no longer needs when it closes; the main thread pauses the worker before
// heavy loading of its own. Started with the game tables, stopped at shut-down.
//
// Two locks: the queue lock guards the queue (and the request in flight), the work
// lock is held by the worker, and only by it, while it loads one request; Stop,
// the only holder of both, takes the queue lock first. The busy flag changes only
// under the queue lock, so that a request added and woken just as the worker goes
// idle is still served before a wait for it returns; Wake holds the wake-up lock
// while it takes the queue lock. The waits poll every 200 ms of real time and also
// wake as soon as the worker finishes a request or goes idle.
//
// Animations and card pictures are read on the worker into memory of its own and
// shown by the main thread (DeliverLoaded, at each frame and whenever the main
// thread waits for or withdraws a window): the worker never touches those windows,
// which the main thread moves, plays and pauses while they load. Pictures, buttons,
// dialogs and players are still loaded into the window by the worker; their
// owners touch them only once the loaded flag shows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <thread>
#include "platform/WinTypes.h"

class C_BaseWnd;
class C_DXBitmap;
class CCardCalcData;
class CFlicData;
class CTgaData;

// How the worker loads a window, decided by its type when the request is added.
enum class LoadStep { kNone, kBitmap, kButton, kDialog, kPlayer, kCardPicture, kTga, kFlic };

// One request.
struct CLoadDataStruct {
  C_BaseWnd* m_pWnd = nullptr;       // the window to load
  std::string m_strFile;             // for a card picture, the card's picture when it was added
  CCardCalcData* m_pCard = nullptr;  // the card a card picture shows
  int m_nID = 0;                     // the id a dialog is created with
  int m_nFlag = 0;                   // the load option of the window's type
  LoadStep m_eStep = LoadStep::kNone;
};

// What the worker read for one request, for the main thread to show.
struct CLoadedData {
  CLoadedData();
  ~CLoadedData();
  std::unique_ptr<CLoadDataStruct> m_pRequest;
  std::unique_ptr<C_DXBitmap> m_pCardPicture;
  std::unique_ptr<CTgaData> m_pTga;
  std::unique_ptr<CFlicData> m_pFlic;
};

class CBackgroundLoader {
 public:
  CBackgroundLoader();
  // Ends and joins a worker that was never stopped.
  ~CBackgroundLoader();
  CBackgroundLoader(const CBackgroundLoader&) = delete;
  CBackgroundLoader& operator=(const CBackgroundLoader&) = delete;

  // Creates the wake-up event and the worker, with their run-log lines. A loader
  // that runs already keeps its worker.
  BOOL Start();
  // Appends a request {target, file, no card, id, flag}; does not wake the worker. 1.
  int Add(C_BaseWnd* target, const std::string& file, int id, int flag);
  // Appends a card picture's request {target, no file, card, id, flag}. 1.
  int AddUnlocked(C_BaseWnd* target, CCardCalcData* card, int id, int flag);
  // Lets the worker run: it is busy until the queue is empty or a pause stops it.
  void Wake();
  // Blocks until the window is loaded; returns at once when it has no request, and
  // as soon as the queue is empty or the worker idle (it will not load it then).
  void WaitForWindow(C_BaseWnd* window);
  // On the main thread: shows what the worker has read so far, in the order read.
  void DeliverLoaded();
  // Makes the worker stop after its current request and waits for that (at most 15
  // polls). What is not loaded stays queued until the next Wake.
  void Pause();
  // Withdraws the window's first queued request (after a pause); a request of the
  // window that is being loaded is waited for and what was read is shown, so the
  // window may go away after.
  void Cancel(C_BaseWnd* window);
  // Ends the loader at shut-down: pauses, drops every request and what was read
  // but not shown, and ends and joins the worker.
  void Stop();

  // Called on the worker each time it has gone idle, before it waits for the next
  // wake-up; tests act at that moment through it. Set while the worker is idle.
  void SetGoingIdleHook(std::function<void()> hook) { m_GoingIdleHook = std::move(hook); }

  // The number of Start calls, whether a worker runs, the busy flag, queued requests.
  int GetStartCount() const { return m_nStarts; }
  bool IsRunning() const { return m_bRunning.load(); }
  BOOL IsBusy() const { return m_bBusy.load(); }
  int GetQueueSize() const;

 private:
  void WorkerMain();
  void WaitForWake();
  // Loads one request on the worker: in the window, or into what it returns.
  static std::unique_ptr<CLoadedData> LoadOne(const CLoadDataStruct& request);
  static void ShowLoaded(CLoadedData& loaded);
  int Append(C_BaseWnd* target, const std::string& file, CCardCalcData* card, int id, int flag);
  bool HasWorkLocked() const { return !m_aQueue.empty() || m_pCurrent; }
  // Waits up to ms of real time for a finished request or an idle worker.
  void WaitForProgress(DWORD ms);

  std::deque<std::unique_ptr<CLoadDataStruct>> m_aQueue;
  std::unique_ptr<CLoadDataStruct> m_pCurrent;  // taken off the queue, being loaded
  std::deque<std::unique_ptr<CLoadedData>> m_aLoaded;  // read, not shown yet; guarded by m_QueueLock
  mutable std::mutex m_QueueLock;
  std::mutex m_WorkLock;
  std::condition_variable m_Progress;  // with m_QueueLock
  unsigned m_nDone = 0;                // requests finished; guarded by m_QueueLock
  // The wake-up event (auto-reset) and the worker, on the standard library's own
  // primitives so that the loader can still end its worker at program exit.
  std::mutex m_WakeLock;
  std::condition_variable m_WakeSignal;
  bool m_bWakeCreated = false;  // these two guarded by m_WakeLock
  bool m_bWakeSet = false;
  std::thread m_Worker;
  std::atomic<bool> m_bRunning{false};
  std::atomic<int> m_bBusy{0};
  std::atomic<int> m_bStop{0};
  std::atomic<bool> m_bExit{false};
  std::function<void()> m_GoingIdleHook;
  int m_nStarts = 0;
};

extern CBackgroundLoader g_BackgroundLoader;
