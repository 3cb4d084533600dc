// The title screen: creation, the menu, the panels and their fades, the keys and
// the right button, the collection and the exit.
#include "app/FirstUI.h"

#include <memory>

#include "app/TransformTransparence.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "engine/DXBGWavePlayer.h"
#include "event/EventVideo.h"
#include "platform/KeyCodes.h"
#include "platform/Shell.h"
#include "platform/Sync.h"
#include "screens/character/collection/GatherRoom.h"

namespace {

constexpr UINT kMouseWheel = 522;
constexpr UINT kScrollReport = 1224;
constexpr const char* kTitleMusic = "sound\\music\\bjyymr01.wav";
constexpr const char* kMenuHoverSound = "sound\\button04.wav";
constexpr const char* kPictureClickSound = "sound\\icon01.wav";

// Where each panel's picture covers the screen from.
constexpr POINT kPanelOrigin[C_First_UI::PANELS] = {{192, 206}, {183, 196}, {192, 206}, {192, 206}};

// One menu button. Its click runs onClick, which CreateMenu binds to the title; the title's
// OnCommand is empty, so the id triggers nothing there.
struct MenuDef {
  int id;
  const char* picture;
  int y;
  void (C_First_UI::*onClick)();
};
constexpr MenuDef kMenu[4] = {
    {30, "uidata\\pvd\\_begin_ui\\icon-dryx.tgl", 284, &C_First_UI::OnNewGameButton},
    {32, "uidata\\pvd\\_begin_ui\\zaijin.tgl", 333, &C_First_UI::OnLoadButton},
    {31, "uidata\\pvd\\_begin_ui\\icon-scs.tgl", 382, &C_First_UI::OnCollectionButton},
    {33, "uidata\\pvd\\_begin_ui\\icon-tcyx.tgl", 431, &C_First_UI::OnExitButton},
};
constexpr int kMenuX = 637;

// One video of the collection. The picture is a bare file name that CreateMoviePanel puts behind
// the movie folder; the video name goes to PlayAvi as it stands.
struct MovieDef {
  const char* picture;
  const char* video;
};
// The index here is the movie number held in m_nSelMovie, and it also fixes the picture's place in
// the grid, so reordering the rows moves pictures and videos together.
constexpr MovieDef kMovie[C_First_UI::kMovies] = {
    {"CG3.tgl", "Opening.avi"}, {"CG8.tgl", "SO.avi"},   {"CG2.tgl", "CG05.avi"},
    {"CG9.tgl", "CG06.avi"},    {"CG5.tgl", "CG09.avi"}, {"CG7.tgl", "CG07.avi"},
    {"CG6.tgl", "CG02.avi"},    {"CG1.tgl", "CG03.avi"}, {"CG4.tgl", "CG08.avi"},
};

// The click of collection picture k.
class SelectMovieCallback : public callback_base {
 public:
  SelectMovieCallback(C_First_UI* title, int k) : m_pTitle(title), m_nMovie(k) {}
  // The selection is read at the click, not when the callback is made, so SelectMovie learns which
  // picture is checked at that moment and must lose its check.
  void operator()() override { m_pTitle->SelectMovie(m_nMovie, m_pTitle->m_nSelMovie); }

 private:
  C_First_UI* m_pTitle;
  int m_nMovie;
};

}  // namespace

C_First_UI::C_First_UI() = default;
C_First_UI::~C_First_UI() = default;

// ---------------------------------------------------------------------------
// Creation

void C_First_UI::CreateTga(C_DXTGA& tga, int x, int y, const char* picture) {
  tga.C_BaseWnd::Create(0, nullptr, x, y);
  tga.Load(picture, FALSE);
  tga.MoveTo(x, y, FALSE);
}

void C_First_UI::MakeButton(C_DXButton& button, int id, int x, int y, const char* picture, BOOL bCheck,
                            void (C_First_UI::*onClick)()) {
  button.CreateButton(id, this, x, y, picture, bCheck);
  // Without a handler the button is left with no callback, for the caller to set its own, as the
  // collection pictures do.
  if (onClick) button.SetCallback(make_callback(this, onClick));
}

BOOL C_First_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  SetSize(800, 600);
  m_bCreated = 0;
  CreateTga(m_Background, 0, 0, "uidata\\pvd\\_begin_ui\\di.tgl");
  AddControl(&m_Background);
  CreateMenu();
  CreateTga(m_Actor, 9, 312, "uidata\\pvd\\_begin_ui\\actor_icon.tgl");
  m_Actor.SetPlayFlags(IMAGELIST_LOOP);
  m_Actor.Play();
  AddControl(&m_Actor);
  CreateNewGamePanel();
  CreateLoadPanel();
  // Must run before the panels are hidden below: PanelWidgets takes in the texts of used rows
  // only, so a row marked as used after that would keep its texts on the screen.
  InitLoadSlots();
  m_nSelMovie = 0;
  CreateMoviePanel();
  CreateExitPanel();
  // Each of these hides a panel's widgets only if its frame is visible at this point, because
  // ShowPanel goes by the frame alone.
  ShowNewGamePanel(FALSE);
  ShowLoadPanel(FALSE);
  ShowExitPanel(FALSE);
  ShowMoviePanel(FALSE);
  m_bCreated = 1;
  return 1;
}

void C_First_UI::CreateMenu() {
  for (int i = 0; i < 4; ++i) m_aMenuButton[i].CreateButton(kMenu[i].id, this, kMenuX, kMenu[i].y, kMenu[i].picture, FALSE);
  for (int i = 0; i < 4; ++i) m_aMenuButton[i].SetCallback(make_callback(this, kMenu[i].onClick));
  for (C_DXButton& b : m_aMenuButton) {
    b.SetSelfSound(nullptr, kMenuHoverSound);
    AddControl(&b);
  }
}

void C_First_UI::CreateMoviePanel() {
  CreateTga(m_MovieFrame, 192, 206, "uidata\\pvd\\_begin_ui\\movie\\diban.tgl");
  AddControl(&m_MovieFrame);
  for (int k = 0; k < kMovies; ++k) {
    C_DXButton& b = m_aMovieButton[k];
    const std::string picture = std::string("uidata\\pvd\\_begin_ui\\movie\\") + kMovie[k].picture;
    // Three pictures to a row, 84 pixels apart, with rows 42 apart: k = 5 is column 2 of row 1, at
    // (443, 290). No member handler is given, because the click has to carry k.
    MakeButton(b, 0, 275 + 84 * (k % 3), 248 + 42 * (k / 3), picture.c_str(), TRUE, nullptr);
    b.SetCallback(new SelectMovieCallback(this, k));
    b.SetSelfSound(kPictureClickSound, nullptr);
    // Matches the m_nSelMovie = 0 that Create sets just before, so exactly one picture starts
    // checked.
    if (k == 0) b.SetCheck(TRUE);
    AddControl(&b);
  }
  MakeButton(m_CardLibraryButton, 0, 264, 421, "uidata\\pvd\\_begin_ui\\movie\\button-kpbwg.tgl", FALSE,
             &C_First_UI::OpenCardLibrary);
  MakeButton(m_MovieConfirm, 0, 325, 376, "uidata\\pvd\\_begin_ui\\movie\\button-yes.tgl", FALSE,
             &C_First_UI::PlaySelectedMovie);
  MakeButton(m_MovieBack, 0, 446, 421, "uidata\\pvd\\_begin_ui\\movie\\button-fanhui.tgl", FALSE,
             &C_First_UI::CloseMoviePanel);
  AddControl(&m_CardLibraryButton);
  AddControl(&m_MovieConfirm);
  AddControl(&m_MovieBack);
}

void C_First_UI::CreateExitPanel() {
  CreateTga(m_ExitFrame, 192, 206, "uidata\\pvd\\_begin_ui\\exit\\ditu.tgl");
  AddControl(&m_ExitFrame);
  MakeButton(m_ExitConfirm, 0, 343, 421, "uidata\\pvd\\_begin_ui\\exit\\yes.tgl", FALSE, &C_First_UI::QuitGame);
  MakeButton(m_ExitBack, 0, 446, 421, "uidata\\pvd\\_begin_ui\\exit\\button-fanhui.tgl", FALSE,
             &C_First_UI::CloseExitPanel);
  AddControl(&m_ExitConfirm);
  AddControl(&m_ExitBack);
}

// ---------------------------------------------------------------------------
// The frame

void C_First_UI::Update(int* pElapsedMs) { CDXDialog::Update(pElapsedMs); }

void C_First_UI::ProcessMouse() {
  // PlaySelectedMovie and OpenCardLibrary hide the title while they run; hidden, it neither takes
  // the mouse nor draws.
  if (m_bVisible) CDXDialog::ProcessMouse();
}

int C_First_UI::Draw() {
  if (m_bVisible) CDXDialog::Draw();
  return 0;
}

void C_First_UI::OnActivate() {
  CDXDialog::OnActivate();
  g_BGWavePlayer.Play(kTitleMusic, FALSE, nullptr, C_DXBGWavePlayer::FLAG_SWITCH);
}

BOOL C_First_UI::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // The wheel goes straight to the load panel's scroll bar, whichever panel is open.
  if (*pMsg == kMouseWheel) return m_LoadScroll.WindowProc(pMsg, pW, pL);
  if (*pMsg == kScrollReport) {
    LayoutLoadSlots();
    return TRUE;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void C_First_UI::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  C_BaseWnd::OnKeyDown(pKey, pRepeat, pFlags);
  // Escape acts as the exit button does, so a second press closes the exit panel again. F2 calls
  // StartNewGame directly, without opening the new-game panel first.
  if (*pKey == DIK_ESCAPE)
    OnExitButton();
  else if (*pKey == DIK_F2)
    StartNewGame();
}

void C_First_UI::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnRButtonUp(pFlags, pPoint);
  // With a panel open the right button only closes it, and FadePanel sets m_nPanel back to
  // PANEL_NONE; the next right click then brings up the exit panel.
  if (m_nPanel >= 0 && m_nPanel < PANELS)
    FadePanel(m_nPanel, 0);
  else
    OnExitButton();
}

void C_First_UI::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonDown(pFlags, pPoint);
  // The test looks at the live frame, which SnapPanel hides for the length of a fade, so the slots
  // react only once ShowLoadPanel has put the panel back.
  if (IsLoadPanelShown()) LoadSlotClick(*pPoint);
}

void C_First_UI::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnMouseMove(pFlags, pPoint);
  if (IsLoadPanelShown()) LoadSlotMouseMove(*pPoint);
}

void C_First_UI::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonDblClk(pFlags, pPoint);
  if (IsLoadPanelShown()) LoadSlotDoubleClick(*pPoint);
}

// ---------------------------------------------------------------------------
// Menu

void C_First_UI::OnNewGameButton() {
  if (m_nPanel == PANEL_NEWGAME) return;
  // With no panel open m_nPanel is -1 and this call does nothing. With the collection open, panel
  // 2 fades out, then panel 0 fades in as a picture, and only the last call shows the live
  // widgets, which FadePanel leaves hidden.
  FadePanel(m_nPanel, 0);
  FadePanel(PANEL_NEWGAME, 1);
  ShowNewGamePanel(TRUE);
}

void C_First_UI::OnCollectionButton() {
  if (m_nPanel == PANEL_MOVIE) return;
  FadePanel(m_nPanel, 0);
  FadePanel(PANEL_MOVIE, 1);
  ShowMoviePanel(TRUE);
}

void C_First_UI::OnLoadButton() {
  FadePanel(m_nPanel, 0);
  FadePanel(PANEL_LOAD, 1);
  ShowLoadPanel(TRUE);
}

void C_First_UI::OnExitButton() {
  // The button works as a toggle: when its own panel is open it closes it and opens nothing.
  if (m_nPanel == PANEL_EXIT) {
    FadePanel(PANEL_EXIT, 0);
    return;
  }
  FadePanel(m_nPanel, 0);
  FadePanel(PANEL_EXIT, 1);
  ShowExitPanel(TRUE);
}

// ---------------------------------------------------------------------------
// Panels

C_DXTGA& C_First_UI::PanelFrame(int panel) {
  // The order must follow the PANEL_ values, which index the array. The index is not checked here,
  // so callers must pass 0 to 3; FadePanel filters out PANEL_NONE before it gets this far.
  C_DXTGA* frames[PANELS] = {&m_NewGameFrame, &m_LoadFrame, &m_MovieFrame, &m_ExitFrame};
  return *frames[panel];
}

// The list is built anew on each call, since the load panel's part depends on which rows are used.
// Its order is also the drawing order in SnapPanel, where a later widget is painted over an
// earlier one. The frame is left out because callers handle it first.
std::vector<C_BaseWnd*> C_First_UI::PanelWidgets(int panel) {
  switch (panel) {
    case PANEL_NEWGAME: {
      std::vector<C_BaseWnd*> w{&m_aArrow[0], &m_aArrow[1], &m_aArrow[2], &m_aArrow[3], &m_StartButton, &m_NewGameBack,
                                &m_NewGameAnimation, &m_editName, &m_BloodTypeLabel, &m_SecondChoiceLabel};
      return w;
    }
    case PANEL_LOAD: {
      std::vector<C_BaseWnd*> w{&m_LoadButton, &m_LoadBack, &m_LoadScroll};
      for (CSlotRow& row : m_aSlotRow)
        if (row.m_bUsed) w.insert(w.end(), {&row.m_JobTitle, &row.m_PassName, &row.m_Date});
      return w;
    }
    case PANEL_MOVIE: {
      std::vector<C_BaseWnd*> w;
      for (C_DXButton& b : m_aMovieButton) w.push_back(&b);
      w.insert(w.end(), {&m_CardLibraryButton, &m_MovieConfirm, &m_MovieBack});
      return w;
    }
    case PANEL_EXIT:
      return {&m_ExitConfirm, &m_ExitBack};
    default:
      return {};
  }
}

void C_First_UI::ShowPanel(int panel, BOOL bShow) {
  C_DXTGA& frame = PanelFrame(panel);
  // The frame's visibility stands for the whole panel. If it already matches, the widgets are not
  // touched, so a widget shown or hidden on its own is not corrected here.
  if (frame.IsVisible() == (bShow ? 1 : 0)) return;
  frame.Show(bShow);
  for (C_BaseWnd* w : PanelWidgets(panel)) w->Show(bShow);
  // The load panel's highlight shows only with a selected slot.
  if (panel == PANEL_LOAD) m_SlotHighlight.Show(bShow && m_nSelSlot >= 0 && m_nSelSlot < kSlots);
  frame.Invalidate();
}

void C_First_UI::ShowPanelByType(int panel) {
  for (int p = 0; p < PANELS; ++p) ShowPanel(p, p == panel);
}

// Paints the panel as it looks now into its snapshot and leaves the live panel hidden. The picture
// is made anew for every fade, so it has the current texts, checks and highlight.
void C_First_UI::SnapPanel(int panel) {
  ShowPanel(panel, TRUE);
  C_DXTGA& frame = PanelFrame(panel);
  // Screen positions become picture positions by subtracting the origin. For the collection, at
  // (192, 206), the title picture is drawn at (-192, -206), so the part behind the panel lands at
  // (0, 0), and the first video button, at (275, 248), lands at (83, 42).
  const POINT o = kPanelOrigin[panel];
  C_DXBitmap& snap = m_aSnapshot[panel];
  snap.CreateEmpty(frame.GetFrameWidth(), frame.GetFrameHeight(), o.x, o.y, RGB(0, 0, 0));
  if (LPDIRECTDRAWSURFACE7 surface = snap.GetSurface()) {
    // The title behind the panel, then the panel over it.
    m_Background.DrawTo(surface, m_Background.GetX() - o.x, m_Background.GetY() - o.y);
    frame.DrawTo(surface, 0, 0);
    std::vector<C_BaseWnd*> widgets = PanelWidgets(panel);
    // The highlight goes in front of the list so that it is painted first and the slot texts stay
    // on top of it. PanelWidgets does not include it.
    if (panel == PANEL_LOAD && m_SlotHighlight.IsVisible()) widgets.insert(widgets.begin(), &m_SlotHighlight);
    for (C_BaseWnd* w : widgets) w->DrawTo(surface, w->GetX() - o.x, w->GetY() - o.y);
  }
  // The panel stays hidden from here on. After a fade in, the caller has to show it; after a fade
  // out, nothing more is needed.
  ShowPanel(panel, FALSE);
}

void C_First_UI::FadePanel(int panel, int show) {
  // PANEL_NONE falls out here, so callers can pass m_nPanel without checking whether a panel is
  // open.
  if (panel < 0 || panel >= PANELS || show < 0 || show > 1) return;
  // Set before the modal run, so anything that runs during the fade already sees the new state.
  m_nPanel = show ? panel : PANEL_NONE;
  // The hot button is shared by all buttons and may belong to the panel about to be hidden, so it
  // is dropped before the fade.
  C_DXButton::m_pHotButton = nullptr;
  CTransform_Transparence fade;
  fade.Create(0, this, 0, 0);
  SnapPanel(panel);
  fade.SetFade(&m_aSnapshot[panel], show, kFadeMs);
  // Returns when the fade has ended, so changing from one panel to another plays two fades of
  // kFadeMs, one after the other. The snapshot is a member and outlives the local fade window that
  // uses it.
  fade.DoModal();
}

// ---------------------------------------------------------------------------
// Collection and exit

void C_First_UI::SelectMovie(int k, int selected) {
  if (k < 0 || k >= kMovies) return;
  // The caller passes the current selection. With 0 selected, a click on 4 unchecks button 0,
  // checks button 4 and stores 4; a click on 0 itself only restores its check.
  if (k == selected) {
    m_aMovieButton[k].SetCheck(TRUE);  // the click took the check away
    return;
  }
  if (selected >= 0 && selected < kMovies) {
    m_aMovieButton[selected].SetCheck(FALSE);
    m_aMovieButton[selected].Invalidate();
  }
  m_aMovieButton[k].SetCheck(TRUE);
  m_aMovieButton[k].Invalidate();
  m_nSelMovie = k;
}

void C_First_UI::PlaySelectedMovie() {
  if (m_nSelMovie < 0 || m_nSelMovie >= kMovies) return;
  // The title is hidden and its music stopped before the video starts; both come back in reverse
  // order once PlayAvi returns.
  Show(FALSE);
  g_BGWavePlayer.Stop(2);
  PlayAvi(kMovie[m_nSelMovie].video, 2, 0, m_nSelMovie == 0 ? 75 : 0, 0, 0);
  g_BGWavePlayer.Resume();
  Show(TRUE);
}

void C_First_UI::OpenCardLibrary() {
  Show(FALSE);
  auto library = std::make_unique<CGatherRoom>();
  // The library can be opened before any game was started or loaded, so the game data is
  // initialised before the library is created.
  InitGameData();
  library->Create(0, this, 0, 0);
  library->DoModal();
  Show(TRUE);
}

// This only queues the quit message, with exit code 1. The call returns at once, and the title
// lives on until the message loop takes the message out.
void C_First_UI::QuitGame() { PostQuitMessage(1); }

// The page is passed as an argument to iexplore.exe, so that program is started by name, not
// whichever browser is set as the default.
void C_First_UI::OpenWebPage() { plat::ShellExecute("open", "iexplore.exe", kWebPage); }
