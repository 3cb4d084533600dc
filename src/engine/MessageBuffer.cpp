/*
 * Holds posted messages in a fixed array and hands them out in the order they came. Records sit
 * packed from index 0, so m_pHead is either the start of the array or null when the queue is
 * empty. The frame loop empties the queue through DeliverQueuedMessages, while a window that goes
 * away has its records removed or blanked.
 */
#include "engine/MessageBuffer.h"

#include <algorithm>

#include "engine/BaseWnd.h"
#include "engine/DialogList.h"

C_MessageBuffer g_MessageBuffer;

BOOL C_MessageBuffer::Push(C_BaseWnd* target, C_BaseWnd* sender, UINT message, WPARAM wParam, LPARAM lParam) {
  const DXMSG m{message, wParam, lParam, target, sender};
  return Add(&m);
}

BOOL C_MessageBuffer::Add(const DXMSG* record) {
  if (!record) return 0;
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_nCount >= kCapacity) return 0;
  m_Records[m_nCount++] = *record;
  m_pHead = &m_Records[0];
  return 1;
}

DXMSG* C_MessageBuffer::GetHead() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_pHead;
}

void C_MessageBuffer::RemoveHead() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_nCount == 0) return;
  // Moving the records down keeps the oldest at index 0; std::copy allows this overlap because the
  // target lies before the source.
  std::copy(m_Records + 1, m_Records + m_nCount, m_Records);
  if (--m_nCount == 0) m_pHead = nullptr;
}

bool C_MessageBuffer::TakeHead(DXMSG& out) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_nCount == 0) return false;
  out = m_Records[0];
  std::copy(m_Records + 1, m_Records + m_nCount, m_Records);
  if (--m_nCount == 0) m_pHead = nullptr;
  return true;
}

int C_MessageBuffer::GetCount() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_nCount;
}

void C_MessageBuffer::Clear() {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_nCount = 0;
  m_pHead = nullptr;
}

void C_MessageBuffer::ForgetWindow(C_BaseWnd* wnd) {
  if (wnd == nullptr) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  const auto addressedTo = [wnd](const DXMSG& m) {
    // A screen switch carries its window in wParam, so testing the target alone would leave a
    // dangling pointer queued.
    return m.pTarget == wnd || (m.message == MSG_SWITCH_SCREEN && m.wParam == reinterpret_cast<WPARAM>(wnd));
  };
  DXMSG* end = std::remove_if(m_Records, m_Records + m_nCount, addressedTo);
  m_nCount = static_cast<int>(end - m_Records);
  for (int i = 0; i < m_nCount; ++i)
    if (m_Records[i].pSender == wnd) m_Records[i].pSender = nullptr;
  if (m_nCount == 0) m_pHead = nullptr;
}

void C_MessageBuffer::DropSentBy(C_BaseWnd* sender) {
  if (sender == nullptr) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  DXMSG* end = std::remove_if(m_Records, m_Records + m_nCount, [sender](const DXMSG& m) { return m.pSender == sender; });
  m_nCount = static_cast<int>(end - m_Records);
  if (m_nCount == 0) m_pHead = nullptr;
}

void DeliverQueuedMessages(const std::function<void(C_BaseWnd*)>& switchScreen) {
  DXMSG m;
  // TakeHead gives up the lock before the handler runs. A handler can therefore post again without
  // deadlock, and it works on the copy m, not on the queue's storage.
  while (g_MessageBuffer.TakeHead(m)) {
    if (m.message == MSG_SWITCH_SCREEN) {
      if (switchScreen) switchScreen(reinterpret_cast<C_BaseWnd*>(m.wParam));
      continue;
    }
    C_BaseWnd* target = m.pTarget ? m.pTarget : g_DialogList.GetTop();
    if (target) target->WindowProc(&m.message, &m.wParam, &m.lParam);
  }
}
