// CFPS: holds a loop to a fixed number of frames per second by sleeping away the
// rest of each frame period. The period is kept in 16.16 fixed-point milliseconds,
// so its fractions add up over the frames (60 frames a second last 16 or 17 ms,
// 16.67 on average). A frame that ends late starts the next period in the past, so
// the cadence recovers without sleeping; one more than 250 ms late restarts the
// schedule from now. It also measures the achieved rate and the share of idle time.
// Rate 0 never sleeps. One pacer belongs to one loop on one thread.
#pragma once

#include "platform/WinTypes.h"

class CFPS {
 public:
  CFPS();
  explicit CFPS(DWORD rate);
  virtual ~CFPS() = default;

  void SetRate(DWORD rate);
  // Restarts the frame period now and forgets the late frames.
  void Reset();
  // One frame step: called once per frame.
  void Wait();

  DWORD GetRate() const { return m_dwRate; }
  DWORD GetPeriod() const { return m_dwPeriod; }  // 16.16 milliseconds
  DWORD GetTotalWork() const { return m_dwTotalWork; }
  void ResetTotalWork() { m_dwTotalWork = 0; }
  DWORD GetFrameCount() const { return m_dwFrames; }
  void ResetFrameCount() { m_dwFrames = 0; }
  BOOL IsLate() const { return m_bLate; }
  // The late frames of the last full window (as many frames as the rate).
  DWORD GetLateFrames() const { return m_dwLastLate; }
  // Frames per second over the last 16 or 32 frames; 0 before 16.
  DWORD GetMeasuredRate() const;
  int GetIdlePercent() const;

 private:
  static constexpr DWORD kRing = 32;
  static constexpr DWORD kRestartMs = 250;

  DWORD m_dwRate = 0;
  DWORD m_dwPeriod = 0;
  DWORD m_dwFrameStart = 0;
  DWORD m_dwAccum = 0;
  DWORD m_dwTotalWork = 0;
  DWORD m_adwTick[kRing] = {};
  DWORD m_adwWork[kRing] = {};
  DWORD m_dwStamp = 0;  // 0 to 63; after 63 it goes on at 32
  DWORD m_dwFrames = 0;
  BYTE m_bLate = 0;
  DWORD m_dwLastLate = 0;
  DWORD m_dwCurLate = 0;
};
