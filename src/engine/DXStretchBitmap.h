// C_DXStretchBitmap: a bitmap widget whose picture is scaled once, when it loads,
// to a set size (none: shown as loaded).
#pragma once

#include "engine/DXBitmap.h"

class C_DXStretchBitmap : public C_DXBitmap {
 public:
  C_DXStretchBitmap() = default;
  explicit C_DXStretchBitmap(SIZE target) : m_nTargetWidth(target.cx), m_nTargetHeight(target.cy) {}

  using C_DXBitmap::Create;
  BOOL Create(const char* file, int x, int y, BOOL bReload) override;
  // The key pixel is given in the picture as loaded.
  BOOL SetColorKey(int x, int y, BOOL bEnable) override;
  void SetStretchSize(SIZE size);
  SIZE GetLoadedSize() const { return SIZE{m_nLoadedWidth, m_nLoadedHeight}; }

 private:
  POINT ScaledKey() const;

  int m_nTargetWidth = 0, m_nTargetHeight = 0;
  int m_nLoadedWidth = 0, m_nLoadedHeight = 0;
  POINT m_ptKey{0, 0};  // in the picture as loaded
};
