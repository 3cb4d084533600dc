/*
 * Defines the shared board globals, empty until other code sets them.
 */
#include "services/Board.h"

CBoard* g_pMainProc = nullptr;
C_BaseWnd* g_pEventWnd = nullptr;
BYTE g_byLastFightResult = 0;
