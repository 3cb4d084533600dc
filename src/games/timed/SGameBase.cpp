/*
 * Drives one timed play from elapsed milliseconds to the back buffer. Update runs the countdown,
 * the clock, the shared animations and the pop-ups, and ends the play when the time is up.
 * IsFrameDue gathers the same milliseconds into an accumulator, and once a step is due MoveSprites
 * moves and expires the sprite records and EndStep must then cut the accumulator. DrawGame paints
 * from those records without changing them. Records belong to the sprite list, while pictures are
 * borrowed and often shared, so restarting or moving a picture affects each sprite that shows it.
 */
#include "games/timed/SGameBase.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/CallLog.h"
#include "engine/DXSound.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/ImageList.h"
#include "engine/ZipPackage.h"

// Shared by all games. Until LoadCommonBitmaps has run they have no surface, and the pop-up makers
// then leave the sign out.
C_DibBmp g_bmpScorePlus;
C_DibBmp g_bmpScoreMinus;

namespace {

constexpr const char* kCommonFolder = "Data\\event\\SGame\\g\\";
constexpr int kBlendLevel = 15;
// With digits starting at 20, 40, 60 and 80, a pop-up 100 wide has room for four; a fifth would
// start at 100 and be clipped away.
constexpr int kPopupWidth = 100, kPopupHeight = 50;
constexpr int kPopupDigitX = 20, kPopupDigitStep = 20;
constexpr int kReadoutY = 90, kReadoutStep = 30, kSGameBaseTimeX = 199, kSGameBaseScoreX = 479;
constexpr std::size_t kSoundLogSize = 256;
// The frame art's grid over the screen.
constexpr int kFrameColumns = 11, kFrameRows = 10;

// Sums of 16.16 values and scores wrap at 32 bits.
LONG Add(LONG a, LONG b) { return static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }
// Wraps like Add, so subtracting a value just added gives back the old number even after an
// overflow.
LONG Sub(LONG a, LONG b) { return static_cast<LONG>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)); }

bool IsAnimKind(WORD kind) { return kind == SPRITE_ANIM || kind == SPRITE_FLIC; }
bool IsDrawnKind(WORD kind) { return kind == SPRITE_BITMAP || IsAnimKind(kind); }

// A picture from the packages first, else from its file.
BOOL LoadDib(C_DibBmp& bmp, const std::string& file) {
  // The lock is held from the search until the entry has been read, as the node found is used in
  // between. An entry that is found but does not load returns FALSE at once; the file on disk is
  // tried only when no package has the name.
  if (g_pPackage) {
    auto lock = g_pPackage->Lock();
    TREE_NODEtag* node = nullptr;
    if (CZipPackage* package = g_pPackage->Find(file.c_str(), &node)) {
      std::vector<BYTE> dib;
      return package->LoadBitmapEntry(node, dib) && bmp.AttachPackedDIB(dib.data(), dib.size());
    }
  }
  return bmp.Attach(file.c_str());
}

// The key colour is read from the top-left pixel, so that pixel of the art must be background.
BOOL LoadKeyedDib(C_DibBmp& bmp, const std::string& file) {
  if (!LoadDib(bmp, file)) return FALSE;
  const POINT corner{0, 0};
  bmp.SetColorKeyAt(&corner);
  return TRUE;
}

// The state one step leaves: velocity plus acceleration, then position plus velocity.
void Advance(struct_HSPRITE* s) {
  // Velocity changes first, so acceleration already counts in the step that applies it: from rest
  // at 0 with an acceleration of one pixel, the sprite stands at 1, 3 and 6 after three steps.
  s->nVX = Add(s->nVX, s->nAX);
  s->nVY = Add(s->nVY, s->nAY);
  s->nPrevX = s->nX;
  s->nPrevY = s->nY;
  s->nX = Add(s->nX, s->nVX);
  s->nY = Add(s->nY, s->nVY);
}

// Resets the whole record, position, speed and delay included, so callers set those afterwards. A
// null picture is accepted and leaves the size at 0 by 0.
void FillSprite(C_BaseWnd* picture, int id, struct_HSPRITE* sprite, BOOL bActive, WORD kind) {
  *sprite = struct_HSPRITE{};
  sprite->nID = id;
  sprite->pImage = picture;
  sprite->wKind = kind;
  sprite->bActive = bActive;
  if (picture) {
    const SIZE size = picture->GetSize();
    sprite->wWidth = static_cast<WORD>(size.cx);
    sprite->wHeight = static_cast<WORD>(size.cy);
  }
}

// Rewinds the animation object itself, so other sprites showing the same object jump back to the
// first frame too.
void StartAnimation(C_ImageList* animation) {
  if (!animation) return;
  animation->SetFrame(0);
  animation->Play();
  animation->Show(TRUE);
}

// Replaces the sprite's picture by an animation restarted from its first frame.
void ChangeAnimation(struct_HSPRITE* sprite, C_ImageList* animation, int loop) {
  // Asking for the animation already shown does nothing, so a game may call this every step
  // without holding the sprite on its first frame. The loop flag is not applied in that case
  // either.
  if (!animation || animation == sprite->pImage) return;
  sprite->pImage = animation;
  StartAnimation(animation);
  animation->SetPlayFlags(loop ? IMAGELIST_LOOP : 0);
}

// Zero means "leave as it is", so a sprite cannot be stopped or sent to coordinate 0 this way; the
// caller writes the field itself. A delay of 0 is taken, and makes the sprite due to expire.
void TakeValues(struct_HSPRITE* s, int delay, LONG x, LONG y, LONG vx, LONG vy, LONG ax, LONG ay) {
  if (delay != -1) s->nDelay = delay;
  for (auto [field, value] : {std::pair{&s->nX, x}, {&s->nY, y}, {&s->nVX, vx}, {&s->nVY, vy}, {&s->nAX, ax},
                              {&s->nAY, ay}})
    if (value != 0) *field = value;
}

// An animated sprite whose delay has run out is finished unless its animation is
// still playing a single run that has frames.
bool Finished(const struct_HSPRITE* s) {
  // A single run that UpdateAnimations left paused on its last frame is no longer playing and so
  // counts as finished. A looping animation never ends by itself, so for it the delay alone
  // decides.
  C_ImageList* animation = SpriteAnimation(s);
  return !animation || animation->GetPlayState() != IMAGELIST_PLAYING || !animation->m_bCreated ||
         animation->GetFrameCount() <= 0 || (animation->GetPlayFlags() & IMAGELIST_LOOP);
}

// The shift rounds towards minus infinity: a position of -0.5 (-32768) becomes pixel -1, not 0.
RECT BoxOf(const struct_HSPRITE* s) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  return RECT{x, y, x + s->wWidth, y + s->wHeight};
}

LPDIRECTDRAWSURFACE7 BackBuffer() { return g_lpDD ? g_lpDD->GetBackBuffer() : nullptr; }

// The cell of a digit in a strip of ten: stacked downwards or side by side.
RECT DigitCell(const C_DibBmp& strip, bool stacked, int digit) {
  // In a stacked strip 300 pixels high, digit 7 takes rows 210 to 240. A strip shorter than ten
  // pixels gives an empty cell, which callers must test for.
  if (stacked) {
    const int h = strip.GetHeight() / 10;
    return RECT{0, digit * h, strip.GetWidth(), (digit + 1) * h};
  }
  const int w = strip.GetWidth() / 10;
  return RECT{digit * w, 0, (digit + 1) * w, strip.GetHeight()};
}

}  // namespace

void DrawDigitText(C_DibBmp& strip, bool stacked, LPDIRECTDRAWSURFACE7 dst, const std::string& text, int x, int dx,
                   int y, const RECT* clip) {
  // Cell 0 stands for all ten, as they are the same size; an unloaded or too small strip ends the
  // call here.
  const RECT first = DigitCell(strip, stacked, 0);
  if (!dst || !strip.GetSurface() || IsRectEmpty(&first)) return;
  const RECT bounds = dst->Bounds();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : 0;  // a minus sign draws a 0
    const RECT cell = DigitCell(strip, stacked, digit);
    strip.SetSrcRect(&cell);
    strip.DrawClipped(x + dx * static_cast<int>(i), y, dst, clip ? clip : &bounds, TRUE);
  }
  // The source rectangle is state of the strip, so it is cleared to let the next user draw the
  // whole picture.
  strip.SetSrcRect(nullptr);
}

BOOL LoadGamePicture(C_DibBmp& bmp, const std::string& file, BOOL keyed) {
  return keyed ? LoadKeyedDib(bmp, file) : LoadDib(bmp, file);
}

std::unique_ptr<C_DibBmp> MakePopupSurface(int delta, C_DibBmp& digits, bool stacked) {
  auto surface = std::make_unique<C_DibBmp>();
  if (!surface->CreateSurface(kPopupWidth, kPopupHeight)) return nullptr;
  surface->Fill(0, nullptr, 0);
  const POINT corner{0, 0};
  // The key is sampled from pixel (0, 0), so this has to come after the fill and before the sign,
  // which may cover that pixel.
  surface->SetColorKeyAt(&corner);
  const RECT bounds{0, 0, kPopupWidth, kPopupHeight};
  C_DibBmp& sign = delta > 0 ? g_bmpScorePlus : g_bmpScoreMinus;
  if (sign.GetSurface()) {
    sign.SetSrcRect(nullptr);
    sign.DrawClipped(0, 0, surface->GetSurface(), &bounds, TRUE);
  }
  // Widened before taking the absolute value because the lowest int has no positive counterpart in
  // 32 bits. A change of -15 gives the minus at 0, the 1 at x = 20 and the 5 at x = 40.
  DrawDigitText(digits, stacked, surface->GetSurface(), std::to_string(std::llabs(static_cast<long long>(delta))),
                kPopupDigitX, kPopupDigitStep, 0, &bounds);
  return surface;
}

// ---------------------------------------------------------------------------
// Free sprite operations

C_ImageList* SpriteAnimation(const struct_HSPRITE* sprite) {
  // Returns null as well when the kind says animation but the picture is absent or of another
  // class, so callers need only the one test.
  if (!sprite || !IsAnimKind(sprite->wKind)) return nullptr;
  return dynamic_cast<C_ImageList*>(sprite->pImage);
}

void InitBitmapSprite(C_DXBitmap* picture, int id, struct_HSPRITE* sprite, BOOL bActive) {
  if (!sprite) return;
  FillSprite(picture, id, sprite, bActive, SPRITE_BITMAP);
  if (picture) picture->Show(TRUE);
}

// Restarts the animation but sets no play flags, so whether it loops depends on what the animation
// was given before.
void InitAnimSprite(C_ImageList* animation, int id, struct_HSPRITE* sprite, BOOL bActive) {
  if (!sprite) return;
  FillSprite(animation, id, sprite, bActive, SPRITE_ANIM);
  StartAnimation(animation);
}

void InitFlicSprite(C_ImageList* animation, int id, struct_HSPRITE* sprite, BOOL bActive) {
  if (!sprite) return;
  FillSprite(animation, id, sprite, bActive, SPRITE_FLIC);
  StartAnimation(animation);
}

void StepSprite(struct_HSPRITE* sprite) {
  if (sprite && sprite->bActive) Advance(sprite);
}

void StepSpriteForward(struct_HSPRITE* sprite) {
  if (sprite) Advance(sprite);
}

void StepSpriteBack(struct_HSPRITE* sprite) {
  if (!sprite) return;
  sprite->nVX = Sub(sprite->nVX, sprite->nAX);
  sprite->nVY = Sub(sprite->nVY, sprite->nAY);
  // The previous position becomes the place just left, so a RestoreSpriteState after this returns
  // the sprite there.
  sprite->nPrevX = sprite->nX;
  sprite->nPrevY = sprite->nY;
  sprite->nX = Sub(sprite->nX, sprite->nVX);
  sprite->nY = Sub(sprite->nY, sprite->nVY);
}

int GetDirectionBit(const struct_HSPRITE* sprite) {
  if (!sprite) return 0;
  // The order of the tests makes horizontal motion win: a sprite moving up and left reports 4,
  // where GetDirectionBits reports 5.
  if (sprite->nVX < 0) return 4;
  if (sprite->nVX > 0) return 8;
  if (sprite->nVY > 0) return 2;
  if (sprite->nVY < 0) return 1;
  return 0;
}

// Bit 0, a standing sprite, gives 0 just like up. Code that must tell the two apart uses
// GetDirectionIndex.
int DirectionIndex(int bit) {
  switch (bit) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return 0;
  }
}

int GetDirectionIndex(const struct_HSPRITE* sprite) {
  const int bit = GetDirectionBit(sprite);
  return bit == 0 ? -1 : DirectionIndex(bit);
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Draws one record at once, without regard to its layer or the blended state that DrawSprites
// honours.
void DrawSprite(struct_HSPRITE* sprite) {
  if (!sprite || !sprite->pImage || !IsDrawnKind(sprite->wKind)) return;
  sprite->pImage->MoveTo(FixedToPixel(sprite->nX), FixedToPixel(sprite->nY), TRUE);
  sprite->pImage->Draw();
}

// ---------------------------------------------------------------------------
// Sounds and number pictures

std::vector<GameSoundPlay>& GameSoundsPlayed() {
  // One list for the whole program, created on the first call.
  static std::vector<GameSoundPlay> played;
  return played;
}

// The sound is loaded again on each call, replacing what the channel was to play. The log tells
// what was requested; calls dropped by the first test do not appear in it.
void PlayGameSound(const std::string& file, C_DXSoundBuffer* channel, int loop) {
  if (!channel || file.empty()) return;
  channel->LoadSound(file.c_str(), 0);
  channel->Play(loop, FALSE);
  RecordCall(GameSoundsPlayed(), GameSoundPlay{file, channel}, kSoundLogSize);
}

// The width follows the text: 125 with cells 20 wide makes a picture 60 wide. A negative value
// gets one more cell for its minus, drawn as 0.
C_DXBitmap* MakeNumberPicture(int value, const std::string& strip) {
  C_DibBmp digits;
  if (!LoadKeyedDib(digits, strip.empty() ? std::string(kCommonFolder) + "time_num.bmp" : strip)) return nullptr;
  const bool stacked = digits.GetHeight() > digits.GetWidth();
  const RECT cell = DigitCell(digits, stacked, 0);
  const std::string text = std::to_string(value);
  const int w = RectWidth(cell), h = RectHeight(cell);
  auto* picture = new C_DXBitmap;
  // An empty cell or a failed surface still returns the new object, so a non-null result does not
  // prove there is something to draw.
  if (w <= 0 || h <= 0 || !picture->CreateEmpty(w * static_cast<int>(text.size()), h, 0, 0, 0)) return picture;
  DrawDigitText(digits, stacked, picture->GetSurface(), text, 0, w, 0, nullptr);
  return picture;
}

// Same layout as MakePopupSurface, but as a picture that can be given to a sprite. The caller owns
// it; null means the strip did not load, while a failed surface still returns the object.
C_DXBitmap* MakeScorePopup(int value, const std::string& strip) {
  C_DibBmp digits;
  if (!LoadKeyedDib(digits, strip.empty() ? std::string(kCommonFolder) + "num.BMP" : strip)) return nullptr;
  auto* picture = new C_DXBitmap;
  if (!picture->CreateEmpty(kPopupWidth, kPopupHeight, 0, 0, 0)) return picture;
  picture->SetColorKey(0, 0, TRUE);
  C_DibBmp& sign = value > 0 ? g_bmpScorePlus : g_bmpScoreMinus;
  const RECT bounds{0, 0, kPopupWidth, kPopupHeight};
  if (sign.GetSurface()) {
    sign.SetSrcRect(nullptr);
    sign.DrawClipped(0, 0, picture->GetSurface(), &bounds, TRUE);
  }
  DrawDigitText(digits, true, picture->GetSurface(), std::to_string(std::llabs(static_cast<long long>(value))),
                kPopupDigitX, kPopupDigitStep, 0, &bounds);
  return picture;
}

// ---------------------------------------------------------------------------
// CSGameBase

CSGameBase::CSGameBase() = default;

// A game that replaced the end-of-modal hook leaves its sprites to the destructor.
CSGameBase::~CSGameBase() { ClearSprites(); }

BOOL CSGameBase::Create(int id, C_BaseWnd* notify, int x, int y) { return CUIDialog::Create(id, notify, x, y); }

void CSGameBase::ProcessMouse() { CDXDialog::ProcessMouse(); }
int CSGameBase::Draw() { return CDXDialog::Draw(); }
int CSGameBase::DoModal() { return CDXDialog::DoModal(); }

void CSGameBase::OnCommand(WPARAM* pW, LPARAM*) {
  // Id 0 is the one LoadCommonBitmaps gives the start button.
  if (pW && LOWORD(*pW) == 0) m_btnStart.Enable(FALSE);
}

// EndDialog runs on each call, first or not. The old flag returned lets a caller tell the first
// end from a repeat.
int CSGameBase::EndGame(int code) {
  EndDialog(code);
  const BOOL old = m_bGameOver;
  if (!m_bGameOver) m_bGameOver = 1;
  return old;
}

// The test is strict: frames of 20 ms reach 20, 40 and 60, so the third is due, and EndStep then
// leaves 10. Without EndStep the sum stays above 50 and each further frame is due. A frame of 170
// ms still yields a single step, and EndStep keeps 20.
BOOL CSGameBase::IsFrameDue(int* pElapsedMs) {
  if (m_bGameOver) return 0;
  m_nStepAccum += pElapsedMs ? *pElapsedMs : 0;
  if (m_nStepAccum <= kStepMs) return 0;
  AddDirtyRect(nullptr);
  return 1;
}

void CSGameBase::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CDXDialog::Update(pElapsedMs);
  const int ms = pElapsedMs ? *pElapsedMs : 0;
  // Runs during a pause too, and before the clock, so a hook that clears m_bPaused lets this
  // frame's time count already. With 30 ms left and a frame of 50 it drops to -20 and the hook
  // fires once, unless a new countdown is set.
  if (m_nCountdown > 0) {
    m_nCountdown -= ms;
    if (m_nCountdown <= 0) OnCountdownEnd();
  }
  // The pause holds only the clock; animations go on, and IsFrameDue does not look at it.
  if (!m_bPaused) m_nElapsed += ms;
  // After the end, animations, pop-ups and the time limit rest, while the countdown and clock
  // above are still served.
  if (m_bGameOver) return;
  UpdateAnimations(pElapsedMs);
  AgePopups(ms);
  m_flicFrameArt.Update(pElapsedMs);
  // Code 2 reports that time ran out. The call is virtual, so a game's own end screen runs from
  // inside this update.
  if (m_nElapsed >= m_nLength) EndGame(2);
}

// Each animation advances once a frame however many sprites show it: it is paused
// right after its update, so the updates of later sprites find it paused. Then all
// play on, except a single run that shows its last frame, which stays paused (the
// expiry test reads that).
void CSGameBase::UpdateAnimations(int* pElapsedMs) {
  for (std::size_t i = 0; i < m_apSprites.size(); ++i) {
    if (C_ImageList* animation = SpriteAnimation(m_apSprites[i].get())) {
      animation->Update(pElapsedMs);
      animation->Pause();
    }
  }
  for (std::size_t i = 0; i < m_apSprites.size(); ++i) {
    C_ImageList* animation = SpriteAnimation(m_apSprites[i].get());
    if (!animation) continue;
    const bool once = (animation->GetPlayFlags() & IMAGELIST_LOOP) == 0;
    if (once && animation->GetCurrentFrame() == animation->GetFrameCount() - 1) continue;
    animation->Play();
  }
}

// A pop-up with exactly 0 ms left survives: with frames of 50 ms, one of 500 ms goes at the
// eleventh update, not the tenth.
void CSGameBase::AgePopups(int elapsedMs) {
  for (SCOREPOPUP& popup : m_lstPopups) popup.nLeft -= elapsedMs;
  std::erase_if(m_lstPopups, [](const SCOREPOPUP& popup) { return popup.nLeft < 0; });
}

void CSGameBase::MoveSprites() {
  // Delays lose the whole accumulated time, so this must run before EndStep reduces it to the
  // remainder.
  const int d = m_nStepAccum;
  // By index: a finished sprite's report may append sprites, and its record goes.
  for (std::size_t i = 0; i < m_apSprites.size();) {
    struct_HSPRITE* s = m_apSprites[i].get();
    if (!s->bActive) {
      ++i;
      continue;
    }
    // A delayed sprite keeps moving while it waits. One whose delay reaches 0 here is examined for
    // expiry at the next step at the earliest.
    if (s->nDelay > 0) {
      s->nDelay -= d;
      if (s->nDelay <= 0) s->nDelay = 0;
    } else if (s->nDelay == 0 && IsAnimKind(s->wKind) && Finished(s)) {
      // The hook sees the record while it still exists. Giving it a new animation or delay there
      // does not keep it, as it is removed right after; a successor has to be appended as a new
      // sprite.
      OnSpriteFinished(s->nID, s);
      RemoveSprite(s);
      // The index stays, because the next record has moved into this place. Sprites the hook
      // appended are at the end and are reached in this same pass.
      continue;
    }
    Advance(s);
    if (s->pImage) s->pImage->MoveTo(FixedToPixel(s->nX), FixedToPixel(s->nY), TRUE);
    ++i;
  }
  for (SCOREPOPUP& popup : m_lstPopups) --popup.nY;
}

void CSGameBase::DrawSprites() {
  m_bmpField.Draw();
  const auto draw = [](struct_HSPRITE* s) {
    if (!s->pImage || !IsDrawnKind(s->wKind)) return;
    // Moved again before each draw, since a picture shared by several sprites still stands where
    // the last of them put it.
    s->pImage->MoveTo(FixedToPixel(s->nX), FixedToPixel(s->nY), FALSE);
    auto* still = s->wKind == SPRITE_BITMAP && s->nState == kSpriteStateBlended
                      ? dynamic_cast<C_DXBitmap*>(s->pImage)
                      : nullptr;
    if (still) {
      // The blended path makes its own checks for visibility and a back buffer; when either is
      // missing the sprite is left out of this frame.
      if (still->IsVisible() && g_lpDD && g_lpDD->GetBackBuffer()) still->DrawAlpha(g_lpDD->GetBackDesc(), kBlendLevel);
    } else {
      s->pImage->Draw();
    }
  };
  // Holding plain pointers works because nothing adds or removes sprites while drawing. Within
  // each layer the list order is kept, so later sprites cover earlier ones.
  std::vector<struct_HSPRITE*> top;
  for (std::size_t i = 0; i < m_apSprites.size(); ++i) {
    struct_HSPRITE* s = m_apSprites[i].get();
    if (s->wLayer == SPRITE_LAYER_TOP)
      top.push_back(s);
    else
      draw(s);
  }
  for (struct_HSPRITE* s : top) draw(s);
  LPDIRECTDRAWSURFACE7 back = BackBuffer();
  if (m_bGameOver || !back) return;
  for (SCOREPOPUP& popup : m_lstPopups) {
    popup.pBmp->SetSrcRect(nullptr);
    popup.pBmp->DrawClipped(popup.nX, popup.nY, back, &g_rcDirty, TRUE);
  }
}

// The read-outs come last to lie over the sprites, and both calls are virtual so that a game can
// draw its own.
void CSGameBase::DrawGame() {
  DrawSprites();
  DrawTime();
  DrawScore();
}

void CSGameBase::DrawReadout(C_DibBmp& strip, long long value, int x) {
  // A strip that was never loaded has no size, and its read-out is simply not drawn.
  if (strip.GetWidth() == 0 || strip.GetHeight() == 0) return;
  DrawDigitText(strip, true, BackBuffer(), std::to_string(value), x, kReadoutStep, kReadoutY, &g_rcDirty);
}

void CSGameBase::DrawTime() {
  // Whole seconds, rounded down: 1 ms into a play of 60000 ms this already shows 59. Widening the
  // length first keeps the subtraction from overflowing.
  DrawReadout(m_dibTimeDigits, (static_cast<long long>(m_nLength) - m_nElapsed) / 1000, kSGameBaseTimeX);
}

void CSGameBase::DrawScore() { DrawReadout(m_dibScoreDigits, m_nScore, kSGameBaseScoreX); }

BOOL CSGameBase::LoadCommonBitmaps() {
  // Loading stops at the first failure, and the pictures before it in the table stay loaded.
  const std::pair<C_DibBmp*, const char*> pictures[] = {{&m_dibScoreDigits, "SHUZI-2.BMP"},
                                                        {&m_dibTimeDigits, "SHUZI-1.BMP"},
                                                        {&m_dibPopupDigits, "num.BMP"},
                                                        {&g_bmpScorePlus, "dd_jia.bmp"},
                                                        {&g_bmpScoreMinus, "dd_jian.bmp"}};
  for (const auto& [bmp, name] : pictures)
    if (!LoadKeyedDib(*bmp, std::string(kCommonFolder) + name)) return 0;
  // The button is never added to the screen: a picture it lacks changes nothing.
  m_btnStart.CreateButton(0, this, 320, 240, (std::string(kCommonFolder) + "start-new.bmp").c_str(), FALSE);
  return 1;
}

// The pop-up shows the change asked for, not the one applied: at a score of 3, a change of -5
// leaves 0 and still shows 5 with a minus. Without a point it appears at (0, 0).
void CSGameBase::AddScore(int delta, POINT* at) {
  m_nScore = Add(m_nScore, delta);
  if (m_nScore < 0) m_nScore = 0;
  AddPopup(MakePopupSurface(delta, m_dibPopupDigits, true), at ? at->x : 0, at ? at->y : 0);
}

void CSGameBase::AddPopup(std::unique_ptr<C_DibBmp> picture, int x, int y) {
  // A pop-up that could not be made is dropped quietly; the score has already changed by then.
  if (!picture) return;
  SCOREPOPUP popup;
  popup.pBmp = std::move(picture);
  popup.nX = x;
  popup.nY = y;
  popup.nLeft = kPopupMs;
  m_lstPopups.push_back(std::move(popup));
}

BOOL CSGameBase::LoadFrameArt(const std::string& picture, const std::string& animation) {
  if (!LoadDib(m_dibFrameArt, picture)) return 0;
  return m_flicFrameArt.Load(animation.c_str(), FALSE) ? 1 : 0;
}

// Reads the back buffer, so the play field must have been drawn there before this is called.
void CSGameBase::DrawFramedField() {
  LPDIRECTDRAWSURFACE7 back = BackBuffer();
  if (!back) return;
  if (LPDIRECTDRAWSURFACE7 art = m_dibFrameArt.GetSurface()) {
    const RECT field{kFieldX, kFieldY, kFieldX + kFieldWidth, kFieldY + kFieldHeight};
    plat::Blit(*art, 0, 0, *back, field, plat::kBlitPlain);
    m_dibFrameArt.SetSrcRect(nullptr);
    m_dibFrameArt.DrawClipped(0, 0, back, &g_rcDirty, FALSE);
  }
  // On a screen of 800 by 600 the cells are 72 by 60 pixels, the division dropping the remainder.
  const int cellW = RectWidth(g_rcScreen) / kFrameColumns, cellH = RectHeight(g_rcScreen) / kFrameRows;
  for (int row = 0; row < kFrameRows; ++row) {
    for (int col = 0; col < kFrameColumns; ++col) {
      // Skips the inside of the grid, leaving 38 cells: 11 in the top and bottom rows and 8 more
      // down each side.
      if (col != 0 && col != kFrameColumns - 1 && row != 0 && row != kFrameRows - 1) continue;
      m_flicFrameArt.MoveTo(col * cellW + (cellW - m_flicFrameArt.m_nWidth) / 2,
                            row * cellH + (cellH - m_flicFrameArt.m_nHeight) / 2, FALSE);
      m_flicFrameArt.Draw();
    }
  }
}

// ---------------------------------------------------------------------------
// Sprites

struct_HSPRITE* CSGameBase::AppendSprite(std::unique_ptr<struct_HSPRITE> sprite) {
  // The pointer returned stays good while the list grows, as the list holds pointers to records
  // and not the records. It ends with RemoveSprite, ClearSprites or the sprite's expiry in
  // MoveSprites.
  if (!sprite) return nullptr;
  m_apSprites.push_back(std::move(sprite));
  return m_apSprites.back().get();
}

// The record must not be null, since the result is used at once. Setting the previous position too
// means that a restore before the first step leaves the sprite where it was placed.
struct_HSPRITE* CSGameBase::PlaceSprite(std::unique_ptr<struct_HSPRITE> record, int x, int y) {
  struct_HSPRITE* s = AppendSprite(std::move(record));
  s->nX = s->nPrevX = ToFixed(x);
  s->nY = s->nPrevY = ToFixed(y);
  return s;
}

struct_HSPRITE* CSGameBase::AddBitmapSprite(int id, C_DXBitmap* picture, int x, int y) {
  auto record = std::make_unique<struct_HSPRITE>();
  InitBitmapSprite(picture, id, record.get(), TRUE);
  return PlaceSprite(std::move(record), x, y);
}
// Field coordinates are only shifted: (0, 0) of the field is (80, 60) of the screen, and the
// record keeps screen coordinates.
struct_HSPRITE* CSGameBase::AddBitmapSpriteInField(int id, C_DXBitmap* picture, int x, int y) {
  return AddBitmapSprite(id, picture, x + kFieldX, y + kFieldY);
}
struct_HSPRITE* CSGameBase::AddAnimSprite(int id, C_ImageList* animation, int x, int y) {
  auto record = std::make_unique<struct_HSPRITE>();
  InitAnimSprite(animation, id, record.get(), TRUE);
  return PlaceSprite(std::move(record), x, y);
}
struct_HSPRITE* CSGameBase::AddAnimSpriteInField(int id, C_ImageList* animation, int x, int y) {
  return AddAnimSprite(id, animation, x + kFieldX, y + kFieldY);
}
struct_HSPRITE* CSGameBase::AddFlicSprite(int id, C_ImageList* animation, int x, int y) {
  auto record = std::make_unique<struct_HSPRITE>();
  InitFlicSprite(animation, id, record.get(), TRUE);
  return PlaceSprite(std::move(record), x, y);
}
struct_HSPRITE* CSGameBase::AddFlicSpriteInField(int id, C_ImageList* animation, int x, int y) {
  return AddFlicSprite(id, animation, x + kFieldX, y + kFieldY);
}

// The copy shares the picture without restarting it. With a delay of -1 MoveSprites never expires
// it, so the game has to remove it.
struct_HSPRITE* CSGameBase::AddSpriteCopy(const struct_HSPRITE* sprite) {
  if (!sprite) return nullptr;
  auto copy = std::make_unique<struct_HSPRITE>(*sprite);
  copy->nDelay = -1;
  return AppendSprite(std::move(copy));
}

// The recorded width and height are not taken from the new animation, so GetSpriteBounds and
// SpritesCollide go on using the old size.
void CSGameBase::SetAnimSprite(struct_HSPRITE* sprite, C_ImageList* animation, int loop, int delay, LONG x, LONG y,
                               LONG vx, LONG vy, LONG ax, LONG ay) {
  if (!sprite) return;
  ChangeAnimation(sprite, animation, loop);
  sprite->wKind = SPRITE_ANIM;
  TakeValues(sprite, delay, x, y, vx, vy, ax, ay);
}

void CSGameBase::SetFlicSprite(struct_HSPRITE* sprite, C_ImageList* animation, int loop, int delay, LONG x, LONG y,
                               LONG vx, LONG vy, LONG ax, LONG ay) {
  if (!sprite) return;
  ChangeAnimation(sprite, animation, loop);
  sprite->wKind = SPRITE_FLIC;
  TakeValues(sprite, delay, x, y, vx, vy, ax, ay);
}

void CSGameBase::SetBitmapSprite(struct_HSPRITE* sprite, C_DXBitmap* picture, int delay, LONG x, LONG y, LONG vx,
                                 LONG vy, LONG ax, LONG ay) {
  if (!sprite) return;
  // With a null picture the old one stays but the kind still changes; if that was an animation,
  // this sprite no longer advances it.
  if (picture && picture != sprite->pImage) {
    sprite->pImage = picture;
    picture->Show(TRUE);
  }
  sprite->wKind = SPRITE_BITMAP;
  TakeValues(sprite, delay, x, y, vx, vy, ax, ay);
}

// Ids need not be unique; the earliest sprite in the list with this id is returned.
struct_HSPRITE* CSGameBase::FindSprite(int id) const {
  for (const auto& s : m_apSprites)
    if (s->nID == id) return s.get();
  return nullptr;
}

// Frees the record but not its picture. The caller's pointer is dead after a result of 1; an
// unknown pointer changes nothing and gives 0.
BOOL CSGameBase::RemoveSprite(struct_HSPRITE* sprite) {
  const auto it = std::find_if(m_apSprites.begin(), m_apSprites.end(),
                               [sprite](const std::unique_ptr<struct_HSPRITE>& s) { return s.get() == sprite; });
  if (it == m_apSprites.end()) return 0;
  m_apSprites.erase(it);
  return 1;
}

void CSGameBase::ClearSprites() {
  m_apSprites.clear();
  m_lstPopups.clear();
}

// The position goes into the fields that each step overwrites, while speeds and picture have
// fields of their own. Saved at x = 100 and moved twice by 3, the sprite is restored to 103, not
// 100; only after a single step does it return to the saved place.
void CSGameBase::SaveSpriteState(struct_HSPRITE* sprite) {
  if (!sprite) return;
  sprite->nPrevX = sprite->nX;
  sprite->nPrevY = sprite->nY;
  sprite->nSavedVX = sprite->nVX;
  sprite->nSavedVY = sprite->nVY;
  sprite->nSavedAX = sprite->nAX;
  sprite->nSavedAY = sprite->nAY;
  if (IsDrawnKind(sprite->wKind)) sprite->pSavedImage = sprite->pImage;
}

void CSGameBase::RestoreSpriteState(struct_HSPRITE* sprite) {
  if (!sprite) return;
  sprite->nX = sprite->nPrevX;
  sprite->nY = sprite->nPrevY;
  sprite->nVX = sprite->nSavedVX;
  sprite->nVY = sprite->nSavedVY;
  sprite->nAX = sprite->nSavedAX;
  sprite->nAY = sprite->nSavedAY;
  // Needs an earlier SaveSpriteState: the saved picture starts as null, and restoring that would
  // leave the sprite without one.
  if (IsDrawnKind(sprite->wKind)) sprite->pImage = sprite->pSavedImage;
}

// Combines both axes, so diagonal motion sets two bits: up and left is 4 + 1 = 5.
int CSGameBase::GetDirectionBits(const struct_HSPRITE* sprite) const {
  if (!sprite) return 0;
  int bits = 0;
  if (sprite->nVX < 0) bits |= 4;
  if (sprite->nVX > 0) bits |= 8;
  if (sprite->nVY < 0) bits |= 1;
  if (sprite->nVY > 0) bits |= 2;
  return bits;
}

// A single rectangle serves all calls, so copy the first result before asking for a second sprite.
// A null sprite returns the box of the previous call.
RECT* CSGameBase::GetSpriteBounds(const struct_HSPRITE* sprite) {
  if (sprite) m_rcBounds = BoxOf(sprite);
  return &m_rcBounds;
}

RECT* CSGameBase::GetSpriteRect(const struct_HSPRITE* sprite) {
  if (sprite && sprite->pImage) {
    // Has a side effect: the picture itself is moved, which also concerns other sprites sharing it
    // until they are next drawn.
    sprite->pImage->MoveTo(FixedToPixel(sprite->nX), FixedToPixel(sprite->nY), TRUE);
    m_rcSpriteRect = *sprite->pImage->GetRect();
  }
  return &m_rcSpriteRect;
}

BOOL CSGameBase::SpritesCollide(const struct_HSPRITE* a, const struct_HSPRITE* b) const {
  if (!a || !b) return 0;
  const auto shrunk = [](const struct_HSPRITE* s) {
    RECT r = BoxOf(s);
    // Integer division sets the margin: a sprite of 40 by 50 loses 10 on each edge, leaving a core
    // of 20 by 30. Sprites may thus overlap visibly at the rims without a hit, and cores that only
    // touch do not count.
    InflateRect(&r, -(s->wWidth / 4), -(s->wHeight / 5));
    return r;
  };
  const RECT ra = shrunk(a), rb = shrunk(b);
  RECT meet{};
  return IntersectRect(&meet, &ra, &rb) ? 1 : 0;
}
