// CGatherRoom: the library the title screen opens. It shows what the player has
// collected over all saved games on three pages: the cards of each kind listed in
// the card files "uidata\pvd\cards\*.inf" (picture, description, frame and stars
// when collected, a card back when not), the people met and the played videos.
// Each page is a picture list of screen pages flipped by two arrows, with a page
// number and a count, total and ratio. The room changes nothing.
//
//   CGatherRoom library;            // reads the four card files
//   library.Create(0, owner, 0, 0);
//   library.DoModal();              // 0 from its return button or Escape
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "screens/character/collection/ImageListInfo.h"
#include "ui/UIDialog.h"

class C_DXScrollBar;

// One entry of a card file.
struct stCard {
  std::string m_strName;
  int m_nClass = 0;  // stage 0 to 2, -1 for another text
  int m_nPlace = 0;
  int m_nStar = 0;
  std::string m_strInfo;
  int m_nLevel = 1;
};

// The stars and frames (-1 none, 0 to 3) of the eight places of one card page.
struct starData {
  int m_anStar[8] = {};
  int m_anFrame[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Reads the card file of that name under "uidata\pvd\cards\" into the list.
void ReadCardFile(std::vector<std::unique_ptr<stCard>>& list, const std::string& file);
// Whether the collection file counts the entry collected at that stage.
bool IsCardCollected(const stCard& entry, int stage);
bool IsCollectedAtStage(int cardIndex, int stage);
// The first card of the table with a stage named as the entry, -1 for none.
int FindCardIndexByName(const stCard& entry);

class CGatherRoom : public CDXDialog {
 public:
  enum { ID_RETURN = 72, ID_KIND_FIRST = 63, ID_KIND_LAST = 66, ID_PAGE_CARDS = 73, ID_PAGE_PEOPLE = 67,
         ID_PAGE_GALLERY = 68, ID_MOVIES = 74 };
  enum { PAGE_CARDS = 0, PAGE_PEOPLE = 1, PAGE_GALLERY = 2 };

  CGatherRoom();
  ~CGatherRoom() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override { CDXDialog::Update(pElapsedMs); }
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  int DoModal() override;
  virtual void SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }

  bool SelectTab(int id);
  void InitData(int page, int kind);
  void DrawStars(int page, int entries);

  // What the room shows, for the tests.
  CListBmpInfo& List(int page) { return m_List[page]; }
  C_DXStaticText m_txtPage, m_txtCount, m_txtTotal, m_txtRatio;
  std::vector<std::unique_ptr<stCard>> m_apCards[4];  // kinds 1 to 4
  std::vector<std::unique_ptr<starData>> m_apStars;
  int m_nPage = PAGE_CARDS;
  int m_nWhichCardType = 1;
  int m_nEntries = 0;
  int m_nScreenPage = 0;
  int m_nLastScreenPage = 0;
  C_DXBitmap m_bmpBack[3];
  C_DXBitmap m_bmpCleanBack;
  C_DXButton m_btnReturn, m_btnKind[4], m_btnPage[3];

 private:
  void StartList(CListBmpInfo& list);
  void FillCardPage(const std::vector<std::unique_ptr<stCard>>& cards);
  void FillPeoplePage();
  void FillGalleryPage();
  void ShowCounts(int count, int total, int ratio);
  void ShowPageNumber();
  void StyleText(C_BaseWnd* window, int weight, int size, int align);

  CListBmpInfo m_List[3];
  C_DXScrollBar* m_pScrollBar[3] = {};  // owned by the lists
  C_DXBitmap m_bmpStar, m_bmpCardBack, m_bmpFrame[4];
};
