/*
 * Builds the main board, advances it each frame and draws it. Create loads the layout first,
 * because later steps look up its controls and take positions from them, and ends by handing the
 * battle screen to the background loader. Update closes the loading screen, then steps the map's
 * pieces, the dice, the icons and the blinking marks; Draw paints the same members from the map
 * upwards. Visibility, the quit flag and an active community panel decide how much of either runs.
 */
#include "app/MainProc.h"

#include "services/BackgroundLoader.h"
#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "battle/screen/FightDialog2.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DirtyRect.h"
#include "event/CommandRunner.h"
#include "map/Map.h"
#include "map/ZRMap.h"
#include "net/NetObjects.h"
#include "ui/ReadUIS.h"

namespace {

constexpr const char* kDigitStrip = "Data\\Main\\shuzi-tu.bmp";
constexpr const char* kHpDigitStrip = "Data\\Main\\number-hp.bmp";
constexpr int kBlinkPeriod = 75;      // the hit-point warning marks
constexpr int kDieButtonPeriod = 400;  // the die button's two pictures

}  // namespace

CWalkGrid* g_pCurGridDlg = nullptr;
int g_nRethrowCount = 0;
int g_bJumpCancelled = 1;
int g_nLastFightMonster = -1;

CMainProc::CMainProc() {
  m_bVisible = 1;
  m_bCreated = 0;
  m_pdlgFight = new CDXFightDialog2(0);
}

CMainProc::~CMainProc() {
  // The board owns both maps. The globals are cleared along with them because Update and Draw take
  // a null g_pMap to mean that there is no map.
  delete g_pMap;
  g_pMap = nullptr;
  delete g_pRoomMap;
  g_pRoomMap = nullptr;
  // The battle screen may still be loading on the loader's thread.
  g_BackgroundLoader.Pause();
  // The loader has to give up the battle screen before the delete below, or its thread could go on
  // writing into freed memory.
  g_BackgroundLoader.Cancel(m_pdlgFight);
  g_BackgroundLoader.Wake();
  delete m_pdlgFight;
  m_pdlgFight = nullptr;
  // These point at controls looked up in the layout, so they are only forgotten here, not deleted.
  m_pTxtName = m_pTxtWeek = m_pTxtLevel = m_pTxtTitle = m_pHpBar = m_pTxtPassTurn = nullptr;
  if (g_pMainProc == this) g_pMainProc = nullptr;
}

void CMainProc::BeginLoadingScreen(int kind) {
  if (g_pPlayWnd) g_pPlayWnd->BeginLoading(kind, FALSE, 0);
}

void CMainProc::LoadingProgress(int percent) {
  if (g_pPlayWnd) g_pPlayWnd->SetLoadingProgress(percent);
}

SIZE CMainProc::GetSize() { return SIZE{RectWidth(g_rcScreen), RectHeight(g_rcScreen)}; }

// ---------------------------------------------------------------------------
// Creation

void CMainProc::PrepareSound(C_DXSoundBuffer& sound, const char* file) {
  sound.Init(0, &g_DXSound, this);
  // The sound gets the address of the volume setting, not its value, so the game document must
  // outlive the sound.
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

// Places the five status numbers in a row, 80 pixels apart from x 327 to x 647, with a wider field
// for money. The values are those of the player at creation.
void CMainProc::LoadNumbers() {
  struct Number {
    CBitmapNumber* number;
    int value;
    int x;
    int width;
  };
  const Number numbers[] = {
      {&m_numReputation, g_MainNpc.GetReputation(), 327, 45},
      {&m_numStamina, g_MainNpc.GetStamina(), 407, 45},
      {&m_numIntelligence, g_MainNpc.GetIntelligence(), 487, 45},
      {&m_numCharm, g_MainNpc.GetCharm(), 567, 45},
      {&m_numMoney, g_MainNpc.GetMoney(), 647, 54},
  };
  for (const Number& n : numbers) {
    n.number->LoadDigits(kDigitStrip);
    n.number->SetNumber(n.value);
    n.number->SetSize(n.width, 20);
    n.number->MoveTo(n.x, 20, FALSE);
  }
}

// Index 0 is the spinning die and index k the die showing k, so a count can be used as the index
// directly. The step pictures have no spinning entry and sit one lower: count 3 uses m_tgaDice[3]
// but m_tgaStepNumber[2].
void CMainProc::CreateDice() {
  C_DXTGA& spin = m_tgaDice[0];
  spin.Create(DIE_SPIN_ID, this, 0, 0);
  spin.Load("Data\\Main\\Shaizi\\normal.tgl", FALSE);
  spin.SetPlayFlags(IMAGELIST_LOOP);
  char name[64];
  for (int k = 1; k <= 8; ++k) {
    // All eight dice carry the same id; which one is on screen follows from the player's
    // m_nThrowSteps in DrawStatus.
    C_DXTGA& die = m_tgaDice[k];
    die.Create(DIE_COUNT_ID, this, 0, 0);
    std::snprintf(name, sizeof name, "Data\\Main\\Shaizi\\num%d.tgl", k);
    die.Load(name, FALSE);
    die.SetPlayFlags(IMAGELIST_REPORT);
    die.Stop();
    die.Play();
    C_DXTGA& step = m_tgaStepNumber[k - 1];
    std::snprintf(name, sizeof name, "Data\\Main\\number\\num00%d.tgl", k);
    step.Load(name, FALSE);
    step.MoveTo(671, 472, FALSE);
    step.Show(FALSE);
  }
}

// Needs m_pHpBar to be set already, because the marks and the low bar are laid exactly over that
// control. Without the control they go to 0, 0.
void CMainProc::CreateHpWarning() {
  const int x = m_pHpBar ? m_pHpBar->GetX() : 0, y = m_pHpBar ? m_pHpBar->GetY() : 0;
  const char* marks[2] = {"data\\Main\\xie-q.bmp", "data\\Main\\xie-p.bmp"};
  for (int i = 0; i < 2; ++i) {
    m_abmpHpMark[i].SetColorKey(0, 0, TRUE);
    m_abmpHpMark[i].Create(marks[i], x, y, FALSE);
  }
  m_bmpHpLowBar.SetColorKey(0, 0, TRUE);
  m_bmpHpLowBar.Create("data\\main\\xietiao_.bmp", x, y, FALSE);
  m_nHpMarkIndex = m_nHpMarkTime = 0;
}

// Button k stands for count k + 1 and has id IDC_COUNT_FIRST + k, so the last one is id 118 at x
// 591. The buttons are made up front but stay undrawn while m_bDieControl is 0.
void CMainProc::CreateCountButtons() {
  m_bDieControl = 0;
  char name[64];
  for (int k = 0; k < 8; ++k) {
    std::snprintf(name, sizeof name, "data\\main\\specialpoint\\icon-%d.bmp", k + 1);
    m_btnCount[k].CreateButton(IDC_COUNT_FIRST + k, this, 381 + 30 * k, 526, name, FALSE);
    m_btnCount[k].SetColorKey(TRUE, 0, 0);
  }
  m_bmpCountFrame.SetColorKey(0, 0, TRUE);
  m_bmpCountFrame.Create("data\\main\\specialpoint\\dikuang-new.bmp", 377, 523, FALSE);
  m_bmpCountBack.SetColorKey(0, 0, TRUE);
  m_bmpCountBack.Create("data\\main\\specialpoint\\ditu-new.bmp", 377, 523, FALSE);
  m_bmpCountBack.SetAlpha(TRUE, 20);
}

void CMainProc::CreateIcons() {
  m_flicLetter.Load("uidata\\pvd\\task_ui\\LETTER_C.FLC", FALSE);
  m_flicLetter.Create(0, this, 696, 393);
  m_flicLetter.SetPlayFlags(IMAGELIST_LOOP);
  m_flicLetter.Stop();
  m_flicLetter.Play();
  m_rcLetter = RECT{572, 298, 622, 348};
  // Moves the rectangle to 732, 418, 782, 468, which lies inside the area to the right of and
  // below the letter picture's corner at 696, 393.
  OffsetRect(&m_rcLetter, 160, 120);

  auto* die = dynamic_cast<C_DXButton*>(GetControl(IDC_DIE));
  if (die) die->SetHoverNotify(1);
  // Both die pictures take the layout button's position, since Draw lays them over that button.
  const int x = die ? die->GetX() : 0, y = die ? die->GetY() : 0;
  const char* pictures[2] = {"data\\Main\\button-1.bmp", "data\\Main\\button-2.bmp"};
  for (int i = 0; i < 2; ++i) {
    m_abmpDieButton[i].SetColorKey(0, 0, TRUE);
    m_abmpDieButton[i].Create(pictures[i], x, y, FALSE);
  }
  m_nDieButtonIndex = m_nDieButtonTime = 0;

  char name[64];
  for (int i = 0; i < 3; ++i) {
    m_tgaTask[i].Create(0, this, 721, 408);
    m_tgaTask[i].Show(FALSE);
    std::snprintf(name, sizeof name, "uidata\\pvd\\task_ui\\%d.tgl", i + 1);
    m_tgaTask[i].Load(name, FALSE);
  }
}

BOOL CMainProc::Create(int id, C_BaseWnd* notify, int x, int y) {
  // A second call does nothing and reports success. The flag is set only near the end, so a call
  // that failed on a missing control can be made again and starts from the beginning.
  if (m_bCreated) return 1;
  CreateFromLayout(&g_ReadUIS, 0, nullptr);
  PrepareSound(m_sndThrow, "sound\\03-mix.Wav");
  PrepareSound(m_sndLetter, "sound\\xin02.wav");
  MoveTo(0, 0, FALSE);
  const SIZE screen = GetSize();
  Resize(screen.cx, screen.cy);
  LoadingProgress(45);
  LoadNumbers();

  // The member is assigned before the cast is tested; a control that is missing or not a static
  // text makes the whole creation fail.
  auto* name = dynamic_cast<C_DXStaticText*>(m_pTxtName = GetControl(IDC_NAME));
  if (!name) return 0;
  name->SetText(g_MainNpc.GetName().c_str());

  m_tipJob.Create("0", 100, 22, 0, 0, 0, nullptr);
  m_tipJob.SetTextColor(0);
  m_tipJob.SetBkColor(0x80FFFF);
  m_tipJob.SetTransparent(FALSE);
  m_tipJob.SetFont("Fixedsys", 400, 13, 0);
  m_tipJob.SetVisible(FALSE);

  auto* week = dynamic_cast<C_DXStaticText*>(m_pTxtWeek = GetControl(IDC_WEEK));
  if (!week) return 0;
  week->SetText(FormatResText(LoadResString(63), {static_cast<long long>(g_MainNpc.m_nWeek)}).c_str());

  CreateDice();
  m_tgaGo.Load("Data\\Main\\go.tgl", FALSE);
  m_tgaGo.MoveTo(620, 472, FALSE);
  m_tgaGo.SetFrameDelay(200);
  m_tgaGo.Stop();
  m_tgaGo.Play();
  m_tgaGo.Show(FALSE);

  m_pHpBar = GetControl(IDC_HPBAR);
  // Must follow the lookup of the hit-point bar, whose position it reads.
  CreateHpWarning();
  CBitmapNumber* hp[2] = {&m_numHp, &m_numMaxHp};
  const int hpValue[2] = {g_MainNpc.GetCurHP(), g_MainNpc.GetMaxHP()};
  for (int i = 0; i < 2; ++i) {
    hp[i]->LoadDigits(kHpDigitStrip);
    hp[i]->SetNumber(hpValue[i]);
    hp[i]->SetSize(40, 18);
  }
  // The current value is right-aligned in a field from 697 to 737 and the maximum starts at 744,
  // so both keep to their side of the gap whatever their number of digits.
  m_numHp.SetAlign(CBitmapNumber::ALIGN_RIGHT | CBitmapNumber::ALIGN_VCENTER);
  m_numMaxHp.SetAlign(CBitmapNumber::ALIGN_VCENTER);
  m_numHp.MoveTo(697, 59, FALSE);
  m_numMaxHp.MoveTo(744, 59, FALSE);

  m_pTxtLevel = GetControl(IDC_LEVEL);
  m_pTxtTitle = GetControl(IDC_TITLE);
  if (!m_pTxtLevel || !m_pTxtTitle) return 0;
  m_pTxtPassTurn = GetControl(IDC_PASSTURN);

  InitEventSystem();
  LoadingProgress(60);
  CreateNetObjects();
  CreateCountButtons();
  // The battle screen loads its pictures while the game goes on.
  g_BackgroundLoader.Add(m_pdlgFight, std::string(), 1, 0);
  g_BackgroundLoader.Wake();
  CreateIcons();

  m_bCreated = 1;
  // The community panel is set up only for an online game; Update and Draw test the same flag
  // before they touch it.
  if (g_docGame.m_bOnline) m_chat.Init(this, 100, 100);
  return CUIDialog::Create(id, notify, x, y);
}

// Raises the progress to its end, but the loading screen itself stays until the next Update closes
// it.
void CMainProc::OnActivate() {
  LoadingProgress(100);
  m_bJustEntered = 1;
  UpdateStatus();
}

// ---------------------------------------------------------------------------
// The frame

void CMainProc::StepBlink(int dt, int period, int& time, int& index, C_DXBitmap* pictures) {
  // Times are in milliseconds. With period 75, a stored 70 and a dt of 20 give 90, so the picture
  // flips and 15 is carried over. Exactly 75 does not flip yet, and a long frame flips only once:
  // 200 leaves 50. The outgoing picture is invalidated before the index changes.
  time += dt;
  if (time <= period) return;
  time %= period;
  if (index != 0 && index != 1) index = 0;
  pictures[index].Invalidate();
  index = index == 0 ? 1 : 0;
}

void CMainProc::Update(int* pElapsedMs) {
  if (g_pPlayWnd && g_pPlayWnd->m_bLoading) {
    // The first update after a pass or a game was loaded ends the loading screen.
    g_pPlayWnd->EndLoading();
    // The rest of this frame is skipped, so the time spent loading does not reach the animations
    // or the walk.
    return;
  }
  if (g_bAppQuit) return;
  if (!m_bVisible) {
    // The community's messages are taken whatever is on screen: while the board is
    // hidden (the world map, an event's screens, the ending) they would otherwise
    // pile up until it shows again.
    UpdateCommunity(pElapsedMs);
    return;
  }
  const int dt = *pElapsedMs;
  CDXDialog::Update(pElapsedMs);
  m_tgaGo.Update(pElapsedMs);
  // An active panel ends the frame here: the controls have been updated, but pieces, dice and
  // blinking marks stand still until it closes.
  if (UpdateCommunity(pElapsedMs)) return;
  if (g_pMap && g_pMap->m_bLoaded) g_pMap->UpdatePieces(dt);
  UpdateDice(dt);
  UpdateLetterIcon();
  if (!g_apWorkContent.empty()) {
    for (C_DXTGA& task : m_tgaTask) task.Update(pElapsedMs);
  } else {
    // With no work contents left, the task pictures are hidden once, and the visibility test keeps
    // later frames from hiding them again.
    for (C_DXTGA& task : m_tgaTask)
      if (task.IsVisible()) task.Show(FALSE);
  }
  if (m_bLetterShown) m_flicLetter.Update(pElapsedMs);
  if (m_bHpBlink) StepBlink(dt, kBlinkPeriod, m_nHpMarkTime, m_nHpMarkIndex, m_abmpHpMark);
  StepBlink(dt, kDieButtonPeriod, m_nDieButtonTime, m_nDieButtonIndex, m_abmpDieButton);
  // The die control's throws outlive a load: the control comes back with them.
  if (g_MainNpc.m_nThiefCount > 0 && !m_bDieControl) PriestShenTou(1);
}

bool CMainProc::UpdateCommunity(int* pElapsedMs) {
  if (!g_docGame.m_bOnline) return false;
  m_chat.Update(pElapsedMs);
  return m_chat.IsPanelActive();
}

// ---------------------------------------------------------------------------
// Drawing

void CMainProc::DrawStatus() {
  m_abmpLevelMark[0].Draw();
  for (CBitmapNumber* n : {&m_numReputation, &m_numStamina, &m_numIntelligence, &m_numCharm, &m_numMoney}) n->Draw();
  m_tgaDice[0].Draw();
  // Zero must be excluded as well as counts above 8, because index 0 is the spinning die, which
  // has been drawn already.
  const int count = g_MainNpc.m_nThrowSteps;
  if (count > 0 && count <= 8) m_tgaDice[count].Draw();
  m_numHp.Draw();
  m_numMaxHp.Draw();
  m_bmpHead.Draw();
  g_FloatTip.Draw();
  if (m_bDieControl) {
    m_bmpCountBack.Draw();
    m_bmpCountFrame.Draw();
    for (C_DXButton& b : m_btnCount) b.Draw();
  }
  const int work = g_MainNpc.GetIndex();
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // number. Without a valid work only the first level mark shows.
  if (work >= 0 && static_cast<std::size_t>(work) < g_MainNpc.m_apWorkData.size()) {
    // The marks add up: level 1 shows one, level 2 two, and level 3 or more all three.
    const int level = g_MainNpc.GetWorkLevel(work);
    if (level > 1) m_abmpLevelMark[1].Draw();
    if (level > 2) m_abmpLevelMark[2].Draw();
  }
}

int CMainProc::Draw() {
  if (!m_bVisible || g_bAppQuit) return 0;
  // An active panel replaces the whole board picture; otherwise the panel is drawn further down,
  // above the status bar.
  if (g_docGame.m_bOnline && m_chat.IsPanelActive()) return m_chat.Draw();
  // The order is from back to front: the map comes first because it fills the screen, then the
  // layout's controls, and the icons and warnings that must lie over them follow.
  if (g_pMap && g_pMap->m_bLoaded) g_pMap->Draw();
  CDXDialog::Draw();
  DrawStatus();
  if (g_docGame.m_bOnline) m_chat.Draw();
  for (C_DXTGA& step : m_tgaStepNumber) step.Draw();
  if (m_bLetterShown) m_flicLetter.Draw();
  if (m_bHpLow) m_bmpHpLowBar.Draw();
  // The mask keeps the index within the two pictures, whatever value it holds.
  if (m_bHpBlink) m_abmpHpMark[m_nHpMarkIndex & 1].Draw();
  m_abmpDieButton[m_nDieButtonIndex & 1].Draw();
  m_tgaGo.Draw();
  m_tipJob.Draw();
  for (C_DXTGA& task : m_tgaTask) task.Draw();
  return 0;
}
