#include "app/FirstUI.h"

namespace {
BOOL g_bCreateResult = TRUE;
}

int& FirstUICreated() {
  static int n = 0;
  return n;
}

int& FirstUIAlive() {
  static int n = 0;
  return n;
}

std::vector<std::string>& FirstUILog() {
  static std::vector<std::string> log;
  return log;
}

void C_First_UI::SetCreateResult(BOOL ok) { g_bCreateResult = ok; }

C_First_UI::C_First_UI() {
  ++FirstUICreated();
  ++FirstUIAlive();
}

C_First_UI::~C_First_UI() {
  --FirstUIAlive();
  FirstUILog().push_back("delete");
}

BOOL C_First_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  FirstUILog().push_back("Create " + std::to_string(id));
  if (!g_bCreateResult || !CDXDialog::Create(id, notify, x, y)) return FALSE;
  SetSize(800, 600);
  return TRUE;
}
