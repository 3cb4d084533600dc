// C_DibBmp: every picture of the engine. A C_OffScSurface filled from a BMP file,
// a packed DIB in memory or a header and rows, drawn plain, keyed, half
// transparent, at 32 alpha levels, through a brightness mask, tinted or
// stretched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/OffScSurface.h"

class C_DibBmp : public C_OffScSurface {
 public:
  C_DibBmp();
  ~C_DibBmp() override;
  using C_OffScSurface::Attach;

  // Loads a BMP file (a game path); the name is remembered for Restore.
  BOOL Attach(const char* file);
  // The same from a BMP file image in memory (as a package hands it over).
  BOOL AttachFileImage(const void* data, std::size_t size, const char* name);
  // A header, colour table and rows in one block (size bytes long).
  BOOL AttachPackedDIB(const void* packedDib, std::size_t size);
  // A header with its colour table (infoSize bytes) and separate rows (bitsSize bytes).
  BOOL AttachDIB(const void* info, std::size_t infoSize, const void* bits, std::size_t bitsSize);
  // A bitmap resource of the program itself; the program carries none here, so
  // this reports the missing resource and fails.
  BOOL AttachResource(UINT id, const SIZE* size);
  BOOL Restore();

  // Copies the whole picture to (x, y), four pixels at a time (a width that is
  // not a multiple of four loses its last pixels); keyed keeps the destination
  // where the picture has the colour key.
  void CopyTo(DDSURFACEDESC2* dst, int x, int y);
  void CopyKeyedTo(DDSURFACEDESC2* dst, int x, int y);
  // Blends m_rcSrc over the destination at level 0 (destination) to 32 (picture).
  BOOL DrawAlpha(DDSURFACEDESC2* dst, int x, int y, int level);
  BOOL DrawAlphaKeyed(DDSURFACEDESC2* dst, int x, int y, int level);
  // The average of destination and picture (lowest bit of each channel dropped).
  BOOL DrawShadowMMX(DDSURFACEDESC2* dst, int x, int y, const RECT* src, BOOL bKeyed);
  // Darkens the destination by the brightness of each picture pixel.
  void DrawBrightnessMask(DDSURFACEDESC2* dst, int x, int y);
  HRESULT StretchTo(int x, int y, int width, int height, LPDIRECTDRAWSURFACE7 dst, BOOL bKeyed);
  // Mode 0 plain fill, mode 1 the colour blended at 127 of 255; others nothing.
  void Fill(COLORREF colour, const RECT* rc, int mode);
  void DrawRect(int left, int top, int right, int bottom, COLORREF colour);
  void DrawRect(const RECT* rc, COLORREF colour);
  void DrawCircle(int cx, int cy, int radius, COLORREF colour);
  void DrawCircleInRect(RECT* rc, COLORREF colour);
  void DrawEllipse(int left, int top, int right, int bottom, COLORREF colour);
  void DrawEllipse(const RECT* rc, COLORREF colour);
  void DrawTinted(DDSURFACEDESC2* dst, int x, int y, const RECT* src, COLORREF colour, BOOL bDraw);

  const char* GetFileName() const { return m_szFileName; }

  char m_szFileName[260]{};
  std::uint8_t* m_pbmi = nullptr;  // header and colour table while loading
  std::uint8_t* m_pBits = nullptr;  // rows while loading

 private:
  BOOL LoadFileImage(const std::uint8_t* data, std::size_t size, const char* name);
  BOOL LoadDib(const std::uint8_t* info, std::size_t infoSize, const std::uint8_t* bits, std::size_t bitsSize,
               bool fromFile, const char* name);
  void FreeLoadBuffers();
  void PutPixel(int x, int y, std::uint16_t p);
};
