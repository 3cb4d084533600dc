#include "services/Board.h"

CBoard* g_pMainProc = nullptr;
C_BaseWnd* g_pEventWnd = nullptr;
CWalkGrid* g_pCurGridDlg = nullptr;
int g_nRethrowCount = 0;
BYTE g_byLastFightResult = 0;
int g_bJumpCancelled = 1;
int g_nLastFightMonster = -1;
