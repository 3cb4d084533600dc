// Small stand-ins for the window tests: an input object with settable events,
// and a window that records the handlers called on it.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseWnd.h"
#include "engine/DXDialog.h"
#include "engine/InputSeam.h"

namespace wndtest {

// The window code reads this object through the global seam pointer from construction to
// destruction. Events are levels, not pulses: a flag set to 1 is reported on each call until the
// test clears it.
class FakeInput : public C_InputSeam {
 public:
  FakeInput() { g_pInputSeam = this; }
  // Leaves no seam at all, not the one that was set before, so two of these must not overlap in
  // time.
  ~FakeInput() override { g_pInputSeam = nullptr; }

  BOOL IsDblClick() override { return dbl; }
  BOOL IsLButtonDownEvent() override { return lDown; }
  BOOL IsLButtonUpEvent() override { return lUp; }
  BOOL IsRButtonDownEvent() override { return rDown; }
  BOOL IsRButtonUpEvent() override { return rUp; }
  POINT GetCursorPos() override { return cursor; }
  // Both outputs are written even while keyKind is 0, so neither pointer may be null.
  int GetKeyEvent(UINT* pKey, UINT* pRepeat) override {
    *pKey = key;
    *pRepeat = repeat;
    return keyKind;
  }
  // One key can be held at a time; the default of -1 matches no scan code from 0 up.
  BOOL IsKeyDown(int scanCode) override { return held == scanCode; }
  BOOL IsComposing() override { return composing; }
  BOOL IsMultiLineEditor(C_BaseWnd*) override { return multiLine; }
  void PollAndTakeKey() override { ++polls; }

  BOOL dbl = 0, lDown = 0, lUp = 0, rDown = 0, rUp = 0;
  POINT cursor{320, 240};
  int keyKind = 0;
  UINT key = 0, repeat = 0;
  int held = -1;
  BOOL composing = 0, multiLine = 0;
  int polls = 0;
};

// Appends "name:handler args" to a shared log for every handler call.
template <class Base>
class Recorder : public Base {
 public:
  // The log is kept by reference and must outlive the window. When several windows share one, the
  // order of its entries is the order of the calls across them.
  Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void Say(const std::string& what) { m_log.push_back(m_name + ":" + what); }

  // None of these overrides calls Base, so the base class's own handling of these messages does
  // not run. Key 65, repeat 1 and flags 0 give "name:KeyDown 65 1 0".
  void OnKeyDown(UINT* k, UINT* r, UINT* f) override {
    Say("KeyDown " + std::to_string(*k) + " " + std::to_string(*r) + " " + std::to_string(*f));
  }
  void OnKeyUp(UINT* k, UINT* r, UINT* f) override { Say("KeyUp " + std::to_string(*k)); }
  void OnLButtonDblClk(UINT* f, POINT* p) override { Say("LDbl " + Pt(p)); }
  void OnLButtonDown(UINT* f, POINT* p) override { Say("LDown " + std::to_string(*f) + " " + Pt(p)); }
  void OnLButtonUp(UINT* f, POINT* p) override { Say("LUp " + Pt(p)); }
  void OnRButtonDown(UINT* f, POINT* p) override { Say("RDown " + Pt(p)); }
  void OnRButtonUp(UINT* f, POINT* p) override { Say("RUp " + Pt(p)); }
  void OnMouseMove(UINT* f, POINT* p) override { Say("Move " + Pt(p)); }
  void OnCommand(WPARAM* w, LPARAM* l) override { Say("Command " + std::to_string(*w) + " " + std::to_string(*l)); }
  void OnTimer(UINT* id) override { Say("Timer " + std::to_string(*id)); }
  void OnHScroll(UINT c, UINT p, LPARAM l) override {
    Say("HScroll " + std::to_string(c) + " " + std::to_string(p) + " " + std::to_string(l));
  }
  void OnSetFocus() override { Say("SetFocus"); }
  void OnKillFocus() override { Say("KillFocus"); }

 private:
  static std::string Pt(POINT* p) { return std::to_string(p->x) + "," + std::to_string(p->y); }
  std::vector<std::string>& m_log;
  std::string m_name;
};

using RecWnd = Recorder<C_BaseWnd>;
using RecDialog = Recorder<C_DXDialog>;

}  // namespace wndtest
