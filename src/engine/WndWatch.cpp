#include "engine/WndWatch.h"

thread_local C_WndWatch* C_WndWatch::s_pInnermost = nullptr;

C_WndWatch::C_WndWatch(const C_BaseWnd* wnd) : m_pWnd(wnd), m_pOuter(s_pInnermost) { s_pInnermost = this; }

// Watches end in the reverse order of their start: they are objects on the stack.
C_WndWatch::~C_WndWatch() { s_pInnermost = m_pOuter; }

void C_WndWatch::Forget(const C_BaseWnd* wnd) {
  for (C_WndWatch* w = s_pInnermost; w; w = w->m_pOuter)
    if (w->m_pWnd == wnd) w->m_pWnd = nullptr;
}
