/*
 * Runs two room dialogs built on the people list of g_MainNpc. CSelfRoom has a phone tab, where
 * clicking a name places a call, and a message tab, where clicking a portrait shows the text kept
 * for that person. CSelfRoomTwo switches between a list mode, with the journal or the friends
 * list, and a card mode, where a friend's name can be edited. Both read the people once, in
 * Create, and the handlers then work with row or line numbers, so the order of rows, entries and
 * lines must not change afterwards.
 */
#include "screens/activity/SelfRoom.h"

#include <string>

#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "event/ChooseDialog.h"
#include "data/SceneLookup.h"
#include "event/TalkDialog.h"
#include "screens/activity/Heroines.h"

namespace {



// A null point counts as outside. PtInRect leaves out the right and bottom edges, so rectangles
// that touch never both match.
bool Holds(const RECT& r, const POINT* pt) { return pt && PtInRect(&r, *pt); }

// ---------------------------------------------------------------------------
// CSelfRoom's places

constexpr COLORREF kSelfRoomNameColour = 0x8506CD;
constexpr COLORREF kNameHover = 0xA003FA;
constexpr COLORREF kNameCalled = 0x00FF00;
constexpr POINT kStarAt[CSelfRoom::kRows] = {{515, 167}, {562, 167}, {605, 167}, {652, 167}};

// Rows are 34 pixels apart: row 0 gives 165, row 2 gives 233.
int RowBase(int r) { return 165 + 34 * r; }
// A hovered name shifts by one pixel left and down: row 0 goes from (576, 210) to (575, 211).
POINT NameAt(int r, bool hover) {
  return hover ? POINT{575, 60 + RowBase(r) - 14} : POINT{576, 60 + RowBase(r) - 15};
}

// A heroine's portrait keeps its own place, whatever row she is in.
struct RoomPortrait {
  int person;
  const char* file;
  POINT key;
  POINT at;
};
// Looked up by person and not by position, so the order of the rows here is free.
constexpr RoomPortrait kRoomPortraits[] = {
    {HEROINE_A, "uidata\\pvd\\room_ui\\new\\zr_fenglin.bmp", {0, 33}, {497, 174}},
    {HEROINE_C, "uidata\\pvd\\room_ui\\new\\zr_xiaoling.bmp", {10, 0}, {546, 174}},
    {HEROINE_B, "uidata\\pvd\\room_ui\\new\\zr_xiaowu.bmp", {0, 0}, {591, 174}},
    {HEROINE_D, "uidata\\pvd\\room_ui\\new\\zr_xiaoya.bmp", {5, 0}, {636, 174}},
};

// The text the player keeps for a person, as plain text; string 501 when none.
std::string KeptText(int person) {
  std::string text = g_MainNpc.GetPeopleName(person);
  // The empty case is settled first, so RtfToText is given only text that exists.
  if (text.empty()) return LoadResString(501);
  return g_TalkDialog.RtfToText(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// CSelfRoom

CSelfRoom::~CSelfRoom() = default;

BOOL CSelfRoom::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_Room.CreateKeyed("uidata\\pvd\\room_ui\\new\\T_1bg.bmp", 332, 151);
  m_PhonePanel.CreateKeyed("uidata\\pvd\\room_ui\\new\\T_2 _Big5.bmp", 483, 160);
  m_MessagePanel.CreateKeyed("uidata\\pvd\\room_ui\\new\\LIOUYAN.bmp", 493, 160);
  static const struct {
    int id;
    const char* file;
    int y;
  } kButtons[] = {{ID_PHONE, "uidata\\pvd\\room_ui\\new\\button_2.bmp", 187},
                  {ID_MESSAGES, "uidata\\pvd\\room_ui\\new\\button_l.bmp", 227},
                  {ID_BACK, "uidata\\pvd\\room_ui\\new\\button_3.bmp", 267}};
  for (const auto& b : kButtons) {
    GetButton(b.id).CreateButton(b.id, this, 354, b.y, b.file, FALSE);
    GetButton(b.id).SetColorKey(TRUE, 0, 0);
  }
  m_Star.CreateKeyed("uidata\\pvd\\room_ui\\new\\star.bmp", kStarAt[0].x, kStarAt[0].y);
  m_TextBox.Create("", 127, 117, 524, 246, 0, nullptr);
  m_TextBox.SetAlign(0);
  m_TextBox.SetTextColor(0xF50882);
  m_TextBox.SetLineSpace(2);

  // Cleared first, so that a second Create does not start from the people of the one before.
  m_aPeople.clear();
  g_MainNpc.GetPeopleList(m_aPeople);
  for (int r = 0; r < kRows; ++r) {
    NameRow& name = m_aName[r];
    PortraitRow& portrait = m_aPortrait[r];
    if (r >= static_cast<int>(m_aPeople.size())) continue;  // rows beyond the known people stay disabled
    const int person = m_aPeople[static_cast<std::size_t>(r)];
    const int d = RowBase(r);
    name.bEnabled = 1;
    name.person = person;
    // The area is as high as the label: row 1 has a base of 199 and takes clicks from y = 244 up
    // to, but not including, 259.
    name.hit = RECT{566, 60 + d - 15, 640, 60 + d};
    const POINT at = NameAt(r, false);
    name.label.Create(OpponentName(person).c_str(), 74, 15, at.x, at.y, 0, nullptr);
    name.label.SetTextColor(kSelfRoomNameColour);
    portrait.bEnabled = 1;
    portrait.person = person;
    // Each area is 45 pixels wide with a gap of 5: row 1 covers x from 547 up to 592.
    portrait.hit = RECT{497 + 50 * r, 174, 542 + 50 * r, 221};
    // A person who is not in the table gets no picture, but the row stays enabled and still
    // answers clicks.
    for (const RoomPortrait& p : kRoomPortraits)
      if (p.person == person) portrait.portrait.CreateKeyed(p.file, p.at.x, p.at.y, p.key.x, p.key.y);
  }
  // The first person's text is shown from the start, so the message tab has content before any
  // click.
  if (m_aPortrait[0].bEnabled)
    ShowKeptText(0);
  else
    m_TextBox.SetText(LoadResString(501).c_str());
  return CUIDialog::Create(id, notify, x, y);
}

// The row must be an enabled one, since its person decides the text. The star is invalidated
// before it moves, while its rectangle still covers the old place.
void CSelfRoom::ShowKeptText(int row) {
  m_bTextShown = 1;
  m_Star.Invalidate();
  m_Star.MoveTo(kStarAt[row].x, kStarAt[row].y, TRUE);
  m_TextBox.SetText(KeptText(m_aPortrait[row].person).c_str());
  m_TextBox.Invalidate();
}

void CSelfRoom::Close() {
  EndDialog(0);
  AddDirtyRect(nullptr);
}

void CSelfRoom::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id == ID_BACK) {
    Close();
    return;
  }
  // Other ids leave here, before the flags are touched. Past this point exactly one of the two
  // tabs is set.
  if (id != ID_PHONE && id != ID_MESSAGES) return;
  m_bPhoneTab = id == ID_PHONE ? 1 : 0;
  m_bMessageTab = id == ID_MESSAGES ? 1 : 0;
  m_PhonePanel.Invalidate();
  m_MessagePanel.Invalidate();
  // The button of the open tab is disabled and the other one is freed, so the pair works as a
  // switch.
  GetButton(ID_PHONE).SetState(m_bPhoneTab ? C_DXButton::STATE_DISABLED : C_DXButton::STATE_NORMAL);
  GetButton(ID_MESSAGES).SetState(m_bMessageTab ? C_DXButton::STATE_DISABLED : C_DXButton::STATE_NORMAL);
}

void CSelfRoom::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  for (int r = 0; r < kRows; ++r) {
    NameRow& name = m_aName[r];
    if (m_bPhoneTab && name.bEnabled && !name.bCalled && Holds(name.hit, pPoint)) {
      // Marked before the call is placed. The tests here and in OnMouseMove skip a called name, so
      // further clicks on it do nothing and it keeps its called colour.
      name.bCalled = 1;
      name.label.SetTextColor(kNameCalled);
      CCallGril call;
      call.SetGirl(name.person);
      call.Call(this);
      // One click does one thing: the search stops at the first row that is hit.
      return;
    }
    if (m_bMessageTab && m_aPortrait[r].bEnabled && Holds(m_aPortrait[r].hit, pPoint)) {
      ShowKeptText(r);
      return;
    }
  }
}

void CSelfRoom::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (!m_bPhoneTab) return;
  for (int r = 0; r < kRows; ++r) {
    NameRow& name = m_aName[r];
    if (!name.bEnabled || name.bCalled) continue;
    const bool over = Holds(name.hit, pPoint);
    // Only a change of state goes further, so a mouse moving within a name does not recolour and
    // move the label each time.
    if (over == (name.bHover != 0)) continue;
    name.bHover = over ? 1 : 0;
    const POINT at = NameAt(r, over);
    name.label.SetTextColor(over ? kNameHover : kSelfRoomNameColour);
    name.label.MoveTo(at.x, at.y, TRUE);
  }
}

void CSelfRoom::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (C_DXButton& b : m_aButton) b.Update(pElapsedMs);
}

void CSelfRoom::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& b : m_aButton) {
    // The back button can end the dialog through OnCommand in the middle of this loop; the buttons
    // after it must then not act any more.
    if (m_bEndModal) return;
    b.ProcessMouse();
  }
  // The end flag is tested again, so that Escape does not close a dialog the last button has just
  // ended.
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close();
}

int CSelfRoom::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  // Drawn from back to front: the room, the panel of the open tab, its contents, and the buttons
  // last.
  m_Room.Draw();
  if (m_bPhoneTab) m_PhonePanel.Draw();
  if (m_bMessageTab) m_MessagePanel.Draw();
  for (int r = 0; r < kRows; ++r) {
    if (m_bPhoneTab && m_aName[r].bEnabled) m_aName[r].label.Draw();
    if (m_bMessageTab && m_aPortrait[r].bEnabled) m_aPortrait[r].portrait.Draw();
  }
  if (m_bMessageTab && m_bTextShown) {
    m_TextBox.Draw();
    m_Star.Draw();
  }
  for (C_DXButton& b : m_aButton) b.Draw();
  return 0;
}

void CSelfRoom::SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }

// ---------------------------------------------------------------------------
// CSelfRoomTwo

namespace {

constexpr RECT kFriendsArea{350, 130, 606, 290};
constexpr int kGrowthLines = 15;  // lines shown below the first

// Gives null for a person who is not one of the four; Create then makes no portrait, and Draw
// checks for that.
const char* HeroinePortrait(int person) {
  switch (person) {
    case HEROINE_A: return "uidata\\pvd\\mm_bmp\\fenglin_feixiao.bmp";
    case HEROINE_C: return "uidata\\pvd\\mm_bmp\\xiaowu_weixiao.bmp";
    case HEROINE_B: return "uidata\\pvd\\mm_bmp\\xiaoya _haipa.bmp";
    case HEROINE_D: return "uidata\\pvd\\mm_bmp\\xiaolin_gaoxing.bmp";
    default: return nullptr;
  }
}

// Both tables are indexed by m_bListMode as 0 or 1, so the card place comes first.
constexpr POINT kBackAt[2] = {{627, 97}, {627, 349}};  // card mode, list mode
constexpr POINT kFriendsAt[2] = {{473, 346}, {482, 346}};

}  // namespace

CSelfRoomTwo::CSelfRoomTwo() = default;
CSelfRoomTwo::~CSelfRoomTwo() = default;

std::string CSelfRoomTwo::LineFor(int person) const {
  // A negative parameter marks a person without an affection value, whose line stays empty. The
  // others get string 346 filled with name and value.
  if (HeroineAffectionParam(person) < 0) return {};
  return FormatResText(LoadResString(346), {OpponentName(person), static_cast<long long>(HeroineAffection(person))});
}

BOOL CSelfRoomTwo::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, this, 0, 0);
  m_ListBack.CreateKeyed("uidata\\pvd\\room_ui\\dikuang.bmp", 290, 80);
  m_CardBack.CreateKeyed("uidata\\pvd\\room_ui\\ditukuang-2.bmp", 290, 80);
  GetButton(ID_GROWTH).CreateButton(ID_GROWTH, this, 321, 347, "uidata\\pvd\\room_ui\\icon-chengzhang.bmp", FALSE);
  GetButton(ID_FRIENDS).CreateButton(ID_FRIENDS, this, kFriendsAt[1].x, kFriendsAt[1].y,
                                     "uidata\\pvd\\room_ui\\icon-youhao.bmp", FALSE);
  C_DXButton& back = GetButton(ID_BACK);
  back.CreateButton(ID_BACK, this, kBackAt[1].x, kBackAt[1].y, "uidata\\pvd\\userinfo_ui\\icon-fanhui.bmp", FALSE);
  back.SetColorKey(TRUE, 27, 1);
  GetButton(ID_CONFIRM).CreateButton(ID_CONFIRM, this, 617, 346, "uidata\\pvd\\room_ui\\icon-queding.bmp", FALSE);

  // The people the player knows: a card each, a list line each.
  m_aPeople.clear();
  g_MainNpc.GetPeopleList(m_aPeople);
  for (int person : m_aPeople) {
    // Entries are held by pointer: when m_apEntry grows, only the pointers move and the controls
    // stay at their addresses.
    auto entry = std::make_unique<Entry>();
    entry->person = person;
    if (const char* file = HeroinePortrait(person)) {
      entry->portrait = std::make_unique<C_DXStretchBitmap>();
      entry->portrait->SetStretchSize(SIZE{132, 218});
      entry->portrait->Create(file, 313, 100, FALSE);
      entry->portrait->SetColorKey(0, 0, TRUE);
    }
    C_DXTextEditer& name = entry->name;
    name.Create(127, 25, 469, 110, 0, this, TRUE);
    name.SetFont("Arial", 400, 12, 0);
    name.SetTextFormat(1);
    name.SetTextColor(0x00D263);
    name.SetText(OpponentName(person).c_str());
    entry->info.Create(GetPeopleName(person).c_str(), 181, 166, 484, 155, 0, nullptr);
    entry->info.SetFont("Arial", 400, 12, 0);
    entry->info.SetTextColor(0x00D263);
    entry->info.SetAlign(0);
    m_apEntry.push_back(std::move(entry));
  }
  // The friends list divides its area among the lines: with nobody known there is
  // no list (it is refused when asked for).
  const int lines = static_cast<int>(m_apEntry.size());
  if (lines > 0) {
    // Whole pixels only: the area is 160 high, so three people get 53 each, with lines at y = 130,
    // 183 and 236 and one pixel left over.
    const int height = (kFriendsArea.bottom - kFriendsArea.top) / lines;
    // Line i belongs to entry i. OnLButtonUp and the confirm command use one number for both, so
    // the two lists must be filled in the same order.
    for (int i = 0; i < lines; ++i) {
      auto line = std::make_unique<C_DXStaticText>();
      line->Create(LineFor(m_apEntry[static_cast<std::size_t>(i)]->person).c_str(), 256, height, kFriendsArea.left,
                   kFriendsArea.top + i * height, 0, nullptr);
      line->SetFont("Arial", 400, 18, 0);
      line->SetTextColor(kNormal);
      line->SetSegmentColor(kHover, -1, 1, 1);
      m_apLine.push_back(std::move(line));
    }
  }

  // The growth page: the journal, one text a line.
  std::string journal;
  // The newline goes between texts, not after the last: "a" and "b" become "a", a newline, "b".
  for (const std::string& text : g_MainNpc.m_astrJournal) journal = journal.empty() ? text : journal + "\n" + text;
  m_Growth.Create(journal.c_str(), 314, 236, 320, 110, 0, nullptr);
  m_Growth.SetFont("Arial", 400, 12, 0);
  m_Growth.SetTextColor(0x494949);
  m_Growth.SetAlign(0);
  m_Growth.SetLineSpace(2);
  const int n = static_cast<int>(g_MainNpc.m_astrJournal.size());
  // Up to 14 journal texts give 0. Beyond that the count is the number of texts less 13: 15 give
  // 2, 20 give 7.
  m_nScrollCount = n > 14 ? n - 13 : 0;
  // The bar reports to this dialog, where WindowProc answers its MSG_SIMPLESCROLL.
  m_Scroll.SetNotifyWnd(this);
  m_Scroll.SetThumbImage("uidata\\pvd\\userinfo_ui\\tuodongkuai.bmp", TRUE, 10, 7, FALSE);
  m_Scroll.SetButtonImages("uidata\\pvd\\userinfo_ui\\tuo-u.bmp", 665, 95, "uidata\\pvd\\userinfo_ui\\tuo-d.bmp", 665,
                           330, FALSE, 0, 0, 0, 0);
  m_Scroll.SetRange(665, 125, 665, 308, m_nScrollCount, 0);
  ShowGrowthFrom(0);
  return 1;
}

// The range passed on is the first line and that line plus 15: position 3 gives 3 and 18.
void CSelfRoomTwo::ShowGrowthFrom(int pos) {
  m_nScrollPos = pos;
  m_Growth.SetShowLines(pos, pos + kGrowthLines);
  m_Growth.Invalidate();
}

BOOL CSelfRoomTwo::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // Up and down carry no position, so it is asked from the bar; a jump brings it in the high word.
  // Other scroll codes change nothing but still count as handled.
  if (*pMsg == MSG_SIMPLESCROLL) {
    const int code = LOWORD(*pW);
    if (code == CSimpleScrollBar::ID_UP || code == CSimpleScrollBar::ID_DOWN) {
      int pos = 0;
      m_Scroll.GetPos(&pos);
      ShowGrowthFrom(pos);
    } else if (code == CSimpleScrollBar::CODE_JUMP) {
      ShowGrowthFrom(HIWORD(*pW));
    }
    return 1;
  }
  return CDXDialog::WindowProc(pMsg, pW, pL);
}

// Only these two buttons stand elsewhere in the other mode. m_bListMode must have its new value
// before this is called.
void CSelfRoomTwo::PlaceButtons() {
  const int list = m_bListMode ? 1 : 0;
  GetButton(ID_BACK).MoveTo(kBackAt[list].x, kBackAt[list].y, TRUE);
  GetButton(ID_FRIENDS).MoveTo(kFriendsAt[list].x, kFriendsAt[list].y, TRUE);
}

void CSelfRoomTwo::Close() {
  EndDialog(0);
  AddDirtyRect(nullptr);
}

void CSelfRoomTwo::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_GROWTH:
      GetButton(ID_FRIENDS).Enable(TRUE);
      GetButton(ID_GROWTH).Enable(FALSE);
      // Drops the open card's entry, so that Confirm, Update and Draw no longer find one.
      m_nSelected = -1;
      if (!m_bListMode) {
        m_bListMode = 1;
        PlaceButtons();
      }
      m_bFriendsShown = 0;
      AddDirtyRect(nullptr);
      break;
    case ID_FRIENDS:
      // Tested before any flag changes, so after the message the dialog is just as it was.
      if (m_apLine.empty()) {
        ShowMessage(LoadResString(345), 0);
        break;
      }
      m_bFriendsShown = 1;
      // A card opened from the list leaves this button disabled, so the way back to the list leads
      // through growth, which enables it again.
      GetButton(ID_FRIENDS).Enable(FALSE);
      GetButton(ID_GROWTH).Enable(TRUE);
      m_ListBack.Invalidate();
      break;
    case ID_BACK:
      Close();
      break;
    case ID_CONFIRM: {
      // Without an open card there is no name to store, and the range test keeps the index inside
      // the entries.
      if (m_bListMode || m_nSelected < 0 || m_nSelected >= GetEntryCount()) break;
      Entry& entry = GetEntry(m_nSelected);
      // The name must be stored first, because LineFor asks for it again when it builds the new
      // list line.
      SetOpponentName(entry.person, entry.name.GetText());
      GetLine(m_nSelected).SetText(LineFor(entry.person).c_str());
      break;
    }
    default:
      break;
  }
}

// Gives -1 when the point is on no line; the callers test for that before they use the number as
// an index.
int CSelfRoomTwo::LineAt(POINT pt) const {
  for (std::size_t i = 0; i < m_apLine.size(); ++i)
    if (PtInRect(m_apLine[i]->GetRect(), pt)) return static_cast<int>(i);
  return -1;
}

void CSelfRoomTwo::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (!m_bListMode || !m_bFriendsShown || !pPoint) return;
  const int line = LineAt(*pPoint);
  // While the mouse stays on one line, or off them all, nothing is recoloured. On a change at most
  // two lines are touched, the one left and the one entered.
  if (line == m_nHovered) return;
  if (m_nHovered >= 0) GetLine(m_nHovered).SetTextColor(kNormal);
  if (line >= 0) GetLine(line).SetTextColor(kHover);
  m_nHovered = line;
}

void CSelfRoomTwo::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonUp(pFlags, pPoint);
  if (!m_bListMode || !m_bFriendsShown || !pPoint) return;
  const int line = LineAt(*pPoint);
  if (line < 0) return;
  // The line number becomes the entry number. Mode and selection are set before PlaceButtons,
  // which reads the mode.
  m_nSelected = line;
  m_bListMode = 0;
  PlaceButtons();
  m_CardBack.Invalidate();
  // The name can be typed at once.
  GetEntry(line).name.SetFocus(TRUE);
}

void CSelfRoomTwo::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  // Only the editor of the open card runs; the other entries wait untouched.
  if (!m_bListMode && m_nSelected >= 0) GetEntry(m_nSelected).name.Update(pElapsedMs);
}

void CSelfRoomTwo::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (m_bListMode) {
    m_Scroll.ProcessMouse();
  } else {
    if (m_nSelected >= 0) GetEntry(m_nSelected).name.ProcessMouse();
    // Confirm belongs to the card, so it takes the mouse in card mode only.
    GetButton(ID_CONFIRM).ProcessMouse();
  }
  for (int id : {ID_GROWTH, ID_FRIENDS, ID_BACK}) {
    // Tested before each button, since a command from the one before may have closed the dialog.
    if (m_bEndModal) return;
    GetButton(id).ProcessMouse();
  }
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close();
}

int CSelfRoomTwo::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  if (m_bListMode) {
    m_ListBack.Draw();
    // In list mode the friends list and the journal share one background, and only one of them is
    // drawn.
    if (m_bFriendsShown) {
      for (auto& line : m_apLine) line->Draw();
    } else {
      m_Growth.Draw();
      m_Scroll.Draw();
    }
  } else {
    m_CardBack.Draw();
    GetButton(ID_CONFIRM).Draw();
    if (m_nSelected >= 0) {
      Entry& entry = GetEntry(m_nSelected);
      entry.info.Draw();
      if (entry.portrait) entry.portrait->Draw();
      entry.name.Draw();
    }
  }
  // These three belong to both modes and are drawn last, over either background.
  for (int id : {ID_GROWTH, ID_FRIENDS, ID_BACK}) GetButton(id).Draw();
  return 0;
}

void CSelfRoomTwo::SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }
