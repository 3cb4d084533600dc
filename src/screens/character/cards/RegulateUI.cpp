/*
 * Lets the player move cards between the deck and a scrolling reserve by dragging, double
 * clicking, arrow buttons or sorting. All of this works on lists of card numbers, which index both
 * the player's cards and the picture list, with -1 for an empty slot. Input handlers change the
 * lists and then call Layout, which moves the pictures; Draw paints them from there. The player's
 * own deck is rewritten in ApplyDeck, reached from the OK button, Escape or a right click. The
 * player's cards must therefore keep their order while the dialog is open.
 */
#include "screens/character/cards/RegulateUI.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/KeyCodes.h"
#include "services/BackgroundLoader.h"
#include "services/HelpShow.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "data/StoryServices.h"
#include "engine/Callback.h"

namespace {

constexpr const char* kRegulateFolder = "uidata\\pvd\\regulate_ui\\";
constexpr int kRegulateShadeLevel = 15;
constexpr int kRegulateHelpKind = 1;

std::string RegulateFile(const char* name) { return std::string(kRegulateFolder) + name; }

void RegulateSound(C_DXSoundBuffer& sound, const char* file) {
  sound.Init(0, &g_DXSound, nullptr);
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

void RegulatePlay(C_DXSoundBuffer& sound) { sound.Play(FALSE, FALSE); }

// Work indexes by deck capacity, 10 to 18.
struct RegulateCapacity {
  int capacity;
  std::vector<int> works;
};
// The row holding the player's index gives the number of usable deck slots, for example 16 for
// index 13. Keep each index in one row, since the search stops at the first match.
const RegulateCapacity kRegulateCapacities[] = {
    {10, {0}},
    {11, {1}},
    {12, {2, 3, 7, 8, 9}},
    {13, {4, 5, 6, 12, 20, 21, 22, 31, 32}},
    {14, {11, 16, 18, 19, 33}},
    {15, {10, 14, 15, 17, 26}},
    {16, {13, 23, 34}},
    {17, {24, 25}},
    {18, {27, 28, 29, 30}},
};

// PtInRect leaves out the right and bottom edges.
bool RegulateInside(const RECT& rc, POINT pt) { return PtInRect(&rc, pt) != FALSE; }

// The first rectangle holding the point, -1 for none.
int RegulateSlotAt(const std::vector<RECT>& rects, POINT pt) {
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (RegulateInside(rects[i], pt)) return static_cast<int>(i);
  return -1;
}

// True for a position inside the list that holds a card; both a hole and a position past the end
// count as empty.
bool RegulateHas(const std::vector<int>& list, int pos) {
  return pos >= 0 && pos < static_cast<int>(list.size()) && list[static_cast<std::size_t>(pos)] != -1;
}

}  // namespace

// Shared by all instances and cleared after the help has run, so one setting shows the help once.
int C_Regulate_UI::s_bDeckHelp = 0;

C_Regulate_UI::C_Regulate_UI() : m_StatCard(&g_MainNpc), m_pPlayer(&g_MainNpc) {}

C_Regulate_UI::~C_Regulate_UI() {
  // Must come before the members are destroyed, or the loader could still hold pointers to dead
  // pictures.
  CancelPictures();
  // The hot button pointer is static and may point at a button of this dialog.
  if (C_DXButton::m_pHotButton) C_DXButton::m_pHotButton = nullptr;
}

void C_Regulate_UI::CancelPictures() {
  if (m_apPicture.empty()) return;
  g_BackgroundLoader.Pause();
  // The pictures stay in the list, so after a normal close the destructor withdraws the same ones
  // again.
  for (auto& picture : m_apPicture) g_BackgroundLoader.Cancel(picture.get());
}

int C_Regulate_UI::CapacityOf(int work) {
  for (const RegulateCapacity& c : kRegulateCapacities)
    if (std::find(c.works.begin(), c.works.end(), work) != c.works.end()) return c.capacity;
  // An unknown index gives capacity 0: all deck slots are drawn sealed and no drop into the deck
  // is accepted.
  return 0;
}

CCardBitmap* C_Regulate_UI::Picture(int card) const {
  // Callers pass list entries without checking, so a hole (-1) has to come back as null here.
  if (card < 0 || card >= static_cast<int>(m_apPicture.size())) return nullptr;
  return m_apPicture[static_cast<std::size_t>(card)].get();
}

BOOL C_Regulate_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  RegulateSound(m_sndDrop, "sound\\Jnqkp.Wav");
  RegulateSound(m_sndPick, "sound\\Jdjkp.Wav");
  RegulateSound(m_sndNotice, "sound\\JJMcx.Wav");
  for (CCardCalcData& card : m_pPlayer->m_aCard) {
    auto picture = std::make_unique<CCardBitmap>();
    picture->Create(0, this, 0, 0);
    picture->EnableTip(1);
    // The loader gets the raw pointer before ownership moves into the list. That is sound because
    // moving a unique_ptr does not move the picture itself.
    g_BackgroundLoader.AddUnlocked(picture.get(), &card, 1, 0);
    // One picture per card in the player's order, so a card number finds its picture directly.
    m_apPicture.push_back(std::move(picture));
  }
  g_BackgroundLoader.Wake();
  // Sorts the cards into the lists by kind that InitLists copies below.
  m_StatCard.BuildLists(0);

  const struct {
    C_DXTGA* tga;
    const char* file;
    int x, y;
    bool loop;
  } pictures[] = {
      {&m_tgaSelect, "sel_tools.TGL", 0, 0, true},    {&m_tgaSeal, "feng.TGL", 0, 0, false},
      {&m_tgaBack, "reset_card_BG.TGL", 0, 0, false}, {&m_tgaSortBar, "paixu_bar.TGL", 418, 100, false},
      {&m_aniUp, "arrow_up.tgl", 277, 288, true},     {&m_aniDown, "arrow_down.tgl", 377, 308, true},
      {&m_tgaBarLeft, "bar_left_head.TGL", 0, 0, false}, {&m_tgaBarRight, "bar_right_head.TGL", 0, 0, false},
      {&m_tgaBarMid, "bar_mid.TGL", 0, 0, false},
  };
  for (const auto& p : pictures) {
    p.tga->Create(0, this, p.x, p.y);
    p.tga->Load(RegulateFile(p.file).c_str(), FALSE);
    p.tga->MoveTo(p.x, p.y, TRUE);
    if (p.loop) {
      p.tga->SetPlayFlags(IMAGELIST_LOOP);
      p.tga->Play();
    }
  }

  using Handler = void (C_Regulate_UI::*)();
  const struct {
    C_DXButton* button;
    std::string file;
    int x, y;
    Handler fn;
  } buttons[] = {
      {&m_btnOK, "uidata\\pvd\\regulate_listskill_ui\\B01.bmp", 714, 264, &C_Regulate_UI::ApplyAndClose},
      {&m_btnSort, RegulateFile("paixu_bot.TGL"), 714, 124, &C_Regulate_UI::OpenSortBar},
      {&m_btnLeft, RegulateFile("arrowdown_left.TGL"), -4, 422, &C_Regulate_UI::ScrollReserveLeft},
      {&m_btnRight, RegulateFile("arrowdown_right.TGL"), 763, 422, &C_Regulate_UI::ScrollReserveRight},
      {&m_btnUp, RegulateFile("arrowdown_up.TGL"), 277, 288, &C_Regulate_UI::MoveSelectedToDeck},
      {&m_btnDown, RegulateFile("arrowdown_down.TGL"), 377, 308, &C_Regulate_UI::MoveSelectedToReserve},
      {&m_btnKey[0], RegulateFile("paixu_bot01.TGL"), 424, 141, &C_Regulate_UI::SortByKind},
      {&m_btnKey[1], RegulateFile("paixu_bot02.TGL"), 491, 141, &C_Regulate_UI::SortByExperience},
      {&m_btnKey[2], RegulateFile("paixu_bot03.TGL"), 558, 141, &C_Regulate_UI::SortByAttack},
      {&m_btnKey[3], RegulateFile("paixu_bot04.TGL"), 625, 141, &C_Regulate_UI::SortByDefence},
  };
  m_btnFirst.Show(FALSE);
  for (const auto& b : buttons) {
    b.button->CreateButton(0, this, b.x, b.y, b.file.c_str(), 0);
    // The buttons have id 0 and act through these bound methods, not through command ids.
    b.button->SetCallback(make_callback(this, b.fn));
  }
  // The up arrow goes with a reserve selection and the down arrow with a deck selection; there is
  // none yet.
  m_btnUp.Show(FALSE);
  m_btnDown.Show(FALSE);

  m_tgaBarLeft.MoveTo(187, 584, TRUE);
  const int barY = m_tgaBarLeft.GetY();
  // Each piece starts at the right edge of the one before, so the order of the moves matters.
  // Later the middle piece moves as the scroll thumb while the two heads stay and mark the ends of
  // its track.
  m_tgaBarMid.MoveTo(m_tgaBarLeft.GetRect()->right, barY, TRUE);
  m_tgaBarRight.MoveTo(m_tgaBarMid.GetRect()->right, barY, TRUE);

  // Layout needs the lists and the scroll offset, so the lists are filled first.
  InitLists();
  Layout(-1);
  m_bCreated = 1;
  return 1;
}

void C_Regulate_UI::InitLists() {
  m_aStrip = m_StatCard.m_aKind0Card;
  m_aDeck.clear();
  // Cards are queued by kind in the order 2, 1, 3, in the deck and in the reserve below.
  for (const auto* list : {&m_StatCard.m_aDeckKind2, &m_StatCard.m_aDeckKind1, &m_StatCard.m_aDeckKind3})
    m_aDeck.insert(m_aDeck.end(), list->begin(), list->end());
  m_nCapacity = CapacityOf(m_pPlayer->GetIndex());
  // A deck over the capacity still gets its reserve and slots, so that cards can
  // move out of it.
  m_aReserve.clear();
  for (const auto* list : {&m_StatCard.m_aFreeKind2, &m_StatCard.m_aFreeKind1, &m_StatCard.m_aFreeKind3})
    m_aReserve.insert(m_aReserve.end(), list->begin(), list->end());
  m_aDeckRect.clear();
  m_aReserveRect.clear();
  for (int i = 0; i < kDeckSlots; ++i) {
    // Slots fill column by column: 0 is at (42, 132), 1 below it at (42, 229), 2 at (114, 132).
    const int left = (i / 2) * 72 + 42, top = i % 2 == 0 ? 132 : 229;
    m_aDeckRect.push_back(RECT{left, top, left + 62, top + 82});
  }
  for (int j = 0; j < kReserveView; ++j) {
    const int left = (j / 2) * 72 + 43, top = j % 2 == 0 ? 366 : 464;
    m_aReserveRect.push_back(RECT{left, top, left + 62, top + 82});
  }
  // The area runs from the first slot's top left to the last slot's bottom right. It covers both
  // rows only if the last slot is a lower one, so the slot count has to be even; the same holds
  // for the reserve.
  m_rcDeckArea = RECT{m_aDeckRect.front().left, m_aDeckRect.front().top, m_aDeckRect.back().right,
                      m_aDeckRect.back().bottom};
  m_rcReserveArea = RECT{m_aReserveRect.front().left, m_aReserveRect.front().top, m_aReserveRect.back().right,
                         m_aReserveRect.back().bottom};
}

int C_Regulate_UI::CanMoveCard(int cardIndex) const {
  // Only the first entry of the event list blocks a card; with no entry every card may move.
  if (g_apEventContent.empty() || !g_apEventContent.front()) return 1;
  return g_apEventContent.front()->m_nCardIndex != cardIndex ? 1 : 0;
}

bool C_Regulate_UI::IsReserveCardLocked(int card) const {
  if (g_apEventContent.empty() || card < 0 || card >= static_cast<int>(m_pPlayer->m_aCard.size())) return false;
  // The argument is a position among the player's cards, while the event names a card index, hence
  // the conversion.
  return !CanMoveCard(m_pPlayer->m_aCard[static_cast<std::size_t>(card)].GetCardIndex());
}

void C_Regulate_UI::PlaceStrip() {
  for (int card : m_aStrip)
    if (CCardBitmap* p = Picture(card))
      p->MoveTo(m_pPlayer->m_aCard[static_cast<std::size_t>(card)].GetCardIndex() * 72 - 64, 24, TRUE);
}

void C_Regulate_UI::PlaceDeck() {
  // Cards sit 2 pixels inside their slots: slot 0 starts at (42, 132) and its card at (44, 134).
  for (std::size_t k = 0; k < m_aDeck.size(); ++k) {
    CCardBitmap* p = Picture(m_aDeck[k]);
    if (!p) continue;
    p->MoveTo(static_cast<int>(k / 2) * 72 + 44, k % 2 == 0 ? 134 : 231, TRUE);
    // A picture the loader has not finished is waited for here, so a deck card can be drawn as
    // soon as it is placed.
    if (!p->IsShown()) {
      g_BackgroundLoader.WaitForWindow(p);
      p->Invalidate();
    }
  }
}

void C_Regulate_UI::PlaceReserve() {
  // Comes first because it may trim the list and change the offset used below.
  CompactReserve();
  for (std::size_t k = 0; k < m_aReserve.size(); ++k) {
    // Converts a list position to a view slot: with offset 2, position 5 is slot 3, the lower one
    // of the second column. Cards outside the view keep their old place and are not drawn.
    const int d = static_cast<int>(k) - m_nOffset;
    CCardBitmap* p = Picture(m_aReserve[k]);
    if (!p || d < 0 || d >= kReserveView) continue;
    p->MoveTo((d / 2) * 72 + 45, d % 2 == 0 ? 368 : 466, TRUE);
    const bool dragged = m_Drag.flag && m_Drag.row == ROW_RESERVE && m_Drag.card == m_aReserve[k];
    if (!dragged && IsReserveCardLocked(m_aReserve[k])) {
      const SIZE size = p->GetSize();
      // One shade, sized by the first locked card, serves all locked cards; Draw moves it onto
      // each in turn.
      if (!m_pShade) {
        m_pShade = std::make_unique<C_DXBitmap>();
        m_pShade->CreateEmpty(size.cx, size.cy, 0, 0, RGB(0, 0, 0));
      }
      m_pShade->MoveTo(p->GetX(), p->GetY(), TRUE);
    }
  }
}

void C_Regulate_UI::Layout(int part) {
  // 0 is the strip, 1 the deck, 2 the reserve, 3 deck and reserve, anything else all of them. The
  // first two return without marking the whole screen for redrawing.
  switch (part) {
    case 0:
      PlaceStrip();
      return;
    case 1:
      PlaceDeck();
      return;
    case 2:
      PlaceReserve();
      break;
    case 3:
      PlaceDeck();
      PlaceReserve();
      break;
    default:
      PlaceStrip();
      PlaceDeck();
      PlaceReserve();
      break;
  }
  AddDirtyRect(&g_rcScreen);
}

void C_Regulate_UI::RefreshAll() {
  C_DXButton::m_pHotButton = nullptr;
  Layout(-1);
  AddDirtyRect(&g_rcScreen);
}

void C_Regulate_UI::ApplyDeck() {
  std::vector<WORD>& deck = m_pPlayer->m_aDeck;
  deck.clear();
  for (int card : m_aStrip) deck.push_back(static_cast<WORD>(card));
  for (int card : m_aDeck)
    if (card != -1) deck.push_back(static_cast<WORD>(card));
  // The player's deck gets the strip cards first, then the deck without holes, and a repeated
  // number keeps its first place: 3, 5, -1, 5, 8 becomes 3, 5, 8.
  std::vector<WORD> unique;
  for (WORD card : deck)
    if (std::find(unique.begin(), unique.end(), card) == unique.end()) unique.push_back(card);
  deck.swap(unique);
  m_pPlayer->ShuffleSlots();
}

void C_Regulate_UI::ApplyAndClose() {
  ApplyDeck();
  CancelPictures();
  EndDialog(0);
  AddDirtyRect(&g_rcScreen);
}

void C_Regulate_UI::Close() {
  // Unlike ApplyAndClose this leaves the player's deck as it was.
  CancelPictures();
  EndDialog(0);
}

void C_Regulate_UI::OnActivate() {
  if (!s_bDeckHelp) return;
  CDXHelpShow help;
  help.Create(kRegulateHelpKind, this, 0, 0);
  help.DoModal();
  s_bDeckHelp = 0;
}

// ---- drawing ----

void C_Regulate_UI::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CDXDialog::Update(pElapsedMs);
  m_tgaSelect.Update(pElapsedMs);
  if (m_nSelReserve != -1) m_aniUp.Update(pElapsedMs);
  if (m_nSelDeck != -1) m_aniDown.Update(pElapsedMs);
}

void C_Regulate_UI::DrawTips(std::vector<int>& list, int from, int to) {
  // Clipping the range lets callers pass offset to offset plus view size even when the list ends
  // earlier.
  for (int k = std::max(from, 0); k < std::min(to, static_cast<int>(list.size())); ++k) {
    const int card = list[static_cast<std::size_t>(k)];
    CCardBitmap* p = Picture(card);
    if (!p || (m_Drag.flag && m_Drag.card == card)) continue;
    if (!p->IsTipEnabled()) p->EnableTip(1);
    p->DrawTip();
  }
}

int C_Regulate_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_tgaBack.Draw();
  for (int card : m_aStrip) {
    CCardBitmap* p = Picture(card);
    if (!p) continue;
    if (!p->IsShown()) {
      // A strip picture that had to be waited for is drawn on a later frame.
      g_BackgroundLoader.WaitForWindow(p);
      p->Invalidate();
    } else {
      p->Draw();
    }
  }
  for (std::size_t k = 0; k < m_aDeck.size(); ++k) {
    CCardBitmap* p = Picture(m_aDeck[k]);
    if (p && !(m_Drag.flag && m_Drag.row == ROW_DECK && m_Drag.card == m_aDeck[k])) p->Draw();
  }
  // Seals cover the slots from the capacity on, and also any card of an overfull deck lying there.
  // A single picture is moved from slot to slot.
  for (int i = std::max(m_nCapacity, 0); i < kDeckSlots; ++i) {
    m_tgaSeal.MoveTo(m_aDeckRect[static_cast<std::size_t>(i)].left, m_aDeckRect[static_cast<std::size_t>(i)].top,
                     FALSE);
    m_tgaSeal.Draw();
  }
  for (int d = 0; d < kReserveView; ++d) {
    const int k = m_nOffset + d;
    if (k >= static_cast<int>(m_aReserve.size())) break;
    const int card = m_aReserve[static_cast<std::size_t>(k)];
    CCardBitmap* p = Picture(card);
    if (!p || (m_Drag.flag && m_Drag.row == ROW_RESERVE && m_Drag.card == card)) continue;
    p->Draw();
    if (m_pShade && IsReserveCardLocked(card) && g_lpDD && g_lpDD->GetBackBuffer()) {
      m_pShade->MoveTo(p->GetX(), p->GetY(), FALSE);
      m_pShade->DrawAlpha(g_lpDD->GetBackDesc(), kRegulateShadeLevel);
    }
  }
  if (m_nSelDeck == -1 && m_nSelReserve == -1) {
    m_tgaSelect.Show(FALSE);
  } else {
    m_tgaSelect.Show(TRUE);
    // The row the last dropped card came from gets no marker: after a drop from deck to reserve
    // the marker shows in the reserve alone.
    if (m_nSelDeck >= 0 && m_nSelDeck < kDeckSlots && m_Source.row != ROW_DECK) {
      const RECT& rc = m_aDeckRect[static_cast<std::size_t>(m_nSelDeck)];
      m_tgaSelect.MoveTo(rc.left, rc.top, FALSE);
      m_tgaSelect.Draw();
    }
    if (m_nSelReserve >= 0 && m_nSelReserve < kReserveView && m_Source.row != ROW_RESERVE) {
      const RECT& rc = m_aReserveRect[static_cast<std::size_t>(m_nSelReserve)];
      m_tgaSelect.MoveTo(rc.left, rc.top, FALSE);
      m_tgaSelect.Draw();
    }
  }
  m_btnOK.Draw();
  m_btnSort.Draw();
  if (m_bSortBar) {
    m_tgaSortBar.Draw();
    for (C_DXButton& b : m_btnKey) b.Draw();
  }
  if (m_nSelReserve != -1) {
    m_btnUp.Draw();
    m_aniUp.Draw();
  }
  if (m_nSelDeck != -1) {
    m_btnDown.Draw();
    m_aniDown.Draw();
  }
  if (m_bScrollMode) {
    m_btnLeft.Draw();
    m_btnRight.Draw();
  }
  m_tgaBarLeft.Draw();
  m_tgaBarRight.Draw();
  if (m_nThumbWidth > 0 && g_lpDD && g_lpDD->GetBackBuffer()) {
    // The middle picture is as long as the whole track, so the clip cuts it down to the thumb's
    // width.
    const RECT clip{m_nThumbX, m_tgaBarMid.GetY(), m_nThumbX + m_nThumbWidth,
                    m_tgaBarMid.GetY() + m_tgaBarMid.GetFrameHeight()};
    m_tgaBarMid.DrawFrameClipped(0, g_lpDD->GetBackDesc(), m_nThumbX, m_tgaBarMid.GetY(), &clip);
  }
  // Drawn after the rows and buttons so the dragged card passes over them; its own row skipped it
  // above. The tips then go on top of everything.
  if (m_Drag.flag)
    if (CCardBitmap* p = Picture(m_Drag.card)) p->Draw();
  DrawTips(m_aStrip, 0, static_cast<int>(m_aStrip.size()));
  DrawTips(m_aDeck, 0, static_cast<int>(m_aDeck.size()));
  DrawTips(m_aReserve, m_nOffset, m_nOffset + kReserveView);
  return 1;
}

// ---- input ----

void C_Regulate_UI::ProcessCardTips(std::vector<int>& list, int from, int to) {
  for (int k = std::max(from, 0); k < std::min(to, static_cast<int>(list.size())); ++k) {
    const int card = list[static_cast<std::size_t>(k)];
    CCardBitmap* p = Picture(card);
    if (!p || (&list == &m_aReserve && m_Drag.flag && m_Drag.row == ROW_RESERVE && m_Drag.card == card)) continue;
    if (!p->IsTipEnabled()) p->EnableTip(1);
    p->ProcessMouse();
  }
}

void C_Regulate_UI::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // While a card is dragged no button or tip reacts.
  if (m_Drag.flag) return;
  const bool escape = g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE);
  if (m_bSortBar) {
    m_tgaSortBar.ProcessMouse();
    for (C_DXButton& b : m_btnKey) b.ProcessMouse();
    // The flag is tested again because a sort button handled just above may already have closed
    // the bar.
    if (escape && m_bSortBar) {
      m_bSortBar = 0;
      RefreshAll();
      g_pInput->Poll();
    }
    // An open sort bar takes all the mouse handling, and Escape closes the bar instead of the
    // dialog.
    return;
  }
  m_btnOK.ProcessMouse();
  // The OK callback may have ended the run; nothing below should then act on it.
  if (m_bEndModal) return;
  m_btnSort.ProcessMouse();
  if (m_bScrollMode) {
    m_btnLeft.ProcessMouse();
    m_btnRight.ProcessMouse();
  }
  if (m_btnUp.IsVisible()) m_btnUp.ProcessMouse();
  if (m_btnDown.IsVisible()) m_btnDown.ProcessMouse();
  ProcessCardTips(m_aStrip, 0, static_cast<int>(m_aStrip.size()));
  ProcessCardTips(m_aDeck, 0, static_cast<int>(m_aDeck.size()));
  ProcessCardTips(m_aReserve, m_nOffset, m_nOffset + kReserveView);
  if (escape && !m_bEndModal) ApplyAndClose();
}

void C_Regulate_UI::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  const POINT pt = *pPoint;
  if (m_bSortBar) {
    if (RegulateInside(*m_tgaSortBar.GetRect(), pt)) return;
    // A click outside the bar closes it and goes on, so the same click can also pick up a card.
    m_bSortBar = 0;
    m_tgaSortBar.Invalidate();
  }
  const RECT* from = nullptr;
  const int i = RegulateSlotAt(m_aDeckRect, pt);
  if (i != -1) {
    if (!RegulateHas(m_aDeck, i)) return;
    m_nSelDeck = i;
    m_btnDown.Show(TRUE);
    // The slot stored in a drag record is the slot on screen. For the reserve the list position is
    // that slot plus the offset.
    m_Drag = DragRecord{1, m_aDeck[static_cast<std::size_t>(i)], i, ROW_DECK, 0, 0};
    from = &m_aDeckRect[static_cast<std::size_t>(i)];
  } else {
    const int j = RegulateSlotAt(m_aReserveRect, pt);
    if (j == -1 || !RegulateHas(m_aReserve, m_nOffset + j)) return;
    const int card = m_aReserve[static_cast<std::size_t>(m_nOffset + j)];
    if (IsReserveCardLocked(card)) return;
    m_nSelReserve = j;
    m_btnUp.Show(TRUE);
    m_Drag = DragRecord{1, card, j, ROW_RESERVE, 0, 0};
    from = &m_aReserveRect[static_cast<std::size_t>(j)];
  }
  // The grab point within the card, whose left edge is 2 pixels inside the slot: a click at x 60
  // in slot 0 gives 60 - 42 - 2 = 16, and 60 - 16 puts the card back at 44.
  m_Drag.offsetX = pt.x - from->left - 2;
  m_Drag.offsetY = pt.y - from->top - 2;
  RegulatePlay(m_sndPick);
  RegulatePlay(m_sndNotice);
}

void C_Regulate_UI::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  // Catches a release that sent no button message here; the card is then dropped at the current
  // point.
  if (m_Drag.flag && g_pInput && !g_pInput->IsLButtonDown()) OnLButtonUp(pFlags, pPoint);
  if (!m_Drag.flag) return;
  if (m_Drag.card == -1) {
    EndDrag();
    return;
  }
  if (CCardBitmap* p = Picture(m_Drag.card)) p->MoveTo(pPoint->x - m_Drag.offsetX, pPoint->y - m_Drag.offsetY, TRUE);
}

void C_Regulate_UI::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonUp(pFlags, pPoint);
  const POINT pt = *pPoint;
  if (!m_Drag.flag) {
    if (RegulateInside(*m_tgaBarLeft.GetRect(), pt))
      ScrollReserveLeft();
    else if (RegulateInside(*m_tgaBarRight.GetRect(), pt))
      ScrollReserveRight();
    return;
  }
  if (RegulateInside(m_rcReserveArea, pt)) {
    int j = RegulateSlotAt(m_aReserveRect, pt);
    // A release in the gap between slots goes to the slot the card overlaps most.
    if (j == -1) j = FindDropSlot(m_aReserveRect);
    if (j >= 0 && j < kReserveView && m_nOffset + j < kReserveMax) {
      m_Source = m_Drag;
      const int pos = m_nOffset + j;
      // A slot past the end of the list is a valid target and counts as empty, so the exchange
      // leaves a hole at the source.
      const int card = pos < static_cast<int>(m_aReserve.size()) ? m_aReserve[static_cast<std::size_t>(pos)] : -1;
      m_Target = DragRecord{0, card, j, ROW_RESERVE, 0, 0};
      ExchangeCards(m_Source, m_Target);
    }
  } else if (RegulateInside(m_rcDeckArea, pt)) {
    int i = RegulateSlotAt(m_aDeckRect, pt);
    if (i == -1) i = FindDropSlot(m_aDeckRect);
    // Sealed slots, those from the capacity on, refuse the drop.
    if (i >= 0 && i < m_nCapacity) {
      m_Source = m_Drag;
      const int card = i < static_cast<int>(m_aDeck.size()) ? m_aDeck[static_cast<std::size_t>(i)] : -1;
      m_Target = DragRecord{0, card, i, ROW_DECK, 0, 0};
      ExchangeCards(m_Source, m_Target);
    }
  }
  // Runs for refused drops too, since it is what puts the card back into its slot.
  EndDrag();
}

void C_Regulate_UI::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDblClk(pFlags, pPoint);
  if (m_bSortBar) return;
  const POINT pt = *pPoint;
  const int i = RegulateSlotAt(m_aDeckRect, pt);
  if (i != -1 && RegulateHas(m_aDeck, i)) {
    m_nSelDeck = i;
    if (g_pInput) g_pInput->Poll();
    MoveSelectedToReserve();
  } else {
    const int j = RegulateSlotAt(m_aReserveRect, pt);
    if (j != -1 && RegulateHas(m_aReserve, m_nOffset + j) &&
        !IsReserveCardLocked(m_aReserve[static_cast<std::size_t>(m_nOffset + j)])) {
      m_nSelReserve = j;
      m_btnUp.Show(TRUE);
      if (g_pInput) g_pInput->Poll();
      MoveSelectedToDeck();
    }
  }
  // Does nothing unless a drag is still open.
  EndDrag();
}

void C_Regulate_UI::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  // With the sort bar open the right click closes the bar; otherwise it applies the deck and
  // leaves.
  if (m_bSortBar) {
    m_bSortBar = 0;
    m_tgaSortBar.Invalidate();
    return;
  }
  ApplyAndClose();
}

// ---- moves ----

int C_Regulate_UI::FindDropSlot(const std::vector<RECT>& rects) {
  const CCardBitmap* p = Picture(m_Drag.card);
  if (!p) return -1;
  SIZE size = const_cast<CCardBitmap*>(p)->GetSize();
  const RECT moved{p->GetX(), p->GetY(), p->GetX() + size.cx, p->GetY() + size.cy};
  int best = -1;
  long bestArea = 0;
  for (std::size_t k = 0; k < rects.size(); ++k) {
    RECT cut;
    if (!IntersectRect(&cut, &moved, &rects[k])) continue;
    const long area = static_cast<long>(std::abs(cut.right - cut.left)) * std::abs(cut.bottom - cut.top);
    // The comparison is strict, so of two equal overlaps the lower slot number wins. With no
    // overlap the result stays -1.
    if (best == -1 || area > bestArea) {
      best = static_cast<int>(k);
      bestArea = area;
    }
  }
  return best;
}

void C_Regulate_UI::ExchangeCards(const DragRecord& source, const DragRecord& target) {
  // An overfull deck takes no drop until enough cards have been moved out.
  if (target.row == ROW_DECK && static_cast<int>(m_aDeck.size()) > m_nCapacity) return;
  if (target.row == ROW_RESERVE && static_cast<int>(m_aReserve.size()) > kReserveMax) return;
  if (source.row == ROW_DECK && source.slot >= 0 && source.slot < static_cast<int>(m_aDeck.size())) {
    // First half of the swap: the source slot receives the target's card, or -1 if that slot was
    // empty; the Put call below then writes the dragged card. Dragging 7 from deck slot 2 onto 9
    // in the reserve leaves 9 in the deck slot and 7 in the reserve.
    m_aDeck[static_cast<std::size_t>(source.slot)] = target.card;
  } else if (source.row == ROW_RESERVE) {
    const int pos = m_nOffset + source.slot;
    if (pos >= 0 && pos < static_cast<int>(m_aReserve.size())) m_aReserve[static_cast<std::size_t>(pos)] = target.card;
  }
  if (target.row == ROW_DECK) {
    if (PutIntoDeck(source.card, target.slot)) {
      m_nSelReserve = -1;
      m_btnUp.Show(FALSE);
    }
  } else if (target.row == ROW_RESERVE) {
    if (PutIntoReserve(source.card, target.slot)) {
      m_nSelDeck = -1;
      m_btnDown.Show(FALSE);
    }
  }
}

int C_Regulate_UI::PutIntoDeck(int card, int slot) {
  if (card == -1) return 0;
  // Slot -1 means any free place.
  if (slot == -1) return AppendToDeck(card);
  if (slot < 0 || slot >= m_nCapacity) return 0;
  // Fills the gap with holes: with 8 entries and slot 10 the list grows to 11, and 8 and 9 stay
  // -1.
  if (static_cast<int>(m_aDeck.size()) <= slot) m_aDeck.resize(static_cast<std::size_t>(slot) + 1, -1);
  m_aDeck[static_cast<std::size_t>(slot)] = card;
  m_nSelDeck = slot;
  m_btnDown.Show(TRUE);
  Layout(3);
  return 1;
}

int C_Regulate_UI::PutIntoReserve(int card, int slot) {
  if (card == -1) return 0;
  if (slot == -1) return AppendToReserve(card);
  // With offset 4, view slot 3 is list position 7.
  const int pos = m_nOffset + slot;
  if (slot < 0 || pos >= kReserveMax) return 0;
  if (static_cast<int>(m_aReserve.size()) <= pos) m_aReserve.resize(static_cast<std::size_t>(pos) + 1, -1);
  m_aReserve[static_cast<std::size_t>(pos)] = card;
  m_nSelReserve = slot;
  m_btnUp.Show(TRUE);
  Layout(3);
  return 1;
}

int C_Regulate_UI::AppendToDeck(int card) {
  if (card < 0) return 0;
  // Holes are filled before the list grows. A full deck returns 0 and the caller keeps the card
  // where it was.
  auto hole = std::find(m_aDeck.begin(), m_aDeck.end(), -1);
  if (hole != m_aDeck.end()) {
    *hole = card;
    Layout(1);
    return 1;
  }
  if (static_cast<int>(m_aDeck.size()) < m_nCapacity) {
    m_aDeck.push_back(card);
    Layout(3);
    return 1;
  }
  return 0;
}

int C_Regulate_UI::AppendToReserve(int card) {
  if (card < 0 || static_cast<int>(m_aReserve.size()) >= kReserveMax) return 0;
  auto hole = std::find(m_aReserve.begin(), m_aReserve.end(), -1);
  if (hole != m_aReserve.end())
    *hole = card;
  else
    m_aReserve.push_back(card);
  Layout(3);
  return 1;
}

void C_Regulate_UI::EndDrag() {
  if (!m_Drag.flag) return;
  // The source record outlives the drag: the marker stays off the row the last
  // dropped card came from.
  m_Drag = DragRecord{};
  RegulatePlay(m_sndDrop);
  // Returns the picture to the place the lists give it, whether or not the drop changed them.
  Layout(3);
}

void C_Regulate_UI::MoveSelectedToDeck() {
  const int s = m_nSelReserve;
  if (s < 0 || s >= kReserveView) return;
  // Taken before the append, which may run Layout and with it change the offset.
  const int pos = m_nOffset + s;
  // The reserve slot is emptied only after the deck has accepted the card, so a full deck loses
  // nothing.
  if (pos < static_cast<int>(m_aReserve.size()) && m_aReserve[static_cast<std::size_t>(pos)] >= 0 &&
      AppendToDeck(m_aReserve[static_cast<std::size_t>(pos)]))
    m_aReserve[static_cast<std::size_t>(pos)] = -1;
  m_nSelReserve = -1;
  m_btnUp.Show(FALSE);
  Layout(3);
}

void C_Regulate_UI::MoveSelectedToReserve() {
  const int s = m_nSelDeck;
  if (s < 0 || s >= kDeckSlots) return;
  if (s < static_cast<int>(m_aDeck.size()) && m_aDeck[static_cast<std::size_t>(s)] >= 0 &&
      AppendToReserve(m_aDeck[static_cast<std::size_t>(s)]))
    m_aDeck[static_cast<std::size_t>(s)] = -1;
  m_nSelDeck = -1;
  m_btnDown.Show(FALSE);
  Layout(3);
}

void C_Regulate_UI::ScrollReserveLeft() {
  if (!m_bScrollMode || m_nOffset < 2) return;
  // Two entries are one column, so scrolling by two keeps each card in its row.
  m_nOffset -= 2;
  // The selection is a screen slot, which would point at a different card after scrolling.
  m_nSelReserve = -1;
  m_btnUp.Show(FALSE);
  Layout(2);
}

void C_Regulate_UI::ScrollReserveRight() {
  if (!m_bScrollMode || static_cast<int>(m_aReserve.size()) - m_nOffset - kReserveView <= 0) return;
  m_nOffset += 2;
  m_nSelReserve = -1;
  m_btnUp.Show(FALSE);
  Layout(2);
}

void C_Regulate_UI::CompactReserve() {
  const int size = static_cast<int>(m_aReserve.size());
  if (size <= kReserveView) {
    if (m_bScrollMode) m_nOffset = 0;
    m_bScrollMode = 0;
  } else {
    if (!m_bScrollMode) RegulatePlay(m_sndNotice);
    m_bScrollMode = 1;
    // Drops at most one hole at the end per call; holes further in stay, so the cards keep their
    // slots.
    if (m_aReserve.back() == -1) {
      m_aReserve.pop_back();
      // With an odd size the removed entry stood alone in its column: going from 19 to 18 takes a
      // column away, so a scrolled view moves back by one.
      if (m_nOffset != 0 && size % 2 == 1) m_nOffset = std::max(m_nOffset - 2, 0);
    }
  }
  UpdateScrollThumb();
}

void C_Regulate_UI::UpdateScrollThumb() {
  const int n = static_cast<int>(m_aReserve.size());
  const int width = m_tgaBarMid.GetFrameWidth();
  const int start = m_tgaBarLeft.GetRect()->right;
  if (n <= kReserveView) {
    m_nThumbWidth = width;
    m_nThumbX = start;
  } else {
    // The number of scroll positions: 3 entries more than the view give (3 + 1) / 2 + 1 = 3. A
    // track of 200 then has a thumb of 66, drawn at start, start + 66 and, in the last position,
    // flush with the right head, which absorbs the rounding.
    const int positions = (n - kReserveView + 1) / 2 + 1;
    m_nThumbWidth = width / positions;
    m_nThumbX = m_nOffset / 2 + 1 == positions ? m_tgaBarRight.GetX() - m_nThumbWidth
                                               : start + (m_nOffset / 2) * m_nThumbWidth;
  }
  m_tgaBarMid.MoveTo(m_nThumbX, m_tgaBarMid.GetY(), FALSE);
}

void C_Regulate_UI::ClearSelections() {
  m_nSelDeck = m_nSelReserve = -1;
  m_btnUp.Show(FALSE);
  m_btnDown.Show(FALSE);
}

void C_Regulate_UI::OpenSortBar() {
  m_bSortBar = 1;
  // Sorting changes which card lies in a slot, so selections are dropped beforehand.
  ClearSelections();
  RegulatePlay(m_sndNotice);
  RefreshAll();
}

void C_Regulate_UI::SortAll(int key) {
  // The strip is left out and keeps its order.
  SortList(m_aDeck, key);
  SortList(m_aReserve, key);
  m_bSortBar = 0;
  RefreshAll();
}

void C_Regulate_UI::SortList(std::vector<int>& list, int key) {
  if (list.empty() || !m_pPlayer) return;
  const auto keyOf = [&](int card) -> unsigned {
    if (card < 0 || card >= static_cast<int>(m_pPlayer->m_aCard.size())) return 0;
    const CCardCalcData& c = m_pPlayer->m_aCard[static_cast<std::size_t>(card)];
    switch (key) {
      case KEY_EXP:
        return c.GetExp();
      case KEY_ATTACK:
        return static_cast<WORD>(c.GetAttack());
      case KEY_DEFENCE:
        return static_cast<WORD>(c.GetDefence());
      default:
        return static_cast<BYTE>(c.GetKind());
    }
  };
  // Sorts from high to low by exchange. A hole has key 0 and is not swapped forward, so cards with
  // a larger key pass it: with keys 30 and 40, the list -1, 5, 6 ends as 6, 5, -1.
  for (std::size_t p = 0; p < list.size(); ++p)
    for (std::size_t q = p + 1; q < list.size(); ++q)
      if (list[q] != -1 && keyOf(list[p]) < keyOf(list[q])) std::swap(list[p], list[q]);
}
