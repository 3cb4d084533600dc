/*
 * Plays three rounds of watching arrow symbols and then typing them back, all shown as sprites.
 * Update drives each due frame: RunStep turns sprite positions into the next stage, MoveSprites
 * moves the sprites, and a raised m_bRoundEnd starts the ready animation or ends the game. Draw
 * carries state too, since DrawPresentation empties m_anQueue while it shows the symbols. Arrow
 * presses count once that queue is empty and the panel stands; the last one starts a countdown
 * whose end judges the round. Finished sprites then lead, through OnSpriteFinished, to the next
 * StartRound.
 */
#include "games/timed/GameSword.h"

#include <algorithm>
#include <string>

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "games/timed/GamePrev.h"
#include "games/timed/ThemedGameEnd.h"
#include "platform/Rand.h"

namespace {

constexpr const char* kSwordFolder = "Data\\event\\SGame\\game_sword\\";
constexpr int kSwordArrowKeys[4] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT};  // by symbol code
constexpr int kSwordReadySoundFrame = 15;
// The melon slides in from x 550 and stops at 128; the panel drops from y -350 and
// stops at 67; a falling panel breaks at 172.
constexpr int kSwordMelonX = 550, kSwordMelonY = 62, kSwordMelonSpeed = -50, kSwordMelonStop = 128;
constexpr int kSwordPanelX = 48, kSwordPanelStartY = -350, kSwordPanelStop = 67, kSwordPanelBreak = 172;
constexpr int kSwordPanelSpeed = 10, kSwordPanelAccel = 5, kSwordFallSpeed = 30, kSwordFallAccel = 10;
constexpr int kSwordLoseX = 221, kSwordLoseY = 80, kSwordLoseMs = 2000, kSwordSplitMs = 2000;
constexpr int kSwordSlotBase = 197;
constexpr int kSwordPresentTickMs = 10, kSwordPresentZooms = 15, kSwordZoomGrow = 8;
constexpr int kSwordSymbolX = 349, kSwordSymbolY = 260;
constexpr int kSwordSmallWinX = 610, kSwordWonRoundsX = 670, kSwordMarkersY = 60;

std::string SwordPath(const char* name) { return std::string(kSwordFolder) + name; }

struct_HSPRITE* SwordOnTop(struct_HSPRITE* s) {
  s->wLayer = SPRITE_LAYER_TOP;
  return s;
}

// Sets nDelay and returns the sprite so that calls can be nested. The sprite is written to at
// once, so it must not be null.
struct_HSPRITE* SwordChecked(struct_HSPRITE* s, int delay) {
  s->nDelay = delay;
  return s;
}

// Acceleration is cleared along with speed; a panel that kept its nAY would start moving again
// after its stop.
void SwordPark(struct_HSPRITE* s, int x, int y) {
  s->nX = ToFixed(x);
  s->nY = ToFixed(y);
  s->nVX = s->nVY = s->nAX = s->nAY = 0;
}

// The rewards by rounds won: result kind, badges, intelligence and sound.
struct SwordReward {
  int kind, badges, intelligence;
  const char* sound;
};
// Indexed by the number of won rounds, 0 to 3. Two won rounds give kind 4, 2 badges and 20
// intelligence; kind 3 needs all three.
constexpr SwordReward kSwordRewards[4] = {{4, 0, 0, "sound\\Y1yxsb.wav"},
                                          {4, 1, 10, "sound\\Y1yxsb.wav"},
                                          {4, 2, 20, "sound\\Y1yxsb.wav"},
                                          {3, 4, 40, "sound\\Y1yxsl.wav"}};

}  // namespace

CGame_Sword::CGame_Sword() { m_nLength = kPlayMs; }
CGame_Sword::~CGame_Sword() = default;

// The pictures have to be loaded before StartRound, which copies the clean panel and measures the
// won-rounds strip. The intro runs modally, so Create returns only after it has closed.
BOOL CGame_Sword::Create(int, C_BaseWnd*, int, int) {
  if (LoadBackground("Data\\event\\SGame\\g2\\XX4.bmp")) GetBackground()->MoveTo(0, 0, FALSE);
  const auto animation = [this](C_DXFlic& flic, const char* name, int flags) {
    flic.Create(0, this, 0, 0);
    flic.Load(SwordPath(name).c_str(), FALSE);
    flic.SetPlayFlags(flags);
  };
  animation(m_flicBack, "back.flk", IMAGELIST_LOOP);
  animation(m_flicWin, "win.flk", IMAGELIST_LOOP);
  animation(m_flicCut, "zhan.flk", 0);
  animation(m_flicSplit, "xi2.flk", 0);
  animation(m_flicLose, "lose.flk", IMAGELIST_LOOP);
  animation(m_flicReady, "ready.flk", 0);
  animation(m_flicFlash, "daoguang.flk", 0);
  animation(m_flicRightMark, "huan.flk", 0);
  const auto picture = [](C_DXBitmap& bmp, const char* name, int x, bool keyed) {
    bmp.Create(SwordPath(name).c_str(), x, 0, FALSE);
    if (keyed) bmp.SetColorKey(0, 0, TRUE);
  };
  picture(m_bmpSymbols, "enter.bmp", 0, true);
  picture(m_bmpWrongSymbols, "enter1.bmp", 0, true);
  picture(m_bmpEmptySlot, "enter2.bmp", 0, true);
  picture(m_bmpPanel, "xi.bmp", 10, true);
  picture(m_bmpBroken, "xi2.bmp", 10, true);
  picture(m_bmpPanelClean, "xi.bmp", 0, false);
  picture(m_bmpBack, "back.bmp", 0, false);
  picture(m_bmpSmallWin, "small win.bmp", 0, true);
  picture(m_bmpWonStrip, "1&2.bmp", 0, true);
  StartRound();

  CGamePrev intro;
  intro.Create(0, this, 0, 0);
  intro.SetPicture("data\\event\\sgame\\game_sword\\shuo ming.bmp");
  intro.SetReadyAnimation("data\\event\\sgame\\game_sword\\ready.flk");
  intro.DoModal();
  return 1;
}

int CGame_Sword::DoModal() {
  if (g_pInput) g_pInput->ShowMouse(FALSE);
  const int code = CSGameBase::DoModal();
  if (g_pInput) g_pInput->ShowMouse(TRUE);
  return code;
}

// Slots and symbols are painted straight into m_bmpPanel, so they stay until the clean picture is
// copied over them. m_bmpPanelClean is loaded without a colour key so that the copy leaves no gaps
// where old symbols would show.
void CGame_Sword::ResetPanel() {
  m_bmpPanelClean.DrawTo(m_bmpPanel.GetSurface(), 0, 0);
  m_bmpPanel.SetColorKey(0, 0, TRUE);
}

// Called by Create for round 1 and at the end of the ready animation for the later ones. m_nRound
// goes up before the symbols are drawn by lot, because their number comes from it: 2 * 3 + 2 = 8
// in round 3.
void CGame_Sword::StartRound() {
  m_nTimeAccum = 0;
  m_anExpected.clear();
  m_anQueue.clear();
  m_anEntered.clear();
  m_anResults.clear();
  m_bEntryDisplay = 1;
  m_bPanelInPlace = 0;
  ResetPanel();
  ++m_nRound;
  // Round 1 adds the background here; for later rounds Update has already put it in beside the
  // ready animation, and a second one is not wanted.
  if (!FindSprite(ID_BACK_ANIM)) SwordChecked(AddAnimSprite(ID_BACK_ANIM, &m_flicBack, kFieldX, kFieldY), 1);
  DrawWonRounds();
  SwordChecked(AddAnimSprite(ID_WIN, &m_flicWin, kSwordMelonX, kSwordMelonY), 1)->nVX = ToFixed(kSwordMelonSpeed);
  for (int n = 2 * m_nRound + 2; n > 0; --n) m_anExpected.push_back(static_cast<unsigned>(plat::rand() % 4));
  // Two copies, because they are used up at different times: DrawPresentation takes symbols off
  // m_anQueue, TakeArrowPresses off m_anExpected. The length is kept separately since both lists
  // shrink.
  m_anQueue = m_anExpected;
  m_nSequenceLength = static_cast<int>(m_anExpected.size());
}

void CGame_Sword::DrawWonRounds() {
  RemoveSprite(FindSprite(ID_SMALL_WIN));
  SwordOnTop(AddBitmapSprite(ID_SMALL_WIN, &m_bmpSmallWin, kSwordSmallWinX, kSwordMarkersY));
  // The clamp keeps the part inside the strip. For a strip 80 wide q is 20, and two won rounds
  // show x 40 to 60.
  const int q = m_bmpWonStrip.m_nWidth / 4, w = std::clamp(m_nWon, 0, 3);
  const RECT part{q * w, 0, q * (w + 1), m_bmpWonStrip.m_nHeight};
  m_bmpWonStrip.SetSrcRect(&part, FALSE, TRUE);
  RemoveSprite(FindSprite(ID_WON_ROUNDS));
  SwordOnTop(AddBitmapSprite(ID_WON_ROUNDS, &m_bmpWonStrip, kSwordWonRoundsX, kSwordMarkersY));
}

int CGame_Sword::SlotX(int i) const {
  // Four symbols start one slot further right than six, eight one further left.
  const int w2 = m_bmpEmptySlot.m_nWidth;
  // With slots 40 wide, entry 0 stands at 1 * 40 - 20 + 197 = 217 for four symbols, at 177 for six
  // and at 137 for eight; each further entry is 40 to the right.
  return (i + (8 - m_nSequenceLength) / 2 - 1) * w2 - w2 / 2 + kSwordSlotBase;
}

void CGame_Sword::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CSGameBase::Update(pElapsedMs);
  if (!IsFrameDue(pElapsedMs)) return;
  C_ImageList* ready = SpriteAnimation(FindSprite(ID_READY));
  if (ready && ready->m_bCreated && ready->GetFrameCount() > 0 && ready->GetPlayState() == IMAGELIST_PLAYING &&
      ready->GetCurrentFrame() == kSwordReadySoundFrame)
    PlayGameSound("sound\\YARG02.Wav", g_pGameSound1, 0);
  m_nTimeAccum += pElapsedMs ? *pElapsedMs : 0;
  RunStep();
  MoveSprites();
  // OnSpriteFinished only raises this flag; the sprites are cleared here, once RunStep and
  // MoveSprites have run for the frame. After the last round, two won rounds are enough for
  // RESULT_WON.
  if (m_bRoundEnd) {
    m_bRoundEnd = 0;
    if (m_nRound >= kRounds) {
      EndGame(m_nWon > 1 ? CEndGame::RESULT_WON : CEndGame::RESULT_LOST);
    } else {
      ClearSprites();
      SwordChecked(AddAnimSprite(ID_BACK_ANIM, &m_flicBack, kFieldX, kFieldY), 1);
      SwordChecked(SwordOnTop(AddAnimSprite(ID_READY, &m_flicReady, kFieldX, kFieldY)), 1);
      PlayGameSound("sound\\YARG01.Wav", g_pGameSound1, 0);
      DrawWonRounds();
    }
  }
  EndStep();
}

// Stages are read from sprite positions. Each stop tests for strictly past its limit and then
// parks the sprite exactly on it, so it fires once: a melon at x 100 is set to 128, and 128 < 128
// fails next frame. With <= a new panel would be added on every frame.
void CGame_Sword::RunStep() {
  struct_HSPRITE* melon = FindSprite(ID_WIN);
  if (melon && FixedToPixel(melon->nX) < kSwordMelonStop) {
    SwordPark(melon, kSwordMelonStop, kSwordMelonY);
    struct_HSPRITE* panel =
        SwordChecked(SwordOnTop(AddBitmapSprite(ID_PANEL, &m_bmpPanel, kSwordPanelX, kSwordPanelStartY)), 1);
    panel->nVY = ToFixed(kSwordPanelSpeed);
    panel->nAY = ToFixed(kSwordPanelAccel);
  }
  if (struct_HSPRITE* panel = FindSprite(ID_PANEL); panel && FixedToPixel(panel->nY) > kSwordPanelStop) {
    SwordPark(panel, FixedToPixel(panel->nX), kSwordPanelStop);
    m_bPanelInPlace = 1;
  }
  // The falling panel has an id of its own because it is below 67 from its first moves; under
  // ID_PANEL the stop above would pull it back up. The lose animation added here ends the round
  // when it finishes.
  if (struct_HSPRITE* falling = FindSprite(ID_FALLING_PANEL);
      falling && FixedToPixel(falling->nY) > kSwordPanelBreak) {
    SwordPark(falling, FixedToPixel(falling->nX), kSwordPanelBreak);
    RemoveSprite(FindSprite(ID_WIN));
    SwordChecked(AddAnimSprite(ID_LOSE, &m_flicLose, kSwordLoseX, kSwordLoseY), kSwordLoseMs);
    PlayGameSound("sound\\xigua01.wav", g_pGameSound4, 0);
    RemoveSprite(falling);
    SwordOnTop(AddBitmapSprite(ID_PANEL_AFTER, &m_bmpBroken, kSwordPanelX, kSwordPanelBreak));
  }
  if (m_bPanelInPlace && m_anQueue.empty() && m_bEntryDisplay) ShowEntries();
}

void CGame_Sword::ShowEntries() {
  // All entries are painted again on each call. Index i fits both lists because TakeArrowPresses
  // adds to them in pairs.
  for (std::size_t i = 0; i < m_anEntered.size(); ++i)
    DrawSymbolOnPanel(m_anResults[i] ? m_bmpSymbols : m_bmpWrongSymbols, m_anEntered[i], SlotX(static_cast<int>(i)),
                      kSlotY);
  // Closing the display makes this happen once, so the countdown is not started anew on each
  // frame. The full row stays in view until OnCountdownEnd wipes the panel.
  if (static_cast<int>(m_anEntered.size()) >= m_nSequenceLength) {
    m_bEntryDisplay = 0;
    SetCountdown(kJudgeMs);
  }
}

void CGame_Sword::DrawSymbolOnPanel(C_DXBitmap& strip, unsigned c, int x, int y) {
  // The part is measured on m_bmpSymbols for either strip, so the wrong-key strip must have the
  // same size and order. With a width of 160, code 2 is cut from x 80 to 120.
  const int q = m_bmpSymbols.m_nWidth / 4;
  const RECT part{static_cast<int>(c) * q, 0, static_cast<int>(c + 1) * q, m_bmpSymbols.m_nHeight};
  if (strip.SetSrcRect(&part, FALSE, TRUE)) strip.DrawTo(m_bmpPanel.GetSurface(), x, y);
}

void CGame_Sword::ProcessMouse() {
  if (!m_bVisible || !g_pInput) return;
  if (g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(CEndGame::RESULT_LOST);
  CDXDialog::ProcessMouse();
  bool pressed[4];
  for (int c = 0; c < 4; ++c) pressed[c] = g_pInput->IsKeyPressed(kSwordArrowKeys[c]) != 0;
  TakeArrowPresses(pressed);
}

void CGame_Sword::TakeArrowPresses(const bool pressed[4]) {
  if (!m_bPanelInPlace || !m_anQueue.empty()) return;
  for (unsigned c = SYMBOL_UP; c <= SYMBOL_RIGHT; ++c) {
    // A key with no symbol expected is ignored: the lists never run short.
    if (!pressed[c] || m_anExpected.empty()) continue;
    // A press uses up one expected symbol whether it is right or wrong. With up and left expected,
    // pressing left stores 0 and drops up, and the next press is tested against left.
    const bool right = c == m_anExpected.front();
    m_anResults.push_back(right ? 1 : 0);
    // The result has to be stored first, as ShowRightMark takes the slot from the size of
    // m_anResults.
    if (right) ShowRightMark();
    m_anExpected.pop_front();
    m_anEntered.push_back(c);
    PlayGameSound("sound\\Y3wjaj.wav", g_pGameSound2, 0);
  }
}

void CGame_Sword::ShowRightMark() {
  const struct_HSPRITE* panel = FindSprite(ID_PANEL);
  // SlotX counts from the panel's left edge, so the panel's own position is added to place the
  // mark on the screen.
  const int x = panel ? FixedToPixel(panel->nX) : 0, y = panel ? FixedToPixel(panel->nY) : 0;
  RemoveSprite(FindSprite(ID_RIGHT_MARK));
  const int slot = SlotX(static_cast<int>(m_anResults.size()) - 1);
  SwordChecked(SwordOnTop(AddAnimSprite(ID_RIGHT_MARK, &m_flicRightMark, x + slot, y + kSlotY)), 1);
}

void CGame_Sword::OnCountdownEnd() {
  // The falling panel and the one behind the cut use the same bitmap, so the symbols are wiped
  // before either is added.
  ResetPanel();
  // One wrong entry anywhere loses the round, however many were right.
  if (std::find(m_anResults.begin(), m_anResults.end(), 0) != m_anResults.end()) {
    struct_HSPRITE* panel = FindSprite(ID_PANEL);
    const int x = panel ? FixedToPixel(panel->nX) : 0, y = panel ? FixedToPixel(panel->nY) : 0;
    RemoveSprite(panel);
    struct_HSPRITE* falling = SwordChecked(SwordOnTop(AddBitmapSprite(ID_FALLING_PANEL, &m_bmpPanel, x, y)), 1);
    falling->nVY = ToFixed(kSwordFallSpeed);
    falling->nAY = ToFixed(kSwordFallAccel);
    PlayGameSound("sound\\Y3xgzj.wav", g_pGameSound2, 0);
    return;
  }
  RemoveSprite(FindSprite(ID_WIN));
  RemoveSprite(FindSprite(ID_PANEL));
  SwordChecked(AddAnimSprite(ID_CUT, &m_flicCut, kSwordMelonStop, kSwordMelonY), 1);
  SwordChecked(AddBitmapSprite(ID_PANEL_AFTER, &m_bmpPanel, kSwordPanelX, kSwordPanelStop), 1);
  SwordChecked(SwordOnTop(AddAnimSprite(ID_FLASH, &m_flicFlash, kSwordMelonStop, kSwordMelonY)), 1);
  // Counted before DrawWonRounds so that the marker already includes this round.
  ++m_nWon;
  DrawWonRounds();
  PlayGameSound("sound\\Y3xgbq.wav", g_pGameSound2, 0);
}

void CGame_Sword::OnSpriteFinished(int id, struct_HSPRITE* sprite) {
  switch (id) {
    case ID_BACK_ANIM:
    case ID_WIN:
    case ID_PANEL:
    case ID_WON_ROUNDS:
    case ID_SMALL_WIN:
      // These are put back as copies so that they stay on the screen after finishing.
      AddSpriteCopy(sprite);
      break;
    case ID_SPLIT:
    case ID_LOSE:
      AddSpriteCopy(sprite);
      m_bRoundEnd = 1;
      break;
    // Second half of a won round: when the flash is over, the split melon replaces the panel, and
    // its own finish raises m_bRoundEnd.
    case ID_FLASH:
      for (int gone : {ID_PANEL, ID_FALLING_PANEL, ID_PANEL_AFTER}) RemoveSprite(FindSprite(gone));
      AddBitmapSpriteInField(ID_BACK, &m_bmpBack, 0, 0);
      SwordChecked(SwordOnTop(AddAnimSpriteInField(ID_SPLIT, &m_flicSplit, 0, 0)), kSwordSplitMs);
      PlayGameSound("sound\\xigua02.wav", g_pGameSound4, 0);
      break;
    case ID_READY:
      StartRound();
      break;
    default:
      break;
  }
}

int CGame_Sword::Draw() {
  CDXDialog::Draw();
  DrawGame();
  DrawPresentation();
  return 0;
}

// Moves the sequence on as well as drawing it, so leaving out draws would hold the round back.
void CGame_Sword::DrawPresentation() {
  if (m_anQueue.empty() || !m_bPanelInPlace) return;
  if (m_nPresentDraws++ == 0) PlayGameSound("sound\\Y3xtgjt.wav", g_pGameSound2, 0);
  // One zoom step at most per draw, however much time is stored. Update also adds time while the
  // melon and panel are coming in, so some is in store when the first symbol appears.
  if (m_nTimeAccum > kSwordPresentTickMs) {
    m_nTimeAccum -= kSwordPresentTickMs;
    ++m_nZoom;
  }
  // The symbol has been drawn up to zoom 15 and gives way at 16. After the last one the empty
  // slots go onto the panel, and the empty queue lets TakeArrowPresses accept keys.
  if (m_nZoom > kSwordPresentZooms) {
    m_anQueue.pop_front();
    m_nZoom = 0;
    if (m_anQueue.empty())
      for (int i = 0; i < m_nSequenceLength; ++i) m_bmpEmptySlot.DrawTo(m_bmpPanel.GetSurface(), SlotX(i), kSlotY);
    return;
  }
  C_DibBmp* symbols = m_bmpSymbols.GetSurface() ? m_bmpSymbols.GetBmp() : nullptr;
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  // Tested after the steps above, so the sequence still runs to its end when there is nothing to
  // draw with.
  if (!symbols || !back) return;
  const int q = symbols->GetWidth() / 4, h = symbols->GetHeight(), c = static_cast<int>(m_anQueue.front());
  const RECT part{c * q, 0, (c + 1) * q, h};
  symbols->SetSrcRect(&part);
  RECT r{kSwordSymbolX, kSwordSymbolY, kSwordSymbolX + q, kSwordSymbolY + h};
  // Zoom 1 is the symbol's own size. Zoom 15 adds 8 * 15 - 8 = 112 pixels on each side, so a
  // symbol 40 wide becomes 264 wide around the same centre.
  const int grow = kSwordZoomGrow * m_nZoom - kSwordZoomGrow;
  InflateRect(&r, grow, grow);
  symbols->StretchTo(r.left, r.top, RectWidth(r), RectHeight(r), back, TRUE);
}

int CGame_Sword::EndGame(int code) {
  Show(FALSE);
  // The reward follows m_nWon, not code: Escape after two won rounds still gives 2 badges and 20
  // intelligence, although RESULT_LOST goes on to the base class.
  const SwordReward& reward = kSwordRewards[std::clamp(m_nWon, 0, 3)];
  CSwordGameEnd end;
  end.Create(0, this, 0, 0);
  end.SetResult(reward.kind);
  end.AddChange(CEndGame::CHANGE_BADGES, reward.badges);
  end.AddChange(PARAM_INTELLIGENCE, reward.intelligence);
  PlayGameSound(reward.sound, g_pGameSound1, 0);
  end.DoModal();
  Show(TRUE);
  return CSGameBase::EndGame(code);
}
