// The developer run log beside the program ("RunLog.txt") and the DirectX error
// reports. Every line opens the file, writes at its end and closes it again, so the
// log is complete up to the last line after a crash and is never held open between
// lines (other programs can read it meanwhile); writers from any thread are serialised.
#pragma once

#include <atomic>
#include <string>

#include "platform/Sync.h"
#include "platform/WinTypes.h"

class C_RunLogFile {
 public:
  C_RunLogFile();
  virtual ~C_RunLogFile();
  BOOL Open(const char* path, BOOL bTruncate);
  BOOL Write(const char* text, BOOL bNewLine);
  BOOL IsOpen() const;

 private:
  char m_szPath[260];
  std::atomic<int> m_bOpen;  // read before the lock is taken
  plat::CriticalSection m_Lock;
  int m_bBusy;
};

extern C_RunLogFile g_RunLogFile;

BOOL WriteRunLog(const char* text, BOOL bNewLine);
// The application's one-line writer that every subsystem uses.
void WriteRunLogLine(const std::string& line);
// For lines about bad input from outside (a peer can send it as fast as it likes):
// of each kind at most one line a second (of the tick counter) reaches the log; the
// lines held back meanwhile are counted, and the next line of that kind says how
// many there were. Any thread may call it. False when the line was held back.
bool WriteRunLogLimited(const char* kind, const std::string& line);
// How many lines of the kind were offered to WriteRunLogLimited, written or held
// back, since the process started or the last ResetRunLogLimits: the events that a
// thinned-out log stands for.
unsigned long RunLogLimitedCount(const char* kind);
// Forgets every kind: its last line, its held lines and its count. For tests, so
// that each starts with the first line of every kind written, whatever ran before.
void ResetRunLogLimits();
BOOL DXTrace(const char* where, HRESULT hr);
const char* DDErrorText(HRESULT hr);
const char* DIErrorText(HRESULT hr);
