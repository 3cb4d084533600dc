// The older start menu, kept beside the title screen (nothing in the program
// opens it): a new game with name, blood type and second choice, a quit
// confirmation, the card library with the video gallery behind it, and an online
// page with account buttons and the recent player names. Its panels slide in and
// out on a dark strip, one at a time.
#pragma once

#include <list>
#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "engine/DXTimer.h"
#include "data/SaveHeader.h"
#include "ui/DXCommoBoxEx.h"
#include "ui/UIDialog.h"

class CArchive;

// One row of the start menu's load page: name, job title, pass name, turns, date
// and time of a save slot, and where a click picks it.
struct CBeginSlotRow {
  static constexpr int kTexts = 6;
  C_DXStaticText m_aText[kTexts];
  BOOL m_bUsed = FALSE;
  RECT m_rcHit{};
};

class C_Begin_UI : public CDXDialog {
 public:
  enum Panel { PANEL_NONE = -1, PANEL_PLAYER = 30, PANEL_ONLINE = 31, PANEL_GALLERY = 55, PANEL_QUIT = 36 };
  static constexpr int kMenuButtons = 5;
  static constexpr int kBloodTypes = 4;
  static constexpr int kSecondChoices = 12;
  static constexpr int kSlideTimer = 0;
  static constexpr DWORD kSlideMs = 20;
  static constexpr int kSlots = 9;
  static constexpr int kBars = 14;
  static constexpr int kBarTop = 58;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  void Update(int* pElapsedMs) override;
  void OnTimer(UINT* pTimerID) override;
  void OnActivate() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  virtual BOOL MoveMenu(int x, int y) { return CDXDialog::MoveTo(x, y, 1); }

  // Opens a panel (the open one slides out first); Escape's and the back buttons'
  // close slides the open one out.
  void OpenPanel(int panel);
  void ClosePanel();
  void StepSlide();
  bool IsSliding() const { return m_bSliding; }

  void StartNewGame();
  // The developer's quick start: the editor's name, no video and no gains.
  void StartQuickGame();
  // The load page over the player-data panel: its rows filled from the slots.
  void OpenLoadPage();
  void RefreshLoadRows();
  void SelectRow(int row);
  void LoadSelectedSlot();
  bool IsLoadPageShown() const { return m_bLoadPage && m_nOpenPanel == PANEL_PLAYER && !m_bSliding; }
  // Every update: past 100 ms each bar moves 4 up or down.
  void UpdateBars(int elapsedMs);
  void ApplyInitialAttributes();
  // "user\recentnames.txt": a string list, most recent first.
  void LoadRecentNames();
  bool SaveRecentNames() const;
  // The string list of the file; the archive's error for a damaged one.
  static std::list<std::string> ReadRecentNames(CArchive& ar);
  // Behind the loading screen: the game tables, the name moved to the head of the
  // recent names and written back, the board deleted and a new game record.
  void EnterOnline();
  // The player-data panel's own page shows (not the load page, no slide).
  bool IsPlayerPageShown() const { return m_nOpenPanel == PANEL_PLAYER && !m_bLoadPage && !m_bSliding; }
  // The online panel's second page (nothing in the program opens it); its cancel
  // closes the panel as the first page's back does.
  void OpenSecondOnlinePage();
  bool IsOnlinePageShown() const { return m_nOpenPanel == PANEL_ONLINE && !m_bOnlinePage2 && !m_bSliding; }

  C_DXButton m_btnMenu[kMenuButtons];
  int m_nOpenPanel = PANEL_NONE;
  int m_nRequestedPanel = PANEL_NONE;

  // The player-data panel.
  C_DXBitmap m_bmpPlayer;
  C_DXButton m_btnBloodBack, m_btnBloodOn, m_btnSecondBack, m_btnSecondOn, m_btnStart, m_btnPlayerBack;
  C_DXTextEditer m_editName;
  // "data\rnwu\cz\Job3.lra", looping while the panel shows.
  C_DXTGA m_tgaJob;
  C_DXStaticText m_txtBlood[kBloodTypes];
  C_DXStaticText m_txtSecond[kSecondChoices];
  BOOL m_abBloodDrawn[kBloodTypes] = {};
  BOOL m_abSecondDrawn[kSecondChoices] = {};
  int m_nBloodType = 0, m_nSecondChoice = 0;
  C_DXButton m_btnOpenLoad;
  // The load page.
  bool m_bLoadPage = false;
  C_DXBitmap m_bmpLoad;
  C_DXButton m_btnLoadSlot, m_btnLoadBack;
  CBeginSlotRow m_aSlotRow[kSlots];
  CSaveHeader m_aSaveHeader[kSlots];
  int m_nSelRow = -1;
  // The quit panel.
  C_DXBitmap m_bmpQuit;
  C_DXButton m_btnQuitConfirm, m_btnQuitBack;
  // The gallery panel.
  C_DXBitmap m_bmpGallery;
  C_DXButton m_btnMuseum, m_btnGalleryBack, m_btnGalleryPlay;
  C_DXButton m_btnEntry[6];
  int m_nGalleryEntry = 0;
  // The online page.
  C_DXBitmap m_bmpOnline;
  C_DXButton m_btnLogin, m_btnOnlineBack, m_btnForgotten, m_btnNewAccount;
  // The name box (its editor, drop button and list are its own) over the recent names.
  CDXTextCommoBox m_comboName;
  C_DXTextEditer m_editPassword;
  std::list<std::string> m_aRecentName;
  // The second online page.
  bool m_bOnlinePage2 = false;
  C_DXBitmap m_bmpOnline2;
  C_DXButton m_btnOnlineCancel;

  // The slide: the strip's place left of its home, and its direction.
  C_DXTimer m_SlideTimer;
  C_DXBitmap m_bmpStrip[2];
  int m_nSlideX = 0;
  int m_nSlideDir = 0;  // 1 in, -1 out
  bool m_bSliding = false;

  // The bar animation.
  int m_anBar[kBars] = {};
  int m_nBarTime = 0;
  C_DXBitmap m_bmpBar, m_bmpBarDigits, m_bmpBarFrame;

 private:
  template <class F>
  void ForEachPanelButton(int panel, F&& f);
  C_DXBitmap* PanelPicture(int panel);
  void ShowChoice();
  void StartProgram(const char* program);
  void RunGallery();
  void RunDeveloperKeys();
  // On the online page: Tab moves the focus between the name box and the password,
  // Enter in the password runs the log-in.
  void RunOnlineKeys();
  void RunGame(C_DXDialog& game, int x, int y, bool loadTables);
  // The online page's log-in: there is no server behind this menu, so it does nothing.
  void LogIn() {}
};
