/*
 * Shows a picture at a set size by scaling it once, on load, into a second surface that replaces
 * the one read. Create runs the base loader, notes the size as read, scales to the target and then
 * moves the colour key to match. SetStretchSize changes the target and runs Create again, so the
 * new copy is scaled from the file and not from an earlier copy.
 */
#include "engine/DXStretchBitmap.h"

#include <cstring>
#include <string>

BOOL C_DXStretchBitmap::Create(const char* file, int x, int y, BOOL bReload) {
  // The same picture again is only moved: it is scaled already.
  const bool reuse = m_bCreated && !bReload && file && std::strcmp(file, GetFileName()) == 0;
  if (!C_DXBitmap::Create(file, x, y, bReload)) return 0;
  if (reuse) return 1;
  m_nLoadedWidth = m_nWidth;
  m_nLoadedHeight = m_nHeight;
  if (m_nTargetWidth == 0 || m_nTargetHeight == 0) {
    m_nTargetWidth = m_nLoadedWidth;
    m_nTargetHeight = m_nLoadedHeight;
    return 1;
  }
  auto* scaled = new C_DibBmp;
  if (!scaled->CreateSurface(m_nTargetWidth, m_nTargetHeight)) {
    delete scaled;
    m_nWidth = m_nHeight = 0;
    return 0;
  }
  plat::StretchBlit(*scaled->GetSurface(), RECT{0, 0, m_nTargetWidth, m_nTargetHeight}, *GetBmp()->GetSurface(),
                    RECT{0, 0, m_nLoadedWidth, m_nLoadedHeight});
  ReplaceBmp(scaled);
  if (IsColorKey()) {
    const POINT key = ScaledKey();
    C_DXBitmap::SetColorKey(key.x, key.y, TRUE);
  }
  return 1;
}

POINT C_DXStretchBitmap::ScaledKey() const {
  if (m_nLoadedWidth <= 0 || m_nLoadedHeight <= 0) return m_ptKey;
  // For example, x 10 in a picture 100 wide and scaled to 50 becomes 10 * 50 / 100 = 5.
  return POINT{m_ptKey.x * m_nTargetWidth / m_nLoadedWidth, m_ptKey.y * m_nTargetHeight / m_nLoadedHeight};
}

BOOL C_DXStretchBitmap::SetColorKey(int x, int y, BOOL bEnable) {
  m_ptKey = POINT{x, y};
  // Before the picture is loaded the loader takes the key from the picture as read.
  if (!m_bCreated || m_nLoadedWidth <= 0) {
    C_DXBitmap::SetColorKey(x, y, bEnable);
    return m_bCreated;
  }
  const POINT key = ScaledKey();
  C_DXBitmap::SetColorKey(key.x, key.y, bEnable);
  return m_bCreated;
}

void C_DXStretchBitmap::SetStretchSize(SIZE size) {
  if (size.cx == m_nTargetWidth && size.cy == m_nTargetHeight) return;
  m_nTargetWidth = size.cx;
  m_nTargetHeight = size.cy;
  if (!m_bCreated) return;
  const std::string file = GetFileName();  // Create overwrites the stored name
  // The reload flag keeps Create from taking the equal name for a picture that is scaled already.
  Create(file.c_str(), m_nX, m_nY, TRUE);
}
