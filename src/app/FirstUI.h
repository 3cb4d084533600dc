// C_First_UI, the title screen: the first screen of every run and the screen the
// game returns to from the board and after an ending. A full-screen dialog over
// the title picture with four menu buttons at the right and four panels that open
// in the middle of the screen, one at a time, each faded in and out as a picture:
//   0 the new-game set-up (name, blood type and a second choice, which give the
//     starting attributes; FirstUINewGame.cpp),
//   1 the nine save slots to load (FirstUILoad.cpp),
//   2 the collection of nine videos and the entry to the card library,
//   3 the exit confirmation.
// Starting or loading a game hands over to the main board under the loading
// screen: the title queues the switch of the bottom screen to g_pMainProc, and the
// next frame replaces (and deletes) the title.
//
// Whoever makes a title does the same: new C_First_UI, Create(0, none, 0, 0), and
// when that answers non-zero g_DialogList.Push(title, TRUE).
#pragma once

#include <string>
#include <vector>

#include "data/SaveHeader.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

// One save slot of the load panel; its texts exist only for a used slot.
struct CSlotRow {
  int m_bUsed = 0;  // the slot's header was read with a version other than 0, or it is damaged
  C_DXStaticText m_JobTitle;
  C_DXStaticText m_PassName;
  C_DXStaticText m_Date;  // two lines: date, time
  RECT m_rcHit{};
};

class C_First_UI : public CDXDialog {
 public:
  enum { PANEL_NONE = -1, PANEL_NEWGAME = 0, PANEL_LOAD = 1, PANEL_MOVIE = 2, PANEL_EXIT = 3, PANELS = 4 };
  static constexpr int kSlots = 9;
  static constexpr int kMovies = 9;
  static constexpr int kBloodTypes = 4;
  static constexpr int kSecondChoices = 12;
  static constexpr int kFadeMs = 500;
  static constexpr int kNameBytes = 10;
  static constexpr COLORREF kSlotColour = RGB(45, 228, 255);
  static constexpr COLORREF kSlotHotColour = RGB(255, 255, 255);
  // The maker's web page (OpenWebPage).
  static constexpr const char* kWebPage = "https://www.korvant.example/";

  // The five starting gains of a row of the attribute table, in the order they
  // are added: reputation, stamina, intelligence, charm, money.
  struct InitialGains {
    int reputation, stamina, intelligence, charm, money;
  };
  // The table: row = blood type + 4 x second choice.
  static const InitialGains InitAttributeTable[kBloodTypes * kSecondChoices];
  // Adds a row's gains to the player, with this money in place of the row's.
  static void AddInitialGains(const InitialGains& gains, int money);
  // The new game's board made and pushed on the first pass ("try to get pass not
  // existing" when there is none).
  static void OpenBoardOnFirstPass();

  C_First_UI();
  ~C_First_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnActivate() override;
  void OnCommand(WPARAM*, LPARAM*) override {}
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;

  // ---- Menu and panels (FirstUI.cpp)
  void OnNewGameButton();
  void OnLoadButton();
  void OnCollectionButton();
  void OnExitButton();
  void CloseNewGamePanel() { FadePanel(m_nPanel, 0); }
  void CloseLoadPanel() { FadePanel(m_nPanel, 0); }
  void CloseMoviePanel() { FadePanel(m_nPanel, 0); }
  void CloseExitPanel() { FadePanel(m_nPanel, 0); }
  // The panel's picture fades in (show 1) or out (show 0) over the title, in a
  // modal run of its own; the panel's live widgets stay hidden meanwhile.
  void FadePanel(int panel, int show);
  // Shows or hides a panel's widgets, unless its frame already is so.
  void ShowNewGamePanel(BOOL bShow) { ShowPanel(PANEL_NEWGAME, bShow); }
  void ShowLoadPanel(BOOL bShow) { ShowPanel(PANEL_LOAD, bShow); }
  void ShowMoviePanel(BOOL bShow) { ShowPanel(PANEL_MOVIE, bShow); }
  void ShowExitPanel(BOOL bShow) { ShowPanel(PANEL_EXIT, bShow); }
  // That one panel shown and the others hidden, without fades (another value: none).
  void ShowPanelByType(int panel);
  BOOL IsNewGamePanelShown() const { return m_NewGameFrame.IsVisible(); }
  BOOL IsLoadPanelShown() const { return m_LoadFrame.m_bCreated && m_LoadFrame.IsVisible(); }
  void SelectMovie(int k, int selected);
  void PlaySelectedMovie();
  void OpenCardLibrary();
  void QuitGame();
  // Opens the maker's web page in the user's browser.
  void OpenWebPage();

  // ---- Load panel (FirstUILoad.cpp)
  // Reads the nine slots once, when the title is made. What a slot may hold depends
  // on the game tables, so they are loaded first when there is a slot to read: a
  // slot that a load would refuse is listed as empty.
  void InitLoadSlots();
  void LayoutLoadSlots();
  void PlaceSlotHighlight();
  void LoadSelectedSlot();
  // Loads a save slot into the board (made when none exists) under the loading
  // screen, and switches to the board. False when the slot could not be loaded: its
  // box has said so, the loading screen has closed and the caller's screen stays.
  static bool LoadSlotIntoBoard(int slot, int passType, bool clearPieceBusy);
  // The two-line date text of a save header.
  static std::string FormatSlotDate(const CSaveHeader& header);

  // ---- New-game panel (FirstUINewGame.cpp)
  void PrevBloodType();
  void NextBloodType();
  void PrevSecondChoice();
  void NextSecondChoice();
  void StartNewGame();
  void ApplyInitialAttributes();

  // The members, in the screen's order.
  C_DXTGA m_Background;
  C_DXButton m_aMenuButton[4];
  C_DXTGA m_Actor;
  int m_nPanel = PANEL_NONE;
  // New-game panel.
  C_DXTGA m_NewGameFrame;
  C_DXButton m_aArrow[4];  // blood type up and down, second choice up and down
  C_DXButton m_StartButton;
  C_DXButton m_UnusedButton;  // never created
  C_DXButton m_NewGameBack;
  C_DXTGA m_NewGameAnimation;
  C_DXTextEditer m_editName;
  std::string m_astrBloodType[kBloodTypes];
  std::string m_astrSecondChoice[kSecondChoices];
  int m_nBloodType = 0;
  int m_nSecondChoice = 0;
  C_DXStaticText m_BloodTypeLabel;
  C_DXStaticText m_SecondChoiceLabel;
  // Load panel.
  C_DXTGA m_LoadFrame;
  C_DXTGA m_SlotHighlight;
  C_DXButton m_LoadButton;
  C_DXButton m_LoadBack;
  CSaveHeader m_aSaveHeader[kSlots];
  CSimpleScrollBar m_LoadScroll;  // never set up: the grid always shows the nine slots
  int m_nSelSlot = -1;
  CSlotRow m_aSlotRow[kSlots];
  // Collection panel.
  C_DXTGA m_MovieFrame;
  C_DXButton m_aMovieButton[kMovies];
  C_DXButton m_CardLibraryButton;
  C_DXButton m_MovieConfirm;
  C_DXButton m_MovieBack;
  int m_nSelMovie = 0;
  // Exit panel.
  C_DXTGA m_ExitFrame;
  C_DXButton m_ExitConfirm;
  C_DXButton m_ExitBack;
  // The panels' pictures for the fades.
  C_DXBitmap m_aSnapshot[PANELS];

 private:
  void CreateMenu();
  void CreateNewGamePanel();
  void CreateLoadPanel();
  void CreateMoviePanel();
  void CreateExitPanel();
  // A frame file's window at a place.
  static void CreateTga(C_DXTGA& tga, int x, int y, const char* picture);
  // A picture button of the screen whose click calls a member.
  void MakeButton(C_DXButton& button, int id, int x, int y, const char* picture, BOOL bCheck,
                  void (C_First_UI::*onClick)());
  void ShowPanel(int panel, BOOL bShow);
  void SnapPanel(int panel);
  // The widgets of a panel besides its frame, as they show now.
  std::vector<C_BaseWnd*> PanelWidgets(int panel);
  C_DXTGA& PanelFrame(int panel);
  // The slot rows: colour of a used slot's three texts; the used slot with a
  // visible pass name under a point (-1: none).
  void ColourSlotRow(int slot, COLORREF colour);
  int UsedSlotAt(POINT pt) const;
  void LoadSlotMouseMove(POINT pt);
  void LoadSlotClick(POINT pt);
  void LoadSlotDoubleClick(POINT pt);
  void CreateSlotTexts(CSlotRow& row);
  void SetChoiceLabels();
};
