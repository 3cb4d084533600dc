// The turn: the throw of the die, its animation, the walk that the die's stop
// starts, the piece's reports of the squares it passes and stops on, the end of a
// move, and the letter and task icons.
#include <cstdio>

#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "services/GameMessageBox.h"
#include "data/EventTables.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "event/CommandRunner.h"
#include "data/StoryServices.h"
#include "event/SceneChange.h"
#include "event/TalkDialog.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"
#include "platform/System.h"
#include "platform/Clock.h"
#include "platform/Rand.h"
#include "screens/activity/BoardActivities.h"
#include "services/WorkSkillEffect.h"
#include "event/PictureDialogs.h"

namespace {

// Work skills that act on the turn.
constexpr int kSkillBigSmall = 23;  // the count moved by 4 towards big or small
constexpr int kSkillRethrow = 27;   // one more throw a turn
constexpr int kSkillPassStop = 36;  // passing a square counts as stopping on it
constexpr int kSkillJumpBack = 39;  // the forced end of a turn jumps to the flight's target
constexpr int kSkillSpirit = 41;    // a spirit is caught at a stop without one
constexpr int kSkillOddEven = 43;   // the count made odd or even

// The mouse buttons held with a wheel turn.
constexpr WPARAM kWheelLeftButton = 0x1, kWheelRightButton = 0x2;

// Squares are named to the spirits and the square handlers by this base and the
// low word of their report.
constexpr int kSquareIdBase = 0xB0000;

// The value of a work skill the player owns; 0 when he does not own it.
int OwnedSkill(int skill, int* value) {
  *value = 0;
  return g_MainNpc.GetWorkSkillValue(skill, value);
}

int ShowSkill(int skill, int value) { return ShowWorkSkillEffect(skill, &value, g_MainNpc.GetIndex(), false, true); }

void ClearTalk() { g_TalkDialog.ClearContents(); }

// The square a report names: the piece's own square when its id ends in the
// report's low word, else the id built from the low word.
int ReportedSquareId(WPARAM w) {
  const int low = LOWORD(w);
  const CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (piece && piece->m_qtCurGrid && piece->m_qtCurGrid->pGrid && LOWORD(piece->m_qtCurGrid->pGrid->m_nId) == low)
    return piece->m_qtCurGrid->pGrid->m_nId;
  return kSquareIdBase + low;
}

int ExploreChance(int record) {
  if (record < 0 || static_cast<std::size_t>(record) >= g_apMonsterExplore.size()) return 0;
  return g_apMonsterExplore[static_cast<std::size_t>(record)]->m_nChance;
}

}  // namespace

// ---------------------------------------------------------------------------
// The throw

void CMainProc::ThrowDice(int n) {
  if (m_nDiceState != 0) return;
  m_tgaGo.Show(FALSE);
  m_sndThrow.Play(FALSE, FALSE);
  if (n < 1 || n > 8) n = plat::rand() % 8 + 1;
  int value = 0;
  if (!m_bDieControl && OwnedSkill(kSkillBigSmall, &value)) {
    if (ShowSkill(kSkillBigSmall, value) == 0) {
      if (n < 4) n += 4;
    } else if (n > 4) {
      n -= 4;
    }
  }
  if (!m_bDieControl && OwnedSkill(kSkillOddEven, &value)) {
    if (ShowSkill(kSkillOddEven, value) == 0) {
      if (n % 2 == 0) --n;
    } else if (n % 2 == 1) {
      ++n;
    }
  }
  // The autosave holds the game as it was before this throw.
  g_docGame.SaveGame(-1);
  m_bThrowing = 1;
  g_MainNpc.m_nThrowSteps = n;
  m_nDiceState = 1;
  C_DXTGA& die = m_tgaDice[n];
  die.Stop();
  die.Play();
  die.Show(TRUE);
  m_tgaDice[0].Stop();
  m_tgaDice[0].Play();
  if (g_MainNpc.m_nThiefCount > 0 && m_bDieControl && --g_MainNpc.m_nThiefCount == 0) PriestShenTou(0);
}

void CMainProc::OnDieStopped() {
  m_nDiceState = 2;
  m_tgaDice[0].Stop();
  ShowStepPicture(g_MainNpc.m_nThrowSteps);
}

void CMainProc::UpdateDice(int dt) {
  if (m_nDiceState == 0) return;
  // A die that stops during this update starts the walk on the next frame.
  const int state = m_nDiceState;
  const int count = g_MainNpc.m_nThrowSteps;
  m_tgaDice[0].Update(&dt);
  if (count >= 1 && count <= 8) m_tgaDice[count].Update(&dt);
  if (state != 2) return;
  int value = 0;
  if (OwnedSkill(kSkillRethrow, &value) && g_nRethrowCount == 0 && !m_bDieControl) {
    m_nDiceState = 0;
    m_bThrowing = 0;
    if (ShowSkill(kSkillRethrow, value) == 0) {
      ++g_nRethrowCount;
      ThrowDice(0);
      return;
    }
  }
  StartWalk();
}

void CMainProc::StartWalk() {
  const int count = g_MainNpc.m_nThrowSteps;
  g_nRethrowCount = 0;
  m_nDiceState = 0;
  if (count >= 1 && count <= 8) m_tgaDice[count].Show(FALSE);
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (piece && g_pMap) piece->Run(count, g_pMap);
  ++g_MainNpc.m_nBout;
  m_bThrowing = 0;
  ShowPassTurn(TRUE);
}

void CMainProc::ShowPassTurn(BOOL bWithTurn) {
  auto* text = dynamic_cast<C_DXStaticText*>(m_pTxtPassTurn);
  if (!text) return;
  std::string line = "    " + PassDisplayName(g_MainNpc.m_strCurPassName);
  if (bWithTurn) line += "    " + FormatResText(LoadResString(312), {static_cast<long long>(g_MainNpc.m_nBout)});
  text->SetText(line.c_str());
}

void CMainProc::ShowStepPicture(int k) {
  for (int i = 0; i < 8; ++i) m_tgaStepNumber[i].Show(i + 1 == k);
}

// ---------------------------------------------------------------------------
// The piece's reports

BOOL CMainProc::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (g_docGame.m_bOnline) m_chat.WindowProc(pMsg, pW, pL);
  switch (*pMsg) {
    case WM_TIMER:
      OnTimerEvent(LOWORD(*pW));
      return 1;
    case WM_CHAR:
      return 1;
    case WM_MOUSEWHEEL: {
      const int d = static_cast<SHORT>(HIWORD(*pW));
      const int amount = -10 * d / 120;
      if (LOWORD(*pW) & (kWheelLeftButton | kWheelRightButton))
        ScrollMap(amount, 0);
      else
        ScrollMap(0, amount);
      return 1;
    }
    case MSG_BUTTON_HOVER:
      if (LOWORD(*pW) == IDC_DIE) m_tgaGo.Show(*pL != 0);
      return 1;
    case MSG_IMAGELIST_EVENT:
      if (LOWORD(*pL) == HIWORD(*pL)) OnDieStopped();
      return 1;
    case MSG_BOARD_PASSED:
      OnPassSquare(*pW, reinterpret_cast<CGrid*>(*pL));
      return 1;
    case MSG_BOARD_ARRIVED:
      OnStopSquare(*pW, reinterpret_cast<CGrid*>(*pL));
      return 1;
    case MSG_BOARD_JUMPED:
      OnForcedEnd();
      return 1;
    case MSG_BOARD_STEPS:
      ShowStepPicture(LOWORD(*pW));
      return 1;
    case MSG_BOARD_CHANGEPASS:
      OnChangePass();
      return 1;
    default:
      return C_BaseWnd::WindowProc(pMsg, pW, pL);
  }
}

int CMainProc::FireRandomEvents() {
  if (g_PassEventPool.TriggerEvent(-1)) return 1;
  return g_AllEventPool.TriggerEvent(-1);
}

void CMainProc::OnPassSquare(WPARAM w, CGrid* square) {
  int value = 0;
  g_bPassingGrid = OwnedSkill(kSkillPassStop, &value) ? 0 : 1;
  if (square) g_MainNpc.m_nCurGridType = static_cast<int>(square->m_nType);
  g_pEventWnd = this;
  g_AllEventPool.TriggerEvent(4);
  ClearTalk();
  PassSquare(kSquareIdBase + LOWORD(w), square);
  FireRandomEvents();
  CheckGameEnd();
  g_pEventWnd = nullptr;
  ClearTalk();
}

void CMainProc::CatchSpirit(CFloatSpirit* spirit) {
  g_MainNpc.AddSpirit(spirit->GetSpiritIndex(), spirit);
  if (g_pMap) g_pMap->SpawnRandomSpirit();
}

void CMainProc::OnStopSquare(WPARAM w, CGrid* square) {
  g_pEventWnd = this;
  ExchangeSpirit(g_pMap ? g_pMap->FindSpiritByOwner(ReportedSquareId(w)) : nullptr);

  const int kind = square ? static_cast<int>(square->m_nType) : -1;
  g_bPassingGrid = 0;
  if (square) g_MainNpc.m_nCurGridType = kind;
  g_MainNpc.m_nLastBoss = g_MainNpc.m_nLastBossResult = -1;
  ClearTalk();
  g_AllEventPool.TriggerEvent(4);
  SetSwitchByName("limit", 0);
  EndMove(ReportedSquareId(w), square);
  // A flight of the jump square reports its own stop at the target.
  if (kind == GRIDTYPE_JUMP && !g_bJumpCancelled && HIWORD(w) == 0) return;

  ClearTalk();
  if (!FireRandomEvents() && kind == GRIDTYPE_EVENT) {
    WriteRunLogLine("*****************************************************");
    WriteRunLogLine("neither primary event happend, nor random event happend, please checked it!");
    WriteRunLogLine("*****************************************************");
  }
  ClearTalk();
  CheckPartyDate();
  Show(TRUE);
  PlayPassMusic();
  SettleExploreTasks();
  SettleWorkEvents();
  CheckGameEnd();
  int value = 0;
  if (!g_MainNpc.GetActiveSpirit() && OwnedSkill(kSkillSpirit, &value)) {
    ShowSkill(kSkillSpirit, value);
    if (CFloatSpirit* nearest = g_pMap ? g_pMap->GetNearestSpirit() : nullptr) {
      CatchSpirit(nearest);
      TickSpirits();
    }
  }
  g_pEventWnd = nullptr;
  AfterTurn();
}

void CMainProc::EndMove(int, CGrid* square) {
  for (C_DXTGA& step : m_tgaStepNumber) step.Show(FALSE);
  if (g_aPass.empty()) {
    MessageBoxA(nullptr, "try to get pass not existing", "", MB_OK);
  } else {
    g_CurPass = g_aPass.front();
    // Weeks pass only on the first pass, every fourth turn.
    if (g_MainNpc.m_strCurPassName == g_CurPass.m_strPass && g_MainNpc.m_nBout % 4 == 0) ++g_MainNpc.m_nWeek;
  }
  TickSpirits();
  UpdateStatus();
  EnterSquare(square ? static_cast<int>(square->m_nType) : -1);
  UpdateStatus();
}

void CMainProc::OnForcedEnd() {
  EndSceneExchange();
  if (g_pMap) {
    AddDirtyRect(nullptr);
    Draw();
    if (g_lpDD) g_lpDD->UpdateFrontBuf(&g_rcScreen, &g_rcScreen);
    plat::Sleep(100);
  }
  ShowEventPicture("uidata\\pvd\\comm_dialog\\NFp01.bmp", TRUE);
  int value = 0;
  if (OwnedSkill(kSkillJumpBack, &value)) {
    ShowSkill(kSkillJumpBack, value);
    CFloatSprite* piece = g_FSGroup.GetAt(0);
    if (g_pFlyTarget && piece && g_pMap) piece->JumpToGrid(g_pFlyTarget, g_pMap);
  }
  ClearTalk();
  FireRandomEvents();
  ClearTalk();
  CheckGameEnd();
  PlayPassMusic();
  SettleEventContents();
  SettleWorkEvents();
  AfterTurn();
}

void CMainProc::SettleEventContents() {
  for (std::size_t i = 0; i < g_apEventContent.size();) {
    const CEventContent& task = *g_apEventContent[i];
    if (g_MainNpc.m_nBout - task.m_nStartBout < task.m_nBouts) {
      ++i;
      continue;
    }
    const int r = plat::rand() % 100;
    ShowMessage(ExploreChance(task.m_nExplore) > r ? "Success!" : "Faild!", 7);
    g_apEventContent.erase(g_apEventContent.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// ---------------------------------------------------------------------------
// The letter and task icons

void CMainProc::UpdateLetterIcon() {
  const bool pending = !g_apWorkContent.empty() || !g_apEventContent.empty() || !g_MainNpc.m_strLetter.empty();
  if (!pending) {
    if (m_bLetterShown) {
      m_bLetterShown = 0;
      m_flicLetter.Invalidate();
    }
    return;
  }
  if (!m_bLetterShown) {
    m_bLetterShown = 1;
    m_flicLetter.Invalidate();
  }
  if (!g_apWorkContent.empty()) {
    const CWorkContent& work = *g_apWorkContent.back();
    ShowTaskIcon(work.m_nStartBout + work.m_nBouts - g_MainNpc.m_nBout);
  }
}

void CMainProc::ShowTaskIcon(int left) {
  for (int i = 0; i < 3; ++i) {
    C_DXTGA& icon = m_tgaTask[i];
    if (i != left) {
      if (icon.IsVisible()) icon.Show(FALSE);
    } else if (!icon.IsVisible()) {
      icon.Show(TRUE);
      icon.Stop();
      icon.Play();
    }
  }
}
