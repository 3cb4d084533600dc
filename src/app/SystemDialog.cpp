#include "app/SystemDialog.h"

int CSystemDialog::s_nScriptedSlot = -1;
