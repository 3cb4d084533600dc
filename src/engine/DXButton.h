// C_DXButton: the engine's push button (window type 2). Its look is one picture of
// four state strips stacked top to bottom (normal, hover, pressed, disabled), a
// caption with a text and background colour per state, or both. It can toggle
// (check style), be pressed by hot keys, repeat its click while held, plays a
// hover and a press sound, and reports the click as WM_COMMAND (or through a
// callback) and the mouse entering and leaving as notification 1034.
//
// While one button is hot (under the mouse or pressed) no other button reacts to
// the mouse, but for a press away from a hot button that is only hovered, which
// the button under it takes; m_pHotButton names it, and the modal run, the screen
// switch and the destruction of the button clear it.
#pragma once

#include <vector>

#include "engine/AutoRepeat.h"
#include "engine/BaseWnd.h"
#include "engine/DXStaticText.h"
#include "engine/Callback.h"

class C_DXSoundBuffer;

class C_DXButton : public C_BaseWnd {
 public:
  enum { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };

  C_DXButton();
  ~C_DXButton() override;

  void SetArea(const RECT* area) override;
  void Show(BOOL bShow) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;

  virtual int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);
  // Draws the strip of `state` at (x, y) of the surface; 1 for a state outside 0..3.
  virtual BOOL DrawStateTo(LPDIRECTDRAWSURFACE7 surface, int x, int y, int state);

  // Creation and look. A picture ending in ".bmp" is a bitmap, any other a TGL frame file.
  BOOL CreateButton(int id, C_BaseWnd* notify, int x, int y, const char* file, BOOL bCheckStyle);
  BOOL CreateText(int id, C_BaseWnd* notify, int x, int y, const char* caption, int width, int height,
                  BOOL bCheckStyle);
  BOOL SetImage(const char* file, BOOL bReload);
  // Any window with a size becomes the picture of the four strips.
  void SetImageWnd(C_BaseWnd* wnd, BOOL bOwned);
  BOOL SetColorKey(BOOL bEnable, int x, int y);
  void SetColorKeyFlag(BOOL bEnable) { m_bColorKey = bEnable; }
  BOOL GetColorKeyFlag() const { return m_bColorKey; }
  void SetPixelHitTest(BOOL bOn) { m_bPixelHitTest = bOn; }
  void SetCaption(const char* text);
  // A caption centred on the button; without a picture the button takes the given
  // size, or the text's measured size. The third argument has no effect.
  void SetTextButton(const char* text, COLORREF normalText, int unused, const SIZE* size);
  // Text and background colour of the states normal, hover, pressed and disabled.
  void SetTextColors(COLORREF normalText, COLORREF normalBack, COLORREF hoverText, COLORREF hoverBack,
                     COLORREF pressedText, COLORREF pressedBack, COLORREF disabledText, COLORREF disabledBack);
  void GetTextColors(COLORREF out[8]) const;
  const char* GetImageFile() const { return m_szImageFile; }
  BOOL IsCheckStyle() const { return m_bCheckStyle; }
  C_BaseWnd* GetImage() const { return m_pImage; }
  C_DXStaticText& GetCaption() { return m_Caption; }
  BOOL HasCaption() const { return m_Caption.m_bCreated != 0; }

  // State.
  void SetState(int state);
  int GetState() const { return m_nState; }
  void Enable(BOOL bEnable);
  void SetCheck(BOOL bCheck);
  BOOL GetCheck() const { return m_bChecked; }
  int SetHoverNotify(int bOn);
  BOOL IsPressed() const { return m_bPressed; }
  BOOL IsHover() const { return m_bHover; }

  // Keys, repeat and sounds.
  int AddHotKey(int key);
  int RemoveHotKey(int key);
  static int SetKeyPressTime(int ms);
  void SetAutoRepeat(int firstDelay, int interval);
  void ClearAutoRepeat();
  static BOOL SetSelfSoundVolume(int* pVolume);
  BOOL SetSelfSound(const char* clickWave, const char* hoverWave);
  C_DXSoundBuffer* GetSelfClickSound() const { return m_pOwnClickSound; }
  C_DXSoundBuffer* GetSelfHoverSound() const { return m_pOwnHoverSound; }

  // Callbacks called instead of WM_COMMAND and of the 1034 reports; owned unless
  // none. A callback may delete the button.
  void SetCallback(callback_base* callback) { m_pClickCallback.reset(callback); }
  void SetEnterCallback(callback_base* callback) { m_pEnterCallback.reset(callback); }
  void SetLeaveCallback(callback_base* callback) { m_pLeaveCallback.reset(callback); }

  // Lets go of the mouse (the button scrolled out of view under it): not hot, not
  // hovered or pressed, its look back at rest.
  void LeaveMouse();

  void Click();
  void NotifyEnter();
  void NotifyLeave();
  BOOL HitTest(int x, int y);
  const RECT& GetStrip(int state) const { return m_rcStrip[state]; }

  static C_BaseWnd* m_pHotButton;
  static C_DXSoundBuffer* m_pHoverSound;
  static C_DXSoundBuffer* m_pClickSound;
  static int* m_pnVolume;
  static int m_nKeyPressTime;

 private:
  void ApplyStateColors();
  void ClipStrips();
  void SizeFromImage();
  void DropImage();
  void ReleaseHot();
  static void LetGoOfHoverAtPress();
  void LeaveHover();
  int RestState() const { return m_bCheckStyle && m_bChecked ? STATE_PRESSED : STATE_NORMAL; }
  bool CheckedCheckStyle() const { return m_bCheckStyle && m_bChecked; }
  void StepAutoRepeat();
  void Notify(UINT message, WPARAM w, LPARAM l);
  static void PlayFromStart(C_DXSoundBuffer* own, C_DXSoundBuffer* shared);
  BOOL LoadOwnSound(C_DXSoundBuffer*& sound, const char* wave);

  C_DXSoundBuffer* m_pOwnClickSound = nullptr;
  C_DXSoundBuffer* m_pOwnHoverSound = nullptr;
  int m_nState = STATE_NORMAL;
  int m_bHover = 0;
  C_DXStaticText m_Caption;
  COLORREF m_crCaption[8];
  int m_bHoverNotify = 0;
  C_BaseWnd* m_pImage = nullptr;
  RECT m_rcStrip[4]{};
  int m_bCheckStyle = 0;
  int m_bChecked = 0;
  int m_bPressed = 0;
  int m_bColorKey = 0;
  char m_szImageFile[260] = {};
  int m_bImageOwned = 0;
  int m_bPixelHitTest = 0;
  RECT m_rcArea;
  int m_nDrawX = 0, m_nDrawY = 0;
  std::vector<int> m_aHotKeys;
  int m_bKeyPressRunning = 0;
  int m_nKeyPressElapsed = 0;
  owning_ptr<callback_base> m_pClickCallback;
  owning_ptr<callback_base> m_pEnterCallback;
  owning_ptr<callback_base> m_pLeaveCallback;
  AUTOREPEAT* m_pAutoRepeat = nullptr;
};

// The left mouse button is held at the last poll (no input object: not held).
BOOL IsLButtonHeld();
