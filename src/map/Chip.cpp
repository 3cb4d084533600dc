/*
 * Reads and writes the chips of a map and puts the pictures of the square kinds on the board. A
 * square kind reads the common chip prefix first, then its own fields, replaces walk rules and
 * name by those of its type, and loads its picture. After that it can be attached to placed
 * squares, which keep a pointer to it.
 */
#include "map/Chip.h"

#include <cstring>

#include "engine/DataPath.h"
#include "data/SceneData.h"
#include "map/MapGeometry.h"
#include "map/MapItem.h"
#include "map/ZRMap.h"

char g_szMapDir[MAX_PATH] = "mapData";

std::string MakeMapPath(const std::string& name) { return MakeDataPath(g_szMapDir, name); }

void LoadMapPicture(C_DibBmp& bmp, const std::string& name) {
  const std::string path = MakeMapPath(name);
  // Without the file there is no pixel to take a colour key from, so the key is left alone.
  if (!bmp.Attach(path.c_str())) return;
  const POINT topLeft{0, 0};
  bmp.SetColorKeyAt(&topLeft);
}

void ReadChipName(CArchive& ar, char (&name)[32]) {
  std::size_t n = 0;
  for (;;) {
    char c = 0;
    // A record cut off inside its name ends in an exception; without it the loop would wait for a
    // line feed that never comes.
    if (ar.Read(&c, 1) != 1) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (c == '\n') break;
    if (n < sizeof name - 1) name[n++] = c;
  }
  if (n > 0 && name[n - 1] == '\r') --n;
  name[n] = '\0';
}

void CChip::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    ar >> m_nId;
    ReadChipName(ar, m_szName);
    ar >> m_nKind >> m_nFlags;
  } else {
    ar.Write(m_szName, static_cast<UINT>(std::strlen(m_szName)));
    ar << static_cast<BYTE>('\n') << m_nKind << m_nFlags;
  }
}

// ---------------------------------------------------------------------------
// Square kinds

GRIDTYPE_RULE GetGridTypeRule(DWORD type) {
  // Indexed by the square type, 0 to 21. Type 13 gives flags 3, a step that is also reported when
  // passed; type 15 has flags 0 and does not count as a step.
  static constexpr GRIDTYPE_RULE kRules[] = {
      {1, 0}, {1, 0}, {1, 0}, {1, 0}, {3, 0}, {1, 1}, {1, 0}, {1, 3}, {1, 0}, {1, 0}, {1, 0},
      {3, 0}, {3, 0}, {3, 0}, {3, 0}, {0, 4}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {1, 0}, {1, 0},
  };
  return type < std::size(kRules) ? kRules[type] : GRIDTYPE_RULE{0, 0};
}

CGrid::CGrid() {
  std::strcpy(m_szName, "No name");
  m_nKind = CHIP_GRIDKIND;
}

void CGrid::Serialize(CArchive& ar) {
  CChip::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_strPicture << m_nType << m_nGridFlags << m_nGridValue2;
    return;
  }
  // The stored rules are read although they are replaced just below, because the stream has to
  // move past them to the next record.
  ar >> m_strPicture >> m_nType >> m_nGridFlags >> m_nGridValue2;
  const GRIDTYPE_RULE rule = GetGridTypeRule(m_nType);
  m_nGridFlags = rule.nFlags;
  m_nGridValue2 = rule.nValue2;
  // A type without a name in the scene data keeps the name the file gave.
  if (m_nType < g_aGridName.size())
    std::snprintf(m_szName, sizeof m_szName, "%s", g_aGridName[m_nType].c_str());
  LoadPicture();
  m_bLoaded = 1;
}

void CGrid::LoadPicture() { LoadMapPicture(m_bmpPicture, m_strPicture); }

void CGrid::Draw(LPDIRECTDRAWSURFACE7 surface, POINT point) {
  m_bmpPicture.SetSrcRect(nullptr);
  m_bmpPicture.DrawKeyed(point.x, point.y, surface);
}

BOOL CGrid::HitTest(POINT point, POINT centre) { return IsSquareAt(&point, &centre); }

void CGrid::AttachTo(ZRGrid& square) {
  // The square keeps a bare pointer, so the kind has to outlive the squares attached to it.
  square.m_pGrid = this;
  square.m_bmp.AttachBmp(&m_bmpPicture);
  square.m_bmp.SetColorKey(0, 0, TRUE);
  square.m_bmp.SetArea(&g_rcMapClip);
  square.m_bmp.SetShadow(FALSE);
  if (g_pMap) PlaceSquare(square, g_pMap);
}

void CGrid::PlaceSquare(ZRGrid& square, C_Map* map) {
  if (!map) return;
  // The leading 0LL makes the whole sum 64 bits wide, so extreme map positions cannot overflow
  // before ScreenCoord. With a square at 500, a view at 300, a buffer at 0 and a clip at 10, x is
  // 500 - 300 + 10 - 55 = 155.
  const long long x = 0LL + square.m_nX - map->m_rcView.left - map->m_rcBuffer.left + g_rcMapClip.left - 55;
  const long long y = 0LL + square.m_nY - map->m_rcView.top - map->m_rcBuffer.top + g_rcMapClip.top - 28;
  square.m_bmp.MoveTo(ScreenCoord(x), ScreenCoord(y), TRUE);
}
