// The system dialog the main board opens with Escape or its system button: it ends
// with 30 (leave to the title), 31 (saved), 32 (new game), 33 (load the slot in
// m_nLoadSlot), 35 (back) or -1. Until it is built this stands in as a recorded
// stand-in screen whose load slot a test sets; the system dialog replaces this
// file pair.
#pragma once

#include "ui/StandInScreen.h"

class CSystemDialog : public CStandInScreen {
 public:
  CSystemDialog() : CStandInScreen("CSystemDialog") {}
  int m_nLoadSlot = s_nScriptedSlot;

  // Stand-in: the slot the next dialogs hold as chosen (-1 unless set).
  static int s_nScriptedSlot;
};
