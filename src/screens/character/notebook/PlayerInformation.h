// CPlayer_Information: the player's information notebook. It slides in from the left
// edge, shows one of its pages by the tabs on its right edge and slides out again
// when closed (its close button, Escape or a right-button release). Page 0 is the
// character page with six work-skill buttons that open the job and skill
// arrangement; page 1 the wealth page (no tab reaches it), page 2 the goods grid;
// page 3 the notebook with seven categories: the event maps (category 0), on which
// a seen story event can be replayed, and the rumours heard of six hearsay kinds
// (category 2 the heroines, with their affection as hearts).
//
//   CPlayer_Information info;
//   info.Create(0, board, 0, 0);
//   info.DoModal();
#pragma once

#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "screens/common/StatCard.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class CMainNpcData;

class CPlayer_Information : public CDXDialog {
 public:
  enum {
    ID_INFO = 101, ID_WEALTH, ID_GOODS, ID_NOTEBOOK, ID_CLOSE,
    ID_CATEGORY = 106,  // 106 to 112
    ID_EXPAND = 113,    // 113 to 120: "+" and "-" of four entries
    ID_SKILL = 200,     // 200 to 205
    ID_MAP_GROUP = 210,  // 210 to 215
    ID_NODE = 300,      // 300 + 100 map + node
  };
  enum { TIMER_SLIDE = 1 };
  static constexpr int kStartX = -806, kStartY = 138;
  static constexpr int kSlideMs = 20;
  static constexpr int kMaps = 9;
  static constexpr int kCategories = 7;
  static constexpr int kWealthSet = 7, kGoodsSet = 8;

  // One event button of a map.
  struct _EventND {
    int m_nHappened = 0;
    C_DXButton m_Button;
    std::string m_strPicture;
    std::vector<int> m_aRecord;  // the node's own record first
    int m_nX = 0, m_nY = 0;
    std::string m_strRecordName;
  };
  struct _LineND {
    C_DXBitmap m_Bitmap;
    std::string m_strName;
  };

  CPlayer_Information();
  ~CPlayer_Information() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT*, POINT*) override {}
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;

  void UpdateSkillButtons();
  void SelectTab(int page);
  void Close();
  // Goods and wealth pages.
  void FillGoodsCells();
  void FillWealthRows();
  // Notebook categories.
  void InitCategory(int c);
  void BuildCategoryText(int c);
  void ShowCategoryText(int c, int first);
  void DrawAffection(int c, int first);
  int MeasureLines(const std::string& text);
  void MatchHeroine(const std::string& name, int n);
  void SelectCategory(int c);
  // The hearts of an affection value: the full ones (at most 7) and, below 7, the
  // piece after them (1 to 3).
  static void HeartPieces(int affection, int* full, int* piece);
  // Event maps.
  void InitEventMaps();
  void AddEventNodes(int map, int n);
  void AddLineNodes(int map, int n);
  void BuildEventMap(int map);
  void FindRecord(int map, const std::string& name, int* record, int* value) const;
  void ChainNodeRecords(int map, const std::vector<std::pair<int, int>>& pairs);
  void InitEventMapButtons();
  void SelectEventMap(int group);
  void ReplayEventNode(int map, const std::vector<int>& records);
  void ReplayRecordEvent(int map, const std::string& name);
  static void DeleteEventNode(_EventND** node);
  static void DeleteLineNode(_LineND** node);

  static int m_nCurCategory;

  CMainNpcData* m_pPlayer;
  int m_nPage = 0;
  C_DXButton m_btnInfo, m_btnWealth, m_btnGoods, m_btnNotebook, m_btnClose;
  C_DXTimer m_SlideTimer;
  int m_bSlideIn = 1;
  int m_bOpen = 0;
  int m_nPosX = kStartX, m_nPosY = kStartY;
  C_DXBitmap m_bmpInfoBack;
  C_DXStaticText m_txtInfo[10];
  CStatCard m_StatCard;
  C_DXButton m_btnSkill[6];
  C_DXStaticText m_txtAttack, m_txtDefence;
  // Wealth and goods pages.
  C_DXBitmap m_bmpWealthBack;
  C_DXBitmap m_bmpWealthItem[4];
  C_DXStaticText m_txtWealthCount[4];
  C_DXStaticText m_txtWealthInfo[4];
  int m_nWealthFirst = 0;
  C_DXBitmap m_bmpGoodsBack;
  C_DXBitmap m_bmpGoodsItem[9];
  C_DXStaticText m_txtGoodsName[9];
  C_DXStaticText m_txtGoodsCount[9];
  int m_nGoodsFirstRow = 0;
  // Notebook.
  C_DXBitmap m_bmpNoteBack;
  C_DXBitmap m_bmpNoteClean;
  C_DXBitmap m_bmpHeart[4];
  C_DXButton m_btnCategory[kCategories];
  C_DXStaticText m_txtNote;
  std::string m_strCategoryText[kCategories];
  C_DXButton m_btnExpand[8];
  std::vector<int> m_aEntryLines[kCategories];
  std::vector<bool> m_aExpanded[kCategories];
  int m_anAffection[4] = {};
  CSimpleScrollBar m_ScrollBar;
  int m_anScrollMax[9] = {};
  int m_anScrollPos[9] = {};
  int m_nScrollSet = 0;
  C_DXTGA m_tgaEmpty;
  // Event maps.
  int m_nEventMap = 0;
  C_DXTGA m_tgaEventMap[kMaps];
  C_DXButton m_btnMapGroup[6];
  std::vector<_EventND*> m_apEventNode[kMaps];
  std::vector<_LineND*> m_apLineNode[kMaps];

 private:
  void SlideStep();
  void PlaceEventMaps(int x, int y);
  void DrawEventMap();
  void ProcessEventMap();
  void FillGoodsCell(int i, bool restored);
  void FillWealthRow(int i, bool restored);
  bool RestoreBackground(C_DXBitmap& back, const char* file);
  void DrawEmptyMark(C_DXBitmap& back, int x, int y);
  int ShownGroup() const;
};
