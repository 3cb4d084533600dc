/*
 * Drives a start menu with a fixed column of buttons beside one sliding panel at a time. Button
 * presses arrive in OnCommand by id, and Escape and a double click on a save row reuse some of
 * those ids. OpenPanel and ClosePanel only start a slide; StepSlide carries it out on timer ticks
 * and swaps the panel once the old one is off screen. Update, ProcessMouse and Draw work from the
 * same state, m_nOpenPanel, m_bSliding and the two page flags. Starting or loading a game hides
 * the menu and hands over to C_First_UI.
 */
#include "app/BeginUI.h"

#include <algorithm>
#include <cstdio>

#include "app/FirstUI.h"
#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "app/MovieUI.h"
#include "app/PlayWnd.h"
#include "engine/ProgramFolder.h"
#include "data/ArchiveTable.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "engine/WndWatch.h"
#include "event/EventVideo.h"
#include "data/SceneData.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Rand.h"
#include "platform/Shell.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "games/party/FNGameMainDialog.h"
#include "games/timed/GameKiss.h"
#include "games/timed/GameLove.h"
#include "games/timed/GameRisk.h"
#include "games/timed/GameSword.h"
#include "games/timed/SGame1.h"
#include "games/timed/SGame2.h"
#include "screens/character/collection/GatherRoom.h"

namespace {

constexpr const char* kBeginFolder = "uidata\\pvd\\begin_ui\\";
constexpr POINT kBeginPanelAt{40, 150};
constexpr UINT kBeginEmptyName = 456;
// The first of twelve consecutive text ids, one for each second choice: Create adds the index, so
// the choices use 173 to 184.
constexpr UINT kBeginSecondChoiceText = 173;
constexpr COLORREF kBeginChoiceColour = RGB(45, 228, 255);
constexpr const char* kRecentNamesFile = "user\\recentnames.txt";
// The modal result with which the card library and the video gallery each ask for the other;
// RunGallery ends on any other result.
constexpr int kBeginGalleryEnd = 74;
constexpr COLORREF kBeginSelectedRow = RGB(255, 255, 255);
constexpr UINT kBeginQuickName = 773;
constexpr POINT kBeginBarsAt{565, 60};
constexpr const char* kBeginJobAnimation = "data\\rnwu\\cz\\Job3.lra";
// Follows the panel's corner: 40 + 20 and 150 + 30 put the animation at (60, 180).
constexpr POINT kBeginJobAt{kBeginPanelAt.x + 20, kBeginPanelAt.y + 30};  // left of the name and the choices

// The id is what OnCommand receives when the button is pressed. Only y varies between the buttons,
// as Create puts them all at x 565.
struct BeginMenuButton {
  int id;
  const char* picture;
  int y;
};
// The array is sized by kMenuButtons and Create walks it by index, so a new button needs that
// constant raised too. Ids 30, 31, 55 and 36 equal the Panel values of the header.
constexpr BeginMenuButton kBeginMenu[C_Begin_UI::kMenuButtons] = {{30, "icon-danrenyouxi.bmp", 185},
                                                                 {31, "icon-lianxian.bmp", 255},
                                                                 {55, "icon-shoucang.bmp", 325},
                                                                 {35, "icon-guanfang.bmp", 395},
                                                                 {36, "icon-tuichu.bmp", 464}};

// Returns a new string, so a caller may use c_str() on it only within the same expression, as the
// calls in Create do.
std::string BeginPicture(const std::string& name) { return std::string(kBeginFolder) + name; }

// dx and dy count from the panel's top left corner: the start button's 120 and 200 become 160 and
// 350 on the menu.
void BeginButton(C_DXButton& b, int id, C_BaseWnd* notify, int dx, int dy, const std::string& picture) {
  b.CreateButton(id, notify, kBeginPanelAt.x + dx, kBeginPanelAt.y + dy, BeginPicture(picture).c_str(), FALSE);
}

// Loading progress is optional: with no play window the call does nothing, so the new game code
// needs no check of its own.
void BeginProgress(int percent) {
  if (g_pPlayWnd) g_pPlayWnd->SetLoadingProgress(percent);
}

}  // namespace

// Builds the controls of all panels up front; nothing is created when a panel opens. Which of them
// are updated, clicked and drawn is decided later by ForEachPanelButton, PanelPicture and the
// Is...Shown tests.
BOOL C_Begin_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  LoadBackground(BeginPicture("ditu.bmp"));
  for (int i = 0; i < kMenuButtons; ++i)
    m_btnMenu[i].CreateButton(kBeginMenu[i].id, this, 565, kBeginMenu[i].y,
                              BeginPicture(std::string("button\\") + kBeginMenu[i].picture).c_str(), FALSE);
  // The player-data panel.
  m_bmpPlayer.Create(BeginPicture("single_play\\wanjiaziliao-bei.bmp").c_str(), kBeginPanelAt.x, kBeginPanelAt.y,
                     FALSE);
  BeginButton(m_btnBloodBack, 50, this, 200, 100, "single_play\\icon-zuo.bmp");
  BeginButton(m_btnBloodOn, 51, this, 300, 100, "single_play\\icon-you.bmp");
  BeginButton(m_btnSecondBack, 52, this, 200, 140, "single_play\\icon-zuo.bmp");
  BeginButton(m_btnSecondOn, 53, this, 300, 140, "single_play\\icon-you.bmp");
  BeginButton(m_btnStart, 54, this, 120, 200, "single_play\\icon-kaishi.bmp");
  BeginButton(m_btnPlayerBack, 68, this, 220, 200, "single_play\\icon-fanhui.bmp");
  BeginButton(m_btnOpenLoad, 39, this, 20, 200, "single_play\\icon-duqu.bmp");
  m_editName.Create(120, 18, kBeginPanelAt.x + 120, kBeginPanelAt.y + 60, 0, this, TRUE);
  m_editName.SetLimitText(10);
  m_editName.SetFont("Arial", 700, 15, 0);
  m_editName.SetTextColor(kBeginChoiceColour);
  m_editName.SetText(g_MainNpc.GetName().c_str());
  // The qualified name calls the base window's Create directly, without virtual dispatch; the
  // animation itself is loaded by the next call.
  m_tgaJob.C_BaseWnd::Create(0, nullptr, kBeginJobAt.x, kBeginJobAt.y);
  m_tgaJob.Load(kBeginJobAnimation, FALSE);
  m_tgaJob.MoveTo(kBeginJobAt.x, kBeginJobAt.y, FALSE);
  m_tgaJob.SetPlayFlags(IMAGELIST_LOOP);
  m_tgaJob.Play();
  static const char* const kBloodTexts[kBloodTypes] = {"A", "B", "AB", "O"};
  // The texts of all blood types share one spot between the two arrow buttons, so just one of them
  // may be drawn at a time. The second choices below work the same way.
  for (int i = 0; i < kBloodTypes; ++i) {
    m_txtBlood[i].Create(kBloodTexts[i], 60, 18, kBeginPanelAt.x + 235, kBeginPanelAt.y + 100, 0, this);
    m_txtBlood[i].SetTextColor(kBeginChoiceColour);
  }
  for (int i = 0; i < kSecondChoices; ++i) {
    m_txtSecond[i].Create(LoadResString(kBeginSecondChoiceText + static_cast<UINT>(i)).c_str(), 60, 18,
                          kBeginPanelAt.x + 235, kBeginPanelAt.y + 140, 0, this);
    m_txtSecond[i].SetTextColor(kBeginChoiceColour);
  }
  // The menu starts on a random blood type and second choice. ShowChoice has to follow, because
  // Draw and ApplyInitialAttributes read the drawn flags and not these two indices.
  m_nBloodType = plat::rand() % kBloodTypes;
  m_nSecondChoice = plat::rand() % kSecondChoices;
  ShowChoice();
  // The load page.
  m_bmpLoad.Create(BeginPicture("load\\diban.bmp").c_str(), kBeginPanelAt.x, kBeginPanelAt.y, FALSE);
  BeginButton(m_btnLoadSlot, 40, this, 60, 250, "load\\icon-qudang.bmp");
  BeginButton(m_btnLoadBack, 69, this, 200, 250, "load\\icon-fanhui.bmp");
  // Rows are 24 pixels apart and 18 high, and their texts 60 apart. Row 2 therefore starts at y
  // 150 + 20 + 48 = 218, and its hit area runs from x 50 to 410 and from y 218 to 236. A click in
  // the 6 pixels between two rows hits neither.
  for (int n = 0; n < kSlots; ++n) {
    CBeginSlotRow& row = m_aSlotRow[n];
    const int y = kBeginPanelAt.y + 20 + 24 * n;
    for (int t = 0; t < CBeginSlotRow::kTexts; ++t) {
      row.m_aText[t].Create("", 58, 18, kBeginPanelAt.x + 10 + 60 * t, y, 0, this);
      row.m_aText[t].SetTextColor(kBeginChoiceColour);
      row.m_aText[t].Show(FALSE);
    }
    row.m_rcHit = RECT{kBeginPanelAt.x + 10, y, kBeginPanelAt.x + 10 + 60 * CBeginSlotRow::kTexts, y + 18};
  }
  // The quit panel.
  m_bmpQuit.Create(BeginPicture("quit\\diban.bmp").c_str(), kBeginPanelAt.x, kBeginPanelAt.y, FALSE);
  BeginButton(m_btnQuitConfirm, 43, this, 60, 100, "quit\\icon-queding.bmp");
  BeginButton(m_btnQuitBack, 44, this, 200, 100, "quit\\icon-fanhui.bmp");
  // The gallery panel.
  m_bmpGallery.Create(BeginPicture("movie\\di3ban3.bmp").c_str(), kBeginPanelAt.x, kBeginPanelAt.y, FALSE);
  BeginButton(m_btnMuseum, 57, this, 20, 20, "movie\\icon-bowuguan.bmp");
  // The ids are not consecutive (72 follows 62), hence a table. OnCommand holds the same table in
  // the same order, and the two must stay equal for an entry's index to mean the same button.
  static const int kEntryIds[6] = {58, 59, 60, 61, 62, 72};
  for (int k = 0; k < 6; ++k) {
    m_btnEntry[k].CreateButton(kEntryIds[k], this, kBeginPanelAt.x + 20, kBeginPanelAt.y + 60 + 30 * k,
                               BeginPicture("movie\\icon-pian.bmp").c_str(), TRUE);
  }
  // Matches the initial m_nGalleryEntry of 0, so the marked entry is the one the play button uses
  // before anything is picked.
  m_btnEntry[0].SetCheck(TRUE);
  BeginButton(m_btnGalleryBack, 70, this, 200, 250, "movie\\icon-fanhui.bmp");
  BeginButton(m_btnGalleryPlay, 71, this, 100, 250, "movie\\icon-bofang.bmp");
  // The online page.
  m_bmpOnline.Create(BeginPicture("net\\diban.bmp").c_str(), kBeginPanelAt.x, kBeginPanelAt.y, FALSE);
  BeginButton(m_btnLogin, 63, this, 60, 150, "net\\icon-denglu.bmp");
  BeginButton(m_btnOnlineBack, 64, this, 200, 150, "net\\icon-fanhui.bmp");
  BeginButton(m_btnForgotten, 65, this, 60, 190, "net\\icon-wangji.bmp");
  BeginButton(m_btnNewAccount, 66, this, 200, 190, "net\\icon-shenqing.bmp");
  m_comboName.Create(0, this, kBeginPanelAt.x + 120, kBeginPanelAt.y + 60, "");
  {
    // The name box takes over these three objects through AttachEditor, so they are not deleted
    // here.
    auto* editor = new C_DXTextEditer;
    editor->Create(120, 18, kBeginPanelAt.x + 120, kBeginPanelAt.y + 60, 0, nullptr, TRUE);
    editor->SetLimitText(10);
    auto* drop = new C_DXButton;
    drop->CreateButton(0, nullptr, kBeginPanelAt.x + 242, kBeginPanelAt.y + 60, BeginPicture("net\\icon-xiala.bmp").c_str(),
                       FALSE);
    auto* list = new CDXTextListBox;
    list->Create(0, nullptr, BeginPicture("net\\xiala-di.bmp").c_str(), 5, 0, 0);
    list->MoveList(kBeginPanelAt.x + 120, kBeginPanelAt.y + 80);
    m_comboName.AttachEditor(editor, drop, list);
  }
  m_editPassword.Create(120, 18, kBeginPanelAt.x + 120, kBeginPanelAt.y + 100, 0, this, TRUE);
  m_editPassword.SetLimitText(10);
  m_editPassword.SetPasswordChar('*');
  // Comes after AttachEditor because it fills the name box, which needs its list by then.
  LoadRecentNames();
  m_bmpOnline2.Create(BeginPicture("net\\ditu-2 copy.bmp").c_str(), kBeginPanelAt.x, kBeginPanelAt.y, FALSE);
  BeginButton(m_btnOnlineCancel, 67, this, 200, 150, "net\\icon-quxiao.bmp");
  // The slide.
  m_bmpStrip[0].Create(BeginPicture("heibei_1.bmp").c_str(), 0, kBeginPanelAt.y, FALSE);
  m_bmpStrip[1].Create(BeginPicture("heibei_2.bmp").c_str(), 0, kBeginPanelAt.y, FALSE);
  // Ticks every 20 ms for as long as the menu is updated; StepSlide returns at once when no slide
  // is running.
  m_SlideTimer.Create(kSlideTimer, this, kSlideMs, TRUE);
  // The bars.
  m_bmpBarFrame.Create(BeginPicture("DONGHUAKUANG.bmp").c_str(), kBeginBarsAt.x, kBeginBarsAt.y, FALSE);
  m_bmpBarDigits.Create(BeginPicture("DONGHUA-SHUZI.bmp").c_str(), kBeginBarsAt.x, kBeginBarsAt.y, FALSE);
  m_bmpBar.Create(BeginPicture("DONGHUA-TIAO.bmp").c_str(), kBeginBarsAt.x, kBeginBarsAt.y, FALSE);
  // Gives each bar a starting height from 0 to kBarTop inclusive, the range that UpdateBars keeps.
  for (int& bar : m_anBar) bar = plat::rand() % (kBarTop + 1);
  return 1;
}

void C_Begin_UI::OnActivate() {
  CDXDialog::OnActivate();
  g_BGWavePlayer.Play("sound\\music\\bjyymr01.wav", FALSE, nullptr, C_DXBGWavePlayer::FLAG_SWITCH);
}

// The one list of which buttons belong to the panel and page now open. Update, ProcessMouse and
// Draw all go through it, so a button left out here is neither drawn nor clickable. As a template
// defined in this source file it can be used only by code that follows it here. An unknown panel
// or PANEL_NONE visits nothing.
template <class F>
void C_Begin_UI::ForEachPanelButton(int panel, F&& f) {
  switch (panel) {
    case PANEL_PLAYER:
      if (m_bLoadPage) {
        f(m_btnLoadSlot);
        f(m_btnLoadBack);
        break;
      }
      for (C_DXButton* b : {&m_btnBloodBack, &m_btnBloodOn, &m_btnSecondBack, &m_btnSecondOn, &m_btnStart,
                            &m_btnPlayerBack, &m_btnOpenLoad})
        f(*b);
      break;
    case PANEL_QUIT:
      f(m_btnQuitConfirm);
      f(m_btnQuitBack);
      break;
    case PANEL_GALLERY:
      for (C_DXButton* b : {&m_btnMuseum, &m_btnGalleryBack, &m_btnGalleryPlay}) f(*b);
      for (C_DXButton& b : m_btnEntry) f(b);
      break;
    case PANEL_ONLINE:
      if (m_bOnlinePage2) {
        f(m_btnOnlineCancel);
        break;
      }
      for (C_DXButton* b : {&m_btnLogin, &m_btnOnlineBack, &m_btnForgotten, &m_btnNewAccount}) f(*b);
      break;
    default:
      break;
  }
}

// Picks the picture by the same page flags as ForEachPanelButton, so the two must change together.
// Null means no panel, and Draw stops there.
C_DXBitmap* C_Begin_UI::PanelPicture(int panel) {
  switch (panel) {
    case PANEL_PLAYER: return m_bLoadPage ? &m_bmpLoad : &m_bmpPlayer;
    case PANEL_QUIT: return &m_bmpQuit;
    case PANEL_GALLERY: return &m_bmpGallery;
    case PANEL_ONLINE: return m_bOnlinePage2 ? &m_bmpOnline2 : &m_bmpOnline;
    default: return nullptr;
  }
}

// Only the chosen blood type's and second choice's texts are drawn.
void C_Begin_UI::ShowChoice() {
  // Each flag is set to whether its index is the chosen one, so exactly one flag per group is on
  // as long as the index is in range. Call this after every change of m_nBloodType or
  // m_nSecondChoice.
  for (int i = 0; i < kBloodTypes; ++i) m_abBloodDrawn[i] = i == m_nBloodType;
  for (int i = 0; i < kSecondChoices; ++i) m_abSecondDrawn[i] = i == m_nSecondChoice;
  AddDirtyRect(nullptr);
}

// Does nothing when the panel is already open or a slide is running, so a request made during a
// slide is dropped, not queued. With another panel open, the new one waits in m_nRequestedPanel
// until StepSlide has moved the old one out.
void C_Begin_UI::OpenPanel(int panel) {
  if (m_nOpenPanel == panel || m_bSliding) return;
  m_nRequestedPanel = panel;
  m_bSliding = true;
  if (m_nOpenPanel != PANEL_NONE) {
    m_nSlideDir = -1;
  } else {
    m_nOpenPanel = panel;
    m_nRequestedPanel = PANEL_NONE;
    m_nSlideDir = 1;
    // The panel picture is drawn at 40 + m_nSlideX, so starting at -840 puts its left edge at
    // -800.
    m_nSlideX = -(kBeginPanelAt.x + 800);
  }
}

// With PANEL_NONE as the request, StepSlide brings nothing in after the open panel has left. The
// panel still counts as open until then.
void C_Begin_UI::ClosePanel() {
  if (m_nOpenPanel == PANEL_NONE || m_bSliding) return;
  m_nRequestedPanel = PANEL_NONE;
  m_bSliding = true;
  m_nSlideDir = -1;
}

// One tick: in, by 50, 15 or 1 pixels while more than 50, 20 or 0 are left; out,
// by 50, 20 or 4 until the strip has left the screen, when the next panel comes.
void C_Begin_UI::StepSlide() {
  if (!m_bSliding) return;
  AddDirtyRect(nullptr);
  if (m_nSlideDir > 0) {
    const int left = -m_nSlideX;
    // From -840 this takes 16 steps of 50 to reach -40, two of 15 to reach -10 and ten of 1 to
    // reach 0: 28 ticks, or about 560 ms at 20 ms each.
    m_nSlideX += left > 50 ? 50 : left > 20 ? 15 : left > 0 ? 1 : 0;
    if (m_nSlideX >= 0) {
      m_nSlideX = 0;
      m_bSliding = false;
    }
    return;
  }
  const int gone = -m_nSlideX;
  // From 0 this takes 8 steps of 50 to -400, 15 of 20 to -700 and 35 of 4 to -840, 58 ticks in
  // all.
  m_nSlideX -= gone < 400 ? 50 : gone < 700 ? 20 : 4;
  if (m_nSlideX > -(kBeginPanelAt.x + 800)) return;
  // The swap waits until the strip is out of sight, so the old picture stays the same while it
  // moves. Clearing both page flags here makes a panel come back on its first page.
  m_nOpenPanel = m_nRequestedPanel;
  m_nRequestedPanel = PANEL_NONE;
  m_bLoadPage = false;
  m_bOnlinePage2 = false;
  if (m_nOpenPanel == PANEL_NONE) {
    m_bSliding = false;
    m_nSlideX = 0;
    return;
  }
  // m_nSlideX is already at or past -840, so the next panel starts from the left edge without
  // being placed again, and m_bSliding stays set through both halves.
  m_nSlideDir = 1;
}

void C_Begin_UI::OnTimer(UINT* pTimerID) {
  if (pTimerID && *pTimerID == kSlideTimer) StepSlide();
}

// The slide timer is advanced by hand here and reports back through OnTimer, so a menu that is not
// updated does not slide. It runs before the panel buttons, which then follow the panel the tick
// left open.
void C_Begin_UI::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_SlideTimer.Update(pElapsedMs);
  for (C_DXButton& b : m_btnMenu) b.Update(pElapsedMs);
  ForEachPanelButton(m_nOpenPanel, [&](C_DXButton& b) { b.Update(pElapsedMs); });
  if (IsOnlinePageShown()) m_comboName.Update(pElapsedMs);
  if (IsPlayerPageShown()) m_tgaJob.Update(pElapsedMs);
  // Without an elapsed time the bars stand still.
  if (pElapsedMs) UpdateBars(*pElapsedMs);
}

void C_Begin_UI::UpdateBars(int elapsedMs) {
  m_nBarTime += elapsedMs;
  if (m_nBarTime <= 100) return;
  m_nBarTime /= 100;
  for (int& bar : m_anBar) {
    // Each bar goes up or down by 4 at random. One that leaves the range 0 to 58 restarts in the
    // middle: from 57 a step up gives 61, which becomes 59 / 2 = 29.
    bar += plat::rand() % 2 ? 4 : -4;
    if (bar < 0 || bar > kBarTop) bar = (kBarTop + 1) / 2;
  }
  AddDirtyRect(nullptr);
}

void C_Begin_UI::ProcessMouse() {
  // A click can run a command that destroys this menu. The watch notices that, and no member may
  // be touched once Gone() is true, hence the checks between the steps.
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  if (watch.Gone() || !m_bVisible) return;
  for (C_DXButton& b : m_btnMenu)
    if (!watch.Gone()) b.ProcessMouse();
  if (watch.Gone()) return;
  // While a panel slides its buttons take no clicks, since they are not drawn then and their
  // places do not move with the picture. The menu column stays active.
  if (!m_bSliding) {
    ForEachPanelButton(m_nOpenPanel, [&](C_DXButton& b) {
      if (!watch.Gone()) b.ProcessMouse();
    });
    if (watch.Gone()) return;
    if (m_nOpenPanel == PANEL_PLAYER && !m_bLoadPage) m_editName.ProcessMouse();
    if (IsOnlinePageShown()) {
      m_comboName.ProcessMouse();
      if (watch.Gone()) return;
      m_editPassword.ProcessMouse();
      if (watch.Gone()) return;
      RunOnlineKeys();
    }
  }
  // Escape steps back by one level: with no panel open it brings up the quit panel, on the load
  // page it returns to the player page, and otherwise it closes the panel. During a slide it has
  // no effect, as ClosePanel refuses.
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    if (m_nOpenPanel == PANEL_NONE) {
      OpenPanel(PANEL_QUIT);
    } else if (IsLoadPageShown()) {
      // Sends the load page's own back command, so Escape clears the selection in the same way as
      // the button.
      WPARAM w = 69;
      LPARAM l = 0;
      OnCommand(&w, &l);
    } else {
      ClosePanel();
    }
  }
  if (!watch.Gone()) RunDeveloperKeys();
}

// Read from the input as Escape is: with an editor focused the menu's own key
// handler sees only what that editor passes on (the name box's passes nothing).
void C_Begin_UI::RunOnlineKeys() {
  if (g_pInput == nullptr || !IsOnlinePageShown()) return;
  if (g_pInput->IsKeyPressed(DIK_TAB)) {
    // With the focus in neither box, Tab goes to the name box first.
    if (m_comboName.IsEditorFocus())
      m_editPassword.SetFocus(TRUE);
    else
      m_comboName.SetFocus(TRUE);
  } else if ((g_pInput->IsKeyPressed(DIK_RETURN) || g_pInput->IsKeyPressed(DIK_NUMPADENTER)) &&
             m_editPassword.IsFocus()) {
    LogIn();
  }
}

// Hides the menu, runs the game as a modal dialog and shows the menu again afterwards. The caller
// keeps the game as a local object, which lives until DoModal has returned.
void C_Begin_UI::RunGame(C_DXDialog& game, int x, int y, bool loadTables) {
  if (loadTables) InitGameData();
  Show(FALSE);
  game.Create(0, this, x, y);
  game.DoModal();
  Show(TRUE);
  AddDirtyRect(nullptr);
}

void C_Begin_UI::RunDeveloperKeys() {
  if (g_pInput == nullptr) return;
  const auto pressed = [](int key) { return g_pInput->IsKeyPressed(key) != 0; };
  // The chain lets one key win per call, so two keys pressed together start a single game, the one
  // tested first. F9 and F1 also have the game tables loaded beforehand.
  if (pressed(DIK_F9)) {
    CFNGameMainDialog hall;
    RunGame(hall, 80, 60, true);
  } else if (pressed(DIK_F1)) {
    CGame_Love game;
    RunGame(game, 0, 0, true);
  } else if (pressed(DIK_F2)) {
    CGame_kiss game;
    RunGame(game, 0, 0, false);
  } else if (pressed(DIK_F3)) {
    CGame_Sword game;
    RunGame(game, 0, 0, false);
  } else if (pressed(DIK_F4)) {
    CSGame_2 game;
    RunGame(game, 0, 0, false);
  } else if (pressed(DIK_F6)) {
    CSGame_1 game;
    RunGame(game, 0, 0, false);
  } else if (pressed(DIK_F7)) {
    C_GameRisk game;
    RunGame(game, 0, 0, false);
  } else if (pressed(DIK_F8)) {
    StartQuickGame();
  }
}

void C_Begin_UI::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonDown(pFlags, pPoint);
  if (!IsLoadPageShown()) return;
  for (int n = 0; n < kSlots; ++n)
    if (m_aSlotRow[n].m_bUsed && PtInRect(&m_aSlotRow[n].m_rcHit, *pPoint)) SelectRow(n);
}

// A double click loads the row under it; one elsewhere (a button's second click
// among them) loads nothing.
void C_Begin_UI::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonDblClk(pFlags, pPoint);
  if (!IsLoadPageShown()) return;
  int row = -1;
  // The hit areas do not overlap, so at most one row matches; empty slots are passed over.
  for (int n = 0; n < kSlots; ++n)
    if (m_aSlotRow[n].m_bUsed && PtInRect(&m_aSlotRow[n].m_rcHit, *pPoint)) row = n;
  if (row < 0) return;
  SelectRow(row);
  // Sends the load button's command, so a double click takes the same path as picking the row and
  // pressing the button.
  WPARAM w = 40;
  LPARAM l = 0;
  OnCommand(&w, &l);
}

// Allowed only while the first page is at rest. Both editors lose the focus because the second
// page does not show them.
void C_Begin_UI::OpenSecondOnlinePage() {
  if (!IsOnlinePageShown()) return;
  m_bOnlinePage2 = true;
  C_DXButton::m_pHotButton = nullptr;  // the button under the mouse went with the page
  m_comboName.SetFocus(FALSE);
  m_editPassword.SetFocus(FALSE);
  AddDirtyRect(nullptr);
}

void C_Begin_UI::OpenLoadPage() {
  // The load page replaces the player page in place, without a slide, so it needs that panel open
  // and still.
  if (m_nOpenPanel != PANEL_PLAYER || m_bSliding) return;
  m_bLoadPage = true;
  C_DXButton::m_pHotButton = nullptr;  // the button under the mouse went with the page
  m_editName.SetFocus(FALSE);
  InitGameData();  // what a slot may hold depends on the game tables
  RefreshLoadRows();
  AddDirtyRect(nullptr);
}

void C_Begin_UI::RefreshLoadRows() {
  // The selection of an earlier visit is dropped, and each row gets the normal colour again below.
  m_nSelRow = -1;
  for (int n = 0; n < kSlots; ++n) {
    CSaveHeader& h = m_aSaveHeader[n];
    // Resetting the header first keeps data of an earlier read out of a slot that cannot be read
    // now. A version of 0 then marks the row as empty, which hides it and makes it impossible to
    // pick.
    h = CSaveHeader();
    g_docGame.ReadSaveHeader(n, &h);
    CBeginSlotRow& row = m_aSlotRow[n];
    row.m_bUsed = h.m_nVersion != 0;
    // The order sets the columns from left to right. Minutes below 10 use a text of their own, so
    // 9 takes text 587 and 10 takes text 119.
    const std::string texts[CBeginSlotRow::kTexts] = {
        h.m_strName,
        h.m_strTitle,
        h.m_strPassName,
        FormatResText(LoadResString(63), {h.m_nWeek}),
        FormatResText(LoadResString(120), {h.m_nMonth, h.m_nDay}),
        FormatResText(LoadResString(h.m_nMinute >= 10 ? 119 : 587), {h.m_nHour, h.m_nMinute})};
    for (int t = 0; t < CBeginSlotRow::kTexts; ++t) {
      row.m_aText[t].SetText(row.m_bUsed ? texts[t].c_str() : "");
      row.m_aText[t].SetTextColor(kBeginChoiceColour);
      row.m_aText[t].Show(row.m_bUsed);
    }
  }
}

// The chosen row's texts go white, the one before goes back to the normal colour.
void C_Begin_UI::SelectRow(int row) {
  if (row < 0 || row >= kSlots || !m_aSlotRow[row].m_bUsed) return;
  // The old row is restored before the new one is coloured, so picking the same row twice leaves
  // it white.
  if (m_nSelRow >= 0 && m_nSelRow < kSlots)
    for (C_DXStaticText& t : m_aSlotRow[m_nSelRow].m_aText) t.SetTextColor(kBeginChoiceColour);
  m_nSelRow = row;
  for (C_DXStaticText& t : m_aSlotRow[row].m_aText) t.SetTextColor(kBeginSelectedRow);
  AddDirtyRect(nullptr);
}

void C_Begin_UI::LoadSelectedSlot() {
  // Without a valid, used row the load command does nothing.
  if (m_nSelRow < 0 || m_nSelRow >= kSlots || !m_aSlotRow[m_nSelRow].m_bUsed) return;
  for (C_DXStaticText& t : m_aSlotRow[m_nSelRow].m_aText) t.SetTextColor(kBeginChoiceColour);
  Show(FALSE);
  m_editName.SetFocus(FALSE);
  // The pass type comes from the header read when the rows were filled. If the slot cannot be
  // loaded, the menu is shown again.
  if (!C_First_UI::LoadSlotIntoBoard(m_nSelRow, m_aSaveHeader[m_nSelRow].m_nPassType, false)) Show(TRUE);
}

int C_Begin_UI::Draw() {
  CDXDialog::Draw();
  if (!m_bVisible) return 0;
  for (C_DXButton& b : m_btnMenu) b.Draw();
  // The bars stand on the frame's floor, 16 pixels apart, as high as their value.
  m_bmpBarFrame.Draw();
  m_bmpBarDigits.Draw();
  const SIZE bar = m_bmpBar.GetSize();
  for (int i = 0; i < kBars && bar.cy > 0; ++i) {
    // The bar shows the lowest h rows of its picture, and its top moves up by h, so the foot stays
    // at 60 + 58 + 4 = 122. With a picture 58 high and a value of 20, rows 38 to 58 are drawn from
    // y 102.
    const int h = std::min<int>(m_anBar[i], bar.cy);
    if (h <= 0) continue;
    const RECT src{0, bar.cy - h, bar.cx, bar.cy};
    m_bmpBar.SetSrcRect(&src, FALSE, TRUE);
    m_bmpBar.MoveTo(kBeginBarsAt.x + 4 + 16 * i, kBeginBarsAt.y + kBarTop + 4 - h, FALSE);
    m_bmpBar.Draw();
  }
  C_DXBitmap* picture = PanelPicture(m_nOpenPanel);
  if (picture == nullptr) return 0;
  // During a slide only the strip and the panel picture move; buttons, texts and editors have
  // fixed places and are left out until the panel is at rest.
  if (m_bSliding) {
    C_DXBitmap& strip = m_bmpStrip[m_nOpenPanel == PANEL_ONLINE ? 1 : 0];
    strip.MoveTo(m_nSlideX, kBeginPanelAt.y, FALSE);
    strip.Draw();
    picture->MoveTo(kBeginPanelAt.x + m_nSlideX, kBeginPanelAt.y, FALSE);
    picture->Draw();
    return 0;
  }
  // The slide moved this same bitmap, so it is put back to its home place before it is drawn at
  // rest.
  picture->MoveTo(kBeginPanelAt.x, kBeginPanelAt.y, FALSE);
  picture->Draw();
  ForEachPanelButton(m_nOpenPanel, [](C_DXButton& b) { b.Draw(); });
  if (IsLoadPageShown()) {
    for (CBeginSlotRow& row : m_aSlotRow)
      for (C_DXStaticText& t : row.m_aText)
        if (t.IsVisible()) t.Draw();
  } else if (m_nOpenPanel == PANEL_PLAYER) {
    m_tgaJob.Draw();
    m_editName.Draw();
    for (int i = 0; i < kBloodTypes; ++i)
      if (m_abBloodDrawn[i]) m_txtBlood[i].Draw();
    for (int i = 0; i < kSecondChoices; ++i)
      if (m_abSecondDrawn[i]) m_txtSecond[i].Draw();
  }
  if (IsOnlinePageShown()) {
    m_comboName.Draw();
    m_editPassword.Draw();
  }
  return 0;
}

// Programs start by an argument vector, never through a shell. The registration
// program is the project's own, as the login dialog starts it; any other is the
// file of that name in the current (game) folder, whatever it holds. The menu
// goes on whether it started or not; the run log says when it did not.
void C_Begin_UI::StartProgram(const char* program) {
  // Building a string makes this a comparison of the text; comparing the two pointers would not do
  // that.
  const bool started = std::string(program) == "Joinwell.exe"
                           ? plat::Spawn(RegistrationCommand())
                           : plat::Spawn({plat::ResolvePath(std::string(".\\") + program)});
  if (!started) WriteRunLogLine(std::string("C_Begin_UI::StartProgram()::") + program + " could not be started");
}

void C_Begin_UI::RunGallery() {
  Show(FALSE);
  // Alternates between the two dialogs for as long as each ends with kBeginGalleryEnd. The inner
  // block destroys the library before the gallery is created, so the two never exist together.
  for (;;) {
    int code = 0;
    {
      CGatherRoom library;
      library.Create(0, this, 0, 0);
      code = library.DoModal();
    }
    if (code != kBeginGalleryEnd) break;
    C_Movie_UI gallery;
    gallery.Create(0, this, 0, 0);
    if (gallery.DoModal() != kBeginGalleryEnd) break;
  }
  Show(TRUE);
}

void C_Begin_UI::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  switch (id) {
    case 30:
      OpenPanel(PANEL_PLAYER);
      break;
    case 36:
      OpenPanel(PANEL_QUIT);
      // A nonzero QuickExit in the settings file quits at once, without waiting for the
      // confirmation; a missing entry counts as 0.
      if (GetPrivateProfileInt("_Begin_UI", "QuickExit", 0, g_strServerDat.c_str()) != 0) PostQuitMessage(1);
      break;
    case 43:
      PostQuitMessage(1);
      break;
    // These buttons all just slide the open panel out. The page flags are reset at the end of that
    // slide, so nothing is cleared here.
    case 44:
    case 68:
    case 57:
    case 70:
    case 64:
    case 67:
      ClosePanel();
      break;
    case 50:
      // Adding the count less one steps back without going negative, as % would keep the minus
      // sign: from 0 this gives (0 + 3) % 4 = 3. The second choice wraps from 0 to 11 in the same
      // way.
      m_nBloodType = (m_nBloodType + kBloodTypes - 1) % kBloodTypes;
      ShowChoice();
      break;
    case 51:
      m_nBloodType = (m_nBloodType + 1) % kBloodTypes;
      ShowChoice();
      break;
    case 52:
      m_nSecondChoice = (m_nSecondChoice + kSecondChoices - 1) % kSecondChoices;
      ShowChoice();
      break;
    case 53:
      m_nSecondChoice = (m_nSecondChoice + 1) % kSecondChoices;
      ShowChoice();
      break;
    case 54:
      StartNewGame();
      break;
    case 39:
      OpenLoadPage();
      break;
    case 40:
      LoadSelectedSlot();
      break;
    // Back from the load page to the player page, in place and without a slide. The hot button is
    // cleared because it belongs to the page that just went.
    case 69:
      if (m_nSelRow >= 0 && m_nSelRow < kSlots)
        for (C_DXStaticText& t : m_aSlotRow[m_nSelRow].m_aText) t.SetTextColor(kBeginChoiceColour);
      m_nSelRow = -1;
      m_bLoadPage = false;
      C_DXButton::m_pHotButton = nullptr;
      AddDirtyRect(nullptr);
      break;
    case 55:
      RunGallery();
      break;
    case 58: case 59: case 60: case 61: case 62: case 72: {
      static const int kEntryIds[6] = {58, 59, 60, 61, 62, 72};
      // Runs through all entries so that checking one unchecks the others, and keeps its index for
      // the play command.
      for (int k = 0; k < 6; ++k) {
        m_btnEntry[k].SetCheck(kEntryIds[k] == id);
        if (kEntryIds[k] == id) m_nGalleryEntry = k;
      }
      break;
    }
    case 63:
      if (g_pMainProc) {
        delete g_pMainProc;
        // The null pointer tells StartNewGame and StartQuickGame to create a new object.
        g_pMainProc = nullptr;
      }
      break;
    case 65:
      StartProgram("Frevane.exe");
      break;
    case 66:
      StartProgram("Joinwell.exe");
      break;
    case 71: {
      // Entry 0 plays the opening; the others build their file name from the index, so entry 3
      // plays sc03.avi.
      std::string file = "opening.avi";
      if (m_nGalleryEntry > 0) {
        file = "sc0" + std::to_string(m_nGalleryEntry) + ".avi";
      }
      PlayAvi(file.c_str(), 0, 0, 0, 0, 0);
      AddDirtyRect(nullptr);
      break;
    }
    default:
      break;  // 31, 35: no command handles the online and the official-site buttons
  }
}

// The title screen's table, except that second choice 1 gives 500 money.
void C_Begin_UI::ApplyInitialAttributes() {
  // Reads the choices back from the drawn flags, so what counts is what the player sees. If no
  // flag were set, index 0 would be used.
  int blood = 0, second = 0;
  for (int i = 0; i < kBloodTypes; ++i)
    if (m_abBloodDrawn[i]) {
      blood = i;
      break;
    }
  for (int i = 0; i < kSecondChoices; ++i)
    if (m_abSecondDrawn[i]) {
      second = i;
      break;
    }
  // The table holds the four blood types of second choice 0 first, then those of choice 1, and so
  // on. Blood type 2 with second choice 1 gives 2 + 4 * 1 = entry 6, and the largest index is 3 +
  // 4 * 11 = 47.
  const C_First_UI::InitialGains& g = C_First_UI::InitAttributeTable[blood + kBloodTypes * second];
  C_First_UI::AddInitialGains(g, second == 1 ? 500 : g.money);
}

void C_Begin_UI::StartNewGame() {
  const std::string name = m_editName.GetText();
  // An empty name is refused before anything has changed, so the menu stays open for another try.
  if (name.empty()) {
    ShowMessage(LoadResString(kBeginEmptyName), 0);
    return;
  }
  g_ZR5Data.m_bNewCardRule = 0;
  Show(FALSE);
  if (g_pPlayWnd) g_pPlayWnd->BeginLoading(0, 0, 0);
  BeginProgress(10);
  InitGameData();
  BeginProgress(20);
  // An existing object is kept; a new one is made only when there is none.
  if (g_pMainProc == nullptr) g_pMainProc = new CMainProc;
  WriteRunLogLine("g_docGame.NewGameData() start");
  // The mouse pointer is hidden just for the video.
  if (g_pInput) g_pInput->ShowMouse(FALSE);
  PlayAvi("SO.avi", 2, 0, 0, 0, 0);
  if (g_pInput) g_pInput->ShowMouse(TRUE);
  g_MainNpc.Create(0, 0, TRUE);
  g_docGame.NewGameData(0);
  WriteRunLogLine("g_docGame.NewGameData() end");
  BeginProgress(30);
  // The name and the initial gains go in after NewGameData, so they apply to the new game's
  // record, and both are in place before the board opens.
  g_MainNpc.SetName(name);
  ApplyInitialAttributes();
  C_First_UI::OpenBoardOnFirstPass();
}

void C_Begin_UI::StartQuickGame() {
  std::string name = m_editName.GetText();
  // An empty name box does not stop the quick start; a default name from the text resources is
  // used.
  if (name.empty()) name = LoadResString(kBeginQuickName);
  Show(FALSE);
  if (g_pPlayWnd) g_pPlayWnd->BeginLoading(0, 0, 0);
  InitGameData();
  if (g_pMainProc == nullptr) g_pMainProc = new CMainProc;
  g_docGame.NewGameData(0);
  g_MainNpc.SetName(name);
  C_First_UI::OpenBoardOnFirstPass();
}

// A missing file leaves the list empty, a damaged one leaves it empty too.
void C_Begin_UI::LoadRecentNames() {
  m_aRecentName.clear();
  m_comboName.ResetContent();
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(MakePath("%s", kRecentNamesFile), bytes)) return;
  std::list<std::string> names;
  // The names reach the member only after the whole file has been read, so a damaged file cannot
  // leave half a list behind.
  const bool ok = archive_table::ParseArchive(bytes, kRecentNamesFile, "C_Begin_UI::LoadRecentNames",
                                              [&](CArchive& ar) { names = ReadRecentNames(ar); });
  if (!ok) return;
  m_aRecentName = std::move(names);
  const SIZE box = m_comboName.GetSize();
  for (const std::string& name : m_aRecentName) m_comboName.AddString(name.c_str(), box.cx, box.cy, -1);
  // The file is kept most recent first, so this preselects the last name used.
  if (!m_aRecentName.empty()) m_comboName.SetCurSel(0);
}

std::list<std::string> C_Begin_UI::ReadRecentNames(CArchive& ar) {
  std::list<std::string> names;
  const DWORD count = ar.ReadCount();
  // Stops a damaged count before the loop: each stored string takes at least one byte, so a count
  // of 5000 with 20 bytes left cannot be right. The exception ends up as a failed parse in
  // LoadRecentNames.
  if (count > ar.BytesLeft()) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  for (DWORD i = 0; i < count; ++i) names.push_back(ar.ReadString());
  return names;
}

bool C_Begin_UI::SaveRecentNames() const {
  // The folder is created first so that the file has a place to go.
  plat::CreateFolder(MakePath("user"));
  const std::vector<std::uint8_t> bytes = archive_table::StoreArchive([&](CArchive& ar) {
    // The count goes before the names, the order in which ReadRecentNames reads them; a change to
    // one needs the same change in the other.
    ar.WriteCount(static_cast<DWORD>(m_aRecentName.size()));
    for (const std::string& name : m_aRecentName) ar << name;
  });
  return archive_table::SaveFile(MakePath("%s", kRecentNamesFile), "C_Begin_UI::SaveRecentNames", bytes);
}

void C_Begin_UI::EnterOnline() {
  Show(FALSE);
  InitGameData();
  if (g_pPlayWnd) g_pPlayWnd->BeginLoading(0, 0, 0);
  const std::string name = m_comboName.GetText();
  // Removing the name before putting it at the front keeps it from appearing twice: A, B, C with B
  // entered becomes B, A, C.
  m_aRecentName.remove(name);
  m_aRecentName.push_front(name);
  SaveRecentNames();
  delete g_pMainProc;
  g_pMainProc = nullptr;
  g_docGame.NewGameData(0);
  if (g_pPlayWnd) g_pPlayWnd->EndLoading();
}
