#include "event/TestEventDlg.h"

#include "event/GameEvent.h"

void CTestEventDlg::AddRow(const CGameEvent& event) { m_aRow.emplace_back(event.m_strName, event.m_strIntroduce); }
