/*
 * Builds a browsing screen of collected cards, people and pictures out of the card files, the card
 * table in g_ZR5Data and the records in g_docGame. The constructor reads the entries, Create loads
 * the artwork and DoModal fills the first page before its loop starts, so they must run in that
 * order. A button command passes through SelectTab, which sets the page and kind, and then
 * InitData, which rebuilds one list with a row for each screen page. ProcessMouse follows the
 * scroll bar, and on the card page it also repaints the frames and stars into the background.
 */
#include "screens/character/collection/GatherRoom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "data/LanguageText.h"
#include "platform/KeyCodes.h"
#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DXScrollBar.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"

namespace {

constexpr const char* kRoomFolder = "UIData\\pvd\\begin_ui\\library\\";
constexpr const char* kRoomCardFolder = "uidata\\pvd\\cards";
constexpr const char* kRoomCardFiles[4] = {"weapen.inf", "monster.inf", "magic.inf", "special.inf"};
constexpr COLORREF kRoomTextColour = RGB(106, 106, 106);
constexpr COLORREF kRoomCountColour = RGB(255, 0, 0);
constexpr int kRoomStageText[3] = {1031, 1032, 1033};
constexpr int kRoomValueBytes = 256;
// Experience is divided by this to get a stage: 9899 gives stage 0, 9900 gives 1 and 19800 gives
// 2.
constexpr int kRoomStageValue = 9900;
// A place is 377 pixels wide and its stars start 195 in, one every 21: more than
// fit would run into the next column.
constexpr int kRoomMaxStars = (377 - 195) / 21;

std::string RoomFile(const char* name) { return std::string(kRoomFolder) + name; }

// A decimal value with a range check: 0 when it is not a number that fits.
bool RoomNumber(const std::string& text, long& value) {
  // strtol stops at the first character that is not part of a number, so "12abc" is accepted as
  // 12, while a text without leading digits leaves end at the start and fails. After a false
  // result the callers do not use the value.
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && value >= -1000000 && value <= 1000000;
}

// The value of a key of a card-file section; false when the key is missing.
bool RoomValue(CIniFile& ini, const std::string& section, const char* key, std::string& value) {
  // The buffer starts zeroed and its last byte is kept out of the length passed on. A key that
  // exists with an empty text still returns true, which is why the callers test for an empty value
  // themselves.
  char buffer[kRoomValueBytes] = {};
  if (ini.GetString(section.c_str(), key, buffer, kRoomValueBytes - 1) < 0) return false;
  value = buffer;
  return true;
}

// Returns a borrowed pointer, null both for an index outside the table and for an empty slot in
// it.
const CCardInfor* RoomCard(int index) {
  return InCardTable(index) ? g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(index)].get() : nullptr;
}

// A card has one name for each stage, and an exact match with one of them is enough.
bool RoomNamed(const CCardInfor& card, const std::string& name) {
  return std::any_of(std::begin(card.m_astrName), std::end(card.m_astrName),
                     [&](const std::string& n) { return n == name; });
}

// A format with a single %d ignores b. Text beyond 31 characters is cut off, not written past the
// buffer.
std::string RoomFormat(const char* format, int a, int b = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// ---- the card files and the collection ----

void ReadCardFile(std::vector<std::unique_ptr<stCard>>& list, const std::string& file) {
  // Appends to the list and leaves it as it was when the name is empty or the file cannot be
  // loaded. Sections are read as Card0, Card1 and so on until one has no name, so a gap in the
  // numbering ends the reading.
  if (file.empty()) return;
  const std::string path = MakeDataPath(kRoomCardFolder, file);
  if (path.empty()) return;
  CIniFile ini;
  if (!ini.Load(path.c_str())) return;
  std::string stages[3];
  // The class text in the file is compared with these language texts, so it must match the loaded
  // language exactly to give a stage.
  for (int s = 0; s < 3; ++s) stages[s] = LoadResString(static_cast<UINT>(kRoomStageText[s]));
  for (int n = 0;; ++n) {
    const std::string section = "Card" + std::to_string(n);
    std::string value;
    if (!RoomValue(ini, section, "name", value)) break;
    auto card = std::make_unique<stCard>();
    card->m_strName = value;
    // A missing key gives its default (never the previous key's value).
    long number = 0;
    // An entry whose class matches no stage text keeps -1. IsCollectedAtStage refuses that stage,
    // so such an entry counts as collected only through the kind 3 rule in IsCardCollected.
    card->m_nClass = -1;
    if (RoomValue(ini, section, "class", value))
      for (int s = 0; s < 3; ++s)
        if (!value.empty() && value == stages[s]) card->m_nClass = s;
    // A missing or empty place gives -1, while a text that is no valid number, or a negative one,
    // gives 0.
    card->m_nPlace = -1;
    if (RoomValue(ini, section, "place", value) && !value.empty())
      card->m_nPlace = RoomNumber(value, number) ? static_cast<int>(std::max(number, 0L)) : 0;
    card->m_nStar = 0;
    if (RoomValue(ini, section, "star", value) && !value.empty() && RoomNumber(value, number))
      card->m_nStar = static_cast<int>(std::max(number, 0L));
    if (RoomValue(ini, section, "info", value)) card->m_strInfo = value;
    // Level 1 stands in for a missing, empty, unreadable or negative value; a written 0 stays 0.
    card->m_nLevel = 1;
    if (RoomValue(ini, section, "level", value) && !value.empty() && RoomNumber(value, number))
      card->m_nLevel = number < 0 ? 1 : static_cast<int>(number);
    list.push_back(std::move(card));
  }
}

// One saved record of the card that reaches the stage is enough. A higher stage covers the lower
// ones: experience 19800 satisfies stages 0, 1 and 2.
bool IsCollectedAtStage(int cardIndex, int stage) {
  if (stage < 0 || stage > 2 || !InCardTable(cardIndex)) return false;
  for (const CCardSaveInfor& e : g_docGame.m_aCardSaveInfor)
    if (e.m_nCard == cardIndex && e.m_nExp / kRoomStageValue >= stage) return true;
  return false;
}

// Goes from the saved records to the table and compares names there, because an entry of a card
// file carries a name but no table index.
bool IsCardCollected(const stCard& entry, int stage) {
  for (const CCardSaveInfor& e : g_docGame.m_aCardSaveInfor) {
    const CCardInfor* card = RoomCard(e.m_nCard);
    if (!card) continue;
    // A card of kind 3 whose experience has reached its first attack base value is asked for stage
    // 0 only, whatever stage the entry names. Other records must reach the entry's own stage.
    const int required = card->m_nKind == 3 && e.m_nExp >= card->m_anAttackBase[0] ? 0 : stage;
    if (RoomNamed(*card, entry.m_strName) && IsCollectedAtStage(e.m_nCard, required)) return true;
  }
  return false;
}

// With a name used by several cards the lowest index wins. Empty slots of the table are skipped.
int FindCardIndexByName(const stCard& entry) {
  for (std::size_t i = 0; i < g_ZR5Data.m_apCardInfor.size(); ++i)
    if (g_ZR5Data.m_apCardInfor[i] && RoomNamed(*g_ZR5Data.m_apCardInfor[i], entry.m_strName))
      return static_cast<int>(i);
  return -1;
}

// ---- the room ----

CGatherRoom::CGatherRoom() {
  // Array index k holds kind k + 1, so the order of kRoomCardFiles has to match the order of the
  // kind buttons.
  for (int k = 0; k < 4; ++k) ReadCardFile(m_apCards[k], kRoomCardFiles[k]);
}

CGatherRoom::~CGatherRoom() {
  // The hot button pointer is static and shared by all buttons. It is cleared here so that it
  // cannot keep pointing at a button that is destroyed with this room.
  C_DXButton::m_pHotButton = nullptr;
  for (CListBmpInfo& list : m_List) list.RemoveAll();
}

BOOL CGatherRoom::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  // The room counts as created only once its pictures, buttons and texts have been set up.
  m_bCreated = 0;
  // The order follows PAGE_CARDS, PAGE_PEOPLE and PAGE_GALLERY, because Draw picks the background
  // by m_nPage.
  const char* const backs[3] = {"ditu.bmp", "role\\ditu.bmp", "place\\ditu.bmp"};
  for (int p = 0; p < 3; ++p) m_bmpBack[p].Create(RoomFile(backs[p]).c_str(), 0, 0, FALSE);
  // This second copy of the card background stays unpainted. DrawStars draws into the first copy
  // and restores it from this one.
  m_bmpCleanBack.Create(RoomFile("ditu.bmp").c_str(), 0, 0, FALSE);
  // The kind buttons need the consecutive ids 63 to 66, since SelectTab turns an id into an array
  // index by subtracting ID_KIND_FIRST. They are also the ones created with the check flag.
  const struct {
    C_DXButton* button;
    int id;
    const char* file;
    int x, y;
    BOOL check;
  } buttons[] = {
      {&m_btnReturn, ID_RETURN, "icon-fanhui.bmp", 627, 538, 0},
      {&m_btnKind[0], 63, "ICON-WUQIKAPIAN.bmp", 27, 525, 1},
      {&m_btnKind[1], 64, "ICON-GUAISHOU.bmp", 97, 525, 1},
      {&m_btnKind[2], 65, "ICON-MOFA.bmp", 167, 525, 1},
      {&m_btnKind[3], 66, "ICON-TESHU.bmp", 237, 525, 1},
      {&m_btnPage[0], ID_PAGE_CARDS, "icon-zhandoukapian.bmp", 422, 16, 0},
      {&m_btnPage[1], ID_PAGE_PEOPLE, "icon-renwu.bmp", 544, 16, 0},
      {&m_btnPage[2], ID_PAGE_GALLERY, "icon-fengjing.bmp", 667, 16, 0},
  };
  for (const auto& b : buttons) b.button->CreateButton(b.id, this, b.x, b.y, RoomFile(b.file).c_str(), b.check);
  const struct {
    C_DXStaticText* text;
    int w, h, x, y;
    COLORREF colour;
  } texts[] = {{&m_txtPage, 50, 14, 395, 535, kRoomTextColour},
               {&m_txtCount, 28, 15, 127, 562, kRoomCountColour},
               {&m_txtTotal, 28, 15, 233, 562, kRoomCountColour},
               {&m_txtRatio, 60, 15, 359, 562, kRoomCountColour}};
  for (const auto& t : texts) {
    t.text->Create("", t.w, t.h, t.x, t.y, 0, nullptr);
    t.text->SetFont("Arial", 700, 15, 0);
    t.text->SetAlign(0);
    t.text->SetTextColor(t.colour);
  }
  // Matches the initial m_nWhichCardType of 1, so the pressed button and the first list agree.
  m_btnKind[0].SetCheck(TRUE);
  const struct {
    C_DXBitmap* picture;
    const char* file;
  } pictures[] = {{&m_bmpStar, "xingxing.bmp"},    {&m_bmpCardBack, "beitu.bmp"}, {&m_bmpFrame[0], "qingtong.bmp"},
                  {&m_bmpFrame[1], "baiying.bmp"}, {&m_bmpFrame[2], "huangjin.bmp"}, {&m_bmpFrame[3], "teshu.bmp"}};
  for (const auto& p : pictures) {
    p.picture->Create(RoomFile(p.file).c_str(), 0, 0, FALSE);
    p.picture->SetColorKey(0, 0, TRUE);
  }
  m_bCreated = 1;
  return 1;
}

// Each run starts on the card page but keeps the kind chosen last. The list is filled before the
// base class loop begins, so Create must have been called already.
int CGatherRoom::DoModal() {
  SelectTab(ID_PAGE_CARDS);
  InitData(m_nPage, m_nWhichCardType);
  return C_DXDialog::DoModal();
}

// Changes only the selection and the button states; the caller fills the page afterwards. The
// result is false when nothing was selected and no refill is needed.
bool CGatherRoom::SelectTab(int id) {
  C_DXButton::m_pHotButton = nullptr;
  if (id < ID_KIND_FIRST || id > ID_KIND_LAST) {
    // Every page button is enabled again before the chosen one is disabled, so the page being
    // shown cannot be picked a second time.
    for (C_DXButton& b : m_btnPage) b.Enable(TRUE);
    if (id == ID_PAGE_PEOPLE) {
      m_nPage = PAGE_PEOPLE;
      m_btnPage[1].Enable(FALSE);
    } else if (id == ID_PAGE_GALLERY) {
      m_nPage = PAGE_GALLERY;
      m_btnPage[2].Enable(FALSE);
    } else if (id == ID_PAGE_CARDS) {
      m_nPage = PAGE_CARDS;
      m_btnPage[0].Enable(FALSE);
    }
    AddDirtyRect(&g_rcScreen);
    return true;
  }
  // A command from a kind button that is not checked changes nothing and keeps the current list.
  if (!m_btnKind[id - ID_KIND_FIRST].GetCheck()) return false;
  // Kinds count from 1, so id 63 gives kind 1 and id 66 gives kind 4.
  m_nWhichCardType = id - 62;
  // Releasing the other three leaves exactly one kind button checked.
  for (int k = 0; k < 4; ++k)
    if (k != id - ID_KIND_FIRST) m_btnKind[k].SetCheck(FALSE);
  return true;
}

// The kind is passed on for the card page alone; the other two pages ignore it and get 0. The
// return button ends the run with 0, while ID_MOVIES ends it with its own id so that the caller
// can tell them apart.
void CGatherRoom::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if ((id >= ID_KIND_FIRST && id <= ID_KIND_LAST) || id == ID_PAGE_CARDS) {
    if (SelectTab(id)) InitData(m_nPage, m_nWhichCardType);
  } else if (id == ID_PAGE_PEOPLE || id == ID_PAGE_GALLERY) {
    if (SelectTab(id)) InitData(m_nPage, 0);
  } else if (id == ID_RETURN) {
    EndDialog(0);
  } else if (id == ID_MOVIES) {
    EndDialog(ID_MOVIES);
  }
}

void CGatherRoom::StyleText(C_BaseWnd* window, int weight, int size, int align) {
  // The cast gives null for a null pointer as well as for another window type, so the result of
  // LastWindow can be passed in unchecked.
  auto* text = dynamic_cast<C_DXStaticText*>(window);
  if (!text) return;
  text->SetTextColor(kRoomTextColour);
  text->SetFont("Arial", weight, size, 0);
  text->SetLineSpace(1);
  text->SetCharSpace(1);
  text->SetAlign(align);
}

// Empties a list and equips it with a new scroll bar, returning to the first screen page. Every
// fill function calls it before inserting rows.
void CGatherRoom::StartList(CListBmpInfo& list) {
  m_nScreenPage = 0;
  list.RemoveAll();
  // The page number comes from the position of the list in m_List, so the argument must be an
  // element of that array and not some other list.
  const int page = static_cast<int>(&list - m_List);
  auto* bar = new C_DXScrollBar();
  bar->Create(100, this, 100, 100, FALSE);
  bar->SetButtonImages(RoomFile("icon-l.bmp").c_str(), RoomFile("icon-r.bmp").c_str());
  bar->GetPrevButton()->MoveTo(336, 527, TRUE);
  bar->GetNextButton()->MoveTo(374, 527, TRUE);
  list.Create(0, this, nullptr, 1, 0, 0);
  list.Resize(800, 650);
  list.MoveList(0, 0);
  list.SetScrollBar(bar);
  // The stored pointer is replaced together with the bar, as ProcessMouse reads the position
  // through it.
  m_pScrollBar[page] = bar;
}

// Both numbers are stored from 0 and shown from 1: screen page 0 with a last page of 2 reads
// "1/3". An empty page reads "1/1".
void CGatherRoom::ShowPageNumber() {
  m_txtPage.SetText(RoomFormat("%d/%d", m_nScreenPage + 1, m_nLastScreenPage + 1).c_str());
  m_txtPage.Invalidate();
}

// The fill functions must set m_nLastScreenPage before this call, because the page number is
// refreshed here too.
void CGatherRoom::ShowCounts(int count, int total, int ratio) {
  ShowPageNumber();
  m_txtCount.SetText(RoomFormat("%d", count).c_str());
  m_txtTotal.SetText(RoomFormat("%d", total).c_str());
  m_txtRatio.SetText(RoomFormat("%d%%", ratio).c_str());
}

// A kind outside 1 to 4 on the card page is only logged, and the previous list stays in place.
void CGatherRoom::InitData(int page, int kind) {
  if (page == PAGE_PEOPLE) {
    FillPeoplePage();
  } else if (page == PAGE_GALLERY) {
    FillGalleryPage();
  } else if (kind >= 1 && kind <= 4) {
    FillCardPage(m_apCards[kind - 1]);
  } else {
    WriteRunLogLine("CGatherRoom::InitData() , m_nWhichCardType== 5 , this is errer!");
  }
  AddDirtyRect(&g_rcScreen);
}

// Builds the picture rows and m_apStars side by side, so that one screen page number indexes both.
// Pictures and descriptions go into the row, while frames and stars are left to DrawStars.
void CGatherRoom::FillCardPage(const std::vector<std::unique_ptr<stCard>>& cards) {
  CListBmpInfo& list = m_List[PAGE_CARDS];
  StartList(list);
  m_apStars.clear();
  const int n = static_cast<int>(cards.size());
  m_nEntries = n;
  // Eight cards fit on a screen page: 17 cards give (17 - 1) / 8 = 2, so pages 0 to 2. The loop
  // below also tests n, since an empty list has last page 0 too and would otherwise get a row.
  m_nLastScreenPage = n == 0 ? 0 : (n - 1) / 8;
  int collected = 0;
  for (int p = 0; n > 0 && p <= m_nLastScreenPage; ++p) {
    auto item = std::make_unique<CImageListInfo>();
    item->Create(101, this, 0, 0);
    auto stars = std::make_unique<starData>();
    for (int k = 0; k < 8 && 8 * p + k < n; ++k) {
      const stCard& entry = *cards[static_cast<std::size_t>(8 * p + k)];
      const int c = FindCardIndexByName(entry);
      // A skipped place keeps its frame of -1, which makes DrawStars show a card back there.
      if (!IsCardCollected(entry, entry.m_nClass) || c < 0) continue;
      CCardData card;
      card.SetCard(c, 0);
      card.SetLevel(entry.m_nLevel, entry.m_nClass);
      ++collected;
      stars->m_anStar[k] = entry.m_nStar;
      // Frame 3 belongs to cards of kind 3; the other kinds use the frame of their stage.
      stars->m_anFrame[k] = card.GetKind() == 3 ? 3 : entry.m_nClass;
      // Places run left to right in two columns. Place 5 has column offset 377 and row offset 226,
      // which puts its picture at 416, 306.
      const int col = 377 * (k % 2), row = 113 * (k / 2);
      item->AddBitmap(card.GetPicture(), 39 + col, 80 + row, false, 0, 0);
      item->AddText(entry.m_strInfo, SIZE{260, 63}, 120 + col, 108 + row);
      StyleText(item->LastWindow(), 400, 12, 0);
    }
    // The list takes over the row here, so the smart pointer has to let go of it.
    list.InsertItem(item.release(), -1);
    m_apStars.push_back(std::move(stars));
  }
  // The ratio is rounded down, so 3 of 8 gives 37. An empty card file counts as 100 and avoids a
  // division by zero.
  ShowCounts(collected, n, n == 0 ? 100 : collected * 100 / n);
  DrawStars(m_nScreenPage, n);
}

// Paints the frames, stars and card backs of one screen page into the background picture itself,
// where they stay until the next call. A page without star data changes nothing.
void CGatherRoom::DrawStars(int page, int entries) {
  if (page < 0 || page >= static_cast<int>(m_apStars.size())) return;
  const starData& stars = *m_apStars[static_cast<std::size_t>(page)];
  C_DXBitmap& back = m_bmpBack[PAGE_CARDS];
  LPDIRECTDRAWSURFACE7 surface = back.GetSurface();
  if (!surface || !m_bmpCleanBack.GetSurface()) return;
  // The clean picture has to go on first, or the marks of the page shown before would remain
  // visible.
  m_bmpCleanBack.DrawTo(surface, 0, 0);
  for (int k = 0; k < 8; ++k) {
    const int b = 377 * (k % 2), r = 113 * (k / 2);
    const int frame = stars.m_anFrame[k];
    if (frame >= 0 && frame <= 3) {
      m_bmpFrame[frame].DrawTo(surface, b + 116, r + 84);
      // The star count comes from the card file and has no upper limit there. The second test
      // stops at (377 - 195) / 21 = 8 stars.
      for (int j = 0; j < stars.m_anStar[k] && j < kRoomMaxStars; ++j) m_bmpStar.DrawTo(surface, b + 195 + 21 * j, r + 82);
    } else if (frame == -1 && 8 * page + k < entries) {
      m_bmpCardBack.DrawTo(surface, b + 46, r + 89);
    }
  }
  // The picture was changed through its surface, so it is marked for redrawing here.
  back.Invalidate();
}

// Works like FillCardPage with four people to a screen page, in two columns and two rows. Person 5
// of the list, counted from 0, is place 1 of screen page 1.
void CGatherRoom::FillPeoplePage() {
  CListBmpInfo& list = m_List[PAGE_PEOPLE];
  StartList(list);
  const auto& people = g_docGame.m_aNpcIcon;
  const int count = static_cast<int>(people.size());
  m_nLastScreenPage = count == 0 ? 0 : (count - 1) / 4;
  for (int p = 0; count > 0 && p <= m_nLastScreenPage; ++p) {
    auto item = std::make_unique<CImageListInfo>();
    item->Create(101, this, 0, 0);
    for (int k = 0; k < 4 && 4 * p + k < count; ++k) {
      const auto& person = people[static_cast<std::size_t>(4 * p + k)];
      const int col = 381 * (k % 2), row = 220 * (k / 2);
      // The portrait is fitted into 168 by 193 with its proportions kept. When it has no size
      // nothing is added for it, but the texts that follow still are.
      item->AddStretchBitmap(SIZE{168, 193}, person.m_strIcon, 38 + col, 83 + row, true, 0, 0, true);
      item->AddText(person.m_strName, SIZE{99, 14}, 252 + col, 91 + row);
      StyleText(item->LastWindow(), 700, 15, 1);
      item->AddText(person.m_strText, SIZE{162, 145}, 219 + col, 128 + row);
      StyleText(item->LastWindow(), 400, 12, 0);
    }
    list.InsertItem(item.release(), -1);
  }
  // The total shown is at least 25: 10 people give 10, 25 and 40%, while 30 people give 30, 30 and
  // 100%.
  ShowCounts(count, std::max(count, 25), count >= 25 ? 100 : count * 100 / 25);
}

void CGatherRoom::FillGalleryPage() {
  CListBmpInfo& list = m_List[PAGE_GALLERY];
  StartList(list);
  const auto& paths = g_docGame.m_astrBackground;
  const auto& infos = g_docGame.m_astrBackgroundInfo;
  const int count = static_cast<int>(paths.size());
  m_nLastScreenPage = count == 0 ? 0 : (count - 1) / 2;
  for (int p = 0; count > 0 && p <= m_nLastScreenPage; ++p) {
    auto item = std::make_unique<CImageListInfo>();
    item->Create(101, this, 0, 0);
    for (int k = 0; k < 2 && 2 * p + k < count; ++k) {
      const std::size_t e = static_cast<std::size_t>(2 * p + k);
      const int col = 385 * k;
      item->AddStretchBitmap(SIZE{347, 324}, paths[e], 38 + col, 84, false, 0, 0, false);
      // The descriptions are a separate list that may be shorter than the paths. A picture without
      // one gets an empty text.
      item->AddText(e < infos.size() ? infos[e] : std::string(), SIZE{342, 68}, 43 + col, 421);
      StyleText(item->LastWindow(), 400, 12, 0);
    }
    list.InsertItem(item.release(), -1);
  }
  // As on the people page, but the total is at least 31: 10 entries give 1000 / 31, shown as 32%.
  ShowCounts(count, std::max(count, 31), count >= 31 ? 100 : count * 100 / 31);
}

void CGatherRoom::ProcessMouse() {
  CDXDialog::ProcessMouse();
  CListBmpInfo& list = m_List[m_nPage];
  // The checked kind button is left out, so a click cannot release it and leave no kind selected.
  if (m_nPage == PAGE_CARDS)
    for (C_DXButton& b : m_btnKind)
      if (!b.GetCheck()) b.ProcessMouse();
  list.ProcessMouse();
  if (m_pScrollBar[m_nPage]) {
    // The position is read after the list has handled the mouse, so a flip shows its number and
    // stars in the same pass. The pointer stays null until the page has been filled once.
    const int pos = m_pScrollBar[m_nPage]->GetPos();
    if (pos != m_nScreenPage) {
      m_nScreenPage = pos;
      ShowPageNumber();
      if (m_nPage == PAGE_CARDS) DrawStars(m_nScreenPage, m_nEntries);
    }
  }
  for (C_DXButton& b : m_btnPage) b.ProcessMouse();
  m_btnReturn.ProcessMouse();
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(0);
}

int CGatherRoom::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  // The background comes before the list because it carries the painted frames and stars, over
  // which the card pictures are then laid.
  m_bmpBack[m_nPage].Draw();
  if (m_nPage == PAGE_CARDS)
    for (C_DXButton& b : m_btnKind) b.Draw();
  m_List[m_nPage].Draw();
  for (C_DXButton& b : m_btnPage) b.Draw();
  m_btnReturn.Draw();
  for (C_DXStaticText* t : {&m_txtPage, &m_txtCount, &m_txtTotal, &m_txtRatio}) t->Draw();
  return 1;
}
