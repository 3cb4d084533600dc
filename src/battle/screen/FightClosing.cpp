// The battle screen's opening and closing: the top and bottom bars that slide in
// before the first turn and out after the last, and the end of the battle with its
// end code, the result animation and the closing line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "battle/screen/FightDialog2.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "platform/Rand.h"

// Milliseconds left over from the last bar step, carried from frame to frame by StepBars so that
// the slide's speed does not depend on the frame length. Both slides share it, and it is zeroed
// when a slide completes.
int g_nBarStepRemainder = 0;

namespace {

constexpr COLORREF kBarKey = 160;
// The 90 pixels here are also the top bar's whole travel in StepBars.
constexpr int kTopBarStart = -90;
constexpr int kBottomBarStart = 600;
constexpr int kBottomBarShift = 485;  // the bottom bar's widgets move up by this
constexpr int kClosedBottomY = 486;
constexpr int kClosingBottomBase = 484;

// What each end code shows: the result animation, the closing line of a card
// fighter (a text number) and the group of a monster's lines (-1: the text too).
struct Ending {
  int code;
  const char* animation;
  // Tried only when the first animation fails to load.
  const char* fallback;
  UINT text;
  int lines;
  // True plays the animation as soon as it is loaded; otherwise LoadEnding leaves it stopped.
  bool startNow;
};
constexpr Ending kEndings[] = {
    {1, "Data\\trw\\fight\\result\\xds03.flk", "Data\\trw\\fight\\result\\xds03.tgl", 755, 10, false},
    {2, "Data\\trw\\fight\\result\\XDS09.FLC", "Data\\trw\\fight\\result\\XDS09.tgl", 749, 0, false},
    {3, "Data\\trw\\fight\\result\\XDS07.FLC", "Data\\trw\\fight\\result\\XDS07.tgl", 754, 5, false},
    {4, "Data\\trw\\fight\\result\\T_OK_C.FLC", "Data\\trw\\fight\\result\\T_OK_C.tgl", 756, 5, true},
    {11, "Data\\trw\\fight\\result\\XDS09.FLC", "Data\\trw\\fight\\result\\XDS09.tgl", 750, -1, false},
    {12, "Data\\trw\\fight\\result\\XDS09.FLC", "Data\\trw\\fight\\result\\XDS09.tgl", 751, -1, false},
    {13, "Data\\trw\\fight\\result\\XDS09.FLC", "Data\\trw\\fight\\result\\XDS09.tgl", 753, -1, false},
};
constexpr int kPurchaseEnd = 13;
constexpr UINT kPurchaseText = 752;
constexpr int kLinesPerEndGroup = 5;

// Gives null for a code without an entry; LoadEnding then leaves the result player and the talk
// text as they were.
const Ending* FindFightEnding(int code) {
  for (const Ending& e : kEndings)
    if (e.code == code) return &e;
  return nullptr;
}

// These ends skip the closing slide of the bars: BeginBattleEnd goes straight to the closing line
// or the result screen.
bool IsBattleModeEnd(int code) { return code >= 11 && code <= 13; }

// Draws at the widget's own screen position, which fits the top bar without conversion because
// that bar's resting place is the screen's top left corner.
void DrawShownOnBar(C_BaseWnd& w, LPDIRECTDRAWSURFACE7 surface) {
  if (w.IsVisible()) w.DrawTo(surface, w.GetX(), w.GetY());
}

void DrawShownBitmapOnBar(C_DXBitmap& bmp, LPDIRECTDRAWSURFACE7 surface) {
  if (bmp.IsVisible()) bmp.DrawToSurface(surface);
}

}  // namespace

// ---------------------------------------------------------------------------
// The bars

void CDXFightDialog2::PrepareBars() {
  // The bars are pictures of the command bar and its widgets, painted once here, so a slide only
  // has to move two bitmaps. A widget that changes later does not show on them until the next
  // call.
  m_nBarOffset = 0;
  const int width = g_rcScreen.right - g_rcScreen.left;
  const int heights[2] = {kTopBarHeight, kBottomBarHeight};
  for (int i = 0; i < 2; ++i) {
    C_DXBitmap& bar = m_abmpBar[i];
    // The surfaces are kept from one call to the next; only a bar that does not exist yet is
    // created.
    if (bar.m_bCreated) continue;
    if (!bar.CreateEmpty(width, heights[i], 0, 0, kBarKey)) continue;
    bar.SetColorKey(0, 0, TRUE);
    bar.SetArea(&g_rcScreen);
  }
  DrawBarWidgets(m_abmpBar[0].GetSurface(), m_abmpBar[1].GetSurface());
  // The state decides the starting place, so it must be set before the call when opening:
  // ResetBattle sets STATE_OPENING first and the bars wait off their places. BeginBattleEnd calls
  // this before it switches to STATE_BARS_OUT, so the bars start in place.
  if (m_nState == STATE_OPENING || m_nState == STATE_BARS_IN) {
    m_abmpBar[0].MoveTo(0, kTopBarStart, TRUE);
    m_abmpBar[1].MoveTo(0, kBottomBarStart, TRUE);
  } else {
    m_abmpBar[0].MoveTo(0, 0, TRUE);
    m_abmpBar[1].MoveTo(0, kClosedBottomY, TRUE);
  }
}

void CDXFightDialog2::DrawBarWidgets(LPDIRECTDRAWSURFACE7 top, LPDIRECTDRAWSURFACE7 bottom) {
  if (!m_bmpCommandBar.m_bCreated) return;
  const int w = m_bmpCommandBar.m_nWidth, h = m_bmpCommandBar.m_nHeight;
  if (top) {
    // One picture holds both bars: its first rows are the top bar and its last rows the bottom
    // bar. The minimum keeps the source inside a picture that is lower than the bar.
    const RECT rows{0, 0, w, std::min(kTopBarHeight, h)};
    m_bmpCommandBar.SetSrcRect(&rows, FALSE, TRUE);
    m_bmpCommandBar.DrawTo(top, 0, 0);
    for (CFightNpc& npc : m_anpcTwo) {
      if (!npc.m_bCreated) continue;
      DrawShownOnBar(npc.m_txtName, top);
      for (C_DXBitmap* bar : {&npc.m_bmpHPBar, &npc.m_bmpSPBar, &npc.m_bmpMVBar, &npc.m_bmpHPSlash, &npc.m_bmpSPSlash,
                              &npc.m_bmpPortrait})
        DrawShownBitmapOnBar(*bar, top);
      for (CBitmapNumber* n : {&npc.m_numHP, &npc.m_numHPMax, &npc.m_numSP, &npc.m_numSPMax})
        if (n->IsVisible()) n->DrawToSurface(top);
      // Only the fighter on the right has its money shown on the bar.
      if (npc.m_bRight && npc.m_numMoney.IsVisible()) npc.m_numMoney.DrawToSurface(top);
    }
    for (C_DXBitmap& digit : m_abmpCountdown) DrawShownBitmapOnBar(digit, top);
    DrawShownBitmapOnBar(m_bmpNoLimit, top);
    for (C_DXFlic& lamp : m_aflcLamp)
      if (lamp.IsVisible()) lamp.DrawToSurface(top);
  }
  if (bottom && h >= kBottomBarHeight) {
    const RECT rows{0, h - kBottomBarHeight, w, h};
    m_bmpCommandBar.SetSrcRect(&rows, FALSE, TRUE);
    m_bmpCommandBar.DrawTo(bottom, 0, 0);
    CFightNpc& self = m_anpcTwo[NPC_INDEX_SELF];
    if (self.m_bCreated) {
      // Bottom widgets keep screen coordinates, so the shift turns them into rows of the bar's
      // surface: a widget at y = 500 lands on row 15.
      for (CBitmapNumber* n : {&self.m_numAttack, &self.m_numDefence})
        if (n->IsVisible()) n->DrawTo(bottom, n->GetX(), n->GetY() - kBottomBarShift);
      for (int i = 0; i < CFightNpc::kAttachSlots; ++i) {
        CCardBitmap& card = self.m_aAttachCard[i];
        if (self.m_aAttach[i].m_bActive) card.DrawTo(bottom, card.GetX(), card.GetY() - kBottomBarShift);
      }
      if (self.m_bHasCards) {
        for (int i = 0; i < CFightCardList::kSlots; ++i) {
          CCardBitmap& card = self.m_Hand.Card(i);
          card.DrawTo(bottom, card.GetX(), card.GetY() - kBottomBarShift);
        }
      }
    }
  }
  // The source area is shared with the normal drawing of the command bar, so it is set back to the
  // whole picture; otherwise Draw would show only the last strip used here.
  const RECT whole{0, 0, w, h};
  m_bmpCommandBar.SetSrcRect(&whole, FALSE, TRUE);
}

void CDXFightDialog2::StepBars(int elapsedMs) {
  // The slide stands still while another dialog is on top, and the time spent there is not added
  // up.
  if (g_DialogList.GetTop() != this) return;
  g_nBarStepRemainder += std::max(elapsedMs, 0);
  if (g_nBarStepRemainder < kBarStepMs) return;
  // Only whole steps move the bars. A frame of two and a half steps moves them two steps and
  // carries the half over to the next frame.
  const int steps = g_nBarStepRemainder / kBarStepMs;
  g_nBarStepRemainder %= kBarStepMs;
  m_nBarOffset = std::min(m_nBarOffset + kBarStepPixels * steps, kBarTravel);
  if (m_nBarOffset < kBarTravel) {
    // Scales the offset to the top bar's shorter range so that both bars finish together. Halfway
    // through the travel the shift is 45, which puts the top bar at -45 in either direction.
    const int topShift = m_nBarOffset * -kTopBarStart / kBarTravel;
    if (m_nState == STATE_BARS_IN) {
      m_abmpBar[0].MoveTo(0, topShift + kTopBarStart, TRUE);
      m_abmpBar[1].MoveTo(0, kBottomBarStart - m_nBarOffset, TRUE);
    } else {
      m_abmpBar[0].MoveTo(0, -topShift, TRUE);
      m_abmpBar[1].MoveTo(0, kClosingBottomBase + m_nBarOffset, TRUE);
    }
    return;
  }
  // Full travel is reached: the next slide must not inherit time from this one.
  g_nBarStepRemainder = 0;
  if (m_nState == STATE_BARS_IN) {
    Invalidate();
    SetState(STATE_BATTLE, 0, 0);
    SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_EndWait, 0, 0}.Write());
  } else if (m_anpcTwo[0].IsVisible() && m_anpcTwo[1].IsVisible() && !m_txtTalk.GetText().empty()) {
    // The closing line needs both fighters on screen and a text to say; without either the result
    // screen follows at once.
    SetState(STATE_CLOSING_TALK, 0, 0);
  } else {
    ShowResultScreen();
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// The end

void CDXFightDialog2::BeginBattleEnd() {
  for (CFightNpc& npc : m_anpcTwo) {
    npc.SetAttachFlag(CFightNpc::EFFECT_STOP, 0, 0);
    npc.SetAttachFlag(33, 0, 0);
  }
  const int result = m_AttackEnd.m_byResult;
  // The result is stated from the view of m_nFighter, so it is mirrored when that is not the own
  // side. From here on the end code is always the own side's.
  m_nEndCode = m_AttackEnd.m_nFighter == m_nSelfId ? result : MirrorFightResult(result);
  // Makes the display read 00 at a time-up, whatever the one-second timer had counted down to.
  if (m_nEndCode == FIGHT_RESULT_TIME_UP) {
    m_nCountdown = 0;
    ShowCountdown();
  }
  // Must come before the placing below, which needs the size of the loaded animation, and before
  // the talk tests, which need its closing line.
  LoadEnding();
  const int w = m_ResultPlayer.m_nWidth, h = m_ResultPlayer.m_nHeight;
  // The height of the animation's centre, not its top: a picture 100 pixels high starts at 150, or
  // at 135 after an escape.
  const int y = m_nEndCode == FIGHT_RESULT_ESCAPED ? 185 : 200;
  m_ResultPlayer.MoveTo((g_rcScreen.right - g_rcScreen.left - w) / 2, y - h / 2, TRUE);
  // Stops the one-second timer for good in this battle; ResetBattle resumes it for the next one.
  m_Timer.Pause();
  if (IsBattleModeEnd(m_nEndCode)) {
    if (m_anpcTwo[0].IsVisible() && m_anpcTwo[1].IsVisible() && !m_txtTalk.GetText().empty())
      SetState(STATE_CLOSING_TALK, 0, 0);
    else
      ShowResultScreen();
    Invalidate();
  } else {
    PrepareBars();
    SetState(STATE_BARS_OUT, 0, 0);
  }
}

void CDXFightDialog2::LoadEnding() {
  CFightNpc& other = m_anpcTwo[NPC_INDEX_OTHER];
  if (m_nEndCode == kPurchaseEnd) {
    // Hiding the opponent also makes BeginBattleEnd's test for two visible fighters fail, so this
    // end leads to the result screen without a closing line.
    other.Show(FALSE);
    SetState(STATE_BARS_IN, 0, 0);
    std::string card;
    const auto& npcs = g_ZR5Data.m_apNpcInfor;
    const auto& cards = g_ZR5Data.m_apCardInfor;
    const std::size_t type = static_cast<std::size_t>(other.m_nID);
    // The fighter's type and its card index are both checked against their tables; if either does
    // not fit, the message is shown with an empty card name.
    if (other.m_nID >= 0 && type < npcs.size() && npcs[type]) {
      const int index = npcs[type]->m_nCardIndex;
      if (index >= 0 && static_cast<std::size_t>(index) < cards.size() && cards[static_cast<std::size_t>(index)])
        card = cards[static_cast<std::size_t>(index)]->m_astrName[0];
    }
    ShowMessage(FormatResText(LoadResString(kPurchaseText), {card}), 0);
  }
  const Ending* ending = FindFightEnding(m_nEndCode);
  if (!ending) return;
  if (!m_ResultPlayer.Load(ending->animation, FALSE)) m_ResultPlayer.Load(ending->fallback, FALSE);
  m_ResultPlayer.SetFlags(IMAGELIST_REPORT);
  m_ResultPlayer.Stop();
  if (ending->startNow) m_ResultPlayer.Play();

  std::string line;
  const std::size_t type = static_cast<std::size_t>(other.m_nID);
  const auto& npcs = g_ZR5Data.m_apNpcInfor;
  if (other.m_bHasCards || ending->lines < 0) {
    line = LoadResString(ending->text);
  } else if (other.m_nID >= 0 && type < npcs.size() && npcs[type]) {
    const CNpcInfor& rec = *npcs[type];
    line = rec.m_astrLine[ending->lines + plat::rand() % kLinesPerEndGroup];
    if (line.empty()) line = rec.m_astrLine[ending->lines];
  }
  // Set even when no line was found: the empty text replaces the last one spoken and tells the
  // callers to skip the closing talk.
  m_txtTalk.SetText(line.c_str());
}
