// CIncreaseBlood: the bag screen of the main board. A 3 by 3 grid of the player's
// restoring items (the kind-0 item bag, sorted by item id) followed by the player's
// tools (at most seven), nine a page, with a scroll bar for the pages. The panel
// slides in from the left; once it has arrived, a click selects a cell (its large
// picture shows), the use button or a double click uses it: an item restores hit
// points at once and the screen stays; a tool ends the screen, which then slides out
// and returns the tool's kind (0 to 6) for the board to carry out. The close button,
// Escape and the right button slide it out with -1.
//
// The cells' pictures are loaded by the background loader. The main thread touches
// a picture only once its load has been published, and every load still pending is
// withdrawn before a picture goes away and when the screen closes or is destroyed.
//
// Use: Create(0, board, 0, 0), DoModal, destroy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXPlayer.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class CIncreaseBlood : public CDXDialog {
 public:
  enum { ID_USE = 32, ID_CLOSE = 33 };
  enum { TIMER_SLIDE_IN = 34, TIMER_SLIDE_OUT = 35 };
  static constexpr int kCells = 9;
  static constexpr int kMaxTools = 7;
  static constexpr int kPanelY = 138;
  static constexpr int kStartX = -806;
  static constexpr int kRestX = 3;
  // The items whose restore is half the maximum and the whole maximum.
  static constexpr int kHalfItem = 38, kFullItem = 39;

  // One list entry's two pictures: the cell's and the large view's. An item's are
  // animation players, a tool's frame files.
  struct Picture {
    std::unique_ptr<C_DXPlayer> player;
    std::unique_ptr<C_DXTGA> tga;
    std::string file;
    C_BaseWnd* Wnd() const { return player ? static_cast<C_BaseWnd*>(player.get()) : tga.get(); }
    // Its load has been published: the main thread may use it.
    bool Loaded() const;
    void Play();
    void Stop();
  };
  struct Entry {
    Picture cell;
    Picture large;
  };
  struct Cell {
    int used = 0;
    int hover = 0;
    int selected = 0;
    RECT rect{};
    C_DXStaticText name;
    C_DXStaticText count;
    C_DXStaticText effect;
  };

  // Sorts the item bag, cuts the tool bag to seven and queues every picture.
  CIncreaseBlood();
  ~CIncreaseBlood() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  virtual void SetPosition(int x, int y);
  virtual void SlideOut();
  // The use action of the selected cell.
  virtual void RestoreHp();

  void RefreshList();
  void ShowPage(int page);

  int ItemCount() const;
  int ToolCount() const;
  int GetResult() const { return m_nUseResult; }
  int GetPanelX() const { return m_nPanelX; }
  int IsArrived() const { return m_bArrived; }
  int GetPage() const { return m_nPage; }
  int GetLastPage() const { return m_nLastPage; }
  int GetSelected() const { return m_nSelected; }
  int GetHovered() const { return m_nHovered; }
  const Cell& GetCell(int c) const { return m_aCell[c]; }

 private:
  void QueuePicture(Picture& picture, const std::string& file, bool tool);
  // Makes a picture usable now: waits for its load, or loads it here.
  void EnsureLoaded(Picture& picture);
  // Withdraws the picture's pending load (and waits for one in progress).
  static void CancelLoad(Picture& picture);
  void CancelLoads();
  Entry* EntryOf(int listIndex);
  // The cell under a point, -1 none (used cells only).
  int UsedCellAt(POINT p) const;
  void SelectAt(POINT p);
  void UpdateTip();
  void Close();
  void UseTool(int tool);
  void UseItem(int item);
  void RemoveItem(int item);

  int m_nUseResult = -1;
  int m_nPanelX = kStartX;
  int m_bArrived = 0;
  int m_nPage = 0;
  int m_nLastPage = 0;
  int m_nSelected = -1;
  int m_nHovered = -1;

 public:
  // The cells, the list's pictures and the screen's widgets, where its layout puts
  // them.
  Cell m_aCell[kCells];
  std::vector<Entry> m_aItem;
  std::vector<Entry> m_aTool;
  C_DXBitmap m_bmpLargeFrame;
  C_DXButton m_btnClose;
  C_DXButton m_btnUse;
  CSimpleScrollBar m_ScrollBar;
  C_DXBitmap m_bmpTip;
  C_DXStaticText m_txtTip;
  C_DXTGA m_tgaEmpty;
  C_DXTimer m_tmSlideIn;
  C_DXTimer m_tmSlideOut;
  C_DXSoundBuffer m_sndRestore;
  C_DXSoundBuffer m_sndHover;
  C_DXSoundBuffer m_sndClick;
};
