/*
 * Answers the battle screen's calls with scripted results and records them in a shared log. The
 * setters fill file-wide values that later Create and DoModal calls read, so they must run first.
 * The log has its own lock.
 */
#include "battle/FightDialog2.h"
#include "engine/CallLog.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {
std::atomic<BOOL> g_bCreateResult{TRUE};
int g_nModalResult = 4;
CDXFightDialog2::Outcome g_Outcome;
std::mutex g_LogLock;
std::vector<std::string> g_Log;

void Record(const std::string& call) {
  std::lock_guard<std::mutex> hold(g_LogLock);
  RecordCall(g_Log, call);
}
}  // namespace

std::vector<std::string> FightDialogLog() {
  // The copy is made under the lock, so the caller can read it while other threads go on
  // recording.
  std::lock_guard<std::mutex> hold(g_LogLock);
  return g_Log;
}

void ClearFightDialogLog() {
  std::lock_guard<std::mutex> hold(g_LogLock);
  g_Log.clear();
}

void CDXFightDialog2::SetCreateResult(BOOL ok) { g_bCreateResult = ok; }
void CDXFightDialog2::SetModalResult(int code) { g_nModalResult = code; }
void CDXFightDialog2::SetScriptedOutcome(const Outcome& outcome) { g_Outcome = outcome; }

CDXFightDialog2::CDXFightDialog2(int) { Show(FALSE); }

CDXFightDialog2::~CDXFightDialog2() { Record("delete"); }

BOOL CDXFightDialog2::Create(int id, C_BaseWnd* notify, int x, int y) {
  // The attempt is recorded before the result is known, so a refused creation also appears in the
  // log.
  Record("Create " + std::to_string(id));
  if (!g_bCreateResult || !C_BaseWnd::Create(id, notify, x, y)) return FALSE;
  SetSize(800, 600);
  m_bCreated = 1;
  return TRUE;
}

int CDXFightDialog2::DoModal() {
  Record("DoModal");
  // The scripted outcome is copied into the members before returning, where the caller finds it
  // after the run.
  m_byLevelBefore = g_Outcome.levelBefore;
  m_byLevelAfter = g_Outcome.levelAfter;
  std::copy(std::begin(g_Outcome.gains), std::end(g_Outcome.gains), m_abyGain);
  return g_nModalResult;
}

void CDXFightDialog2::InitCommandBar(int) { Record("InitCommandBar"); }
void CDXFightDialog2::SetBackground(const std::string& name) { Record("SetBackground " + name); }

void CDXFightDialog2::SetupFight(CNpcData* opponent) {
  m_pOpponent = opponent;
  Record("SetupFight");
}

void CDXFightDialog2::ApplySoundVolume() { Record("ApplySoundVolume"); }
