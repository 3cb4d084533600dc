/*
 * Turns mouse and key events into the four looks of a push button and into clicks. ProcessMouse
 * decides whether this button may react, the event handlers then move it between states through
 * SetState, and Draw shows the picture strip and caption colours of the current state. All buttons
 * share one hot-button pointer, which keeps the others away from the mouse. Position, size and
 * area meet in ClipStrips, which must run after any of them changes. A click or hover report may
 * delete the button, so code that goes on after one checks a C_WndWatch before touching members.
 */
#include "engine/DXButton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/BaseInput.h"
#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "engine/DirtyRect.h"
#include "engine/FileName.h"
#include "engine/RunLog.h"
#include "engine/WndWatch.h"

C_BaseWnd* C_DXButton::m_pHotButton = nullptr;
C_DXSoundBuffer* C_DXButton::m_pHoverSound = nullptr;
C_DXSoundBuffer* C_DXButton::m_pClickSound = nullptr;
int* C_DXButton::m_pnVolume = nullptr;
// Length in milliseconds of each of the two phases of a hot key press, pressed look and normal
// look, for all buttons: at 200 the click comes after 400.
int C_DXButton::m_nKeyPressTime = 200;

namespace {

// Text and background colour of each state, text first.
constexpr COLORREF kDefaultCaptionColors[8] = {0xFFFFFF, 0x0A0A0A, 0x0000FF, 0x0A0A0A,
                                               0xFF0000, 0x0A0A0A, 0x808080, 0x0A0A0A};

// The program's shared empty string: no text at all.
bool NoText(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

BOOL IsLButtonHeld() { return g_pInput && g_pInput->IsLButtonDown(); }

C_DXButton::C_DXButton() : m_rcArea(g_rcScreen) {
  m_nType = WNDTYPE_BUTTON;
  std::copy(std::begin(kDefaultCaptionColors), std::end(kDefaultCaptionColors), m_crCaption);
  // The modal run and the screen switch clear the hot button through this.
  g_ppHotButton = &m_pHotButton;
}

C_DXButton::~C_DXButton() {
  DropImage();
  delete m_pAutoRepeat;
  delete m_pOwnClickSound;
  delete m_pOwnHoverSound;
}

void C_DXButton::DropImage() {
  if (m_bImageOwned) delete m_pImage;
  m_pImage = nullptr;
  m_bImageOwned = 0;
}

// ---------------------------------------------------------------------------
// Creation and look

BOOL C_DXButton::CreateButton(int id, C_BaseWnd* notify, int x, int y, const char* file, BOOL bCheckStyle) {
  m_rcArea = g_rcScreen;
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  m_bCheckStyle = bCheckStyle;
  SetImage(file, 0);
  return 1;  // a picture that cannot be loaded leaves the button not created
}

BOOL C_DXButton::CreateText(int id, C_BaseWnd* notify, int x, int y, const char* caption, int width, int height,
                            BOOL bCheckStyle) {
  m_rcArea = g_rcScreen;
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  m_bCheckStyle = bCheckStyle;
  SetSize(width, height);
  m_Caption.Create(caption ? caption : "", width, height, x, y, 0, nullptr);
  m_Caption.MoveTo(x, y, FALSE);
  ApplyStateColors();
  m_rcWnd = RECT{x, y, x + width, y + height};
  // Needed even without a picture: Draw and DrawStateTo give up when the current strip is empty,
  // also for a button that is only a caption.
  ClipStrips();
  m_bCreated.store(1);
  return 1;
}

// Runs on the background loader's thread too: the main thread skips the button
// until the loaded flag is published, last.
BOOL C_DXButton::SetImage(const char* file, BOOL bReload) {
  // Five characters are the shortest useful name, one letter and an extension such as "a.bmp".
  if (file == nullptr || std::strlen(file) < 5) return 0;
  if (m_bCreated && !bReload && std::strcmp(file, m_szImageFile) == 0) return 1;
  // The flag goes down before the old picture is deleted. It stays down if loading fails, so the
  // same name can be tried again although it is already stored.
  m_bCreated = 0;
  std::snprintf(m_szImageFile, sizeof m_szImageFile, "%s", file);
  DropImage();
  if (HasExtension(file, ".bmp")) {
    auto* bmp = new C_DXBitmap;
    if (!bmp->Create(file, m_nX, m_nY, FALSE)) {
      delete bmp;
      return 0;
    }
    m_pImage = bmp;
  } else {
    auto* tga = new C_DXTGA;
    if (!tga->Load(file, FALSE)) {
      delete tga;
      return 0;
    }
    m_pImage = tga;
  }
  m_bImageOwned = 1;
  SizeFromImage();
  m_bCreated.store(1);
  return 1;
}

void C_DXButton::SetImageWnd(C_BaseWnd* wnd, BOOL bOwned) {
  DropImage();
  m_pImage = wnd;
  // With a null window there is nothing to own, and the created flag below goes down too.
  m_bImageOwned = wnd && bOwned;
  if (wnd) SizeFromImage();
  m_bCreated.store(wnd != nullptr);
}

// The button is one strip of the picture; the strips are the picture's quarters.
void C_DXButton::SizeFromImage() {
  const SIZE picture = m_pImage->GetSize();
  // The division drops a remainder: a picture 130 high gives strips of 32 rows, and its last 2
  // rows are not shown.
  const int h4 = picture.cy / 4;
  m_nWidth = picture.cx;
  m_nHeight = h4;
  m_rcWnd = RECT{m_nX, m_nY, m_nX + picture.cx, m_nY + h4};
  ClipStrips();
  m_pImage->SetSrcRect(&m_rcStrip[m_nState], FALSE, TRUE);
}

BOOL C_DXButton::SetColorKey(BOOL bEnable, int x, int y) {
  auto* bmp = dynamic_cast<C_DXBitmap*>(m_pImage);
  if (!m_bCreated || bmp == nullptr) return 0;
  m_bColorKey = bEnable;
  bmp->SetColorKey(x, y, bEnable);
  return 1;
}

void C_DXButton::SetCaption(const char* text) {
  if (m_Caption.m_bCreated)
    m_Caption.SetText(text);
  else
    m_Caption.Create(text, m_nWidth, m_nHeight, 0, 0, 0, nullptr);
  m_Caption.MoveTo(m_nX, m_nY, FALSE);
  Invalidate();
}

void C_DXButton::SetTextButton(const char* text, COLORREF normalText, int, const SIZE* size) {
  if (NoText(text)) return;
  m_Caption.SetAlign(TEXT_HCENTER | TEXT_VCENTER);
  if (m_pImage == nullptr) {
    if (size) {
      SetSize(size->cx, size->cy);
    } else {
      // The measured text gets a small margin, so a text of 60 by 14 makes a button of 61 by 16.
      const SIZE measured = m_Caption.CalcTextSize(text, 640, 600);
      SetSize(measured.cx + 1, measured.cy + 2);
    }
  }
  m_Caption.Create(text, m_nWidth, m_nHeight, m_nX, m_nY, 0, nullptr);
  m_Caption.MoveTo(m_nX, m_nY, FALSE);
  m_crCaption[0] = normalText;
  ApplyStateColors();
  Invalidate();
}

void C_DXButton::SetTextColors(COLORREF normalText, COLORREF normalBack, COLORREF hoverText, COLORREF hoverBack,
                               COLORREF pressedText, COLORREF pressedBack, COLORREF disabledText,
                               COLORREF disabledBack) {
  const COLORREF colours[8] = {normalText,  normalBack,  hoverText,    hoverBack,
                               pressedText, pressedBack, disabledText, disabledBack};
  std::copy(std::begin(colours), std::end(colours), m_crCaption);
  ApplyStateColors();
  Invalidate();
}

void C_DXButton::GetTextColors(COLORREF out[8]) const { std::copy(m_crCaption, m_crCaption + 8, out); }

void C_DXButton::ApplyStateColors() {
  // The colours lie in pairs by state, text first: pressed is state 2 and uses entries 4 and 5.
  m_Caption.SetTextColor(m_crCaption[2 * m_nState]);
  m_Caption.SetBkColor(m_crCaption[2 * m_nState + 1]);
}

// ---------------------------------------------------------------------------
// State

void C_DXButton::SetState(int state) {
  if (state != m_nState) Invalidate();
  m_nState = state;
  ApplyStateColors();
  // A disabled button must not stay hot, or the other buttons would go on ignoring the mouse.
  if (state == STATE_DISABLED) {
    m_bHover = 0;
    ReleaseHot();
  }
}

void C_DXButton::ReleaseHot() {
  if (m_pHotButton == this) m_pHotButton = nullptr;
}

void C_DXButton::LeaveMouse() {
  ReleaseHot();
  m_bHover = 0;
  m_bPressed = 0;
  if (m_pAutoRepeat) m_pAutoRepeat->byState = 0;
  if (m_nState == STATE_HOVER || m_nState == STATE_PRESSED) SetState(RestState());
}

void C_DXButton::Enable(BOOL bEnable) { SetState(bEnable ? STATE_NORMAL : STATE_DISABLED); }

void C_DXButton::SetCheck(BOOL bCheck) {
  if (!m_bCheckStyle || (bCheck != 0) == (m_bChecked != 0)) return;
  m_bChecked = bCheck != 0;
  SetState(m_bChecked ? STATE_PRESSED : STATE_NORMAL);
}

void C_DXButton::Show(BOOL bShow) {
  if (!bShow) {
    m_bHover = 0;
    ReleaseHot();
  }
  C_BaseWnd::Show(bShow);
}

int C_DXButton::SetHoverNotify(int bOn) {
  const int old = m_bHoverNotify;
  m_bHoverNotify = bOn;
  return old;
}

// ---------------------------------------------------------------------------
// Keys, repeat and sounds

int C_DXButton::AddHotKey(int key) {
  m_aHotKeys.push_back(key);
  m_bKeyPressRunning = 0;
  return (int)m_aHotKeys.size();
}

int C_DXButton::RemoveHotKey(int key) {
  std::erase(m_aHotKeys, key);
  return (int)m_aHotKeys.size();
}

int C_DXButton::SetKeyPressTime(int ms) {
  const int old = m_nKeyPressTime;
  m_nKeyPressTime = ms;
  return old;
}

void C_DXButton::SetAutoRepeat(int firstDelay, int interval) {
  if (m_pAutoRepeat == nullptr) m_pAutoRepeat = new AUTOREPEAT;
  *m_pAutoRepeat = AUTOREPEAT{firstDelay, interval, 0, 0};
}

void C_DXButton::ClearAutoRepeat() {
  delete m_pAutoRepeat;
  m_pAutoRepeat = nullptr;
}

BOOL C_DXButton::SetSelfSoundVolume(int* pVolume) {
  // The pointer itself is kept, so the volume variable must outlive its use by the sounds. Set it
  // before SetSelfSound, which hands it to the sounds it loads.
  m_pnVolume = pVolume;
  return 1;
}

BOOL C_DXButton::SetSelfSound(const char* clickWave, const char* hoverWave) {
  if (m_pnVolume == nullptr)
    WriteRunLogLine("C_DXButton::m_pnVolume == NULL,please call C_DXButton::SetSelfSoundVolume(int) first");
  if (!g_DXSound.IsReady()) return 0;
  LoadOwnSound(m_pOwnClickSound, clickWave);
  LoadOwnSound(m_pOwnHoverSound, hoverWave);
  if (m_pnVolume) {
    if (m_pOwnClickSound) m_pOwnClickSound->SetVolumePtr(m_pnVolume);
    if (m_pOwnHoverSound) m_pOwnHoverSound->SetVolumePtr(m_pnVolume);
  }
  return 1;
}

// A sound that cannot be loaded is dropped: the shared one plays again.
BOOL C_DXButton::LoadOwnSound(C_DXSoundBuffer*& sound, const char* wave) {
  if (NoText(wave)) {
    delete sound;
    sound = nullptr;
    return 1;
  }
  if (sound == nullptr) sound = new C_DXSoundBuffer;
  sound->Init(0, &g_DXSound, this);
  if (FAILED(sound->LoadSound(wave, 0))) {
    delete sound;
    sound = nullptr;
    return 0;
  }
  return 1;
}

void C_DXButton::PlayFromStart(C_DXSoundBuffer* own, C_DXSoundBuffer* shared) {
  C_DXSoundBuffer* sound = own ? own : shared;
  if (sound == nullptr) return;
  sound->Stop(FALSE);
  sound->Play(FALSE, FALSE);
}

// ---------------------------------------------------------------------------
// Notifications

void C_DXButton::Notify(UINT message, WPARAM w, LPARAM l) { SendNotify(&message, &w, &l); }

void C_DXButton::Click() {
  if (m_pClickCallback) {
    (*m_pClickCallback)();
    return;
  }
  // The low word carries the identifier and the high word the check state: button 5 when checked
  // sends 0x00010005.
  Notify(WM_COMMAND, (WPARAM)((DWORD)m_bChecked << 16 | LOWORD(m_nID)), 0);
}

void C_DXButton::NotifyEnter() {
  if (m_pEnterCallback) {
    (*m_pEnterCallback)();
    return;
  }
  // Entering and leaving send the same message, and only m_bHover in the last argument tells them
  // apart. Callers must therefore set or clear the flag before they report.
  Notify(MSG_BUTTON_HOVER, LOWORD(m_nID), m_bHover);
}

void C_DXButton::NotifyLeave() {
  if (m_pLeaveCallback) {
    (*m_pLeaveCallback)();
    return;
  }
  Notify(MSG_BUTTON_HOVER, LOWORD(m_nID), m_bHover);
}

// ---------------------------------------------------------------------------
// Drawing and placement

int C_DXButton::Draw() {
  if (!m_bCreated || !m_bVisible || (m_pImage == nullptr && !HasCaption()) || IsRectEmpty(&m_rcStrip[m_nState]))
    return 0;
  if (m_pImage == nullptr) return m_Caption.Draw();
  // The strip is chosen again at each draw because the state may have changed since. The FALSE
  // asks for no redraw, as one is already under way.
  m_pImage->SetSrcRect(&m_rcStrip[m_nState], FALSE, TRUE);
  const int result = m_pImage->Draw();
  if (HasCaption()) m_Caption.Draw();
  return result;
}

BOOL C_DXButton::DrawStateTo(LPDIRECTDRAWSURFACE7 surface, int x, int y, int state) {
  if (state < 0 || state > 3) return 1;
  if ((m_pImage == nullptr && !HasCaption()) || !m_bCreated || surface == nullptr ||
      IsRectEmpty(&m_rcStrip[m_nState]))
    return 0;
  if (m_pImage == nullptr) return m_Caption.DrawTo(surface, x, y);
  m_pImage->SetSrcRect(&m_rcStrip[state], FALSE, TRUE);
  const BOOL result = m_pImage->DrawTo(surface, x, y);
  if (HasCaption()) m_Caption.DrawTo(surface, x, y);
  m_pImage->SetSrcRect(&m_rcStrip[m_nState], FALSE, TRUE);
  return result;
}

int C_DXButton::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) { return DrawStateTo(surface, x, y, m_nState); }

int C_DXButton::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) { return DrawTo(surface, m_nX, m_nY); }

BOOL C_DXButton::MoveTo(int x, int y, BOOL bInvalidate) {
  if (!C_BaseWnd::MoveTo(x, y, FALSE) || !m_bCreated) return 0;
  if (HasCaption()) m_Caption.MoveTo(x, y, bInvalidate);
  if (bInvalidate) Invalidate();
  ClipStrips();
  if (bInvalidate) Invalidate();
  return 1;
}

void C_DXButton::SetArea(const RECT* area) {
  if (area) m_rcArea = *area;
  Invalidate();
  ClipStrips();
  Invalidate();
}

// Cuts each strip to the area, so that a button half outside it shows only the
// inside part, in place.
void C_DXButton::ClipStrips() {
  const int x = m_nX, y = m_nY, w = m_nWidth, h4 = m_nHeight;
  const RECT& a = m_rcArea;
  m_nDrawX = std::max<int>(x, a.left);
  m_nDrawY = std::max<int>(y, a.top);
  // Each strip is cut by the same amounts. Take a button 100 by 20 at (50, 90) in an area ending
  // at right 120 and bottom 100: strip 1 normally covers rows 20 to 40, its bottom becomes 100 -
  // 90 + 20 = 30 and its right 120 - 50 = 70, so 70 by 10 pixels remain. The min and max calls
  // keep a strip that lies wholly outside from turning inside out; it ends up empty instead.
  for (int i = 0; i < 4; ++i) {
    RECT& s = m_rcStrip[i];
    s.top = i * h4;
    if (y < a.top) s.top = std::min<int>(a.top - y + i * h4, (i + 1) * h4);
    s.bottom = (i + 1) * h4;
    if (a.bottom < y + h4) s.bottom = std::max<int>(a.bottom - y + i * h4, s.top);
    s.left = 0;
    if (x < a.left) s.left = std::min<int>(a.left - x, w);
    s.right = w;
    if (a.right < x + w) s.right = std::max<int>(a.right - x, 0);
  }
  // Any strip would do here, since all four have the same size after the cut.
  const RECT& s0 = m_rcStrip[0];
  m_rcWnd = RECT{m_nDrawX, m_nDrawY, m_nDrawX + RectWidth(s0), m_nDrawY + RectHeight(s0)};
  // The picture goes to the cut corner, not to the button's own, because the strip it shows has
  // already lost its hidden rows and columns.
  if (m_pImage) m_pImage->MoveTo(m_nDrawX, m_nDrawY, FALSE);
}

BOOL C_DXButton::HitTest(int x, int y) {
  const POINT pt{x, y};
  if (!m_bVisible || !m_bCreated || !PtInRect(&m_rcWnd, pt)) return 0;
  if (!m_bPixelHitTest) return 1;
  // Measured from the button's uncut corner, so that a button partly outside its area still tests
  // the right pixel.
  const POINT inside{x - m_nX, y - m_nY};
  if (auto* bmp = dynamic_cast<C_DXBitmap*>(m_pImage)) return !(m_bColorKey && bmp->IsTransparentAt(inside));
  if (auto* tga = dynamic_cast<C_DXTGA*>(m_pImage)) return tga->HitTest(inside.x, inside.y, -1) != 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Mouse and keys

// Keys reach every usable button; the mouse only the hot button, or any while
// none is hot. A press away from a button that is only hovered frees the mouse
// first, so that the button under the press takes it.
void C_DXButton::ProcessMouse() {
  if (!m_bVisible || !m_bCreated || m_nState == STATE_DISABLED) return;
  if (m_pHotButton && m_pHotButton != this) {
    // Letting go of the other button can report its leaving, and the receiver of that report may
    // delete this button.
    const C_WndWatch watch(this);
    LetGoOfHoverAtPress();
    if (watch.Gone()) return;
  }
  // Asked again because the call above may have freed the mouse. If it did not, this button still
  // gets its keys.
  if (m_pHotButton && m_pHotButton != this) {
    ProcessKeyboard();
    return;
  }
  C_BaseWnd::ProcessMouse();
}

// The pointer may come to a new place and press there in one frame (a tablet, a
// touch screen, a remote desktop): the button it rested on before has had no move
// off it yet. The press counts where it happens: that button leaves as a move off
// it would have made it leave. A button the press lands on, or one held pressed,
// keeps the mouse.
void C_DXButton::LetGoOfHoverAtPress() {
  // The hot pointer has the base type, so a window of another class, like no hot window at all,
  // gives null here and is left alone.
  auto* hot = dynamic_cast<C_DXButton*>(m_pHotButton);
  if (hot == nullptr || hot->m_bPressed || g_pInputSeam == nullptr) return;
  C_InputSeam& in = *g_pInputSeam;
  if (in.IsDblClick() || !in.IsLButtonDownEvent()) return;
  const POINT at = in.GetCursorPos();
  if (!hot->HitTest(at.x, at.y)) hot->LeaveHover();
}

// What a move off the button does to the hot button that is not pressed.
void C_DXButton::LeaveHover() {
  if (!CheckedCheckStyle()) SetState(STATE_NORMAL);
  // Cleared before the report, which carries this flag. The report comes last because it may
  // delete the button, and nothing here touches a member after it.
  m_bHover = 0;
  ReleaseHot();
  if (m_bHoverNotify) NotifyLeave();
}

void C_DXButton::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!HitTest(pPoint->x, pPoint->y)) {
    if (m_pAutoRepeat) m_pAutoRepeat->byState = 0;
    return;
  }
  SetState(STATE_PRESSED);
  m_bPressed = 1;
  m_pHotButton = this;
  PlayFromStart(m_pOwnClickSound, m_pClickSound);
  // With auto repeat the first click comes at the press, not at the release. The state becomes 1
  // only after that click, and the pointer is tested again because the receiver may have called
  // ClearAutoRepeat.
  if (m_pAutoRepeat && m_pAutoRepeat->byState == 0) {
    const C_WndWatch watch(this);
    Click();
    if (watch.Gone()) return;
    if (m_pAutoRepeat) m_pAutoRepeat->byState = 1;
  }
}

void C_DXButton::OnLButtonUp(UINT*, POINT* pPoint) {
  if (!m_bPressed) return;
  if (HitTest(pPoint->x, pPoint->y)) {
    if (m_bCheckStyle) {
      // The check state flips before Click, so that the command carries the new value.
      m_bChecked = !m_bChecked;
      SetState(m_bChecked ? STATE_PRESSED : STATE_HOVER);
    } else {
      SetState(STATE_HOVER);
    }
    if (m_pAutoRepeat) {
      m_pAutoRepeat->byState = 0;  // the presses clicked already
    } else {
      const C_WndWatch watch(this);
      Click();
      if (watch.Gone()) return;
    }
    // The click opened a modal run or switched the screen: nothing is under the mouse.
    if (m_pHotButton == nullptr && m_nState != STATE_DISABLED) {
      m_bHover = 0;
      SetState(m_bChecked ? STATE_PRESSED : STATE_NORMAL);
    }
  } else {
    // A release away from the button cancels the press: no click is sent and a toggle keeps its
    // check state.
    ReleaseHot();
    if (m_nState != STATE_NORMAL) SetState(RestState());
  }
  m_bPressed = 0;
  if (m_pAutoRepeat) m_pAutoRepeat->byState = 0;
}

void C_DXButton::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  if (m_bPressed && !IsLButtonHeld()) {
    // The release went elsewhere (another window, a lost record).
    if (m_pHotButton == this) {
      // The missed release is handled as if it happened at the present pointer position, so it
      // still clicks when the pointer is on the button.
      OnLButtonUp(pFlags, pPoint);
    } else {
      SetState(RestState());
      m_bPressed = 0;
      m_bHover = 0;
    }
    return;
  }
  // A toggle held down keeps its pressed look wherever the pointer goes until the release.
  if (m_bPressed && m_bCheckStyle) return;
  if (!HitTest(pPoint->x, pPoint->y)) {
    if (m_pHotButton != this) {
      m_bHover = 0;
    } else if (!m_bPressed) {
      LeaveHover();
    } else if (!CheckedCheckStyle()) {
      // A held button dragged off shows the hover look but stays hot and pressed, so coming back
      // presses it again and releasing outside cancels.
      SetState(STATE_HOVER);
    }
    return;
  }
  // Something else may have cleared or taken the hot pointer. Dropping the hover flag makes the
  // code below count this as a new entry.
  if (m_pHotButton != this) m_bHover = 0;
  if (!CheckedCheckStyle()) {
    if (m_bPressed) {
      SetState(STATE_PRESSED);
    } else {
      SetState(STATE_HOVER);
      // The flag limits the sound and the report to the first move onto the button, not each move
      // across it.
      if (!m_bHover) {
        m_pHotButton = this;
        m_bHover = 1;
        PlayFromStart(m_pOwnHoverSound, m_pHoverSound);
        if (m_bHoverNotify) {
          const C_WndWatch watch(this);
          NotifyEnter();
          if (watch.Gone()) return;
        }
      }
    }
  }
  StepAutoRepeat();
}

void C_DXButton::StepAutoRepeat() {
  // Repeats start only after a press has set byState. This is reached only by moves that hit the
  // button, so no repeat clicks are sent while the pointer is off it. Click comes last, as it may
  // delete the button.
  if (m_pAutoRepeat && m_pAutoRepeat->byState != 0 && m_pAutoRepeat->Advance(0)) Click();
}

void C_DXButton::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  // Further key presses are ignored until the running one has clicked, so a held key does not
  // restart the timing.
  if (m_bKeyPressRunning) return;
  if (std::find(m_aHotKeys.begin(), m_aHotKeys.end(), (int)*pKey) == m_aHotKeys.end()) return;
  m_bKeyPressRunning = 1;
  m_nKeyPressElapsed = 0;
  SetState(STATE_PRESSED);
}

// A hot key shows the pressed look, then the normal look, then clicks.
void C_DXButton::Update(int* pElapsedMs) {
  if (m_bKeyPressRunning) {
    m_nKeyPressElapsed += pElapsedMs ? *pElapsedMs : 0;
    // With a press time of 200 the normal look returns at 200 and the click follows at 400. One
    // long step of 450 does both in the same call.
    if (m_nKeyPressElapsed >= m_nKeyPressTime) SetState(STATE_NORMAL);
    if (m_nKeyPressElapsed >= 2 * m_nKeyPressTime) {
      // The press is closed before Click, because afterwards the button may be gone, and so that a
      // key press begun by the receiver is not wiped out.
      m_bKeyPressRunning = 0;
      m_nKeyPressElapsed = 0;
      const C_WndWatch watch(this);
      Click();
      if (watch.Gone()) return;
    }
  }
  m_Caption.Update(pElapsedMs);
}
