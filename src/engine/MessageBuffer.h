// g_MessageBuffer: the queue of notifications that wait for the frame loop's
// message step (the deferred screen switch, sound ends). The music thread posts
// into it while the main thread drains it, so every operation takes its lock.
#pragma once

#include <functional>
#include <mutex>

#include "platform/WinTypes.h"

class C_BaseWnd;

struct DXMSG {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  C_BaseWnd* pTarget;  // may be none: the top screen gets it
  C_BaseWnd* pSender;
};

class C_MessageBuffer {
 public:
  static constexpr int kCapacity = 99;

  C_MessageBuffer() = default;
  ~C_MessageBuffer() { s_bGone = true; }
  C_MessageBuffer(const C_MessageBuffer&) = delete;
  C_MessageBuffer& operator=(const C_MessageBuffer&) = delete;

  // Appends a record; 0 (and nothing stored) when 99 are queued.
  BOOL Push(C_BaseWnd* target, C_BaseWnd* sender, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL Add(const DXMSG* record);
  // The first record, none when empty. The pointer is valid only until the
  // queue changes: the main thread's drain uses TakeHead instead.
  DXMSG* GetHead();
  void RemoveHead();
  // Copies and removes the first record in one step; false when empty.
  bool TakeHead(DXMSG& out);
  int GetCount() const;
  void Clear();
  // A window is going away: the records addressed to it are dropped (and a
  // screen switch to it), the records it sent lose their sender.
  void ForgetWindow(C_BaseWnd* wnd);
  // Drops every record a window sent (whose words name the sender itself).
  void DropSentBy(C_BaseWnd* sender);
  // False once the program's queue has been destroyed at exit.
  static bool IsAlive() { return !s_bGone; }

 private:
  mutable std::mutex m_Lock;
  int m_nCount = 0;
  DXMSG* m_pHead = nullptr;
  DXMSG m_Records[kCapacity]{};
  static inline bool s_bGone = false;
};

extern C_MessageBuffer g_MessageBuffer;

// The frame loop's message step: delivers queued records in order, records
// queued meanwhile included. 1074 goes to switchScreen (when given) with the new
// screen; any other record to its target's WindowProc, or the top screen's
// (dropped when the stack is empty).
void DeliverQueuedMessages(const std::function<void(C_BaseWnd*)>& switchScreen);
