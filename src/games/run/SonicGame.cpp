/*
 * Runs a scrolling level as a modal dialog that moves through states: the start and help pictures,
 * the play, then an end screen or one of three doors. Create loads the files and enters the start
 * state; after that Update and Draw pick the routine of the current state each frame, and SetState
 * runs the entry code of the next. The play counts collected pickups in m_aSlot, and the entry
 * code of the end, luck and angel states turns those counts into rewards, so entering such a state
 * twice would pay twice.
 */
#include "games/run/SonicGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/Board.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "games/run/SonicGameTables.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "services/WorkSkillEffect.h"

using namespace sonic;

namespace {

// The work skill that multiplies the money of the gold pickups.
constexpr int kGoldSkill = 29;
constexpr int kScreenWidth = 800, kScreenHeight = 600;
// Frames a result screen waits before a click or key closes it.
constexpr int kCloseWaitFrames = 200;

std::string InFolder(const char* file) { return std::string(kSonicFolder) + file; }

// Multiplies in 64 bits and holds the result within plus or minus 2147483647, so 100000 times
// 100000 gives 2147483647 and does not overflow.
int Times(long long a, long long b) { return static_cast<int>(std::clamp(a * b, -0x7FFFFFFFLL, 0x7FFFFFFFLL)); }

}  // namespace

CSonicGame::CSonicGame() {
  m_Res.m_nID = static_cast<int>(GetTickCount());
  m_Res.m_strName = kResourceName;
  // Only starting values: EnterStart sets position, animation and scroll anew, and EnterPlay sets
  // the countdown to 200.
  m_nCountdown = 60;
  m_bWait = 1;
  m_nCurAni = 9;
  m_nScrollX = 0;
  m_Player = RUNNER{400.0f, 400.0f, 0, 0.0f, 0.0f, 0, 0};
  plat::srand(GetTickCount());
}

CSonicGame::~CSonicGame() {
  // A background made by a Create that failed later was never handed to the dialog.
  if (m_pBgBmp != m_pBackground) delete m_pBgBmp;
}

// ---------------------------------------------------------------------------
// Creation

BOOL CSonicGame::LoadResources() {
  const auto bitmap = [](C_DXBitmap& bmp, const char* file) {
    if (!bmp.LoadFile(InFolder(file).c_str(), FALSE)) return false;
    bmp.SetColorKey(0, 0, TRUE);
    return true;
  };
  const auto animation = [this](C_DXTGA& ani, const char* file, bool bStart) {
    ani.Create(0, this, 0, 0);
    if (!ani.Load(InFolder(file).c_str(), FALSE)) return false;
    // Only the doors' exit animation, the flag and the gold loop from here on. EnterStart sets the
    // start animation going, and the text, digits, pickups and vanishing frames are drawn by frame
    // number.
    if (bStart) {
      ani.SetPlayFlags(IMAGELIST_LOOP);
      ani.Play();
    }
    return true;
  };
  if (!bitmap(m_bmpX, "x.bmp") || !bitmap(m_bmpShan, "chip\\shan.bmp")) return 0;
  if (!animation(m_aniExitDoor, "door.TGL", true) || !animation(m_aniDoorTip, "doortip.TGL", false)) return 0;
  if (!bitmap(m_bmpGameOver, "gameover.bmp")) return 0;
  if (!m_Res.Load(InFolder("map.res").c_str(), TRUE) || !m_Map.Load(InFolder("s1.mip").c_str())) return 0;
  const struct {
    C_DXTGA& ani;
    const char* file;
    bool bStart;
  } animations[] = {
      {m_aniText, "text.TGL", false},  {m_aniRed, "red.TGL", false},   {m_aniGreen, "green.TGL", false},
      {m_aniEat, "eat.TGL", false},    {m_aniFlag, "flag.TGL", true},  {m_aniGold, "gold.TGL", true},
      {m_aniDisappear, "disappear.TGL", false}, {m_aniStart, "start.TGL", false},
  };
  for (const auto& a : animations)
    if (!animation(a.ani, a.file, a.bStart)) return 0;
  // Stored in the member before CreateEmpty is tested, so the destructor still frees it when that
  // fails.
  m_pBgBmp = new C_DXBitmap;
  if (!m_pBgBmp->CreateEmpty(kScreenWidth, kScreenHeight, 0, 0, RGB(0, 0, 0))) return 0;
  return 1;
}

BOOL CSonicGame::Create(int, C_BaseWnd*, int, int) {
  // Stays 0 until the last step below. Update, Draw, the input handlers and DoModal test it, so a
  // game that is only partly loaded does not run.
  m_bLoaded = 0;
  if (!LoadResources()) return 0;
  // The result is not tested: ComposeBackground looks for a surface itself and goes on without
  // this picture.
  m_bmpBg.LoadFile(InFolder("bg.bmp").c_str(), FALSE);
  for (int i = 0; i < kSonicRunnerAnimations; ++i) {
    C_DXTGA& ani = m_aniRunner[i];
    ani.Create(0, this, 0, 0);
    ani.Load(InFolder(kRunnerAnimations[i].file).c_str(), kRunnerAnimations[i].bMirror);
    ani.SetPlayFlags(IMAGELIST_LOOP);
    ani.Play();
  }
  m_aniDoor.Create(0, this, 0, 0);
  // Needs the runner animations made above, because EnterStart places one of them.
  SetState(STATE_START);
  m_Timer.SetID(1);
  m_Timer.Start(1000, FALSE);
  m_Timer.SetNotifyWnd(this);
  // Held until EnterPlay resumes it, so the countdown does not run during the start and help
  // pictures.
  m_Timer.Pause();
  SetBackground(m_pBgBmp);
  InitSounds();
  m_bLoaded = 1;
  return 1;
}

void CSonicGame::InitSounds() {
  // Without a ready sound device no buffer is set up and no sound loaded; creation still succeeds.
  if (!g_DXSound.IsReady()) return;
  C_DXSoundBuffer* buffers[] = {&m_sndEffect, &m_sndRun, &m_sndJump, &m_sndUnused};
  for (C_DXSoundBuffer* b : buffers) {
    b->Init(0, &g_DXSound, this);
    b->SetVolume(g_docGame.m_nSoundVolume);
  }
  for (C_DXSoundBuffer& b : m_sndPick) {
    b.Init(0, &g_DXSound, this);
    b.SetVolume(g_docGame.m_nSoundVolume);
  }
  m_sndRun.LoadSound(kRunSound, 0);
  m_sndJump.LoadSound(kJumpSound, 0);
  for (C_DXSoundBuffer& b : m_sndPick) b.LoadSound(kPickupSound, 0);
}

// ---------------------------------------------------------------------------
// The modal run

int CSonicGame::DoModal() {
  // Also the value that Quit passes to EndDialog.
  int result = 1;
  if (!m_bLoaded)
    WriteRunLogLine("CSonicGame::DoModal()::the run game's files did not load; the game ends");
  else if (g_DialogList.m_pfnIdle == nullptr)
    WriteRunLogLine("CSonicGame::DoModal()::no frames can run");
  else
    result = CDXDialog::DoModal();
  // However the run ended, the cursor comes back and the running sound stops.
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  m_sndRun.Stop(FALSE);
  return result;
}

void CSonicGame::OnEndModal() {
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
}

void CSonicGame::Quit() {
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  EndDialog(1);
}

void CSonicGame::Update(int* pElapsedMs) {
  // Paces the frames. UpdateEnd and UpdateDoor count frames, not milliseconds, so the length of
  // their waits depends on this.
  m_FPS.Wait();
  CDXDialog::Update(pElapsedMs);
  if (!m_bLoaded) return;
  // The whole screen is drawn every frame.
  AddDirtyRect(nullptr);
  switch (m_nState) {
    case STATE_START:
      m_aniRunner[m_nCurAni].Update(pElapsedMs);
      UpdateStart(pElapsedMs);
      break;
    case STATE_PLAY:
      m_aniRunner[m_nCurAni].Update(pElapsedMs);
      UpdatePlay(pElapsedMs);
      break;
    case STATE_END:
      UpdateEnd(pElapsedMs);
      break;
    default:
      // The three doors share one update; only their entry code and drawing differ.
      UpdateDoor(pElapsedMs);
      break;
  }
}

void CSonicGame::ProcessMouse() {
  // Escape quits in any state, without the wait of the result screens; Quit itself pays no reward.
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Quit();
  CDXDialog::ProcessMouse();
}

int CSonicGame::Draw() {
  CDXDialog::Draw();
  // The draw routines below use g_lpDD without testing it, so this check has to stay ahead of
  // them.
  if (!m_bLoaded || !m_bVisible || !g_lpDD || !g_lpDD->GetBackBuffer()) return 0;
  switch (m_nState) {
    case STATE_START: DrawStart(); break;
    case STATE_PLAY: DrawPlay(); break;
    case STATE_END: DrawEnd(); break;
    case STATE_LUCK_DOOR: DrawLuckDoor(); break;
    case STATE_FUNK_DOOR: DrawFunkDoor(); break;
    case STATE_ANGEL_DOOR: DrawAngelDoor(); break;
  }
  return 0;
}

void CSonicGame::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (m_bLoaded) {
    if (m_nState == STATE_START)
      ShowHelp();
    else if (m_nState == STATE_PLAY)
      OnPlayKey(*pKey);
    else
      CloseIfWaited();
  }
  CDXDialog::OnKeyDown(pKey, pRepeat, pFlags);
}

void CSonicGame::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  if (m_bLoaded) {
    // A click during the play does nothing here; it is only passed on to the base class.
    if (m_nState == STATE_START)
      ShowHelp();
    else if (m_nState != STATE_PLAY)
      CloseIfWaited();
  }
  CDXDialog::OnLButtonDown(pFlags, pPoint);
}

void CSonicGame::CloseIfWaited() {
  // Both conditions count: a door screen sets m_bWait only when its door has opened, and the
  // counter then starts again from 0.
  if (m_bWait && m_nWaitCount >= kCloseWaitFrames) Quit();
}

void CSonicGame::OnTimer(UINT* pTimerID) {
  CDXDialog::OnTimer(pTimerID);
  if (m_nState != STATE_PLAY || *pTimerID != 1) return;
  // The tick that finds 0 ends the play, not the one that reaches it: from 200 the display shows 0
  // after 200 ticks and the 201st enters the end state.
  if (m_nCountdown > 0) {
    --m_nCountdown;
  } else {
    m_Timer.Pause();
    SetState(STATE_END);
  }
}

// ---------------------------------------------------------------------------
// States

void CSonicGame::SetState(int state) {
  // Set before the entry code runs. The running sound stops at every change, whichever state is
  // left.
  m_nState = state;
  m_sndRun.Stop(FALSE);
  switch (state) {
    case STATE_START: EnterStart(); break;
    case STATE_PLAY: EnterPlay(); break;
    case STATE_END: EnterEnd(); break;
    case STATE_LUCK_DOOR: EnterLuckDoor(); break;
    case STATE_FUNK_DOOR: EnterFunkDoor(); break;
    case STATE_ANGEL_DOOR: EnterAngelDoor(); break;
  }
}

void CSonicGame::PlayEffect(const char* file) {
  // One buffer serves all these effects, so each call loads its file anew.
  m_sndEffect.LoadSound(file, 0);
  m_sndEffect.Play(FALSE, FALSE);
}

void CSonicGame::ClearBackground() {
  if (m_pBgBmp && m_pBgBmp->GetBmp()) m_pBgBmp->GetBmp()->Fill(RGB(0, 0, 0), nullptr, 0);
  if (m_pBgBmp) m_pBgBmp->Invalidate();
}

void CSonicGame::EnterStart() {
  m_Player.x = 400.0f;
  m_Player.y = 500.0f;
  m_aniStart.MoveTo(60, 511, FALSE);
  m_aniStart.SetPlayFlags(IMAGELIST_LOOP);
  m_aniStart.Play();
  m_nCurAni = 1;
  m_nScrollX = 0;
  // Here m_bWait means that the help picture is still to come, and ShowHelp clears it. In the end
  // and door states it means that the wait before closing is being counted.
  m_bWait = 1;
  if (m_pBgBmp) {
    m_pBgBmp->LoadFile(InFolder("start.bmp").c_str(), FALSE);
    m_pBgBmp->Invalidate();
  }
  // Must follow the lines above, since it places the animation from the runner's position,
  // m_nCurAni and the scroll.
  MoveRunnerAnimation();
}

void CSonicGame::UpdateStart(int* pElapsedMs) {
  if (m_bWait) m_aniStart.Update(pElapsedMs);
}

void CSonicGame::DrawStart() {
  if (m_bWait)
    m_aniStart.Draw();
  else
    m_aniRunner[m_nCurAni].Draw();
}

// The first click or key shows the help picture, the second starts the play.
void CSonicGame::ShowHelp() {
  PlayEffect(kHelpSound);
  if (!m_bWait) {
    SetState(STATE_PLAY);
    return;
  }
  m_bWait = 0;
  if (m_pBgBmp) m_pBgBmp->LoadFile(InFolder("help.bmp").c_str(), FALSE);
  Invalidate();
}

void CSonicGame::EnterPlay() {
  if (g_pInput) g_pInput->SetMouseVisible(FALSE);
  m_bMoveLeft = m_bMoveRight = m_bMoveFlag = 0;
  m_Player.x = 400.0f;
  m_Player.y = 300.0f;
  m_nCurAni = m_nPrevAni = 7;
  for (int i = 0; i < kSonicRunnerAnimations; ++i) m_aniRunner[i].SetFrameDelay(kRunnerAnimations[i].nDelay);
  // Reset before ComposeBackground, which draws the level at this scroll position.
  m_nScrollX = 0;
  ComposeBackground();
  m_nCountdown = 200;
  m_Timer.Resume();
  m_aniDoorTip.MoveTo(400, 256, FALSE);
  m_bCameraLocked = 0;
  // During the play this counter holds milliseconds for the vanishing pickups; in the end and door
  // states it counts frames.
  m_nWaitCount = 0;
  // Also sets the counts in m_aSlot to 0, so a new play starts without earlier pickups.
  BuildPickups();
}

void CSonicGame::OnPlayKey(UINT key) {
  if (key != DIK_UP || DoorCell() < 0) return;
  // Picks one of three doors at random, whichever door the runner stands in. This relies on the
  // door states being three consecutive values from STATE_LUCK_DOOR on.
  SetState(STATE_LUCK_DOOR + plat::rand() % 3);
}

void CSonicGame::UpdatePlay(int* pElapsedMs) {
  // Without a time pointer the vanishing pickups stand still for this frame.
  const int elapsed = pElapsedMs ? *pElapsedMs : 0;
  // Collected pickups vanish a frame every 100 ms.
  m_nWaitCount += elapsed;
  // The loop catches up after a long frame and keeps the rest: 250 ms give two steps and leave 50.
  while (m_nWaitCount >= 100) {
    m_nWaitCount -= 100;
    const int frames = m_aniDisappear.GetFrameCount();
    // An id of 0 marks a collected pickup. It is removed as soon as nVanish reaches the frame
    // count, so DrawPlay asks only for frames that exist: with 8 frames it shows 0 to 7 and goes
    // at the eighth step.
    std::erase_if(m_aPickup, [frames](PICKUP& p) { return p.nID == 0 && ++p.nVanish >= frames; });
  }
  m_aniGold.Update(pElapsedMs);
  // May call OnTimer before it returns, and so change the state.
  m_Timer.Update(pElapsedMs);
  // The countdown ended the game and paid the rewards: nothing more moves, or a fall
  // in the same frame would end it a second time.
  if (m_nState != STATE_PLAY) return;
  // The flag stands at level x 192, far off the left edge once the level has scrolled 800 pixels.
  // DrawPlay uses the same limit.
  if (m_nScrollX < 800) {
    m_aniFlag.MoveTo(192 - m_nScrollX, 448, TRUE);
    m_aniFlag.Update(pElapsedMs);
  }
  if (AtEndOfLevel()) {
    const int door = DoorCell();
    // The door moves only while the runner stands in a door cell; DrawPlay shows it under the same
    // condition.
    if (door >= 0)
      m_aniExitDoor.MoveTo(kDoorCells[door].left - m_nScrollX + 14, kDoorCells[door].top - 48, TRUE);
    m_aniExitDoor.Update(pElapsedMs);
  }
  StepPlatforms();
  StepRunner();
  if (m_nState != STATE_END) MoveRunnerAnimation();
}

void CSonicGame::EnterEnd() {
  if (g_pInput) g_pInput->SetMouseVisible(FALSE);
  m_bWait = 1;
  m_nWaitCount = 0;
  // Pays for what was collected up to now; the counts stay as they are, because DrawEnd still
  // shows them.
  Reward(10, true);
  // Centred across the screen: a picture 300 wide goes to x = 250.
  m_bmpGameOver.MoveTo((kScreenWidth - m_bmpGameOver.m_nWidth) / 2, 100, FALSE);
  ClearBackground();
  PlayEffect(kEndSound);
}

void CSonicGame::UpdateEnd(int*) {
  // Stops at the limit, which is all CloseIfWaited asks for.
  if (m_nWaitCount < kCloseWaitFrames) ++m_nWaitCount;
}

void CSonicGame::DrawEnd() {
  g_lpDD->FillBackBuf(&g_rcDirty, 0);
  m_bmpGameOver.Draw();
  DrawRows(280, 400, 260, 10);
}

void CSonicGame::SetUpDoor(const char* file) {
  // One animation object serves all three doors, so each entry loads its file and sets frame,
  // flags and place again.
  m_aniDoor.Load(InFolder(file).c_str(), FALSE);
  m_aniDoor.SetFrameDelay(200);
  m_aniDoor.SetFrame(0);
  // Without IMAGELIST_LOOP, since UpdateDoor takes the last frame as the sign that the door is
  // open.
  m_aniDoor.SetPlayFlags(0);
  m_aniDoor.MoveTo(400 - m_aniDoor.GetFrameWidth() / 2, 300 - m_aniDoor.GetFrameHeight() / 2, FALSE);
  m_aniDoor.Play();
}

void CSonicGame::EnterLuckDoor() {
  ClearBackground();
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  m_bWait = 0;
  m_nWaitCount = 0;
  SetUpDoor("door_luck.TGL");
  Reward(10, true);
  // The first argument ranges from 1 to 10.
  g_MainNpc.AddCard(plat::rand() % 10 + 1, 0, TRUE);
  PlayEffect(kLuckSound);
}

void CSonicGame::EnterFunkDoor() {
  m_bWait = 0;
  m_nWaitCount = 0;
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  SetUpDoor("door_funk.TGL");
  // This door pays nothing: the counts are dropped without a call to Reward, and DrawFunkDoor
  // shows no rows.
  for (PICKSLOT& slot : m_aSlot) slot.nCount = 0;
  ClearBackground();
  PlayEffect(kFunkSound);
}

void CSonicGame::EnterAngelDoor() {
  ClearBackground();
  m_nWaitCount = 0;
  m_bWait = 0;
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  SetUpDoor("door_angle.TGL");
  // Twice the factor of the luck door for the four abilities, but no money.
  Reward(20, false);
  PlayEffect(kAngelSound);
}

// The result can be closed once the door has opened and 200 frames more have passed.
void CSonicGame::UpdateDoor(int* pElapsedMs) {
  if (!m_bWait) {
    // The last frame of 12 is number 11. With a frame count of 0 the test holds at once, so the
    // screen can still be closed.
    if (m_aniDoor.GetCurrentFrame() >= m_aniDoor.GetFrameCount() - 1) {
      m_bWait = 1;
      m_nWaitCount = 0;
    }
  } else {
    ++m_nWaitCount;
  }
  m_aniDoor.Update(pElapsedMs);
}

void CSonicGame::DrawLuckDoor() {
  m_aniDoor.Draw();
  DrawFrameAt(m_aniText, 8, 260, 100);
  DrawRows(260, 360, 200, 10);
}

void CSonicGame::DrawFunkDoor() {
  m_aniDoor.Draw();
  DrawFrameAt(m_aniText, 1, 400 - m_aniText.GetFrameWidth() / 2, 300 - m_aniText.GetFrameHeight() / 2);
}

void CSonicGame::DrawAngelDoor() {
  m_aniDoor.Draw();
  DrawFrameAt(m_aniText, 6, 280, 100);
  DrawRows(300, 380, 200, 20);
}

// The first four slots pay the factor for each pickup: 3 pickups at factor 10 give 30 points. The
// order of the slots is that of kPickups, so changing that table changes which ability is paid.
void CSonicGame::Reward(int factor, bool bMoney) {
  g_MainNpc.AddCharm(Times(factor, m_aSlot[0].nCount));
  g_MainNpc.AddIntelligence(Times(factor, m_aSlot[1].nCount));
  g_MainNpc.AddReputation(Times(factor, m_aSlot[2].nCount));
  g_MainNpc.AddStamina(Times(factor, m_aSlot[3].nCount));
  if (bMoney) {
    int value = 0;
    int each = 1;
    if (g_MainNpc.GetWorkSkillValue(kGoldSkill, &value)) {
      // Copied before the address of value is handed on below. Without the skill the multiplier
      // stays 1.
      each = value;
      ShowWorkSkillEffect(kGoldSkill, &value, g_MainNpc.GetIndex(), false, true);
    }
    // Money does not use the factor: 4 gold pickups give 40, or 120 with a skill value of 3. Each
    // product is held within range by itself.
    g_MainNpc.AddMoney(Times(Times(m_aSlot[4].nCount, each), 10));
  }
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

// ---------------------------------------------------------------------------
// Drawing

void CSonicGame::DrawFrameAt(C_DXTGA& ani, int frame, int x, int y) {
  ani.DrawFrame(frame, g_lpDD->GetBackDesc(), x, y);
}

void CSonicGame::DrawNumber(int x, int y, int value, C_DXTGA& digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  const int width = digits.GetFrameWidth();
  // A minus sign is not drawn but still takes up a digit's width: for -5 the 5 stands one place to
  // the right.
  for (int k = 0; text[k]; ++k)
    if (text[k] >= '0' && text[k] <= '9') DrawFrameAt(digits, text[k] - '0', x + k * width, y);
}

void CSonicGame::DrawRows(int iconX, int countX, int top, int factor) {
  LPDIRECTDRAWSURFACE7 back = g_lpDD->GetBackBuffer();
  for (int i = 0; i < kSonicPickupKinds; ++i) {
    // Rows lie 48 pixels apart: with a top of 200 they start at 200, 248, 296 and so on.
    const int y = top + 48 * i;
    DrawFrameAt(m_aniText, m_aSlot[i].nIcon, iconX, y);
    DrawNumber(countX, y, m_aSlot[i].nCount, m_aniGreen);
    m_bmpX.DrawTo(back, 470, y + 8);
    DrawNumber(500, y, factor, m_aniGreen);
  }
}

void CSonicGame::DrawPlay() {
  LPDIRECTDRAWSURFACE7 back = g_lpDD->GetBackBuffer();
  const RECT view = View();
  // The platforms move, so they are drawn here each frame at their present places;
  // ComposeBackground leaves their tile out.
  CMapTile* platform = m_Res.FindTile(kSonicPlatformTile);
  if (platform && platform->HasPicture())
    for (const SONICPLATFORM& p : g_aSonicPlatform)
      if (Meets(view, p.x, p.y, MINMAP_CELL_PIXELS, MINMAP_CELL_PIXELS))
        platform->m_Picture.DrawTo(back, p.x - m_nScrollX, p.y - m_nScrollY);
  for (const PICKUP& p : m_aPickup) {
    const int x = OnScreen(p.x, m_nScrollX), y = OnScreen(p.y, m_nScrollY);
    // A collected pickup has lost its id, so it must be handled before PickupSlot is asked.
    if (p.nID == 0) {
      DrawFrameAt(m_aniDisappear, p.nVanish, x, y);
      continue;
    }
    const int slot = PickupSlot(p.nID);
    if (slot < 0) continue;
    // A negative nEatFrame stands for gold. All gold pickups share one running animation and so
    // show the same frame.
    C_DXTGA& ani = kPickups[slot].nEatFrame < 0 ? m_aniGold : m_aniEat;
    if (!Meets(view, p.x, p.y, ani.GetFrameWidth(), ani.GetFrameHeight())) continue;
    DrawFrameAt(ani, kPickups[slot].nEatFrame < 0 ? ani.GetCurrentFrame() : kPickups[slot].nEatFrame, x, y);
  }
  if (m_nScrollX < 800) m_aniFlag.Draw();
  if (AtEndOfLevel() && DoorCell() >= 0) m_aniExitDoor.Draw();
  m_aniRunner[m_nCurAni].Draw();
  DrawFrameAt(m_aniText, 7, 16, 32);
  DrawNumber(80, 34, m_nCountdown, m_aniRed);
  for (int i = 0; i < kSonicPickupKinds; ++i) {
    DrawFrameAt(m_aniText, m_aSlot[i].nIcon, 160 + 120 * i, 32);
    DrawNumber(224 + 120 * i, 34, m_aSlot[i].nCount, m_aniGreen);
  }
  // Layer 0 comes after the runner and the counters and so covers them; layers 1 and 2 belong to
  // the background picture.
  DrawObjects(back, 0);
  if (AtEndOfLevel()) m_aniDoorTip.Draw();
}

// In level pixels: a horizontal scroll of 100 gives 100 to 900.
RECT CSonicGame::View() const {
  return RECT{m_nScrollX, m_nScrollY, m_nScrollX + kScreenWidth, m_nScrollY + kScreenHeight};
}

// The objects of a layer: objects by their layer, tiles by their slope flag;
// pickups and backgrounds are not drawn so.
void CSonicGame::DrawObjects(LPDIRECTDRAWSURFACE7 surface, int layer) {
  if (surface == nullptr) return;
  const RECT view = View();
  for (const auto& o : m_Map.m_Objects) {
    CMapElement* e = m_Res.Find(o->nID);
    // Pickups are left out because DrawPlay draws them from its own list, where collected ones
    // vanish.
    if (e == nullptr || !e->HasPicture() || PickupSlot(o->nID) >= 0) continue;
    int value = 0;
    // The cast takes moving objects as well, since they derive from CMapObj.
    if (const auto* obj = dynamic_cast<const CMapObj*>(e))
      value = obj->m_nLayer;
    else if (const auto* tile = dynamic_cast<const CMapTile*>(e))
      value = tile->m_nSlope;
    else
      continue;
    if (value != layer || !Meets(view, o->x, o->y, e->m_Picture.m_nWidth, e->m_Picture.m_nHeight)) continue;
    e->m_Picture.DrawTo(surface, o->x - m_nScrollX, o->y - m_nScrollY);
  }
}

void CSonicGame::ComposeBackground() {
  LPDIRECTDRAWSURFACE7 surface = m_pBgBmp ? m_pBgBmp->GetSurface() : nullptr;
  if (surface == nullptr) return;
  const int s = m_nScrollX;
  if (m_bmpBg.GetSurface() && m_bmpBg.m_nWidth > 0) {
    const int w = m_bmpBg.m_nWidth;
    // Two copies side by side hide the seam: with w = 1000 and a scroll of 1300 they go to -300
    // and 700.
    m_bmpBg.DrawTo(surface, -(s % w), 0);
    m_bmpBg.DrawTo(surface, w - (s % w), 0);
  }
  if (m_bmpShan.GetSurface() && m_bmpShan.m_nWidth > 0) {
    m_bmpShan.SetColorKeyColor(0x00FF00FF, TRUE);
    // Moves at half the speed of the level, so it seems farther away: a scroll of 600 shifts it by
    // 300.
    const int h = s / 2, w = m_bmpShan.m_nWidth;
    const int copies = (w + std::abs(h)) / w;
    // Copies past the right edge would be cut away whole.
    for (int i = 0, x = -(h % w); i <= copies && x < kScreenWidth; ++i, x += w) m_bmpShan.DrawTo(surface, x, 320);
  } else {
    // Layer 3 is drawn only when there is no m_bmpShan picture to take its place.
    DrawObjects(surface, 3);
  }
  // Drawn from back to front: layer 2, then layer 1, then the tiles over both.
  DrawObjects(surface, 2);
  DrawObjects(surface, 1);
  const int cell = MINMAP_CELL_PIXELS;
  // Both ends are included so that cells cut by the screen edge are drawn: a scroll of 100 covers
  // columns 1 to 14. Outside the map CellAt gives null and the cell is skipped.
  for (int row = m_nScrollY / cell; row <= (m_nScrollY + kScreenHeight) / cell; ++row)
    for (int col = s / cell; col <= (s + kScreenWidth) / cell; ++col) {
      const MINMAPCELL* c = m_Map.CellAt(col, row, FALSE);
      if (c == nullptr || c->nTileID == 0 || c->nTileID == kSonicPlatformTile) continue;
      CMapTile* tile = m_Res.FindTile(c->nTileID);
      if (tile == nullptr || !tile->HasPicture()) continue;
      // Cuts one 64-pixel band out of the tile's picture: byPicRow 2 takes the rows from 128 up to
      // 192.
      const RECT band{0, cell * c->byPicRow, cell, cell * c->byPicRow + cell};
      // A band the picture does not have is not drawn.
      if (!tile->m_Picture.SetSrcRect(&band, FALSE, TRUE)) continue;
      tile->m_Picture.DrawTo(surface, cell * col - s, cell * row - m_nScrollY);
    }
  m_pBgBmp->Invalidate();
}

void CSonicGame::BuildPickups() {
  m_aPickup.clear();
  for (int i = 0; i < kSonicPickupKinds; ++i) m_aSlot[i] = PICKSLOT{kPickups[i].nID, kPickups[i].nIcon, 0};
  // The pickups are copies, so the map's own list keeps its objects and the next play can be built
  // from it. FindObject accepts plain objects only, not tiles or moving objects.
  for (const auto& o : m_Map.m_Objects)
    if (m_Res.FindObject(o->nID) && PickupSlot(o->nID) >= 0) m_aPickup.push_back(PICKUP{o->x, o->y, 0, o->nID});
}

int CSonicGame::PickupSlot(int id) const {
  for (int i = 0; i < kSonicPickupKinds; ++i)
    if (kPickups[i].nID == id) return i;
  return -1;
}

bool CSonicGame::AtEndOfLevel() const {
  // In 64 bits, so a very wide map does not overflow. One pixel short of the edge is enough: a map
  // of 100 cells is 6400 pixels wide and counts as reached from a scroll of 5599.
  return static_cast<long long>(m_nScrollX) + kScreenWidth >=
         static_cast<long long>(MINMAP_CELL_PIXELS) * m_Map.m_dwWidth - 1;
}

int CSonicGame::DoorCell() const {
  // In level pixels, without the scroll, as kDoorCells are. PtInRect leaves out the right and
  // bottom edges, so a point on the border of two adjoining cells belongs to one of them.
  const POINT at{Whole(m_Player.x), Whole(m_Player.y)};
  for (int i = 0; i < 3; ++i)
    if (PtInRect(&kDoorCells[i], at)) return i;
  return -1;
}

void CSonicGame::MoveRunnerAnimation() {
  const RunnerAnimationInfo& a = kRunnerAnimations[m_nCurAni];
  // Turns the level position into a screen position; dx and dy come from the table for each
  // animation. With x = 400 and no scroll the picture goes to 336 + dx.
  m_aniRunner[m_nCurAni].MoveTo(Whole(m_Player.x) + a.dx - m_nScrollX - 64,
                                Whole(m_Player.y) + a.dy - m_nScrollY - 64, TRUE);
}
