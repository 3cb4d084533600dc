// C_DXBitmap: the picture widget. Shows a rectangle of a C_DibBmp at its position,
// clipped to an area, drawn plainly, with a colour key, half transparent, blended
// at 32 levels or through a brightness mask. Pictures come from the packages first
// and from BMP files second.
#pragma once

#include <string>

#include "engine/BaseWnd.h"
#include "engine/DibBmp.h"

class C_DXBitmap : public C_BaseWnd {
 public:
  C_DXBitmap();
  ~C_DXBitmap() override;

  void SetArea(const RECT* area) override;
  BOOL SetSrcRect(const RECT* src, BOOL bRedraw, BOOL bAtWindowPos) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  // DrawTo, only the part of the picture that falls inside clip (surface points).
  int DrawClippedTo(LPDIRECTDRAWSURFACE7 surface, int x, int y, const RECT& clip);

  using C_BaseWnd::Create;
  // Loads and places the picture; the same name again without bReload only moves it.
  virtual BOOL Create(const char* file, int x, int y, BOOL bReload);
  virtual int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);
  virtual BOOL SetColorKey(int x, int y, BOOL bOn);
  virtual void RecalcRect();

  BOOL LoadFile(const char* file, BOOL bReload) { return Create(file, m_nX, m_nY, bReload); }
  // Loads and places the picture with the colour of its pixel (keyX, keyY) transparent.
  void CreateKeyed(const char* file, int x, int y, int keyX = 0, int keyY = 0) {
    Create(file, x, y, FALSE);
    SetColorKey(keyX, keyY, TRUE);
  }
  void CreateKeyed(const std::string& file, int x, int y, int keyX = 0, int keyY = 0) {
    CreateKeyed(file.c_str(), x, y, keyX, keyY);
  }
  BOOL CreateEmpty(int width, int height, int x, int y, COLORREF colour);
  // Shows a picture the widget does not own.
  BOOL AttachBmp(C_DibBmp* bmp);
  void SetColorKeyColor(COLORREF colour, BOOL bOn);
  void SetShadow(BOOL bOn) { m_bShadow = bOn; }
  void SetEffectMode(BOOL bOn) { m_bEffect = bOn; }
  void SetAlpha(BOOL bOn, int level) {
    m_bAlpha = bOn;
    m_nAlphaLevel = level;
  }
  BOOL IsAlpha() const { return m_bAlpha; }
  int GetAlphaLevel() const { return m_nAlphaLevel; }
  BOOL IsColorKey() const { return m_bColorKey; }
  void GetSrcRect(RECT* out) const { *out = m_rcSrc; }
  const char* GetFileName() const { return m_szFile; }
  C_DibBmp* GetBmp() const { return m_pBmp; }
  LPDIRECTDRAWSURFACE7 GetSurface() const { return m_bCreated && m_pBmp ? m_pBmp->GetSurface() : nullptr; }
  BOOL IsTransparentAt(POINT pt);
  BOOL ClipTo(const RECT* clip, POINT pt);
  // The blend into a surface description at level 1 to 31 (others draw nothing).
  BOOL DrawAlpha(DDSURFACEDESC2* dst, int level);

  const RECT& GetVisibleRect() const { return m_rcVisible; }
  const POINT& GetDrawPos() const { return m_ptDraw; }
  const RECT& GetArea() const { return m_rcArea; }

 protected:
  // An owned picture in place of the loaded one (the file name stays), shown whole.
  void ReplaceBmp(C_DibBmp* bmp);

 private:
  BOOL Load(const char* file);
  void DropBmp();
  void PlaceAndPublish(int x, int y);
  BOOL Loaded() const { return m_bCreated && m_pBmp; }

  POINT m_ptDraw{0, 0};
  RECT m_rcArea{};
  C_DibBmp* m_pBmp = nullptr;
  BOOL m_bOwnBmp = TRUE;
  BOOL m_bAtWindowPos = TRUE;
  RECT m_rcSrc{};
  BOOL m_bColorKey = FALSE;
  BOOL m_bShadow = FALSE;
  BOOL m_bEffect = FALSE;
  BOOL m_bAlpha = FALSE;
  int m_nAlphaLevel = 20;
  POINT m_ptKey{0, 0};
  char m_szFile[260] = {};
  RECT m_rcVisible{};
};
