// The board's view: centring and scrolling the buffer window and the view inside
// it, drawing the board, the square names under the mouse, the hit tests and the
// thumbnail of the whole board.
#include <algorithm>

#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "map/FSGroup.h"
#include "ui/FloatTip.h"
#include "map/MapCursor.h"
#include "map/MapGeometry.h"
#include "map/ScreenMask.h"
#include "map/ZRMap.h"

namespace {

const LONG kViewLeft = g_MapViewRect.left;
const LONG kViewTop = g_MapViewRect.top;

RECT SizedAt(LONG left, LONG top, LONG width, LONG height) { return RECT{left, top, left + width, top + height}; }

// Keeps the buffer window on the map along one axis (lo and hi its edges): at the
// map's start the view goes to the buffer's start, at the map's end to the last
// place it may take (margin before the buffer's end). True when it had to move.
bool KeepBufferOnMap(LONG& lo, LONG& hi, LONG& viewLo, LONG& viewHi, LONG size, int buffer, int margin) {
  // The view keeps its length but not its place on the map. With size 2000, buffer 1000 and margin
  // 64, a window ending at 2100 becomes 1000 to 2000 and the view ends at 936.
  const LONG viewSize = viewHi - viewLo;
  if (lo < 0) {
    lo = 0;
    hi = buffer;
    viewLo = 0;
    viewHi = viewSize;
    return true;
  }
  if (hi > size) {
    lo = size - buffer;
    hi = size;
    viewHi = buffer - margin;
    viewLo = viewHi - viewSize;
    return true;
  }
  return false;
}

}  // namespace

// A map point loses the buffer's origin on the map and the view's origin in the buffer, then gains
// the view's place on the screen. The 0LL makes the sum 64 bits wide, so it cannot overflow before
// Wrap32.
void CZRMap::MapToScreen(POINT* out, POINT mapPoint) {
  *out = POINT{Wrap32(0LL + mapPoint.x - m_rcBuffer.left - m_rcView.left + kViewLeft),
               Wrap32(0LL + mapPoint.y - m_rcBuffer.top - m_rcView.top + kViewTop)};
}

POINT CZRMap::ViewToScreen(POINT p) const { return POINT{p.x + kViewLeft, p.y + kViewTop}; }

// Run after m_rcBuffer or m_rcView has changed. The cell picture moves against the view, half a 64
// by 32 cell further up and left; entries without an owner keep their last position.
void CZRMap::PlaceAll() {
  m_bmpView.MoveTo(kViewLeft - m_rcView.left - 32, kViewTop - m_rcView.top - 16, TRUE);
  for (auto& item : m_apBackItem)
    if (item->m_pOwner) item->m_pOwner->PlaceItem(*item, this);
  for (auto& square : m_apGrid)
    if (square->m_pGrid) square->m_pGrid->PlaceSquare(*square, this);
  for (auto& item : m_apItem)
    if (item->m_pOwner) item->m_pOwner->PlaceItem(*item, this);
  for (ZRSprite* item : m_apDraw)
    if (item->m_pOwner) item->m_pOwner->PlaceItem(*item, this);
}

void CZRMap::CenterOn(POINT mapPoint, BOOL bRecentre) {
  if (bRecentre) {
    const RECT oldBuffer = m_rcBuffer;
    const LONG x0 = Wrap32(0LL + mapPoint.x - kViewLeft - VIEW_WIDTH / 2);
    const LONG y0 = Wrap32(0LL + mapPoint.y - kViewTop - VIEW_HEIGHT / 2);
    // Whole cells go to the buffer and the rest to the view: x0 = 500 gives a buffer at 476, seven
    // times 68, and a view at 24, which add up to 500 again.
    m_rcView = SizedAt(x0 % 68, y0 % 32, VIEW_WIDTH, VIEW_HEIGHT);
    m_rcBuffer = SizedAt(x0 - x0 % 68, y0 - y0 % 32, BUFFER_WIDTH, BUFFER_HEIGHT);
    // An x0 from -67 to -1 leaves the buffer at 0 with a negative view, which this call does not
    // notice; the shifts further down bring that view back to 0.
    KeepBufferOnMap(m_rcBuffer.left, m_rcBuffer.right, m_rcView.left, m_rcView.right, m_Header.nWidth, BUFFER_WIDTH,
                    64);
    KeepBufferOnMap(m_rcBuffer.top, m_rcBuffer.bottom, m_rcView.top, m_rcView.bottom, m_Header.nHeight,
                    BUFFER_HEIGHT, 32);
    // The view stays inside the buffer.
    if (m_rcView.left < 0) OffsetRect(&m_rcView, -m_rcView.left, 0);
    if (m_rcView.right > BUFFER_WIDTH) OffsetRect(&m_rcView, BUFFER_WIDTH - m_rcView.right, 0);
    if (m_rcView.top < 0) OffsetRect(&m_rcView, 0, -m_rcView.top);
    if (m_rcView.bottom > BUFFER_HEIGHT) OffsetRect(&m_rcView, 0, BUFFER_HEIGHT - m_rcView.bottom);
    if (!EqualRect(&oldBuffer, &m_rcBuffer)) m_bRedrawCells = TRUE;
  }
  PlaceAll();
}

namespace {

// The buffer step of a scroll along one axis: a multiple of the cell size that
// brings the view back inside the buffer (0 when it still lies inside). Divisions
// truncate toward zero.
LONG BufferStep(LONG viewLo, LONG viewHi, int buffer, int cell, int margin) {
  // Adding cell - 1 before the division rounds the step away from zero, so one step covers the
  // whole overrun: with a cell of 68, -1 gives -68 and -69 gives -136.
  if (viewLo < 0) return (viewLo - (cell - 1)) / cell * cell;
  if (viewHi > buffer - margin) return (viewHi - buffer + margin + cell - 1) / cell * cell;
  return 0;
}

// Moves the buffer window by a step along one axis and the view back by it, both
// kept on the map.
void StepBuffer(LONG step, LONG& lo, LONG& hi, LONG& viewLo, LONG& viewHi, LONG size, int buffer, int margin) {
  lo += step;
  hi += step;
  // At a map edge KeepBufferOnMap has already set the view, so taking the step off it as well
  // would throw it out of place.
  if (KeepBufferOnMap(lo, hi, viewLo, viewHi, size, buffer, margin)) return;
  viewLo -= step;
  viewHi -= step;
  if (viewLo < 0) {
    viewHi -= viewLo;
    viewLo = 0;
  } else if (viewHi > buffer - margin) {
    viewLo -= viewHi - (buffer - margin);
    viewHi = buffer - margin;
  }
}

}  // namespace

// out receives the distance really moved. With buffer and view both at 0, dx = -5 asks for a step
// of -68, the map's start puts both back to 0, and out->x is 0.
void CZRMap::ScrollBy(POINT* out, int dx, int dy) {
  const RECT oldBuffer = m_rcBuffer;
  const long long oldX = 0LL + m_rcBuffer.left + m_rcView.left, oldY = 0LL + m_rcBuffer.top + m_rcView.top;
  OffsetRect(&m_rcView, dx, dy);
  const LONG sx = BufferStep(m_rcView.left, m_rcView.right, BUFFER_WIDTH, 68, 64);
  const LONG sy = BufferStep(m_rcView.top, m_rcView.bottom, BUFFER_HEIGHT, 32, 32);
  if (sx != 0)
    StepBuffer(sx, m_rcBuffer.left, m_rcBuffer.right, m_rcView.left, m_rcView.right, m_Header.nWidth, BUFFER_WIDTH, 64);
  if (sy != 0)
    StepBuffer(sy, m_rcBuffer.top, m_rcBuffer.bottom, m_rcView.top, m_rcView.bottom, m_Header.nHeight, BUFFER_HEIGHT,
               32);
  if (!EqualRect(&oldBuffer, &m_rcBuffer)) m_bRedrawCells = TRUE;
  *out = POINT{Wrap32(0LL + m_rcBuffer.left + m_rcView.left - oldX), Wrap32(0LL + m_rcBuffer.top + m_rcView.top - oldY)};
  if (out->x == 0 && out->y == 0) return;
  PlaceAll();
}

// ---------------------------------------------------------------------------
// Drawing

void CZRMap::DrawCell(int column, int row, POINT at) {
  RECT src{0, 0, 64, 32};
  int x = at.x, y = at.y;
  const RECT buffer{0, 0, BUFFER_WIDTH, BUFFER_HEIGHT};
  // at keeps the full cell's corner while x, y and src may be cut to the buffer; a src still whole
  // means the plain Draw will do.
  if (!ClipBltRect(&x, &y, &src, &buffer)) return;
  const MAPFILE_CELL* cell = GetCell(column, row);
  if (!cell || cell->nTerrain == 0) return;
  CTerrainLayer* layer = GetTerrainLayer(static_cast<DWORD>(cell->nTerrain), cell->nVariant);
  if (!layer) return;
  const RECT whole{0, 0, 64, 32};
  if (EqualRect(&src, &whole))
    layer->Draw(m_bmpBuffer.GetSurface(), at);
  else
    layer->DrawClipped(m_bmpBuffer.GetSurface(), POINT{x, y}, &src);
}

void CZRMap::RedrawCells() {
  const POINT c0 = PixelToCell(m_rcBuffer.left, m_rcBuffer.top);
  const POINT c1 = PixelToCell(m_rcBuffer.right, m_rcBuffer.bottom);
  // Odd rows lie half a cell to the right: they end one cell earlier.
  int endColumn = c1.x;
  for (int row = c0.y; row < c1.y; ++row) {
    // With c1.x = 20 and an even first row the ends run 21, 20, 21, 20: the value swings by one
    // and does not drift.
    endColumn += (row & 1) ? -1 : 1;
    const int rel = row - c0.y;
    // Rows overlap by half: each starts 16 pixels below the last, and every second one 34, half
    // the 68 pitch, to the right. The fourth row, rel 3, begins at (34, 48).
    POINT at{(rel & 1) ? 34 : 0, rel * 16};
    for (int column = c0.x; column < endColumn; ++column, at.x += 68) DrawCell(column, row, at);
  }
}

int CZRMap::Draw() {
  if (!m_bListsReady) return 0;
  if (m_Header.dwHasCells && m_bRedrawCells) {
    RedrawCells();
    m_bRedrawCells = FALSE;
  }
  m_bmpView.Draw();
  for (auto& item : m_apBackItem) item->Draw();
  for (auto& square : m_apGrid) square->m_bmp.Draw();
  for (auto& item : m_apItem) item->Draw();
  for (ZRSprite* item : m_apDrawOrder) {
    const bool piece = item->m_nChip == 0 || item->m_nChip >= CHIP_SPIRIT_BASE;
    if (piece && item->m_pOwner)
      item->m_pOwner->DrawItem(*item);
    else
      item->DrawFirst();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The square names under the mouse

void CZRMap::ProcessMouse() {
  // A tip lives only while the left button is held. g_nTipSquareId names the square whose tip is
  // up, -1 for none.
  if (!g_pInput || !g_pInput->IsLButtonDown()) {
    if (g_nTipSquareId != -1) {
      g_FloatTip.SetVisible(FALSE);
      g_nTipSquareId = -1;
    }
    return;
  }
  const POINT mouse = g_pInput->GetCursorPos();
  if (!g_pMaskFace || IsMaskFaceSet(mouse.x, mouse.y) || !PtInRect(&g_MapViewRect, mouse)) return;
  const POINT mapPoint{Wrap32(0LL + mouse.x + m_rcView.left + m_rcBuffer.left - kViewLeft),
                       Wrap32(0LL + mouse.y + m_rcView.top + m_rcBuffer.top - kViewTop)};
  // Every node is visited, without stopping at a hit, because the square the mouse has left must
  // take down its own tip. If the new square comes earlier in the list, it has already taken over
  // g_nTipSquareId and the old one hides nothing.
  for (auto& node : m_apNode) ShowSquareTip(node.get(), mapPoint, mouse);
}

BOOL CZRMap::ShowSquareTip(QUARTERTREE* node, POINT mapPoint, POINT mouse) {
  const ZRGrid& square = *node->pGrid;
  const POINT centre{square.m_nX, square.m_nY};
  if (!IsSquareAt(&mapPoint, &centre)) {
    if (g_nTipSquareId == square.m_nId) {
      g_FloatTip.SetVisible(FALSE);
      g_nTipSquareId = -1;
    }
    return FALSE;
  }
  // Still the same square: the tip stays where it first came up instead of following the mouse.
  if (g_nTipSquareId == square.m_nId) return TRUE;
  PlaceTipAtMouse(mouse.x, mouse.y, HandCursorHeight());
  g_nTipSquareId = square.m_nId;
  // A spirit standing on the square is named rather than the square.
  const CFloatSpirit* spirit = FindSpiritByOwner(square.m_nId);
  g_FloatTip.SetTipText(spirit ? spirit->m_szName : square.m_pGrid ? square.m_pGrid->m_szName : "");
  return TRUE;
}

// ---------------------------------------------------------------------------
// Hit tests

CGrid* CZRMap::HitTestSquare(POINT mapPoint) {
  for (auto& square : m_apGrid) {
    const POINT centre{square->m_nX, square->m_nY};
    if (IsSquareAt(&mapPoint, &centre)) return square->m_pGrid;
  }
  return nullptr;
}

CSprite* CZRMap::HitTestItem(POINT mapPoint) {
  // Front items are asked before back items, the reverse of the drawing order, so the one that
  // covers the other answers.
  for (auto* list : {&m_apItem, &m_apBackItem})
    for (auto& item : *list)
      if (item->m_pOwner && item->m_pOwner->HitTestItem(mapPoint, this, *item)) return item->m_pOwner;
  return nullptr;
}

CChip* CZRMap::HitTest(POINT mapPoint) {
  // Squares come first: an item lying over a square is not returned for a point on that square.
  if (CGrid* square = HitTestSquare(mapPoint)) return square;
  return HitTestItem(mapPoint);
}

// ---------------------------------------------------------------------------
// The thumbnail

void CZRMap::DrawOrderedItems(LPDIRECTDRAWSURFACE7 surface) {
  for (ZRSprite* item : m_apDrawOrder) {
    const bool piece = item->m_nChip == 0 || item->m_nChip >= CHIP_SPIRIT_BASE;
    if (piece && item->m_pOwner)
      item->m_pOwner->DrawItemTo(*item, surface);
    else
      item->DrawFirstTo(surface);
  }
}

C_DibBmp* CZRMap::BuildThumbnail() {
  const int width = m_Header.nWidth, height = m_Header.nHeight;
  C_DibBmp whole;
  // The edges cut off below take 64 by 32 pixels, so a smaller map has nothing to show. No member
  // has changed yet, so nothing needs restoring.
  if (width <= 64 || height <= 32 || !whole.CreateSurface(width, height)) return nullptr;
  LPDIRECTDRAWSURFACE7 surface = whole.GetSurface();
  // The windows are borrowed: for a while the whole map poses as the view, so the usual placing
  // code serves the thumbnail. A return before they are restored would leave the board misplaced.
  const RECT savedBuffer = m_rcBuffer, savedView = m_rcView;
  g_rcMapClip = RECT{32, 16, width, height};
  m_rcBuffer = g_rcMapClip;
  m_rcView = RECT{0, 0, width, height};

  if (m_Header.dwHasCells)
    for (DWORD row = 0; row < m_Header.dwRows; ++row)
      for (DWORD column = 0; column < m_Header.dwCols; ++column) {
        const MAPFILE_CELL* cell = GetCell(static_cast<int>(column), static_cast<int>(row));
        if (!cell || cell->nTerrain == 0) continue;
        if (CTerrainLayer* layer = GetTerrainLayer(static_cast<DWORD>(cell->nTerrain), cell->nVariant)) {
          const POINT at = CellToPixel(static_cast<int>(column), static_cast<int>(row));
          // Cells go straight to the surface rather than through m_bmpBuffer, so the board's own
          // cells survive and need no redraw afterwards.
          layer->Draw(surface, POINT{at.x + 32, at.y + 16});
        }
      }
  for (auto& item : m_apBackItem) {
    if (item->m_pOwner) item->m_pOwner->PlaceItem(*item, this);
    item->DrawTo(surface);
  }
  for (auto& square : m_apGrid) {
    if (square->m_pGrid) square->m_pGrid->PlaceSquare(*square, this);
    square->m_bmp.DrawToSurface(surface);
  }
  for (auto& item : m_apItem) {
    if (item->m_pOwner) item->m_pOwner->PlaceItem(*item, this);
    item->DrawTo(surface);
  }
  for (ZRSprite* item : m_apDraw)
    if (item->m_pOwner) item->m_pOwner->PlaceItem(*item, this);
  SortDrawList();
  DrawOrderedItems(surface);

  if (!m_pThumb) m_pThumb = std::make_unique<C_DibBmp>();
  if (m_pThumb->GetWidth() != width / 2 || m_pThumb->GetHeight() != height / 2)
    m_pThumb->CreateSurface(width / 2, height / 2);
  // Half a cell is left out at each edge: a 2000 by 1200 map gives a source of 1936 by 1168,
  // stretched to 1000 by 600.
  const RECT part{32, 16, width - 32, height - 16};
  whole.SetSrcRect(&part);
  whole.StretchTo(0, 0, width / 2, height / 2, m_pThumb->GetSurface(), FALSE);
  // Read before PlaceAll moves the pictures back for the screen. The point is in full-size pixels,
  // not halved; without a piece the earlier point stays.
  if (const CFloatSprite* piece = g_FSGroup.GetAt(0); piece && piece->m_pItem)
    m_ptThumbPlayer = POINT{piece->m_pItem->m_ptPic.x - 64, piece->m_pItem->m_ptPic.y - 32};

  m_rcBuffer = savedBuffer;
  m_rcView = savedView;
  g_rcMapClip = g_MapViewRect;
  PlaceAll();
  SortDrawList();
  return m_pThumb.get();
}

QUARTERTREE* CZRMap::NodeFromThumbPoint(POINT p) {
  const POINT at{p.x * 2, p.y * 2};
  const CFloatSprite* piece = g_FSGroup.GetAt(0);
  for (auto& node : m_apNode) {
    const POINT centre{node->pGrid->m_nX, node->pGrid->m_nY};
    if (!IsSquareAt(&at, &centre)) continue;
    // The square the first piece stands on counts as no choice, so the caller gets nullptr as for
    // a miss.
    return piece && piece->m_qtCurGrid == node.get() ? nullptr : node.get();
  }
  return nullptr;
}

// The pointer BuildThumbnail returned dies here, since m_pThumb owns the picture; the next build
// makes a new one.
void CZRMap::FreeThumbnail() { m_pThumb.reset(); }
