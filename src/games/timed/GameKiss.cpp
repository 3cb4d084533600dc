/*
 * Runs a contest of several rounds in which pressing left and right in turn raises a level that
 * sinks by itself. Update keeps the round's clock, lets LevelStep lower the level and judge the
 * round, and decides whether ProcessMouse may read the arrows. A round ends through a chain:
 * LevelStep adds an end animation, OnSpriteFinished follows it with a still picture and a short
 * wait, and OnCountdownEnd starts the next round or calls EndGame. m_bActive is off from a round's
 * end until the next ready animation finishes, which stops both decay and presses.
 */
#include "games/timed/GameKiss.h"

#include <algorithm>
#include <cstdio>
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

constexpr const char* kKissFolder = "Data\\event\\SGame\\game_kiss\\";
constexpr int kKissDecayInterval = 180;
constexpr int kKissInputMs = 20;
constexpr int kKissMarker = 3;
constexpr int kKissReadySoundFrame = 15;
constexpr int kKissRoundEndMs = 1000;
constexpr int kKissLostFrame = 13;  // the round-lost animation starts there
constexpr int kKissZoomStart = 26, kKissZoomRest = 20, kKissZoomStep = 10;
constexpr int kKissCountdownX = 316, kKissCountdownY = 233;
constexpr int kKissFullUnits = 44, kKissUnitX = 10, kKissUnitY = 9;
constexpr int kKissPowerLevel = 9;  // above it the power sign is the animation
// Where things stand: in the field, or on the screen.
constexpr POINT kKissHeartAt{19, 394}, kKissPowerAt{499, 6}, kKissRoundEndAt{0, 34};
constexpr POINT kKissFaceAt{80, 94};
constexpr int kKissSmallWinX = 610, kKissWonRoundsX = 670, kKissMarkersBottom = 540;

std::string KissPath(const char* name) { return std::string(kKissFolder) + name; }

void LoadKissPicture(C_DXBitmap& bmp, const std::string& file, int keyX = 0, int keyY = 0) {
  bmp.Create(file.c_str(), 0, 0, FALSE);
  bmp.SetColorKey(keyX, keyY, TRUE);
}

// Hands the sprite back so that callers can set nDelay in the same statement. The pointer is
// written through at once, so it must not be null.
struct_HSPRITE* KissOnTop(struct_HSPRITE* s) {
  s->wLayer = SPRITE_LAYER_TOP;
  return s;
}

}  // namespace

CGame_kiss::CGame_kiss() { m_nLength = kPlayMs; }
CGame_kiss::~CGame_kiss() = default;

BOOL CGame_kiss::Create(int, C_BaseWnd*, int, int) {
  m_bmpField.Create(KissPath("back01.bmp").c_str(), kFieldX, kFieldY, FALSE);
  if (LoadBackground("Data\\event\\SGame\\g1\\XX3.bmp")) GetBackground()->MoveTo(0, 0, FALSE);

  const RECT field{kFieldX, kFieldY, kFieldX + kFieldWidth, kFieldY + kFieldHeight};
  const auto animation = [this](C_DXFlic& flic, const char* name, int flags) {
    flic.Create(0, this, 0, 0);
    flic.Load(KissPath(name).c_str(), FALSE);
    flic.SetPlayFlags(flags);
  };
  animation(m_flicRoundLost, "1.flk", 0);
  animation(m_flicRoundWon, "2.flk", 0);
  for (C_DXFlic* end : {&m_flicRoundLost, &m_flicRoundWon}) {
    end->SetArea(&field);
    end->Pause();
  }
  animation(m_flicRoundStart, "ready1.flk", 0);
  animation(m_flicHeart, "4.flk", IMAGELIST_LOOP);
  m_flicHeart.Play();
  animation(m_flicPower, "pow.flk", IMAGELIST_LOOP);

  m_bmpMeter.Create(KissPath("3.bmp").c_str(), 99, 70, FALSE);
  m_bmpMeter.SetColorKey(0, 57, TRUE);
  // A second, untouched copy of the same picture. DrawMeter paints units into m_bmpMeter and needs
  // this one to wipe them off again.
  m_bmpMeterClean.Create(KissPath("3.bmp").c_str(), 0, 0, FALSE);
  m_bmpUnit.Create(KissPath("xue1.bmp").c_str(), 0, 0, FALSE);
  for (int n = 0; n < kFaces; ++n) {
    char name[96];
    // The prefix changes at 10 to keep three digits: face 7 is 1a007.bmp and face 12 is 1a012.bmp.
    std::snprintf(name, sizeof name, "%s%d%s", n < 10 ? "Data\\event\\SGame\\game_kiss\\1a00" : "Data\\event\\SGame\\game_kiss\\1a0",
                  n, ".bmp");
    LoadKissPicture(m_abmpFace[n], name);
    m_abmpFace[n].SetArea(&field);
  }
  LoadKissPicture(m_bmpRoundLost, KissPath("1a025.bmp"));
  LoadKissPicture(m_bmpRoundWon, KissPath("1b005.bmp"));
  for (C_DXBitmap* end : {&m_bmpRoundLost, &m_bmpRoundWon}) end->SetArea(&field);
  LoadKissPicture(m_bmpPower, KissPath("pow1.bmp"), 0, 95);
  // Indexed by the whole seconds left, so index 0 (11.bmp) belongs to the last second and index 4
  // (55.bmp) to the fifth from the end.
  const char* countdown[kCountdownPictures] = {"11.bmp", "22.bmp", "33.bmp", "44.bmp", "55.bmp"};
  for (int s = 0; s < kCountdownPictures; ++s) LoadKissPicture(m_abmpCountdown[s], KissPath(countdown[s]));
  LoadKissPicture(m_bmpSmallWin, KissPath("small win.bmp"));
  LoadKissPicture(m_bmpWonStrip, KissPath("1&2.bmp"));
  // Sets up the first round before the intro runs; the later ones are set up by OnCountdownEnd.
  StartRound();

  CGamePrev intro;
  intro.Create(0, this, 0, 0);
  intro.SetPicture("data\\event\\sgame\\game_kiss\\shuo ming.bmp");
  intro.SetReadyAnimation("Data\\event\\SGame\\game_kiss\\ready1.flk");
  intro.DoModal();
  return 1;
}

int CGame_kiss::DoModal() {
  if (g_pInput) g_pInput->ShowMouse(FALSE);
  const int code = CSGameBase::DoModal();
  if (g_pInput) g_pInput->ShowMouse(TRUE);
  return code;
}

void CGame_kiss::StartRound() {
  m_nInputAccum = 0;
  m_bInput = 1;
  m_bLeftPressed = m_bRightPressed = 0;
  m_nLevel = m_nShownLevel = kStartLevel;
  m_nDecayAccum = 0;
  m_nDecayInterval = kKissDecayInterval;
  m_nRoundLeft = kRoundMs;
  m_nLastSecondUpdate = m_nLastSecondDraw = 0;
  m_nChangeMarker = 0;
  ++m_nRound;
  // Round 2 loads back02.bmp. The fixed 0 in the name suits round numbers of one digit.
  const std::string back = "back0" + std::to_string(m_nRound) + ".bmp";
  m_bmpField.Create(KissPath(back.c_str()).c_str(), kFieldX, kFieldY, FALSE);
  // The last round draws 8 or 7 at random, while the rounds before it use 7.
  m_nDecayFactor = m_nRound == kRounds ? (plat::rand() % 2 == 0 ? 8 : 7) : 7;
  DrawMeter();
  AddFace(m_nLevel);
  KissOnTop(AddAnimSpriteInField(ID_HEART, &m_flicHeart, kKissHeartAt.x, kKissHeartAt.y));
  KissOnTop(AddBitmapSpriteInField(ID_POWER, &m_bmpPower, kKissPowerAt.x, kKissPowerAt.y));
  DrawWonRounds();
}

void CGame_kiss::AddFace(int level) {
  // A level outside the range adds no sprite. The faces are stored in reverse, so the top level
  // shows picture 0 and level 0 shows picture kTopLevel.
  if (level < 0 || level > kTopLevel) return;
  AddBitmapSprite(ID_FACE, &m_abmpFace[kTopLevel - level], kKissFaceAt.x, kKissFaceAt.y);
}

void CGame_kiss::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  const int ms = pElapsedMs ? *pElapsedMs : 0;
  CSGameBase::Update(pElapsedMs);
  // The round's clock runs on every visible update, while the work below the frame test waits for
  // a due frame.
  m_nRoundLeft -= ms;
  if (!IsFrameDue(pElapsedMs)) return;
  C_ImageList* ready = SpriteAnimation(FindSprite(ID_ROUND_START));
  if (ready && ready->m_bCreated && ready->GetFrameCount() > 0 && ready->GetPlayState() == IMAGELIST_PLAYING &&
      ready->GetCurrentFrame() == kKissReadySoundFrame)
    PlayGameSound("sound\\YARG02.Wav", g_pGameSound1, 0);
  LevelStep(ms);
  MoveSprites();
  EndStep();
  const int second = m_nRoundLeft / 1000;
  // Restarts the zoom once for each new second of the last five: 4999 ms left gives second 4, 3999
  // ms gives second 3.
  if (second < 5 && second != m_nLastSecondUpdate) {
    m_nLastSecondUpdate = second;
    m_nZoom = kKissZoomStart;
  }
  // The keys are read only in frames after 20 ms of steps have gathered.
  m_nInputAccum += ms;
  if (m_nInputAccum > kKissInputMs) {
    // Subtracting keeps the remainder. With steps of 16 ms the sum 16 reads no keys, 32 does and
    // leaves 12, then 28 leaves 8 and 24 leaves 4; the next sum is exactly 20 and is not enough.
    m_nInputAccum -= kKissInputMs;
    m_bInput = 1;
  } else {
    m_bInput = 0;
  }
}

void CGame_kiss::LevelStep(int elapsedMs) {
  if (!m_bActive || !FindSprite(ID_FACE)) return;
  m_nDecayAccum += elapsedMs;
  const int threshold = GetDecayThreshold();
  // At most one level is lost per call, and the time beyond the threshold is carried over to the
  // next drop.
  if (m_nDecayAccum > threshold) {
    m_nDecayAccum -= threshold;
    m_nChangeMarker = -kKissMarker;
    --m_nLevel;
    --m_nShownLevel;
  }
  RemoveSprite(FindSprite(ID_FACE));
  // The loss is decided first, so a level above the top does not count once the time is up. A win
  // needs one step beyond kTopLevel, not just reaching it.
  const bool lost = m_nLevel < 0 || m_nRoundLeft <= 0;
  if (!lost && m_nLevel <= kTopLevel) {
    AddFace(m_nLevel);
    return;
  }
  // The round is over: its picture, the power sign and the end animation.
  if (lost) m_nRoundLeft = 0;
  RemoveSprite(FindSprite(ID_HEART));
  RemoveSprite(FindSprite(ID_POWER));
  ClearSprites();
  m_bmpField.Create(KissPath(lost ? "back2.bmp" : "back3.bmp").c_str(), kFieldX, kFieldY, FALSE);
  KissOnTop(AddBitmapSpriteInField(ID_POWER, &m_bmpPower, kKissPowerAt.x, kKissPowerAt.y))->nDelay = 1;
  if (lost) {
    KissOnTop(AddAnimSpriteInField(ID_ROUND_LOST, &m_flicRoundLost, kKissRoundEndAt.x, kKissRoundEndAt.y))->nDelay = 1;
    m_flicRoundLost.SetFrame(kKissLostFrame);
    PlayGameSound("sound\\kiss01.wav", g_pGameSound2, 0);
    DrawWonRounds();
    m_bActive = 0;
  } else {
    KissOnTop(AddAnimSpriteInField(ID_ROUND_WON, &m_flicRoundWon, kKissRoundEndAt.x, kKissRoundEndAt.y))->nDelay = 1;
    ++m_nWon;
    // Comes after the increment, so the marker already includes this round.
    DrawWonRounds();
    m_bActive = 0;
    // A win can come with time left; zero makes DrawCountdown stop showing seconds.
    m_nRoundLeft = 0;
    PlayGameSound("sound\\Y2nhbqw.wav", g_pGameSound2, 0);
  }
}

void CGame_kiss::OnSpriteFinished(int id, struct_HSPRITE* sprite) {
  switch (id) {
    case ID_ROUND_LOST:
    case ID_ROUND_WON:
      // The still picture stands for this 1000 ms wait, after which OnCountdownEnd takes over.
      SetCountdown(kKissRoundEndMs);
      AddBitmapSpriteInField(ID_ROUND_END, id == ID_ROUND_LOST ? &m_bmpRoundLost : &m_bmpRoundWon,
                             kKissRoundEndAt.x, kKissRoundEndAt.y);
      break;
    case ID_ROUND_START:
      m_bActive = 1;
      break;
    case ID_POWER:
      // Puts a copy back when the power sign's sprite finishes, so that the sign stays on screen.
      AddSpriteCopy(sprite);
      break;
    default:
      break;
  }
}

void CGame_kiss::OnCountdownEnd() {
  if (m_nRound >= kRounds) {
    // Two won rounds are the least that wins the game; it is judged only after the last round.
    EndGame(m_nWon > 1 ? CEndGame::RESULT_WON : CEndGame::RESULT_LOST);
    return;
  }
  RemoveSprite(FindSprite(ID_ROUND_END));
  StartRound();
  // StartRound does not set m_bActive. The round goes live when this sprite finishes and
  // OnSpriteFinished gets ID_ROUND_START.
  KissOnTop(AddAnimSpriteInField(ID_ROUND_START, &m_flicRoundStart, 0, 0))->nDelay = 1;
  PlayGameSound("sound\\YARG01.Wav", g_pGameSound1, 0);
}

void CGame_kiss::ProcessMouse() {
  if (!m_bVisible || !g_pInput) return;
  // Tested ahead of the m_bInput gate, so Escape also works in frames that do not read the arrows.
  if (g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(CEndGame::RESULT_LOST);
  if (!m_bInput) return;
  CDXDialog::ProcessMouse();
  if (!m_bActive) return;
  TakeArrowPresses(g_pInput->IsKeyPressed(DIK_LEFT), g_pInput->IsKeyPressed(DIK_RIGHT));
}

void CGame_kiss::TakeArrowPresses(bool left, bool right) {
  // A level costs one press of each arrow. Left only sets its own flag, and repeating or holding
  // it gains nothing; a right after it finds that flag, clears both and raises the level. Left,
  // right, left, right therefore gives two levels, and both arrows in one reading also make a
  // pair.
  const auto press = [this](BOOL& mine, BOOL& other) {
    mine = 1;
    if (other) {
      mine = other = 0;
      ++m_nLevel;
      ++m_nShownLevel;
      m_nChangeMarker = kKissMarker;
    }
    PlayGameSound("sound\\Y2axjt.wav", g_pGameSound2, 0);
  };
  if (left) press(m_bLeftPressed, m_bRightPressed);
  if (right) press(m_bRightPressed, m_bLeftPressed);
}

int CGame_kiss::Draw() {
  CDXDialog::Draw();
  DrawGame();
  DrawMeter();
  DrawCountdown();
  return 0;
}

void CGame_kiss::DrawMeter() {
  LPDIRECTDRAWSURFACE7 meter = m_bmpMeter.GetSurface();
  // Wipes the units of the previous call, which were painted into the meter's own surface. Without
  // this a falling level would leave old units standing.
  m_bmpMeterClean.DrawTo(meter, 0, 0);
  m_bmpMeter.SetColorKey(0, 57, TRUE);
  const int u = m_bmpUnit.m_nWidth;
  int units = 0;
  const auto unit = [&] { m_bmpUnit.DrawTo(meter, kKissUnitX + units++ * u, kKissUnitY); };
  if (m_nLevel < 0) return;
  if (m_nLevel > kTopLevel) {
    for (int i = 0; i < kKissFullUnits; ++i) unit();
  } else {
    // The sign is replaced on each call because its sprite type depends on the level: a still
    // picture up to level 9, the animation from 10.
    RemoveSprite(FindSprite(ID_POWER));
    struct_HSPRITE* power =
        m_nLevel > kKissPowerLevel
            ? AddAnimSpriteInField(ID_POWER, &m_flicPower, kKissPowerAt.x, kKissPowerAt.y)
            : AddBitmapSpriteInField(ID_POWER, &m_bmpPower, kKissPowerAt.x, kKissPowerAt.y);
    KissOnTop(power)->nDelay = 1;
    unit();
    // Three units for each level on top of the single base unit: level 5 gives 1 + 15 = 16.
    for (int n = std::min(m_nLevel, m_nShownLevel) * 3; n > 0; --n) unit();
    if (m_nChangeMarker > 0) {
      // For three draws after a rise one extra unit shows, so level 5 appears as 17 units before
      // it settles at 16.
      unit();
      --m_nChangeMarker;
    } else if (m_nChangeMarker < 0) {
      // After a fall the bar shrinks unit by unit instead of jumping. Going from level 6 (19
      // units) to 5, the marker -3 adds 2 units, -2 adds 1 and -1 adds none, which shows 18, 17
      // and then 16. Each call uses up one step of the marker.
      for (int n = -m_nChangeMarker - 1; n > 0; --n) unit();
      ++m_nChangeMarker;
    }
  }
  m_bmpMeter.Draw();
}

void CGame_kiss::DrawCountdown() {
  if (m_nRoundLeft <= 0 || m_nZoom <= 0) return;
  const int second = m_nRoundLeft / 1000;
  // Only the pictures of the last five seconds are shown.
  if (second < 0 || second >= kCountdownPictures) return;
  // Update has its own record of the second for the zoom; this one makes the sound play once per
  // second, with a different sound for second 0.
  if (second != m_nLastSecondDraw) {
    m_nLastSecondDraw = second;
    PlayGameSound(second > 0 ? "sound\\Y254321.wav" : "sound\\y254321-1.wav", g_pGameSound2, 0);
  }
  C_DXBitmap& picture = m_abmpCountdown[second];
  C_DibBmp* dib = picture.GetSurface() ? picture.GetBmp() : nullptr;
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (dib && back) {
    RECT r{kKissCountdownX, kKissCountdownY, kKissCountdownX + dib->GetWidth(), kKissCountdownY + dib->GetHeight()};
    // The zoom starts at 26, which widens each side by (26 - 20) x 10 = 60 pixels. At 20 the
    // picture has its own size, and below that it shrinks.
    const int grow = (m_nZoom - kKissZoomRest) * kKissZoomStep;
    InflateRect(&r, grow, grow);
    dib->SetSrcRect(nullptr);
    dib->StretchTo(r.left, r.top, RectWidth(r), RectHeight(r), back, TRUE);
  }
  // Counts draws, not time. At 0 the picture disappears until Update restarts the zoom with the
  // next second.
  --m_nZoom;
}

void CGame_kiss::DrawWonRounds() {
  const int h = m_bmpWonStrip.m_nHeight;
  RemoveSprite(FindSprite(ID_SMALL_WIN));
  KissOnTop(AddBitmapSprite(ID_SMALL_WIN, &m_bmpSmallWin, kKissSmallWinX, kKissMarkersBottom - h));
  // The strip holds four equal parts, for 0 to 3 won rounds. With a strip 200 wide, 2 wins select
  // x 100 to 150; the clamp keeps the part inside the strip.
  const int q = m_bmpWonStrip.m_nWidth / 4, w = std::clamp(m_nWon, 0, 3);
  const RECT part{q * w, 0, q * (w + 1), h};
  m_bmpWonStrip.SetSrcRect(&part, FALSE, TRUE);
  // The old sprite is removed before the new one is added, so repeated calls do not pile up
  // markers.
  RemoveSprite(FindSprite(ID_WON_ROUNDS));
  KissOnTop(AddBitmapSprite(ID_WON_ROUNDS, &m_bmpWonStrip, kKissWonRoundsX, kKissMarkersBottom - h));
}

int CGame_kiss::EndGame(int code) {
  Show(FALSE);
  CKissGameEnd end;
  end.Create(0, this, 0, 0);
  end.SetResult(code);
  if (code == CEndGame::RESULT_WON) {
    // OnCountdownEnd passes RESULT_WON only with at least 2 won rounds, so the amounts are
    // positive: 2 wins give 2 badges and 20 stamina, 3 wins give 4 and 40.
    end.AddChange(CEndGame::CHANGE_BADGES, 2 * m_nWon - 2);
    end.AddChange(PARAM_STAMINA, 20 * m_nWon - 20);
    PlayGameSound("sound\\Y1yxsl.wav", g_pGameSound1, 0);
  } else {
    // A loss, including one by Escape, still earns this fixed consolation, whatever the number of
    // rounds won.
    end.AddChange(CEndGame::CHANGE_BADGES, 1);
    end.AddChange(PARAM_STAMINA, 10);
    PlayGameSound("sound\\Y1yxsb.wav", g_pGameSound1, 0);
  }
  end.DoModal();
  // The game was hidden for the end screen and is shown again before the base class ends it with
  // the same code.
  Show(TRUE);
  return CSGameBase::EndGame(code);
}
