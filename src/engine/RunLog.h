// The developer run log beside the program ("RunLog.txt") and the DirectX error
// reports. The file stays open from Open to the next Open or the object's end (a
// line only checks that the path still names it), and every write reaches the file
// before it returns, so the log is complete up to the last line after a crash and
// other programs can read it meanwhile; writers from any thread are serialised.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/Files.h"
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
  bool KeepFileAtPath();
  std::unique_ptr<class CFile> m_pFile;  // the open log, under the lock
  plat::FileStamp m_Stamp;               // which file it is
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
