// CHelpDialog: the game's help screen, opened by the system dialog. Three pages,
// chosen by three picture buttons on its right edge: the board's square kinds, each
// with its picture and text from "uidata\pvd\help\mapinfo.txt" (six rows at a time,
// scrolled by the bar's arrows, its thumb and the mouse wheel); four picture guides,
// a click on the guide's picture opening the help page viewer of its kind; and the
// first six spirits of the spirit table with their animation and text. The close
// button, Escape and the right button close it; its run ends with 0.
//
// Use: Create(0, system dialog, 0, 0), DoModal, destroy. The square-kind file is
// read at each creation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class CHelpDialog : public CDXDialog {
 public:
  enum { ID_CLOSE = 30, ID_GRIDS = 32, ID_GUIDES = 34, ID_SPIRITS = 36, ID_GUIDE_FIRST = 100 };
  enum { PAGE_GRIDS, PAGE_GUIDES, PAGE_SPIRITS, PAGES };
  static constexpr int kRows = 6;
  static constexpr int kGuides = 4;
  static constexpr const char* kMapInfoFile = "uidata\\pvd\\help\\mapinfo.txt";
  // The folder of the square pictures the file names.
  static constexpr const char* kGridFolder = "MapData\\ZR5\\GEZI1";

  // One entry of the square-kind list: its picture path and its text.
  struct _girdinfo {
    std::string m_strPicture;
    std::string m_strText;
  };

  CHelpDialog();
  ~CHelpDialog() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnEndModal() override;
  virtual void SetPosition(int x, int y);

  // Rebuilds the data of a page (0 to 2) and lays out its first rows.
  void UpdateStaticData(int nIndex);
  // Lays out the rows of a page from its first row (the first argument is not used).
  void UpdateStaticPage(int pagecount, int nIndex);
  // Reads the square-kind list from the file; empty when it cannot be read.
  void ReadMapInfo();
  void ShowGuide(int n);
  void SelectPage(int page);

  int m_nPage = PAGE_GRIDS;
  int m_anFirstRow[PAGES] = {};
  int m_anScrollRange[PAGES] = {};
  int m_anRowCount[PAGES] = {};
  int m_nGuide = 0;
  int m_bReady = 0;  // input is taken only while set
  std::vector<_girdinfo> m_aGridInfo;

  C_DXButton m_btnClose;
  C_DXButton m_btnGrids;
  C_DXButton m_btnGuides;
  C_DXButton m_btnSpirits;
  C_DXButton m_abtnGuide[kGuides];
  CSimpleScrollBar m_ScrollBar;
  // The rows of page 0 and of page 2.
  int m_abGridRowShown[kRows] = {};
  C_DXStaticText m_atxtGridRow[kRows];
  C_DXBitmap m_abmpGridRow[kRows];
  int m_abSpiritRowShown[kRows] = {};
  C_DXFlic m_aflicSpiritRow[kRows];
  C_DXStaticText m_atxtSpiritRow[kRows];
  C_DXTGA m_tgaGuide;

 private:
  void Close();
  void LoadPageBackground(const char* file);
};
