// CSGameBase: the frame of the timed score games. One play on one screen: the game
// length and the time played, the score, an optional countdown, game-over and pause
// flags; a list of sprites moved in 16.16 fixed-point steps of 50 ms and drawn in
// two layers over the play-field picture; short-lived score pop-ups; and the time
// and score read-outs drawn from digit strips.
//
// A game derives from it: its Create loads its pictures (LoadFrameArt and
// LoadCommonBitmaps first), starts a play and runs the intro; its Update calls
// CSGameBase::Update, and when IsFrameDue says a step is due, spawns, MoveSprites,
// RunStep and EndStep; its Draw draws the dialog and DrawGame; its EndGame override
// runs the end screen with the rewards. The play field is the 640 by 480 rectangle
// at (80, 60) of the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DibBmp.h"
#include "ui/UIDialog.h"

class C_DXSoundBuffer;
class C_ImageList;

// Sprite kinds: a still picture, or an animation (4 and 16 behave alike; the adders
// differ only in the code they store).
enum : WORD { SPRITE_BITMAP = 1, SPRITE_ANIM = 4, SPRITE_FLIC = 16 };
// The top layer is drawn after all others.
enum : WORD { SPRITE_LAYER_TOP = 0, SPRITE_LAYER_NORMAL = 1 };
// A still sprite in this state draws half transparent.
constexpr int kSpriteStateBlended = 300;

// Pixels to and from 16.16 fixed point.
constexpr LONG ToFixed(int pixels) { return static_cast<LONG>(static_cast<unsigned>(pixels) << 16); }
// The integer part as the 16-bit signed value the drawing uses.
constexpr int FixedToPixel(LONG fixed) { return static_cast<short>(fixed >> 16); }

// One sprite. The frame owns the record, the game the picture (shared by many).
struct struct_HSPRITE {
  int nID = 0;
  C_BaseWnd* pImage = nullptr;       // C_DXBitmap for kind 1, C_ImageList for kinds 4 and 16
  C_BaseWnd* pSavedImage = nullptr;  // kept by SaveSpriteState
  WORD wKind = 0;
  int nReserved = 0;
  BOOL bActive = 1;  // an inactive sprite neither moves nor expires (it is still drawn)
  LONG nX = 0, nY = 0;  // top-left screen position, 16.16
  WORD wWidth = 0, wHeight = 0;  // the picture's size when the record was filled
  LONG nVX = 0, nVY = 0;  // pixels per step, 16.16
  LONG nAX = 0, nAY = 0;  // pixels per step per step, 16.16
  LONG nPrevX = 0, nPrevY = 0;  // the position before the last step
  LONG nSavedVX = 0, nSavedVY = 0, nSavedAX = 0, nSavedAY = 0;
  int nUser0 = 0, nUser1 = 0, nUser2 = 0, nUser3 = 0;  // the game's own
  int nDelay = -1;  // ms: negative none, positive counts down, 0 expired
  int nState = 0;   // the game's own; kSpriteStateBlended draws a still sprite blended
  WORD wLayer = SPRITE_LAYER_NORMAL;
};

// A score pop-up: its 100 by 50 picture, where it stands and how long it has left.
struct SCOREPOPUP {
  std::unique_ptr<C_DibBmp> pBmp;
  int nX = 0, nY = 0;
  int nLeft = 0;  // ms
};

// The sign pictures of the pop-ups ("dd_jia.bmp", "dd_jian.bmp"), loaded again by
// every play's LoadCommonBitmaps.
extern C_DibBmp g_bmpScorePlus;
extern C_DibBmp g_bmpScoreMinus;

class CSGameBase : public CDXDialog {
 public:
  static constexpr int kStepMs = 50;
  static constexpr int kDefaultLength = 60000;
  static constexpr int kPopupMs = 500;
  static constexpr int kFieldX = 80, kFieldY = 60, kFieldWidth = 640, kFieldHeight = 480;

  CSGameBase();
  ~CSGameBase() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  // The frame ignores the mouse buttons.
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  // A command of id 0 disables the start button; no command ends the play.
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  int DoModal() override;
  // The end of a modal run frees the sprites and pop-ups.
  void DestroyControls() override { ClearSprites(); }

  // Ends the modal run with the code and sets the game-over flag; the old flag.
  virtual int EndGame(int code);
  virtual void OnSpriteFinished(int id, struct_HSPRITE* sprite) {}
  // Adds the frame time to the step accumulator; 1 (and the whole screen dirty)
  // when it is above 50 ms. 0 after the end, without adding.
  virtual BOOL IsFrameDue(int* pElapsedMs);
  virtual void OnCountdownEnd() {}
  virtual void RunStep() {}
  virtual void DrawTime();
  virtual void DrawScore();
  // The digit strips and sign pictures of "Data\event\SGame\g"; 0 when one fails.
  virtual BOOL LoadCommonBitmaps();
  // Adds to the score (never below 0) and a pop-up of the change at the point.
  virtual void AddScore(int delta, POINT* at);

  // The step accumulator keeps its remainder modulo 50.
  void EndStep() { m_nStepAccum %= kStepMs; }
  void SetCountdown(int ms) { m_nCountdown = ms; }
  BOOL LoadFrameArt(const std::string& picture, const std::string& animation);
  // Copies the play field of the back buffer into the frame picture and draws the
  // frame animation in the outer cells of an 11 by 10 grid over the screen.
  void DrawFramedField();

  // Sprites. The adders append a new record of their kind at (x, y), or at (x, y)
  // of the play field.
  struct_HSPRITE* AddBitmapSprite(int id, C_DXBitmap* picture, int x, int y);
  struct_HSPRITE* AddBitmapSpriteInField(int id, C_DXBitmap* picture, int x, int y);
  struct_HSPRITE* AddAnimSprite(int id, C_ImageList* animation, int x, int y);
  struct_HSPRITE* AddAnimSpriteInField(int id, C_ImageList* animation, int x, int y);
  struct_HSPRITE* AddFlicSprite(int id, C_ImageList* animation, int x, int y);
  struct_HSPRITE* AddFlicSpriteInField(int id, C_ImageList* animation, int x, int y);
  // Appends a record the game filled itself (owned from then on).
  struct_HSPRITE* AppendSprite(std::unique_ptr<struct_HSPRITE> sprite);
  // Appends a copy of a record, without its delay.
  struct_HSPRITE* AddSpriteCopy(const struct_HSPRITE* sprite);
  // The picture (when given and new) restarted with the loop flag, the kind stored,
  // a delay other than -1 and every non-zero value (16.16) taken.
  void SetAnimSprite(struct_HSPRITE* sprite, C_ImageList* animation, int loop, int delay, LONG x, LONG y, LONG vx,
                     LONG vy, LONG ax, LONG ay);
  void SetFlicSprite(struct_HSPRITE* sprite, C_ImageList* animation, int loop, int delay, LONG x, LONG y, LONG vx,
                     LONG vy, LONG ax, LONG ay);
  void SetBitmapSprite(struct_HSPRITE* sprite, C_DXBitmap* picture, int delay, LONG x, LONG y, LONG vx, LONG vy,
                       LONG ax, LONG ay);
  struct_HSPRITE* FindSprite(int id) const;
  BOOL RemoveSprite(struct_HSPRITE* sprite);
  void ClearSprites();
  void SaveSpriteState(struct_HSPRITE* sprite);
  void RestoreSpriteState(struct_HSPRITE* sprite);
  int GetDirectionBits(const struct_HSPRITE* sprite) const;
  // The box of the integer position and the recorded size (kept until the next call).
  RECT* GetSpriteBounds(const struct_HSPRITE* sprite);
  // The picture moved to the sprite and its window rectangle (kept until the next call).
  RECT* GetSpriteRect(const struct_HSPRITE* sprite);
  // Whether the two boxes, each shrunk by a quarter of its width on each side and a
  // fifth of its height at the top and bottom, overlap.
  BOOL SpritesCollide(const struct_HSPRITE* a, const struct_HSPRITE* b) const;

  // One step of every active sprite: delays, expiry, motion; then the pop-ups rise.
  void MoveSprites();
  // The field, the normal layer, the top layer, and the pop-ups until the end.
  void DrawSprites();
  // The sprites, then the time and score read-outs.
  void DrawGame();

  // What a game and its tests read.
  int GetSpriteCount() const { return static_cast<int>(m_apSprites.size()); }
  struct_HSPRITE* GetSprite(int i) const { return m_apSprites.at(static_cast<std::size_t>(i)).get(); }
  const std::vector<SCOREPOPUP>& GetPopups() const { return m_lstPopups; }
  C_DXButton& GetStartButton() { return m_btnStart; }

  C_DXBitmap m_bmpField;
  C_DibBmp m_dibScoreDigits;
  C_DibBmp m_dibTimeDigits;
  C_DibBmp m_dibPopupDigits;
  C_DXButton m_btnStart;
  int m_nElapsed = 0;
  int m_nLength = kDefaultLength;
  int m_nScore = 0;
  int m_nCountdown = 0;
  BOOL m_bGameOver = 0;
  int m_nStepAccum = 0;
  BYTE m_bPaused = 0;
  C_DibBmp m_dibFrameArt;
  C_DXFlic m_flicFrameArt;

 protected:
  // Appends a filled record at (x, y).
  struct_HSPRITE* PlaceSprite(std::unique_ptr<struct_HSPRITE> record, int x, int y);
  // Appends a pop-up picture at (x, y) for its 500 ms.
  void AddPopup(std::unique_ptr<C_DibBmp> picture, int x, int y);

 private:
  void UpdateAnimations(int* pElapsedMs);
  void AgePopups(int elapsedMs);
  // The time or score read-out onto the back buffer.
  void DrawReadout(C_DibBmp& strip, long long value, int x);

  std::vector<std::unique_ptr<struct_HSPRITE>> m_apSprites;
  std::vector<SCOREPOPUP> m_lstPopups;
  RECT m_rcBounds{};
  RECT m_rcSpriteRect{};
};

// Fill a record of a kind without appending it: the picture's size, the frame's
// defaults and the active flag.
void InitBitmapSprite(C_DXBitmap* picture, int id, struct_HSPRITE* sprite, BOOL bActive);
void InitAnimSprite(C_ImageList* animation, int id, struct_HSPRITE* sprite, BOOL bActive);
void InitFlicSprite(C_ImageList* animation, int id, struct_HSPRITE* sprite, BOOL bActive);

// Motion of one record: a step when active, a step regardless, a step back.
void StepSprite(struct_HSPRITE* sprite);
void StepSpriteForward(struct_HSPRITE* sprite);
void StepSpriteBack(struct_HSPRITE* sprite);
// Horizontal first: 4 left, 8 right, else 2 down, 1 up, else 0.
int GetDirectionBit(const struct_HSPRITE* sprite);
// 1 -> 0, 2 -> 1, 4 -> 2, 8 -> 3, else 0: the index into (up, down, left, right).
int DirectionIndex(int bit);
// DirectionIndex of GetDirectionBit; -1 while the sprite stands.
int GetDirectionIndex(const struct_HSPRITE* sprite);
int Sign(int value);
// Moves the picture to the sprite and draws it.
void DrawSprite(struct_HSPRITE* sprite);
// The sprite's picture as an animation (kinds 4 and 16), else none.
C_ImageList* SpriteAnimation(const struct_HSPRITE* sprite);

// Loads the sound into the channel and plays it; nothing for no channel or no name.
void PlayGameSound(const std::string& file, C_DXSoundBuffer* channel, int loop);
// The sounds played through PlayGameSound, newest last (the newest 256).
struct GameSoundPlay {
  std::string file;
  C_DXSoundBuffer* channel;
  bool operator==(const GameSoundPlay&) const = default;
};
std::vector<GameSoundPlay>& GameSoundsPlayed();

// Draws the digits of a decimal text (a minus sign as 0) cut from a strip of ten
// cells, stacked downwards or side by side, keyed onto a surface: character i at
// (x + dx * i, y), cut to the clip (the surface when none).
void DrawDigitText(C_DibBmp& strip, bool stacked, LPDIRECTDRAWSURFACE7 dst, const std::string& text, int x, int dx,
                   int y, const RECT* clip);

// A picture from the packages first, else from its file; keyed at its pixel (0, 0)
// when asked.
BOOL LoadGamePicture(C_DibBmp& bmp, const std::string& file, BOOL keyed);
// A new keyed 100 by 50 pop-up surface on colour 0: the sign of the change (minus
// for 0) at (0, 0), then the digits of its absolute value cut from a strip of ten
// cells (stacked or side by side) at x = 20, 40, 60 ...; null when it cannot be made.
std::unique_ptr<C_DibBmp> MakePopupSurface(int delta, C_DibBmp& digits, bool stacked);

// A new picture of the value's decimal digits cut from a strip of ten cells
// (stacked when higher than wide; "time_num.bmp" of the common folder when no name
// is given), on colour 0; null when the strip does not load. The caller owns it.
C_DXBitmap* MakeNumberPicture(int value, const std::string& strip);
// A new keyed 100 by 50 pop-up picture: the sign, then the digits of the absolute
// value from a stacked strip ("num.BMP" of the common folder by default).
C_DXBitmap* MakeScorePopup(int value, const std::string& strip);
