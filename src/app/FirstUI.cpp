#include "app/FirstUI.h"

namespace {
BOOL g_bCreateResult = TRUE;
}

std::vector<std::string>& FirstUILog() {
  static std::vector<std::string> log;
  return log;
}

void C_First_UI::SetCreateResult(BOOL ok) { g_bCreateResult = ok; }

C_First_UI::C_First_UI() { Show(FALSE); }

C_First_UI::~C_First_UI() { FirstUILog().push_back("delete"); }

BOOL C_First_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  FirstUILog().push_back("Create " + std::to_string(id));
  if (!g_bCreateResult || !C_BaseWnd::Create(id, notify, x, y)) return FALSE;
  SetSize(800, 600);
  return TRUE;
}
