#include "app/MainProcSquares.h"

#include <cstdio>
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

// A square's sound: the entry and leave sounds of its screen, on one buffer bound
// to the shared effect volume.
class SquareSound {
 public:
  explicit SquareSound(C_BaseWnd* board) {
    m_Buffer.Init(0, &g_DXSound, board);
    m_Buffer.SetVolumePtr(&g_docGame.m_nSoundVolume);
  }
  void Play(const char* file) {
    if (!file) return;
    m_Buffer.LoadSound(file, 0);
    m_Buffer.Play(FALSE, FALSE);
  }

 private:
  C_DXSoundBuffer m_Buffer;
};

// How a screen is run under the scene-change effect; what the kinds differ in.
struct EffectRun {
  SquareSound* sound = nullptr;  // with `file`: played once the board is hidden
  const char* file = nullptr;
  bool hideFirst = false;  // the board is hidden before it is drawn, and not again
  enum ShowAgain { kNever, kBeforeEffectOut, kAfterEffectOut } show = kNever;
};

// Runs a screen under the scene-change effect: the board drawn (the effect's first
// picture), the screen created (create() false: nothing runs, -1), the effect in,
// the board hidden, the sound, the run, the effect out. Returns the run's result.
template <class Create>
int RunUnderEffect(C_BaseWnd& board, C_DXDialog& screen, Create create, const EffectRun& run) {
  if (run.hideFirst) board.Show(FALSE);
  AddDirtyRect(nullptr);
  board.Draw();
  if (!create()) return -1;
  BeginSceneExchange();
  if (!run.hideFirst) board.Show(FALSE);
  if (run.sound) run.sound->Play(run.file);
  const int result = screen.DoModal();
  if (run.show == EffectRun::kBeforeEffectOut) board.Show(TRUE);
  EndSceneExchange();
  if (run.show == EffectRun::kAfterEffectOut) board.Show(TRUE);
  return result;
}

// Runs a square's walk screen that entering opened: the board captured (the
// closing effect's first picture), the screen the current one, the board hidden,
// the entry sound, the run, then the leave sound and the effect out, in that order
// or (`leaveLast`) the other.
void RunWalkScreen(C_BaseWnd& board, CWalkGrid& screen, SquareSound& sound, bool leaveLast) {
  CaptureSceneBitmap();
  g_pCurGridDlg = &screen;
  board.Show(FALSE);
  sound.Play(kEnterSound);
  screen.DoModal();
  if (!leaveLast) sound.Play(kLeaveSound);
  EndSceneExchange();
  if (leaveLast) sound.Play(kLeaveSound);
}

// Creates a screen notifying the board; it runs whether or not it was created.
template <class Screen>
auto CreateAt(Screen& screen, C_BaseWnd* board, int x = 0, int y = 0) {
  return [&screen, board, x, y] {
    screen.Create(0, board, x, y);
    return true;
  };
}

// Creates a walk screen that notifies the board.
void CreateWalkScreen(CWalkGrid& screen, C_BaseWnd* board) {
  screen.SetNotifyWnd(board);
  screen.Create(0, board, 0, 0);
}

}  // namespace

void CMainProc::EnterSquare(int kind) {
  SquareSound sound(this);
  g_pCurGridDlg = nullptr;
  switch (kind) {
    case GRIDTYPE_MONSTER:
      Fight(-1);
      break;
    case GRIDTYPE_SHOP: {
      ApplyWorkSkillBonus(21);
      CShopDialog shop;
      shop.Create(0, this, 0, 0);
      shop.DoModal();
      g_fVariable[1] = 1.0f;
      break;
    }
    case GRIDTYPE_FORTUNE: {
      C_Sprit_UI fortune;
      // Without a question to ask (an empty bank) the fortune teller could never
      // be left: nothing runs.
      const auto create = [&] { return fortune.Create(0, this, 0, 0) != 0; };
      RunUnderEffect(*this, fortune, create, {});
      break;
    }
    case GRIDTYPE_SHOPROOM: {
      CShopGrid shop;
      CreateWalkScreen(shop, this);
      g_pCurGridDlg = &shop;
      if (shop.EnterGrid(plat::rand() % 2)) {
        RunWalkScreen(*this, shop, sound, false);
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
    case GRIDTYPE_JUMP: {
      CJumpDialog jump;
      RunUnderEffect(*this, jump, CreateAt(jump, this), {.sound = &sound, .file = kJumpSound});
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
    case GRIDTYPE_GAMES: {
      CGameGrid games;
      CreateWalkScreen(games, this);
      g_pCurGridDlg = &games;
      if (games.EnterGrid(0)) RunWalkScreen(*this, games, sound, false);
      break;
    }
    case GRIDTYPE_RUN: {
      CSonicGame run;
      RunUnderEffect(*this, run, CreateAt(run, this), {});
      break;
    }
    case GRIDTYPE_JOBS:
      EnterJobSquare();
      break;
    case GRIDTYPE_START: {
      for (int bonus : {1, 3}) ApplyWorkSkillBonus(bonus);
      CHomeGrid home;
      CreateWalkScreen(home, this);
      if (home.EnterMap(CMapRecord{kHomeMap, 1})) RunWalkScreen(*this, home, sound, true);
      break;
    }
    case GRIDTYPE_WORK:
      EnterWorkSquare();
      break;
    case GRIDTYPE_TRAINING: {
      C_Train_UI training;
      RunUnderEffect(*this, training, CreateAt(training, this), {.hideFirst = true});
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
  C_List_Second_Dlg jobs;
  const int job = RunUnderEffect(*this, jobs, CreateAt(jobs, this), {.show = EffectRun::kBeforeEffectOut});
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
    case GRIDTYPE_START:
      for (int bonus : {1, 3}) ApplyWorkSkillBonus(bonus);
      break;
    case GRIDTYPE_WORK: {
      const int work = g_MainNpc.GetIndex();
      if (work == 0 || work == 1) break;
      if (work == 3)
        RaiseWork(FALSE);
      else
        EnterSquare(GRIDTYPE_WORK);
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
  // The pass's own music: g_CurPass holds the first pass's record after a move.
  PlayPassMusic();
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
      PlayPassMusic();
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
  CFNGameMainDialog hall;
  RunUnderEffect(*this, hall, CreateAt(hall, this, 80, 60), {.hideFirst = true, .show = EffectRun::kAfterEffectOut});
  PlayPassMusic();
}

void CMainProc::ShowActInfo() {
  CDialogActInfor info;
  info.Create(0, this, 0, 0);
  info.DoModal();
}
