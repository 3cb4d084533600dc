/*
 * Runs a fighter's hand through one play after another. Init binds the owner and sets the row's
 * base; SetSelected marks cards and PlayCards hands them their formation points. Update then
 * drives the flight, whose end calls Refill for the next hand, and SlideStep brings the new cards
 * in before asking the owner to auto-select. m_bFlying and m_nSlideIndex tell which phase is
 * running, and the mouse handlers consult them. Clicks and the end of the magic animation are only
 * passed on; the owner decides what they lead to.
 */
#include "battle/widgets/FightCardList.h"

#include <algorithm>
#include <cstdio>

#include "services/BackgroundLoader.h"
#include "battle/widgets/FightNpc.h"
#include "data/GameDoc.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"

namespace {

constexpr POINT kBase{73, 505};
constexpr POINT kFinalBase{16, 499};
constexpr int kSlotStep = 81;
// A new card starts this far left and slides in 3 pixels every 3 ms.
constexpr int kSlideStartX = -64;
constexpr int kSlidePixels = 3;
constexpr int kFightCardListSlideStepMs = 3;
constexpr int kMagicFrameMs = 60;
constexpr int kFightCardListTipBlendLevel = 10;

constexpr const char* kDealSound = "sound\\fight\\zhandou01.wav";
constexpr const char* kHoverSound = "Sound\\gydsykp1.wav";
constexpr const char* kFramePicture = "Data\\trw\\fight\\dang.bmp";
constexpr POINT kFightCardListFrameAt{70, 490};
constexpr const char* kFightCardListTipPicture = "Data\\trw\\fight\\tip\\ditu.bmp";
constexpr const char* kFightCardListMagicFormat = "Data\\trw\\Fight\\chupai\\mofa\\m_eff0%d.flk";

// Where each magic picture (1 to 5) plays.
constexpr POINT kMagicAt[CFightCardList::kMagicKinds] = {{226, 55}, {283, 94}, {175, 17}, {135, 17}, {52, 48}};

// The formations by number of played cards: set A for kinds 0 and 1 (and none),
// set B for kinds 2 and 3. The selected slots take the points from the left.
constexpr POINT kFormationA[5][5] = {
    {{370, 206}},
    {{308, 210}, {416, 210}},
    {{305, 311}, {371, 176}, {435, 311}},
    {{293, 237}, {371, 176}, {371, 297}, {448, 237}},
    {{292, 298}, {292, 171}, {370, 237}, {448, 298}, {448, 171}},
};
// Row n - 1 serves n cards. The points left at zero are not used, because PlayCards hands out at
// most n of them.
constexpr POINT kFormationB[5][5] = {
    {{357, 156}},
    {{327, 168}, {407, 168}},
    {{295, 269}, {359, 180}, {423, 269}},
    {{239, 233}, {319, 233}, {399, 233}, {479, 233}},
    {{232, 186}, {368, 88}, {291, 348}, {447, 348}, {506, 185}},
};

// The tip's lines: offsets from the hovered slot's left and the fixed rows, sizes.
struct TipPlace {
  int dx, y, width, height;
};
constexpr TipPlace kTip[CFightCardList::kTipLines] = {{7, 403, 57, 13},  {60, 403, 106, 13}, {120, 403, 69, 13},
                                                      {7, 417, 48, 13},  {55, 417, 72, 13},  {127, 417, 72, 13},
                                                      {7, 431, 180, 13}, {7, 445, 180, 24}};
constexpr POINT kTipBack{-3, 399};
constexpr int kCollectLineIncomplete = 409;
constexpr int kCollectLineComplete = 424;
constexpr COLORREF kTipColour = RGB(255, 255, 255);
constexpr COLORREF kTipMarked = 57087;  // red 255, green 222

constexpr int kEffectRefillAll = CFightNpc::EFFECT_REFILL_ALL;
constexpr int kRefillCardEffect = 21;

// The report packs two numbers into its low and high words. Equal numbers, such as 12 and 12, mark
// the end; 5 and 12 do not.
bool IsEndReport(LPARAM l) { return LOWORD(static_cast<DWORD>(l)) == HIWORD(static_cast<DWORD>(l)); }

}  // namespace

CFightCardList::CFightCardList() = default;
CFightCardList::~CFightCardList() = default;

void CFightCardList::Init(CFightNpc* owner) {
  m_pOwner = owner;
  if (!owner) return;
  const POINT base = owner->m_bFinalBattle ? kFinalBase : kBase;
  m_nBaseX = base.x;
  m_nBaseY = base.y;
  m_bFlying = 0;
  m_nFlyTime = 0;
  m_nSlideIndex = -1;
  m_nSlideTime = 0;
  m_nPlayKind = -1;
  std::fill(std::begin(m_abSelected), std::end(m_abSelected), 0);
  if (g_DXSound.IsReady()) {
    m_sndDeal.Init(0, &g_DXSound, nullptr);
    m_sndDeal.SetVolumePtr(&g_docGame.m_nSoundVolume);
  }
  // Only the right side gets the hover sound, the frame and the tip. Draw and FillTip therefore
  // test m_aTipLine[0].m_bCreated before they touch the tip.
  if (owner->m_bRight) {
    if (g_DXSound.IsReady()) {
      m_sndHover.Init(0, &g_DXSound, nullptr);
      m_sndHover.SetVolumePtr(&g_docGame.m_nSoundVolume);
      m_sndHover.LoadSound(kHoverSound, 0);
    }
    m_bmpFrame.Create(kFramePicture, kFightCardListFrameAt.x, kFightCardListFrameAt.y, FALSE);
    m_bmpFrame.Show(!owner->m_bFinalBattle);
    for (int i = 0; i < kTipLines; ++i) {
      C_DXStaticText& line = m_aTipLine[i];
      line.Create("", kTip[i].width, kTip[i].height, 0, 0, 0, nullptr);
      line.SetTextColor(kTipColour);
      line.SetFont("Arial", 400, 12, 0);
      line.SetSegmentColor(kTipMarked, -1, 0, 1);
    }
    m_bmpTipBack.Create(kFightCardListTipPicture, 0, 0, FALSE);
    m_bmpTipBack.SetColorKey(0, 0, TRUE);
    m_nHover = -1;
  }
  m_flcMagic.SetID(kMagicID);
  // Its reports arrive in this window's WindowProc, which passes the end on to the owner.
  m_flcMagic.SetNotifyWnd(this);
  m_flcMagic.SetPlayFlags(IMAGELIST_REPORT);
  m_flcMagic.Stop();
  if (owner->m_bHasCards) {
    for (int i = 0; i < kMagicKinds; ++i) {
      // A repeated Init keeps the pictures that are already loaded.
      if (m_aMagicData[i].IsLoaded()) continue;
      char name[80];
      // File numbers start at 1 and the array at 0; PlayCards takes the 1 off again.
      std::snprintf(name, sizeof name, kFightCardListMagicFormat, i + 1);
      m_aMagicData[i].Load(name, g_EnvironmentData.m_b565);
    }
  }
  for (CCardBitmap& card : m_aCard) card.EnableTip(FALSE);
}

void CFightCardList::SetCard(int slot, CCardCalcData* card) {
  if (slot < 0 || slot >= kSlots) return;
  m_aCard[slot].SetCard(card, 0);
}

RECT CFightCardList::SlotRect(int slot, BOOL bRaised) const {
  // With the base at 73, 505, slot 2 starts at x 73 + 162 = 235. Raised, its top is 475 instead of
  // 505, and the bottom moves up with it because the height stays 80.
  const int x = m_nBaseX + kSlotStep * slot;
  const int top = bRaised ? m_nBaseY - kRaise : m_nBaseY;
  return RECT{x, top, x + kSlotWidth, top + kSlotHeight};
}

// Places every card at its lowered position whatever its selection mark says, so Refill clears the
// marks before calling this.
void CFightCardList::Layout() {
  for (int i = 0; i < kSlots; ++i) {
    m_arcSlot[i] = SlotRect(i, FALSE);
    m_aCard[i].MoveTo(m_arcSlot[i].left, m_arcSlot[i].top, TRUE);
  }
}

void CFightCardList::SetSelected(int slot, BOOL bOn) {
  if (slot < 0 || slot >= kSlots) return;
  m_abSelected[slot] = bOn ? 1 : 0;
  // The hit rectangle rises with the picture, so SlotAt finds the card where it is seen.
  m_arcSlot[slot] = SlotRect(slot, bOn);
  if (bOn) {
    // The card selected last decides the kind, with kind 4 counted as 0. Deselecting a card leaves
    // the kind unchanged.
    const int kind = m_aCard[slot].GetKind();
    m_nPlayKind = kind == 4 ? 0 : kind;
  }
  m_aCard[slot].MoveTo(m_arcSlot[slot].left, m_arcSlot[slot].top, TRUE);
}

BOOL CFightCardList::IsMagicPlaying() {
  return m_flcMagic.m_bCreated && m_flcMagic.GetPlayState() == IMAGELIST_PLAYING;
}

void CFightCardList::PlayCards(int kind, int magic, BOOL bFly) {
  m_bFlying = bFly ? 1 : 0;
  m_nFlyTime = 0;
  m_nHover = -1;
  // Replaces the kind SetSelected took from the cards; the choice of formation below depends on
  // it.
  m_nPlayKind = kind;
  if (g_DXSound.IsReady()) {
    if (!m_sndDeal.IsReady()) m_sndDeal.LoadSound(kDealSound, 0);
    m_sndDeal.Play(FALSE, FALSE);
  }
  if (kind >= 0 && kind <= 3) {
    const int m = magic >= 1 && magic <= kMagicKinds ? magic : 1;
    CFlicData& store = m_aMagicData[m - 1];
    if (store.IsLoaded()) {
      m_flcMagic.AttachData(&store, FALSE);
      m_flcMagic.SetPlayFlags(IMAGELIST_REPORT);
      m_flcMagic.MoveTo(kMagicAt[m - 1].x, kMagicAt[m - 1].y, FALSE);
      m_flcMagic.Stop();
      // This start serves a play without flight. With one, Update leaves the animation alone until
      // the cards have landed, and FlightStep starts it afresh.
      m_flcMagic.Play();
    } else {
      m_flcMagic.Stop();
    }
  }
  if (!m_pOwner) return;
  // Only the leftmost selected card is examined, because the loop breaks after it. Refill lowers
  // the flag set here by one each time it uses it.
  for (int i = 0; i < kSlots; ++i) {
    if (!m_abSelected[i]) continue;
    const CCardData* card = m_pOwner->GetHandCard(i);
    if (card && card->GetEffectIndex() == kRefillCardEffect &&
        static_cast<std::size_t>(kEffectRefillAll) < m_pOwner->m_aEffectFlag.size())
      m_pOwner->m_aEffectFlag[kEffectRefillAll].m_nFlag = 2;
    break;
  }

  g_BackgroundLoader.Wake();
  // There is no formation for no card: nothing flies then.
  const int n = m_pOwner->m_nSelectedCount;
  if (n >= 1 && n <= kSlots) {
    // Two cards of kind 2 in slots 1 and 4 get (327, 168) and (407, 168): the points go out from
    // left to right, whatever the order of selection.
    const POINT (&row)[5] = (m_nPlayKind == 2 || m_nPlayKind == 3) ? kFormationB[n - 1] : kFormationA[n - 1];
    int next = 0;
    for (int i = 0; i < kSlots && next < n; ++i)
      if (m_abSelected[i]) m_aptTarget[i] = row[next++];
  }
  m_bmpTipBack.Invalidate();
  // Without a flight Refill is not reached, so the next hand is taken here; the pictures and
  // selection marks stay as they are. With a flight, Refill takes it after the landing, so neither
  // path takes two hands.
  if (!m_bFlying) m_pOwner->TakeNextHand();
}

void CFightCardList::Update(int* pElapsedMs) {
  const int dt = pElapsedMs ? std::max(*pElapsedMs, 0) : 0;
  if (m_bFlying) {
    FlightStep(dt);
  } else if (m_nPlayKind >= 0 && m_nPlayKind <= 3 && IsMagicPlaying()) {
    m_flcMagic.Update(pElapsedMs);
  }
  // Runs after the flight step, so cards put in place by a Refill in this same call start to slide
  // at once.
  SlideStep(dt);
}

// The played cards decelerate into their formation points, arriving 30 pixels
// above them at 500 ms, hold there until 700 ms, and make way for the magic and
// the new hand.
void CFightCardList::FlightStep(int dt) {
  m_nFlyTime += dt;
  if (m_nFlyTime <= kFlightEndMs) {
    // Capping t at 500 keeps f at 1 from then until 700 ms, which holds the cards in formation.
    const double t = std::min(m_nFlyTime, kFlightMs);
    // With s = t / 500 this is 2s - s * s: 0.75 at 250 ms and 1 at 500 ms, fast at first and
    // slowing to a stop.
    const double f = 2.0 * t / kFlightMs - t * t / (static_cast<double>(kFlightMs) * kFlightMs);
    for (int i = 0; i < kSlots; ++i) {
      if (!m_abSelected[i]) continue;
      const int startX = m_nBaseX + kSlotStep * i;
      const int x = startX - static_cast<int>((startX - m_aptTarget[i].x) * f);
      // For a single card aimed at y 206 from base 505, halfway in time gives 475 - 224 = 251, and
      // the end gives 475 - 299 = 176.
      const int y = (m_nBaseY - kRaise) - static_cast<int>((m_nBaseY - m_aptTarget[i].y) * f);
      m_aptFly[i] = POINT{x, y};
      m_aCard[i].MoveTo(x, y, TRUE);
    }
    return;
  }
  m_bFlying = 0;
  m_nFlyTime = 0;
  if (m_nPlayKind >= 0 && m_nPlayKind <= 3) {
    g_BackgroundLoader.WaitForWindow(&m_flcMagic);
    m_flcMagic.SetFrameDelay(kMagicFrameMs);
    m_flcMagic.Stop();
    m_flcMagic.Play();
  }
  AddDirtyRect(nullptr);
  Refill();
}

void CFightCardList::Refill() {
  if (!m_pOwner) return;
  CFightNpc& owner = *m_pOwner;
  // Reset together with the marks, which SetSelected clears below, so that the owner's count and
  // m_abSelected agree.
  owner.m_nSelectedCount = 0;
  int count = std::clamp(owner.m_nPlayedCount, 0, kSlots);
  if (owner.GetAttachFlag(kEffectRefillAll) > 0) {
    --owner.m_aEffectFlag[kEffectRefillAll].m_nFlag;
    // A full refill slides in all five cards, however many were played.
    count = kSlots;
  }
  owner.TakeNextHand();
  for (int i = 0; i < kSlots; ++i) {
    CCardData* card = owner.GetHandCard(i);
    // An empty slot needs a picture too, so the pool must hold at least one entry.
    m_aCard[i].SetCard(card ? card : &owner.m_aPool[0], 0);
    SetSelected(i, FALSE);
  }
  Layout();
  // Must follow Layout, which would put these cards back home. At x -64 a card 64 wide is just off
  // the screen, while its hit rectangle already lies in the row.
  for (int i = 0; i < count; ++i) m_aCard[i].MoveTo(kSlideStartX, m_nBaseY, TRUE);
  // The rightmost new card slides first and the index counts down to slot 0. A count of 0 gives
  // -1, which means no slide.
  m_nSlideIndex = count - 1;
  m_nSlideTime = 0;
}

void CFightCardList::SlideStep(int dt) {
  if (m_nSlideIndex < 0) return;
  m_nSlideTime += dt;
  // Time left over is carried on: 16 ms makes five steps, or 15 pixels, and keeps 1 ms. The loop
  // may finish one card and start the next in the same call.
  while (m_nSlideTime >= kFightCardListSlideStepMs && m_nSlideIndex >= 0) {
    m_nSlideTime -= kFightCardListSlideStepMs;
    CCardBitmap& card = m_aCard[m_nSlideIndex];
    const int home = m_nBaseX + kSlotStep * m_nSlideIndex;
    // The cap stops a card exactly at its place: from -64 to 235 is 299 pixels, so the hundredth
    // step is cut short.
    const int x = std::min(card.GetX() + kSlidePixels, home);
    card.MoveTo(x, card.GetY(), TRUE);
    if (x < home) continue;
    if (--m_nSlideIndex < 0) {
      m_nSlideTime = 0;
      // Reached only when the last card is home, so the owner does not raise a card that is still
      // sliding.
      if (m_pOwner) m_pOwner->AutoSelectCard();
    }
  }
}

void CFightCardList::ProcessMouse() {
  C_BaseWnd::ProcessMouse();
  // Cards in flight have left the row and get no mouse handling; the others keep theirs.
  for (int i = 0; i < kSlots; ++i)
    if (!(m_bFlying && m_abSelected[i])) m_aCard[i].ProcessMouse();
}

int CFightCardList::Draw() {
  // Selected cards are drawn over the rest of the hand. The frame covers them while they stand in
  // the row, but lies beneath them once they fly.
  for (int i = 0; i < kSlots; ++i)
    if (!m_abSelected[i]) m_aCard[i].Draw();
  if (!m_bFlying) {
    for (int i = 0; i < kSlots; ++i)
      if (m_abSelected[i]) m_aCard[i].Draw();
    m_bmpFrame.Draw();
  } else {
    m_bmpFrame.Draw();
    for (int i = 0; i < kSlots; ++i)
      if (m_abSelected[i]) m_aCard[i].Draw();
  }
  if (m_nHover >= 0 && m_aTipLine[0].m_bCreated) {
    if (g_lpDD && g_lpDD->GetBackBuffer() && m_bmpTipBack.IsVisible())
      m_bmpTipBack.DrawAlpha(g_lpDD->GetBackDesc(), kFightCardListTipBlendLevel);
    for (C_DXStaticText& line : m_aTipLine) line.Draw();
  }
  return 0;
}

void CFightCardList::DrawMagic() {
  // The same conditions as in Update, so the animation is drawn only in the phase in which it also
  // advances.
  if (!m_bFlying && m_nPlayKind >= 0 && m_nPlayKind <= 3 && IsMagicPlaying()) m_flcMagic.Draw();
}

int CFightCardList::SlotAt(POINT pt) const {
  // Slots are 81 apart but 64 wide, so there are gaps: with the base at 73, x 136 is in slot 0,
  // 137 to 153 hit nothing, and 154 is in slot 1.
  for (int i = 0; i < kSlots; ++i)
    if (PtInRect(&m_arcSlot[i], pt)) return i;
  return -1;
}

void CFightCardList::OnLButtonDown(UINT*, POINT* pPoint) {
  // The card is not raised here: the owner gets the slot, and the picture moves only through
  // SetSelected.
  if (m_bFlying || IsMagicPlaying() || !pPoint || !m_pOwner) return;
  const int slot = SlotAt(*pPoint);
  if (slot >= 0) m_pOwner->OnCardChosen(slot);
}

void CFightCardList::OnMouseMove(UINT*, POINT* pPoint) {
  // While cards are moving the hit rectangles do not match the pictures, so the tip is taken away
  // instead of following the mouse.
  if (m_bFlying || IsSliding()) {
    if (m_nHover != -1) {
      m_nHover = -1;
      AddDirtyRect(nullptr);
    }
    return;
  }
  if (!pPoint) return;
  const int slot = SlotAt(*pPoint);
  // Staying on the same slot ends here, so the sound and the tip's texts are not started over with
  // every mouse move.
  if (slot == m_nHover) return;
  if (m_sndHover.IsReady()) {
    m_sndHover.Stop(FALSE);
    m_sndHover.Play(FALSE, FALSE);
  }
  // Marks the tip's old place before FillTip moves it; FillTip marks the new place itself.
  m_bmpTipBack.Invalidate();
  m_nHover = slot;
  FillTip(slot);
}

void CFightCardList::FillTip(int slot) {
  // For slot -1 the old texts stay in the lines, but Draw leaves them out because m_nHover is
  // negative.
  if (slot < 0 || slot >= kSlots || !m_pOwner || !m_aTipLine[0].m_bCreated) return;
  const CCardData* card = m_pOwner->GetHandCard(slot);
  std::string texts[kTipLines];
  // Without a card the texts stay empty, which blanks the lines left by the previous slot.
  if (card) card->GetTipTexts(texts);
  const int x = m_arcSlot[slot].left;
  for (int i = 0; i < kTipLines; ++i) {
    m_astrTip[i] = texts[i];
    m_aTipLine[i].SetText(texts[i].c_str());
    m_aTipLine[i].MoveTo(x + kTip[i].dx, kTip[i].y, TRUE);
    m_aTipLine[i].Show(i != 2);
  }
  if (card && card->GetKind() == 3) {
    for (int i = 2; i <= 6; ++i) m_aTipLine[i].Show(FALSE);
    const bool complete = card->GetLevel() != 0;
    m_aTipLine[0].Show(complete);
    m_aTipLine[1].Show(complete);
    m_aTipLine[7].MoveTo(x + kTip[7].dx, complete ? kCollectLineComplete : kCollectLineIncomplete, TRUE);
  }
  m_bmpTipBack.MoveTo(x + kTipBack.x, kTipBack.y, TRUE);
  m_bmpTipBack.Invalidate();
}

BOOL CFightCardList::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // Only the end report is consumed; reports of earlier frames go on to the base class. The low
  // word of the first parameter is the window id given to the owner.
  if (pMsg && *pMsg == MSG_IMAGELIST_EVENT && pL && IsEndReport(*pL)) {
    if (m_pOwner) m_pOwner->ReportAnimationEnd(static_cast<int>(LOWORD(static_cast<DWORD>(*pW))));
    return 1;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}
