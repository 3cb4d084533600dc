// CGBitmap: the registration program's device-independent bitmap. It holds one
// packed image (the 40-byte information header, the colour table, the pixel rows
// bottom-up with every row padded to 32 bits) and loads it from BMP files, from a
// set file of many images, from a device context or an archive; it saves BMP
// files, converts to 16 (5-5-5) or 24 bits, blends and masks images, draws into a
// device context (plain, stretched, with a key colour) and writes word-wrapped
// text into itself. Points and rectangles are top-down image coordinates unless a
// call says otherwise. Every call sets the last-error value (0 on success); there
// are no bitmap resources in this system, so loading one always fails (error 9).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Archive.h"
#include "platform/Text.h"
#include "platform/WinTypes.h"

class CGBitmap : public CObject {
  ZR5_DECLARE_SERIAL(CGBitmap)

 public:
  // The last-error codes.
  enum Error : int {
    kOk = 0, kUnsupported = 1, kNothingToSave = 2, kNoMemory = 3, kShortHeader = 4, kNoLock = 5,
    kOpenFailed = 6, kWriteFailed = 7, kNoResource = 9, kNoImage = 11, kNoDeviceBitmap = 12,
    kCopyRefused = 13, kDrawFailed = 15, kRectNotInside = 16, kOutside = 17,
  };
  static constexpr DWORD kInfoHeaderBytes = 40;
  // The largest image taken (64 Mi pixels): a header that claims more is damaged.
  static constexpr std::int64_t kMaxPixels = std::int64_t{64} << 20;

  CGBitmap();
  ~CGBitmap() override;
  CGBitmap(const CGBitmap&) = delete;
  CGBitmap& operator=(const CGBitmap&) = delete;

  static int GetLastError();

  void Serialize(CArchive& ar) override;
  virtual void Free();
  // Takes the packed image over (the old one freed); false, the object empty,
  // when its header cannot be read or the bytes do not hold what it describes.
  virtual BOOL Attach(std::vector<BYTE> block);
  virtual std::vector<BYTE> Detach();  // empty without an image
  virtual void CopyTo(CGBitmap& other) const;
  virtual CGBitmap* Clone() const;  // the caller owns it; null without an image
  // One image of a set file: a count of sets, their offsets, and at each a count
  // of images, a value not used, a zero byte and the packed images one behind another.
  virtual BOOL LoadFromSet(CFile& file, int set, int image);
  // The rectangle of the context's pixels as a 24-bit image.
  virtual BOOL Capture(HDC dc, const RECT& rc);
  virtual BOOL LoadBitmapResource(UINT id);
  virtual BOOL LoadBitmapResource(void* module, UINT id);
  virtual BOOL LoadFile(const char* path);
  virtual BOOL Create(int width, int height, int bitsPerPixel);
  virtual BOOL BlendRect(CGBitmap& src, int x, int y, const RECT* srcRect, POINT key, int alpha);
  virtual BOOL MixConstant(CGBitmap& back, CGBitmap& fore, int x, int y, POINT key, int alpha);
  virtual BOOL MixMasked(CGBitmap& back, CGBitmap& fore, int x, int y, POINT key, CGBitmap& mask);
  virtual BOOL BlendMasked(CGBitmap& src, CGBitmap& mask, int x, int y, POINT key, const RECT* srcRect);
  virtual BOOL Mix16(CGBitmap& back, CGBitmap& fore, int x, int y, POINT key, int level);
  // Width x height bytes in the order of the stored rows: 1 where a pixel differs
  // from the one at pt, 0 where it equals it. Null unless the image has 8, 16 or
  // 24 bits per pixel and pt lies inside.
  virtual std::unique_ptr<BYTE[]> MakeKeyMask(POINT pt);
  virtual BOOL SaveFile(const char* path);
  // src: bottom-up image coordinates (the window system's convention for this call).
  virtual BOOL Draw(HDC dc, const RECT* dst, const POINT* src);
  virtual BOOL DrawTopDown(HDC dc, const RECT& dst, POINT src);
  virtual BOOL DrawTransparent(HDC dc, POINT key, const RECT* dst, const POINT* src);
  virtual BOOL StretchDraw(HDC dc, const RECT* dst, const RECT* src);
  virtual BOOL StretchDrawTransparent(HDC dc, POINT key, const RECT* dst, const RECT* src);
  // textIndex, backIndex: palette indices for an 8-bit image (-1: the nearest entry).
  virtual BOOL PutText(const char* text, const RECT& rc, const LOGFONTA& font, COLORREF textColour,
                       const RECT* clip, BOOL transparent, COLORREF backColour, int textIndex, int backIndex);

  BOOL To16Bit();
  BOOL To24Bit();
  DWORD ImageSize() const;

  bool IsValid() const { return m_bValid; }
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int BitsPerPixel() const { return m_nBits; }
  const std::vector<BYTE>& Block() const { return m_Block; }
  // The colour of the pixel at (x, y) top-down; 0 outside or for a compressed image.
  COLORREF PixelColour(int x, int y) const;

 private:
  friend struct GBitmapAccess;
  std::vector<BYTE> m_Block;
  bool m_bValid = false;
  int m_nWidth = 0, m_nHeight = 0, m_nBits = 0;
};
