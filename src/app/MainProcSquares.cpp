#include "app/MainProcSquares.h"

#include <cstdio>
#include <memory>
#include <string>

#include "services/BackgroundLoader.h"
#include "app/BoardPopups.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "battle/screen/FightDialog2.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/NpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DXSound.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "event/SceneChange.h"
#include "event/SceneExchange.h"
#include "data/StoryServices.h"
#include "data/Switch.h"
#include "games/run/SonicGame.h"
#include "games/party/FNGameMainDialog.h"
#include "map/Chip.h"
#include "map/FSGroup.h"
#include "map/FloatSprite.h"
#include "app/GridScreens.h"
#include "map/ZRMap.h"
#include "platform/Rand.h"
#include "screens/activity/BoardActivities.h"
#include "screens/activity/SquareActivities.h"
#include "screens/activity/TestDlg.h"
#include "screens/character/BoardCharacterScreens.h"
#include "services/WorkSkillEffect.h"

const int g_anFightMonster[6][5] = {
    {0, 1, 7, 9, -1}, {1, 5, 7, 9, -1}, {0, 3, 4, 6, 8}, {2, 3, 4, 6, -1}, {2, 8, 10, 11, -1}, {2, 4, 8, 11, -1},
};

namespace {

// The most opponent index the fight table names: a shorter list cannot give a
// random fight.
constexpr std::size_t kFightTableOpponents = 12;

constexpr const char* kEnterSound = "sound\\Kjrkzg.wav";
constexpr const char* kLeaveSound = "sound\\Kwjcm.wav";
constexpr const char* kJumpSound = "sound\\Ttcjm.wav";
constexpr const char* kHomeMap = "\\ROOM\\bmp\\Man.srm";

// The row of the fight table a pass draws from, and how many of its cells.
struct FightRow {
  int row;
  int cells;
};
FightRow DrawRow(int pass) {
  switch (pass) {
    case 0:
    case 1:
    case 3:
    case 4:
      return {pass, 4};
    case 2:
      return {2, 5};
    default:
      return {5, 4};
  }
}

// The row whose opponents' average level a pass levels towards; -1 for none.
int ReferenceRow(int pass) {
  switch (pass) {
    case 0:
      return -1;
    case 1:
    case 2:
    case 3:
      return pass - 1;
    case 4:
      return 5;
    default:
      return 3;
  }
}

CNpcData* Opponent(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= g_apNpcData.size()) return nullptr;
  return g_apNpcData[static_cast<std::size_t>(index)].get();
}

int AverageLevel(int row) {
  if (row < 0) return 0;
  int sum = 0, count = 0;
  for (int index : g_anFightMonster[row]) {
    if (index < 0) continue;
    if (const CNpcData* npc = Opponent(index)) sum += npc->GetLevel();
    ++count;
  }
  return count ? sum / count : 0;
}

// Raises a weak opponent towards the reference level of the pass.
void LevelOpponent(CNpcData& npc, int pass, int average) {
  const int level = npc.GetLevel();
  if (pass <= 3) {
    if (level < average - 2) npc.AddLevel(average - 2 + plat::rand() % 4 - level);
  } else if (level < average + 3) {
    npc.AddLevel(average + 3 + plat::rand() % 4 - level);
  }
}

// The failure of a fight, in the run log and a message box.
void ReportFightFault(const char* text) {
  WriteRunLogLine(text);
  ShowMessage(text, 0);
}

}  // namespace

void CMainProc::EnterSquare(int kind) {
  auto sound = std::make_unique<C_DXSoundBuffer>();
  sound->Init(0, &g_DXSound, this);
  sound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  const auto play = [&](const char* file) {
    sound->LoadSound(file, 0);
    sound->Play(FALSE, FALSE);
  };
  g_pCurGridDlg = nullptr;
  switch (kind) {
    case 1:
      Fight(-1);
      break;
    case 2: {
      ApplyWorkSkillBonus(21);
      CShopDialog shop;
      shop.Create(0, this, 0, 0);
      shop.DoModal();
      g_fVariable[1] = 1.0f;
      break;
    }
    case 3: {
      C_Sprit_UI fortune;
      AddDirtyRect(nullptr);
      Draw();
      // Without a question to ask (an empty bank) the fortune teller could never
      // be left: nothing runs.
      if (!fortune.Create(0, this, 0, 0)) break;
      BeginSceneExchange();
      Show(FALSE);
      fortune.DoModal();
      EndSceneExchange();
      break;
    }
    case 4: {
      CShopGrid shop;
      shop.SetNotifyWnd(this);
      shop.Create(0, this, 0, 0);
      g_pCurGridDlg = &shop;
      if (shop.EnterGrid(plat::rand() % 2)) {
        CaptureSceneBitmap();
        Show(FALSE);
        play(kEnterSound);
        shop.DoModal();
        play(kLeaveSound);
        EndSceneExchange();
        Show(TRUE);
        // A work event accepted in this very turn brings its letter now.
        if (!g_apWorkContent.empty() && g_apWorkContent.back()->m_nStartBout == g_MainNpc.m_nBout) {
          m_flicLetter.Show(FALSE);
          CShowLetter letter;
          letter.Create(1, this, 0, 0);
          m_sndLetter.Play(FALSE, FALSE);
          letter.DoModal();
          m_flicLetter.Show(TRUE);
        }
      }
      break;
    }
    case 5: {
      AddDirtyRect(nullptr);
      Draw();
      CJumpDialog jump;
      jump.Create(0, this, 0, 0);
      BeginSceneExchange();
      Show(FALSE);
      play(kJumpSound);
      jump.DoModal();
      EndSceneExchange();
      CFloatSprite* piece = g_FSGroup.GetAt(0);
      if (jump.m_pChosenNode && piece && g_pMap) {
        SettleWorkEvents();
        piece->JumpToGrid(jump.m_pChosenNode, g_pMap);
        g_bJumpCancelled = 0;
      } else {
        g_bJumpCancelled = 1;
      }
      break;
    }
    case 6: {
      CGameGrid games;
      games.SetNotifyWnd(this);
      games.Create(0, this, 0, 0);
      g_pCurGridDlg = &games;
      if (games.EnterGrid(0)) {
        CaptureSceneBitmap();
        Show(FALSE);
        play(kEnterSound);
        games.DoModal();
        play(kLeaveSound);
        EndSceneExchange();
      }
      break;
    }
    case 9: {
      AddDirtyRect(nullptr);
      Draw();
      CSonicGame run;
      run.Create(0, this, 0, 0);
      BeginSceneExchange();
      Show(FALSE);
      run.DoModal();
      EndSceneExchange();
      break;
    }
    case 10:
      EnterJobSquare();
      break;
    case 14: {
      for (int bonus : {1, 3}) ApplyWorkSkillBonus(bonus);
      CHomeGrid home;
      home.SetNotifyWnd(this);
      home.Create(0, this, 0, 0);
      if (home.EnterMap(CMapRecord{kHomeMap, 1})) {
        CaptureSceneBitmap();
        g_pCurGridDlg = &home;
        Show(FALSE);
        play(kEnterSound);
        home.DoModal();
        EndSceneExchange();
        play(kLeaveSound);
      }
      break;
    }
    case 19:
      EnterWorkSquare();
      break;
    case 20: {
      Show(FALSE);
      AddDirtyRect(nullptr);
      Draw();
      C_Train_UI training;
      training.Create(0, this, 0, 0);
      BeginSceneExchange();
      training.DoModal();
      EndSceneExchange();
      UpdateStatus();
      g_fVariable[0] = 1.0f;
      break;
    }
    default:
      break;
  }
  g_pCurGridDlg = nullptr;
}

void CMainProc::EnterJobSquare() {
  AddDirtyRect(nullptr);
  Draw();
  C_List_Second_Dlg jobs;
  jobs.Create(0, this, 0, 0);
  BeginSceneExchange();
  Show(FALSE);
  const int job = jobs.DoModal();
  Show(TRUE);
  EndSceneExchange();
  if (job == -1) return;
  TakeWork(job);
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->m_szName[0] = '\0';
  UpdateStatus();
}

void CMainProc::TakeWork(int work) {
  CLVUPDialog change;
  change.Setup(CLVUPDialog::KIND_JOB, work, 0);
  change.DoModal();
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->ChangeWorkLook(work, g_pMap);
  g_MainNpc.ChangeWork(work);
}

void CMainProc::RaiseWork(BOOL bWithBonuses) {
  if (!g_MainNpc.CanUpgradeWork() || !g_MainNpc.UpgradeWork()) return;
  if (bWithBonuses)
    for (int bonus : {0, 2, 4}) ApplyWorkSkillBonus(bonus);
  ShowWorkRaised();
}

void CMainProc::ShowWorkRaised() {
  CLVUPDialog levelUp;
  levelUp.Setup(1, 5, 0);
  levelUp.DoModal();
  CUpdateCertifiedDlg certificate;
  certificate.Create(0, this, 0, 0);
  certificate.DoModal();
}

void CMainProc::EnterWorkSquare() {
  RaiseWork(TRUE);
  switch (g_MainNpc.GetIndex()) {
    case 0:
    case 1:
      ShowMessage(LoadResString(669), 7);
      break;
    case 3:
      ShowMessage(LoadResString(670), 7);
      break;
    default: {
      const int pay = g_bPassingGrid ? g_MainNpc.m_nWorkValue : g_MainNpc.m_nWorkValue * 2;
      CCounter counter;
      counter.Create(0, this, 0, 0);
      counter.ShowAmount(pay);
      break;
    }
  }
}

void CMainProc::PassSquare(int, CGrid* square) {
  switch (square ? static_cast<int>(square->m_nType) : -1) {
    case 14:
      for (int bonus : {1, 3}) ApplyWorkSkillBonus(bonus);
      break;
    case 19: {
      const int work = g_MainNpc.GetIndex();
      if (work == 0 || work == 1) break;
      if (work == 3)
        RaiseWork(FALSE);
      else
        EnterSquare(19);
      break;
    }
    default:
      break;
  }
}

int CMainProc::Fight(int index) {
  if (g_apNpcData.empty()) return -1;
  CNpcData* chosen = Opponent(index);
  if (!chosen || (chosen->m_nType != 0 && chosen->m_nType != 1)) {
    const int pass = g_MainNpc.m_nPassType;
    const FightRow draw = DrawRow(pass);
    do {
      index = g_anFightMonster[draw.row][plat::rand() % draw.cells];
    } while (index == g_nLastFightMonster);
    // A list too short for the fight table gives no random fight.
    chosen = g_apNpcData.size() < kFightTableOpponents ? nullptr : Opponent(index);
    if (chosen) LevelOpponent(*chosen, pass, AverageLevel(ReferenceRow(pass)));
  }
  g_nLastFightMonster = index;

  char text[160];
  if (!chosen) {
    std::snprintf(text, sizeof text, "CMainProc::Fight(%d)::pMonster == NULL", index);
    ReportFightFault(text);
    return -1;
  }
  if (chosen->GetMaxHP() < 2) {
    std::snprintf(text, sizeof text, "CMainProc::Fight(%d)::pMonster ->GetMaxHP()<2,pMonster->GetID()==%d", index,
                  chosen->GetIndex());
    ReportFightFault(text);
  }

  if (!m_pdlgFight) return -1;
  if (!m_pdlgFight->m_bCreated) g_BackgroundLoader.WaitForWindow(m_pdlgFight);
  if (!m_pdlgFight->m_bCreated) {
    WriteRunLogLine("CMainProc::Fight()::m_pdlgFight->IsValidate()==FALSE");
    return -1;
  }
  m_pdlgFight->SetNotifyWnd(this);
  m_pdlgFight->InitCommandBar(0);
  m_pdlgFight->SetupFight(chosen);
  m_pdlgFight->SetBackground("");
  const int result = m_pdlgFight->DoModal();
  if (g_bAppQuit) return result;

  // The outcome: the level before and after the battle, then the five gains.
  if (m_pdlgFight->m_abyOutcome[1] > m_pdlgFight->m_abyOutcome[0]) ShowLevelUp();
  UpdateStatus();
  switch (result) {
    case 2:
      chosen->AddLevel(1);
      if (chosen->GetLevel() + 1 < g_MainNpc.GetLevel()) chosen->AddLevel(1);
      g_byLastFightResult = 2;
      break;
    case 3:
      g_MainNpc.SetCurHP(g_MainNpc.GetMaxHP() / 2);
      g_byLastFightResult = 3;
      break;
    case 1:
    case 4:
      g_byLastFightResult = 3;
      break;
    default:
      g_byLastFightResult = 2;
      break;
  }
  StartPassMusic();
  UpdateStatus();
  return result;
}

void CMainProc::ShowLevelUp() {
  ShowHitPoints();
  CLVUPDialog levelUp;
  levelUp.Setup(0, 5, 0);
  levelUp.DoModal();
  const CDXFightDialog2& battle = *m_pdlgFight;
  CZR5MessageBox box;
  // A box whose picture did not load is not run: nothing would end it.
  if (!box.CreateWithSound("", 7)) return;
  const BYTE* outcome = battle.m_abyOutcome;
  box.SetValues(outcome[0] + 1, outcome[1] + 1, outcome[2], outcome[3], outcome[4], outcome[5], outcome[6]);
  box.SetNotifyWnd(g_DialogList.GetTop());
  box.DoModal();
}

// ---------------------------------------------------------------------------
// School stages and careers

namespace {

// Works 0 to 2 are the school stages; work 3 is the job a player who chooses none takes.
constexpr int kFallbackJob = 3;
// Stage 2 ends at this turn, and its level also rises at kStage2ExtraLevelTurn.
constexpr int kStage2EndTurn = 40;
constexpr int kStage2ExtraLevelTurn = 36;
constexpr const char* kExamMusic = "sound\\gt003.wav";

// Journal texts.
enum : UINT {
  kJournalExamFailed = 367,
  kJournalJobAfterExam = 368,
  kJournalJobAfterStage2 = 369,
  kJournalStage1 = 370,
  kJournalStage2 = 371,
};

// A school stage's turns are the sixth values of its work record's requirement
// rows: row 0 the turn the stage starts at, rows 1 and 2 the turns its level rises
// to 2 and to 3. -1 (no such turn) for a work outside the table.
enum StageTurn { kStartTurn = 0, kLevel2Turn = 1, kLevel3Turn = 2 };
int StageTurnOf(int work, StageTurn row) {
  const auto& works = g_ZR5Data.m_apWork;
  if (work < 0 || static_cast<std::size_t>(work) >= works.size()) return -1;
  return works[static_cast<std::size_t>(work)]->m_anRequire[row][5];
}

std::string WorkName(int work) {
  const auto& works = g_ZR5Data.m_apWork;
  if (work < 0 || static_cast<std::size_t>(work) >= works.size()) return {};
  return works[static_cast<std::size_t>(work)]->m_strName;
}

void AddJournal(UINT text, std::initializer_list<FormatArg> args) {
  g_MainNpc.m_astrJournal.push_back(FormatResText(LoadResString(text), args));
}
long long Week() { return g_MainNpc.m_nWeek; }

// The job list: the chosen work, or the fallback job when it was closed without one.
int ChooseJob(C_BaseWnd* board) {
  C_List_Second_Dlg jobs;
  jobs.Create(0, board, 0, 0);
  const int job = jobs.DoModal();
  return job == -1 ? kFallbackJob : job;
}

CWorkSkillData* SkillEntry(int skill) {
  auto& skills = g_MainNpc.m_aWorkSkillData;
  return static_cast<std::size_t>(skill) < skills.size() ? skills[static_cast<std::size_t>(skill)].get() : nullptr;
}

}  // namespace

void CMainProc::ShowStageNotice() {
  CDXWorkUpgrade notice;
  notice.Create(0, this, 0, 0);
  notice.DoModal();
}

void CMainProc::RaiseStageLevel() {
  Show(TRUE);
  ShowStageNotice();
  CLVUPDialog levelUp;
  levelUp.Setup(CLVUPDialog::KIND_STAGE, 0, 0);
  levelUp.DoModal();
  g_MainNpc.SetCurrentWorkLevel(g_MainNpc.GetWorkLevel(g_MainNpc.GetIndex()) + 1);
}

void CMainProc::AfterTurn() {
  const int work = g_MainNpc.GetIndex();
  const int turn = g_MainNpc.m_nBout;
  if (work == 0 || work == 1) {
    const int level = g_MainNpc.GetWorkLevel(work);
    if (turn == StageTurnOf(work + 1, kStartTurn)) {
      AddJournal(work == 0 ? kJournalStage1 : kJournalStage2, {Week()});
      if (work == 1) {
        ChooseCareer();
      } else {
        Show(TRUE);
        ShowStageNotice();
        TakeWork(1);
      }
    } else if ((level == 1 && turn == StageTurnOf(work, kLevel2Turn)) ||
               (level == 2 && turn == StageTurnOf(work, kLevel3Turn))) {
      RaiseStageLevel();
    }
  } else if (work == 2) {
    if (turn >= kStage2EndTurn) ChooseCareer();
    // The work may have changed: its own record counts from here.
    const int now = g_MainNpc.GetIndex();
    if (turn == StageTurnOf(now, kLevel2Turn) || turn == StageTurnOf(now, kLevel3Turn) ||
        turn == kStage2ExtraLevelTurn)
      RaiseStageLevel();
  }
  UpdateStatus();
}

void CMainProc::ChooseCareer() {
  switch (g_MainNpc.GetIndex()) {
    case 1: {
      ShowStageNotice();
      g_BGWavePlayer.Play(kExamMusic, TRUE, nullptr, C_DXBGWavePlayer::FLAG_FADEIN);
      CTestDlg exam;
      exam.Create(0, this, 0, 0);
      const int passed = exam.DoModal();
      g_BGWavePlayer.Play(m_strMusic.c_str(), TRUE, nullptr, C_DXBGWavePlayer::FLAG_FADEIN);
      if (passed) {
        TakeWork(2);
        if (g_MainNpc.m_aWorkSkillData.size() > 4) {
          CWorkSkillData& top = *SkillEntry(4);
          SkillCurrent(top) = SkillKept(top) = 1;
          SkillCurrent(*SkillEntry(2)) = 0;
          SkillCurrent(*SkillEntry(3)) = 0;
        }
      } else {
        AddJournal(kJournalExamFailed, {Week()});
        const int job = ChooseJob(this);
        TakeWork(job);
        AddJournal(kJournalJobAfterExam, {Week(), WorkName(job)});
      }
      break;
    }
    case 2: {
      ShowStageNotice();
      const int job = ChooseJob(this);
      TakeWork(job);
      AddJournal(kJournalJobAfterStage2, {Week(), WorkName(job)});
      break;
    }
    default:
      break;
  }
  UpdateStatus();
}

int CMainProc::ApplyWorkSkillBonus(int n) {
  int value = 0;
  if (!g_MainNpc.GetWorkSkillValue(n, &value)) return 0;
  const auto& works = g_ZR5Data.m_apWork;
  int work = -1;
  for (std::size_t i = 0; i < works.size() && work < 0; ++i)
    for (int skill : works[i]->m_anWorkSkill)
      if (skill == n) work = static_cast<int>(i);
  if (work < 0 || static_cast<std::size_t>(work) >= g_MainNpc.m_apWorkData.size()) return 0;
  switch (n) {
    case 1:
    case 3:
      ShowWorkSkillEffect(n, &value, work, false, true);
      g_MainNpc.AddMoney(value);
      break;
    case 0:
    case 2:
    case 4:
      ShowWorkSkillEffect(n, &value, work, false, true);
      g_MainNpc.AddIntelligence(value);
      g_MainNpc.AddStamina(value);
      g_MainNpc.AddCharm(value);
      g_MainNpc.AddReputation(value);
      break;
    default:
      break;
  }
  UpdateStatus();
  return 1;
}

void CMainProc::CheckPartyDate() {
  if (g_MainNpc.m_nPassType != 0) return;
  // Every pass-0 stop spends one draw, whether the hall opens or not: the seeded
  // outcomes after it depend on that.
  ++m_nPartyDateChecks;
  plat::rand();
  const int work = g_MainNpc.GetIndex(), turn = g_MainNpc.m_nBout;
  if (!((work == 0 && turn == 9) || (work == 1 && turn == 21) || (work == 2 && turn == 33))) return;
  AddDirtyRect(nullptr);
  Draw();
  CFNGameMainDialog hall;
  hall.Create(0, this, 80, 60);
  BeginSceneExchange();
  Show(FALSE);
  hall.DoModal();
  EndSceneExchange();
  Show(TRUE);
  g_BGWavePlayer.Play(m_strMusic.c_str(), TRUE, nullptr, C_DXBGWavePlayer::FLAG_FADEIN);
}

void CMainProc::ShowActInfo() {
  CDialogActInfor info;
  info.Create(0, this, 0, 0);
  info.DoModal();
}
