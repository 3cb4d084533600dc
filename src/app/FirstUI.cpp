#include "app/FirstUI.h"

C_First_UI::C_First_UI() {
  ++FirstUICreated();
  ++FirstUIAlive();
}

C_First_UI::~C_First_UI() { --FirstUIAlive(); }

int& FirstUICreated() {
  static int n = 0;
  return n;
}

int& FirstUIAlive() {
  static int n = 0;
  return n;
}
