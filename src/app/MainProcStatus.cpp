// The status display and the board's input: the status bar refreshed from the
// player, the per-frame mouse and keyboard step, the status-bar buttons and the
// bag screen's tools, the keys with their hot keys, map scrolling and the
// developer keys of the cheat mode.
#include <algorithm>
#include <cstdio>

#include "app/BoardPopups.h"
#include "platform/KeyCodes.h"
#include "services/HelpShow.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "services/GameMessageBox.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/WndWatch.h"
#include "app/PlayWnd.h"
#include "engine/DXStaticText.h"
#include "event/SceneChange.h"
#include "map/Chip.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"
#include "platform/Clock.h"
#include "screens/activity/BoardActivities.h"
#include "screens/character/BoardCharacterScreens.h"

namespace {

constexpr int kScrollStep = 25;
constexpr RECT kJobTipArea{165, 5, 282, 47};
constexpr int kLevelMarkX[3] = {178, 215, 252};
// Upper limit that AddAffection applies; it sets no lower one.
constexpr int kMaxAttribute = 9999;

// The player's flags that a new game sets: the welcome text and the help viewer.
int* WelcomeFlag() { return &g_MainNpc.m_bShowWelcome; }
int* HelpFlag() { return &g_MainNpc.m_bShowHelp; }

// The portrait and the level-mark picture of the current work, as the player
// record keeps them.
const std::string& PortraitPicture() { return g_MainNpc.m_astrWorkText[0]; }
const std::string& LevelMarkPicture() { return g_MainNpc.m_astrWorkText[1]; }

// A null control, or one that is no C_DXStaticText, gives a null cast and is skipped, so callers
// need no check of their own.
void SetControlText(C_BaseWnd* control, const std::string& text) {
  if (auto* t = dynamic_cast<C_DXStaticText*>(control)) t->SetText(text.c_str());
}

// An empty name leaves the bitmap as it was and gives FALSE. UpdateStatus ignores the result, so a
// missing picture never stops the refresh.
BOOL LoadPicture(C_DXBitmap& bitmap, const std::string& name, int x, int y) {
  if (name.empty()) return FALSE;
  const std::string path = MakeDataName("", name);
  return !path.empty() && bitmap.Create(path.c_str(), x, y, FALSE);
}

// The job title: the work type's name, for the school works with the level's form.
std::string JobTitle() {
  const int work = g_MainNpc.GetIndex();
  if (work < 0 || static_cast<std::size_t>(work) >= g_ZR5Data.m_apWork.size()) return {};
  // The work's m_nValue1 is the index into the work type table, so it gets its own range check
  // before use.
  const int type = g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_nValue1;
  if (type < 0 || static_cast<std::size_t>(type) >= g_ZR5Data.m_apWorkType.size()) return {};
  const std::string& name = g_ZR5Data.m_apWorkType[static_cast<std::size_t>(type)]->m_strName;
  // Works from 27 up show the bare type name. Below that the level picks one of consecutive
  // strings with the name filled in: level 2 uses string 879.
  if (work >= 27) return name;
  return FormatResText(LoadResString(877 + static_cast<UINT>(g_MainNpc.GetWorkLevel(work))), {name});
}

// Without an input object both key tests answer FALSE, so callers can ask at any time.
BOOL KeyHeld(UINT key) { return g_pInput && g_pInput->IsKeyDown(static_cast<int>(key)); }
BOOL KeyPressed(UINT key) { return g_pInput && g_pInput->IsKeyPressed(static_cast<int>(key)); }
BOOL ControlHeld() { return KeyHeld(DIK_LCONTROL) || KeyHeld(DIK_RCONTROL); }

// Adds in place through the pointer from GetParam and skips a code that has none. The cap cuts the
// sum: 9990 + 25 is stored as 9999.
void AddAffection(int code, int amount) {
  if (int* value = g_MainNpc.GetParam(code)) *value = std::min(*value + amount, kMaxAttribute);
}

// Stricter than the test in ScrollMap, which asks only for a loaded map: scrolling by key or mouse
// and centering by key also need scrolling to be enabled.
BOOL MapReady() { return g_pMap && g_pMap->m_bLoaded && g_pMap->m_bScrollEnabled; }

}  // namespace

// ---------------------------------------------------------------------------
// The status bar

void CMainProc::ShowHitPoints() {
  // This writes to the player record, not just to the display: hit points of exactly 0 become 1
  // before anything is drawn.
  if (g_MainNpc.m_nCurHP == 0) g_MainNpc.m_nCurHP = 1;
  // The wide type keeps the product cur * bar.cx below from overflowing an int.
  const long long cur = g_MainNpc.GetCurHP(), max = g_MainNpc.GetMaxHP();
  const SIZE bar = m_pHpBar ? m_pHpBar->GetSize() : SIZE{0, 0};
  // The bar's visible width is in proportion: 30 of 120 points on a bar 200 wide shows 50. A
  // maximum of 0, which would divide by zero, and a current value above the maximum both show the
  // full bar.
  const int shown = max == 0 || max < cur ? bar.cx : static_cast<int>(cur * bar.cx / max);
  const RECT part{0, 0, shown, bar.cy};
  if (m_pHpBar) m_pHpBar->SetSrcRect(&part, TRUE, TRUE);
  // Low means at most half, with the half rounded down: of 101 points, 50 is low and 51 is not.
  m_bHpLow = m_bHpBlink = cur <= max / 2 ? 1 : 0;
  if (m_bHpLow) {
    for (C_DXBitmap* b : {&m_bmpHpLowBar, &m_abmpHpMark[0], &m_abmpHpMark[1]}) {
      // The low-state pictures are cut to the same width as the bar, but no further than their own
      // size, so the source rectangle stays inside each bitmap.
      const RECT cut{0, 0, std::min(shown, b->m_nWidth), std::min<LONG>(bar.cy, b->m_nHeight)};
      b->SetSrcRect(&cut, TRUE, TRUE);
    }
  }
  m_numHp.SetNumber(g_MainNpc.GetCurHP());
  m_numMaxHp.SetNumber(g_MainNpc.GetMaxHP());
}

// Copies the player's values into the controls once. The controls do not follow the record by
// themselves, so code that changes a shown value has to call this afterwards.
void CMainProc::UpdateStatus() {
  m_numReputation.SetNumber(g_MainNpc.GetReputation());
  m_numStamina.SetNumber(g_MainNpc.GetStamina());
  m_numIntelligence.SetNumber(g_MainNpc.GetIntelligence());
  m_numCharm.SetNumber(g_MainNpc.GetCharm());
  m_numMoney.SetNumber(g_MainNpc.GetMoney());
  m_tipJob.SetTipText(JobTitle().c_str());
  // The tip only gets its new text here; OnMouseMove shows it again when the cursor next moves
  // over kJobTipArea.
  m_tipJob.SetVisible(FALSE);
  SetControlText(m_pTxtName, g_MainNpc.GetName());
  char text[32];
  std::snprintf(text, sizeof text, "%d", g_MainNpc.m_nWeek);
  SetControlText(m_pTxtWeek, text);
  for (int i = 0; i < 3; ++i) LoadPicture(m_abmpLevelMark[i], LevelMarkPicture(), kLevelMarkX[i], 15);
  m_bmpHead.SetColorKey(0, 0, TRUE);
  LoadPicture(m_bmpHead, PortraitPicture(), 22, 23);
  ShowHitPoints();
  SetControlText(m_pTxtTitle, g_MainNpc.m_strTitle);
  // The stored level counts from 0, so level 0 is shown as LV:1.
  std::snprintf(text, sizeof text, "LV:%d", g_MainNpc.GetLevel() + 1);
  SetControlText(m_pTxtLevel, text);
}

// ---------------------------------------------------------------------------
// The frame's input

void CMainProc::ScrollMap(int dx, int dy) {
  if (!g_pMap || !g_pMap->m_bLoaded) return;
  POINT moved{0, 0};
  g_pMap->ScrollBy(&moved, dx, dy);
}

// The icon is hidden while the letter is open and comes back when DoModal returns, whatever the
// dialog's result.
void CMainProc::OpenLetter() {
  AddDirtyRect(nullptr);
  m_flicLetter.Show(FALSE);
  m_sndLetter.Play(FALSE, FALSE);
  CShowLetter letter;
  letter.Create(0, this, 0, 0);
  letter.DoModal();
  m_flicLetter.Show(TRUE);
}

void CMainProc::HandleEntered() {
  AddDirtyRect(nullptr);
  // Lowered before the steps below, so ProcessMouse cannot start them a second time for the same
  // entry.
  m_bJustEntered = 0;
  ShowActInfo();
  if (g_pMap) g_pMap->PlacePlayerPiece();
  if (int* welcome = WelcomeFlag(); welcome && *welcome) {
    ShowMessage(LoadResString(1012), 0);
    *welcome = 0;
  }
  if (g_docGame.m_bOnline) m_chat.PromptLogin();
}

// Runs the board's input for one frame, from the most exclusive receiver to the least: an active
// chat panel takes everything, a busy board takes nothing, then come the pending entry and help
// screens, scrolling, Escape, and at last the controls, the map and the chat.
void CMainProc::ProcessMouse() {
  if (!m_bVisible) return;
  if (g_docGame.m_bOnline && m_chat.IsPanelActive()) {
    m_chat.ProcessMouse();
    return;
  }
  // This also blocks the scroll keys and Escape below while the piece is busy or a throw is under
  // way.
  if (g_bAppQuit || g_bPieceBusy || m_bThrowing) return;
  if (m_bLetterShown && g_pInput && g_pInput->IsLButtonDown()) {
    const POINT cursor = g_pInput->GetCursorPos();
    if (PtInRect(&m_rcLetter, cursor)) OpenLetter();
  }
  if (m_bJustEntered) HandleEntered();
  // While the piece is busy the flag stays set, so the help waits for a later frame. It is cleared
  // only after the viewer closes.
  if (int* help = HelpFlag(); help && *help && !g_bPieceBusy) {
    CDXHelpShow viewer;
    viewer.Create(0, this, 0, 0);
    viewer.DoModal();
    *help = 0;
  }
  if (MapReady()) {
    // The four keys are tested separately, so two neighbouring directions add up to a diagonal
    // scroll.
    if (KeyHeld(DIK_UP)) ScrollMap(0, -kScrollStep);
    if (KeyHeld(DIK_DOWN)) ScrollMap(0, kScrollStep);
    if (KeyHeld(DIK_LEFT)) ScrollMap(-kScrollStep, 0);
    if (KeyHeld(DIK_RIGHT)) ScrollMap(kScrollStep, 0);
  }
  if (KeyPressed(DIK_ESCAPE)) {
    OpenSystemMenu();
    return;
  }
  // The frame loop opens the access-code prompt at the end of the frame.
  if (KeyPressed(DIK_F11)) g_bCheatPrompt = 1;
  // A control's command can end the board during the call below. The watch lives outside the
  // board's members, so it can still be asked before any of them is touched.
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  if (watch.Gone()) return;
  if (g_pMap && g_pMap->m_bLoaded) g_pMap->ProcessMouse();
  // The count buttons react only while the die is under control; otherwise their clicks are not
  // looked at.
  if (m_bDieControl)
    for (C_DXButton& b : m_btnCount) b.ProcessMouse();
  if (g_docGame.m_bOnline) m_chat.ProcessMouse();
}

void CMainProc::OnMouseMove(UINT*, POINT* pPoint) {
  const POINT p = *pPoint;
  if (MapReady()) {
    const SIZE screen = GetSize();
    // The outermost pixel on each side scrolls the map: on a screen 800 wide, x = 0 goes left and
    // x = 799 goes right. A corner gives both directions at once.
    const int dx = p.x <= 0 ? -kScrollStep : p.x >= screen.cx - 1 ? kScrollStep : 0;
    const int dy = p.y <= 0 ? -kScrollStep : p.y >= screen.cy - 1 ? kScrollStep : 0;
    if (dx || dy) ScrollMap(dx, dy);
  }
  // With another dialog on top the tip stays hidden, even if the cursor is over the area.
  if (g_DialogList.GetTop() == this && PtInRect(&kJobTipArea, p)) {
    m_tipJob.SetVisible(TRUE);
    // Moved left by the width of its text, so the tip ends at the cursor instead of running to the
    // right of it.
    m_tipJob.SetPosition(p.x - m_tipJob.GetTextSize().cx, p.y);
  } else {
    m_tipJob.SetVisible(FALSE);
  }
}

// ---------------------------------------------------------------------------
// Commands

void CMainProc::RunScreen(C_DXDialog& screen, BOOL bHideBoard) {
  // Screens that replace the board ask for it to be hidden; those opened over it pass FALSE. The
  // caller owns the screen object, which has to live until DoModal returns.
  if (bHideBoard) Show(FALSE);
  screen.Create(0, this, 0, 0);
  screen.DoModal();
  if (bHideBoard) Show(TRUE);
}

void CMainProc::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  switch (id) {
    case IDC_DIE:
      ThrowDice(0);
      return;
    case IDC_ITEM: {
      CIncreaseBlood bag;
      bag.Create(0, this, 0, 0);
      // The bag's result is the tool code that RunItem carries out; a code outside 0 to 6 does
      // nothing.
      RunItem(bag.DoModal());
      return;
    }
    case IDC_SKILLS: {
      C_Regulate_ListSkill_UI skills;
      RunScreen(skills, TRUE);
      return;
    }
    case IDC_WORLDMAP: {
      CMapDialog map;
      RunScreen(map, TRUE);
      return;
    }
    case IDC_SYSTEM:
      OpenSystemMenu();
      return;
    case IDC_DECK: {
      C_Regulate_UI deck;
      RunScreen(deck, TRUE);
      return;
    }
    case IDC_JOBTREE: {
      C_List_Third_Dlg tree;
      RunScreen(tree, FALSE);
      return;
    }
    case IDC_INFO: {
      CPlayer_Information info;
      RunScreen(info, FALSE);
      return;
    }
    default:
      // The eight count buttons have consecutive ids: IDC_COUNT_FIRST + 2 throws a 3.
      if (id >= IDC_COUNT_FIRST && id < IDC_COUNT_FIRST + 8) ThrowDice(id - IDC_COUNT_FIRST + 1);
      return;
  }
}

// Exchanges a floating spirit for the one that follows the player, as a stop does:
// the follower goes when there is a new one, which the player takes.
void CMainProc::ExchangeSpirit(CFloatSpirit* spirit) {
  CFloatSpirit* following = g_MainNpc.GetActiveSpirit();
  // The nearest spirit is the follower itself when it is the only one on the map:
  // there is nothing to exchange it for (taking it off the map would free it).
  if (spirit == following) spirit = nullptr;
  if (following) {
    // Counted for every call that finds a follower, even when no new spirit takes its place.
    ++g_MainNpc.m_nSpiritVisits;
    if (spirit) g_MainNpc.RemoveSpirit(following->GetSpiritIndex());
  }
  if (spirit) CatchSpirit(spirit);
}

void CMainProc::FlyWithTool() {
  AddDirtyRect(nullptr);
  Draw();
  CJumpDialog fly;
  fly.Create(1, this, 0, 0);
  BeginSceneExchange();
  Show(FALSE);
  fly.DoModal();
  EndSceneExchange();
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (g_pMap && piece) g_pMap->CenterOn(piece->ItemPos(), TRUE);
  // Without a chosen target, or without a piece or map to carry out the jump, the else branch
  // gives the tool back.
  if (fly.m_pChosenNode && piece && g_pMap) {
    SettleWorkEvents();
    piece->JumpToGrid(fly.m_pChosenNode, g_pMap);
  } else {
    g_MainNpc.AddTool(3, 0);
  }
}

void CMainProc::RunItem(int code) {
  switch (code) {
    case 0:
      ShowMessage(LoadResString(897), 0);
      PriestShenTou(1);
      // ThrowDice counts this down on each throw made while the die is under control. The fourth
      // throw reaches 0 and calls PriestShenTou(0).
      g_MainNpc.m_nThiefCount = 4;
      break;
    case 1:
      ExchangeSpirit(g_pMap ? g_pMap->GetNearestSpirit() : nullptr);
      break;
    case 2:
      // The follower is sent away and a random spirit is put on the map in exchange; without a
      // follower nothing happens.
      if (CFloatSpirit* following = g_MainNpc.GetActiveSpirit()) {
        g_MainNpc.RemoveSpirit(following->GetSpiritIndex());
        if (g_pMap) g_pMap->SpawnRandomSpirit();
      }
      break;
    case 3:
      FlyWithTool();
      break;
    case 4:
      // Bonuses, message and refresh follow only a successful upgrade. UpdateStatus comes last so
      // that it shows the values after the bonuses.
      if (g_MainNpc.UpgradeWork()) {
        for (int bonus : {0, 2, 4}) ApplyWorkSkillBonus(bonus);
        ShowWorkRaised();
        UpdateStatus();
      }
      break;
    case 5: {
      CSelectUpdataCard upgrade;
      upgrade.Create(0, this, 0, 0);
      // A result of -1 means that no card was upgraded, so the tool is returned.
      if (upgrade.DoModal() == -1) g_MainNpc.AddTool(5, 0);
      break;
    }
    case 6:
      Fight(-1);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Keys

BOOL CMainProc::HandleDeveloperKey(UINT key) {
  struct CheatKey {
    UINT key;
    void (*apply)();
  };
  // The lambdas capture nothing, so they convert to plain function pointers and the table needs no
  // construction at run time.
  static constexpr CheatKey kCheats[] = {
      {DIK_F1, [] { g_MainNpc.AddReputation(100); }},
      {DIK_F2, [] { g_MainNpc.AddStamina(100); }},
      {DIK_F3, [] { g_MainNpc.AddIntelligence(100); }},
      {DIK_F4, [] { g_MainNpc.AddCharm(100); }},
      {DIK_F5, [] { g_MainNpc.AddMoney(100); }},
      {DIK_F12, [] { g_MainNpc.AddMoney(10000); }},
      {DIK_F6, [] { AddAffection(PARAM_AFFECTION_A, 25); }},
      {DIK_F7, [] { AddAffection(PARAM_AFFECTION_D, 25); }},
      {DIK_F8, [] { AddAffection(PARAM_AFFECTION_C, 25); }},
      {DIK_F9, [] { AddAffection(PARAM_AFFECTION_B, 25); }},
  };
  for (const CheatKey& c : kCheats) {
    if (c.key != key) continue;
    if (g_docGame.m_bCheat) c.apply();
    // The money keys refresh the status also outside the cheat mode.
    if (g_docGame.m_bCheat || key == DIK_F5 || key == DIK_F12) UpdateStatus();
    // A key of the table reports TRUE even when the cheat mode is off and nothing was applied.
    return TRUE;
  }
  return FALSE;
}

void CMainProc::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  UINT key = *pKey;
  if (key == DIK_SPACE) {
    CFloatSprite* piece = g_FSGroup.GetAt(0);
    if (MapReady() && piece) g_pMap->CenterOn(piece->ItemPos(), TRUE);
  }
  // Tested before the developer keys because F3 alone is one of them; otherwise loading would
  // first add intelligence in the cheat mode.
  if (key == DIK_F3 && ControlHeld()) {
    LoadGame(-1);
    return;
  }
  HandleDeveloperKey(key);
  // Converted only after the developer keys, so that keypad keys match hot keys kept as main keys.
  key = static_cast<UINT>(plat::KeypadAsMainKey(static_cast<int>(key)));
  const BYTE* hot = g_docGame.m_abyHotKey;
  if (key == hot[CGameDoc::HK_CURRENT1]) {
    WPARAM w = IDC_ITEM;
    LPARAM l = 0;
    // Goes through OnCommand, so the key and the bag button take the same path.
    OnCommand(&w, &l);
    return;
  }
  if (key == hot[CGameDoc::HK_CURRENT1 + 2]) {
    ThrowDice(0);
    return;
  }
  if (key == hot[CGameDoc::HK_CURRENT1 + 1]) return;
  // The keys below throw a chosen count and work only in the cheat mode. The first gives 1 and the
  // eighth 8, though ThrowDice may still shift the count by the player's work skills.
  if (!g_docGame.m_bCheat) return;
  for (int i = 0; i < 8; ++i)
    if (key == hot[CGameDoc::HK_DIGITS + i]) {
      ThrowDice(i + 1);
      return;
    }
}

void CMainProc::DebugJumpKeys() {
  const BOOL alt = KeyHeld(DIK_LMENU);
  if (!alt && !KeyHeld(DIK_LCONTROL)) return;
  int digit = -1;
  // Waits inside this call and polls the input itself, so the board's frame stands still until a
  // digit comes. Quitting or an inactive window ends the wait; letting go of the modifier does
  // not.
  while (digit < 0 && !g_bAppQuit && g_pPlayWnd && g_pPlayWnd->m_bActive && g_pInput) {
    g_pInput->Poll();
    // The digit row: 1 to 9, then 0 for 10.
    for (int key = DIK_1; key <= DIK_0 && digit < 0; ++key)
      if (g_pInput->IsKeyDown(key)) digit = key - DIK_1 + 1;
    if (digit < 0) plat::Sleep(10);
  }
  if (digit < 0) return;
  // Counts a turn as StartWalk does, since the stop below checks tasks and weeks against this
  // number.
  ++g_MainNpc.m_nBout;
  CGrid square;
  // Alt reaches the types 0 to 9 and Ctrl 10 to 19: digit 3 gives 2 or 12, and the 0 key, read as
  // 10, gives 9 or 19. With both held Alt wins.
  square.m_nType = static_cast<DWORD>(alt ? digit - 1 : digit + 9);
  OnStopSquare(0, &square);
  AddDirtyRect(nullptr);
}
