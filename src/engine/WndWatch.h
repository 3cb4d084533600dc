// C_WndWatch: watches a window for the length of a call that may delete it (a key
// or mouse handler, a notification to the window's owner, a callback). The
// window's destruction marks every watch on it, so that the caller, back from the
// call, touches nothing of the window:
//   const C_WndWatch watch(this);
//   SendNotify(&msg, &w, &l);
//   if (watch.Gone()) return;  // the owner deleted us
// Watches live on the stack of the thread that runs the window tree.
#pragma once

class C_BaseWnd;

class C_WndWatch {
 public:
  explicit C_WndWatch(const C_BaseWnd* wnd);
  ~C_WndWatch();
  C_WndWatch(const C_WndWatch&) = delete;
  C_WndWatch& operator=(const C_WndWatch&) = delete;

  bool Gone() const { return m_pWnd == nullptr; }

  // A window is going away: every watch on it is marked (ForgetWindow calls it).
  static void Forget(const C_BaseWnd* wnd);

 private:
  const C_BaseWnd* m_pWnd;
  C_WndWatch* m_pOuter;
  static thread_local C_WndWatch* s_pInnermost;
};
