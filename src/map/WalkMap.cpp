/*
 * Loads a walk map from its file, keeps its walkable cells, persons and areas, and moves, draws
 * and hit-tests the pieces on it. Init empties the map and reads the file through Serialize, where
 * the picture comes before the persons and areas because its size scales their coordinates.
 * PlacePlayer then adds the player's item. Items name their piece by its index in the shared
 * g_FSGroup, so a piece is looked up at each use. m_PieceList owns the items, while m_DrawList
 * holds plain pointers to them ordered by foot height and has to be rebuilt by SortItems when
 * items or feet change.
 */
#include "map/WalkMap.h"

#include <algorithm>
#include <cstring>

#include "data/ArchiveTable.h"
#include "engine/DataPath.h"
#include "engine/BaseInput.h"
#include "engine/RunLog.h"
#include "map/ChipFile.h"
#include "map/FSGroup.h"
#include "ui/FloatTip.h"
#include "map/MapAreas.h"
#include "map/MapCursor.h"
#include "map/MapGeometry.h"

unsigned g_nWalkStepClock = 0;
int g_nWalkHoverArea = -1;
// Runs parallel to kSignFiles: sign 2 is drawn at (200, 174) with the picture game-04.
// ProcessMouse uses an area's number as the index into both.
const POINT g_aGameSignPos[CWalkMap::SIGNS] = {{436, 133}, {291, 154}, {200, 174}, {98, 207}, {1, 245}, {0, 386}};

namespace {

const RECT kWalkScreen{0, 0, 800, 600};
constexpr DWORD kScreenWidth = 800;
constexpr DWORD kScreenHeight = 600;


const char* const kSignFiles[CWalkMap::SIGNS] = {
    "MapData\\Room\\New\\game-06.tgl", "MapData\\Room\\New\\game-05.tgl", "MapData\\Room\\New\\game-04.tgl",
    "MapData\\Room\\New\\game-03.tgl", "MapData\\Room\\New\\game-02.tgl", "MapData\\Room\\New\\game-01.tgl"};
const char* const kArrowFiles[4] = {"Data\\arrow\\hand_left1.flc", "Data\\arrow\\hand_right1.FLC",
                                    "Data\\arrow\\hand_left2.flc", "Data\\arrow\\hand_right2.FLC"};

// value × mul / div in the original's unsigned 32-bit arithmetic.
LONG Scale32(LONG value, DWORD mul, DWORD div) {
  // 320 on a picture 640 wide gives 320 × 800 / 640 = 400. The product wraps before the division
  // and negatives count as large unsigned values: -1 × 800 / 800 gives 5368708, not -1. The
  // divisor must not be 0, which LoadPicture ensures for the header's size.
  return static_cast<LONG>(static_cast<DWORD>(static_cast<DWORD>(value) * mul) / div);
}

}  // namespace

void ReadWalkHeader(CArchive& ar, WALKMAP_HEADER& h) {
  ar >> h.dwVersion;
  ar.EnsureRead(h.szPicture, sizeof h.szPicture);
  // The order of these reads is the file's layout. Width and height are replaced in LoadPicture by
  // the size of the picture actually loaded.
  ar >> h.dwCols >> h.dwRows >> h.dwWidth >> h.dwHeight >> h.byWalkNumber >> h.byExitSide;
  ar.EnsureRead(h.abyUnread, sizeof h.abyUnread);
}

CWalkMap::CWalkMap() {
  m_nExit1 = -1;
  m_rcBuffer = kWalkScreen;
}

CWalkMap::~CWalkMap() { FreeAll(); }

void CWalkMap::FreeAll() {
  m_pExitArrow.reset();
  m_pCells.clear();
  // The draw list points into m_PieceList, so it is emptied before the items are destroyed.
  // ForgetMapItem likewise needs each item while it still exists.
  m_DrawList.clear();
  for (auto& item : m_PieceList) ForgetMapItem(item.get());
  m_PieceList.clear();
  m_apArea.clear();
  m_nExit1 = -1;
  m_nHoverSign = -1;
  g_FSGroup.RemoveNpcs();  // Without its cells no grid is left: a damaged file's header must not bound the
  // free-cell search of what was never read.
  m_nCellCols = m_nCellRows = m_nColumns = m_nRows = 0;
}

// ---------------------------------------------------------------------------
// Reading

int CWalkMap::Init(const char* file, int id) {
  FreeAll();
  if (!Create(id, nullptr, 0, 0)) return 0;
  const std::string name = file ? file : "";
  if (!ReadMapFile(name, [this](CArchive& ar) { Serialize(ar); })) {
    // A missing or damaged map leaves nothing half read behind.
    FreeAll();
    return 0;
  }
  // The exit is known once the areas are read, so the arrow, loaded at (0, 0), gets its place
  // here. An exit centred on (400, 300) puts it at (375, 275). The sums are made in 64 bits, so
  // extreme coordinates from a file cannot overflow before ScreenCoord gets them.
  if (const ZRMapHitPosition* exit = Area(m_nExit1)) {
    if (m_pExitArrow) {
      const POINT centre = RectCentre(exit->m_rc);
      m_pExitArrow->MoveTo(ScreenCoord(0LL + centre.x - 25), ScreenCoord(0LL + centre.y - 25), TRUE);
    }
  } else {
    // Without areas there is no exit for the arrow to mark.
    m_pExitArrow.reset();
  }
  for (int i = 0; i < SIGNS; ++i) m_aGameSign[i].Load(kSignFiles[i], FALSE);
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->SetDirection(kMapExitFacing[m_Header.byExitSide & 3], this);
  return 1;
}

void CWalkMap::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;  // the game has no writer for its maps
  ReadWalkHeader(ar, m_Header);
  if (!m_Header.dwCols || !m_Header.dwRows || !m_Header.dwWidth || !m_Header.dwHeight) {
    WriteRunLogLine("MapInfo: \"" + ar.m_strFileName + "\" is bad!!\r\n");
    return;
  }
  // Has to come before the persons and areas: ScaleX and ScaleY divide by the width and height it
  // sets.
  LoadPicture(m_Header.szPicture);
  LoadArrow();
  m_pCells.clear();
  // In 32 bits 65536 × 65536 cells would wrap to 0 and pass the test. Comparing with the bytes
  // left before resizing keeps a damaged header from asking for a huge grid.
  const std::uint64_t cells = std::uint64_t{m_Header.dwCols} * m_Header.dwRows;
  if (cells > ar.BytesLeft() / WALKMAP_CELL_SIZE) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  m_pCells.resize(static_cast<std::size_t>(cells));
  BYTE cell[WALKMAP_CELL_SIZE];
  for (BYTE& walk : m_pCells) {
    ar.EnsureRead(cell, sizeof cell);
    // One byte of the cell's record is kept; nonzero means that a piece may walk there.
    walk = cell[4];
  }
  // The grid's size only once its cells are read: it bounds the free-cell search.
  m_nCellCols = static_cast<int>(m_Header.dwCols);
  m_nCellRows = static_cast<int>(m_Header.dwRows);
  m_nColumns = m_nCellCols;
  m_nRows = m_nCellRows;
  ReadPersons(ar);
  // Older maps have no areas and so no exit: m_nExit1 stays -1, the arrow is dropped and
  // GetEntryPos answers its fixed point.
  if (m_Header.dwVersion >= 0x10001) ReadAreas(ar);
  SortItems(FALSE);
  WriteRunLogLine("MapInfo: \"" + ar.m_strFileName + "\" Ok!!\r\n");
}

void CWalkMap::LoadPicture(const char* fileName) {
  // The name fills a fixed field of the header and may lack a closing zero, so its length is
  // bounded by the field.
  const std::string name(fileName, strnlen(fileName, sizeof m_Header.szPicture));
  const std::string path = MakeDataPath("MapData", name);
  const BOOL loaded = m_bmpBack.Create(path.c_str(), 0, 0, TRUE);
  if (!loaded) WriteRunLogLine("MapInfo: \"" + name + "\" not found!!\r\n");
  m_bmpBack.SetArea(&kWalkScreen);
  // The cells are scaled by the picture's size; a picture that is missing counts as
  // one of the screen's size, so that the cells fall on the screen unscaled.
  const C_DibBmp* bmp = loaded ? m_bmpBack.GetBmp() : nullptr;
  const bool sized = bmp && bmp->GetWidth() > 0 && bmp->GetHeight() > 0;
  m_Header.dwWidth = sized ? static_cast<DWORD>(bmp->GetWidth()) : kScreenWidth;
  m_Header.dwHeight = sized ? static_cast<DWORD>(bmp->GetHeight()) : kScreenHeight;
}

void CWalkMap::LoadArrow() {
  m_pExitArrow.reset();
  const char* file = kArrowFiles[m_Header.byExitSide & 3];
  auto arrow = std::make_unique<C_DXFlic>();
  // A missing arrow does not stop the map from loading; m_pExitArrow stays null, and its users
  // test for that.
  if (!arrow->Load(file, FALSE)) {
    WriteRunLogLine(std::string("can not load file \"") + file + "\"");
    return;
  }
  arrow->SetArea(&kWalkScreen);
  arrow->Play();
  arrow->MoveTo(0, 0, TRUE);
  m_pExitArrow = std::move(arrow);
}

// From picture to screen coordinates; ScalePoint goes the other way. On a picture 1600 wide, x
// 1000 becomes 500 here, and ScalePoint turns 500 back into 1000.
LONG CWalkMap::ScaleX(LONG x) const { return Scale32(x, kScreenWidth, m_Header.dwWidth); }
LONG CWalkMap::ScaleY(LONG y) const { return Scale32(y, kScreenHeight, m_Header.dwHeight); }

void CWalkMap::ReadPersons(CArchive& ar) {
  const bool facing = m_Header.dwVersion >= 0x10002;
  int count = 0;
  ar >> count;
  if (count <= 0) return;
  // A record is three 4-byte values, 12 bytes, plus a 2-byte facing from version 0x10002 on. A
  // count that the rest of the file cannot hold is refused before anything is created.
  if (static_cast<std::uint64_t>(count) > ar.BytesLeft() / (facing ? 14 : 12))
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  for (int i = 0; i < count; ++i) {
    DWORD id = 0;
    LONG column = 0, row = 0;
    ar >> id >> column >> row;
    const POINT cell{ScaleX(column), ScaleY(row)};
    SHORT dir = 0;
    if (facing)
      ar >> dir;
    else
      WriteRunLogLine(kMapOldVersionLine);
    auto item = std::make_unique<ZRSprite>();
    item->m_ptFoot = CellCentre(cell);
    const int dir8 = BoardDirToDir8(dir);
    // The file holds the person's number plus one; the subtraction wraps in 32 bits,
    // as on the game's machine (0x80000000 names person 0x7FFFFFFF, which no table
    // holds: it gets a record of its own).
    const int index = GetNpcPiece(static_cast<int>(id - 1u), dir8);
    CFloatSprite* piece = index >= 0 ? g_FSGroup.GetAt(index) : nullptr;
    // The person's record is already read in full, so skipping it leaves the archive at the next
    // one; the unused item is freed.
    if (!piece) continue;
    item->m_nChip = static_cast<DWORD>(index);
    piece->Reset(0);
    piece->BindItem(item.get());
    piece->m_nDir = dir8;
    piece->UpdateLook(this);
    m_PieceList.push_back(std::move(item));
    // A standing person blocks its cell for walking. This needs the cells to be loaded already,
    // since SetCellValue ignores positions outside them.
    SetCellValue(cell.x, cell.y, 0);
  }
}

void CWalkMap::ReadAreas(CArchive& ar) {
  const bool walkPoint = m_Header.dwVersion >= 0x10004;
  const std::string section = AreaSection(m_Header.byWalkNumber);
  const DWORD count = archive_table::ReadCount(ar, walkPoint ? 32 : 24);
  m_apArea.clear();
  for (DWORD i = 0; i < count; ++i) {
    auto area = std::make_unique<ZRMapHitPosition>();
    ReadAreaRecord(ar, *area);
    // The walk point is stored as read, unlike the rectangle. Scaling would also spoil the -1 that
    // marks a missing point.
    if (walkPoint) ar >> area->m_ptWalk.x >> area->m_ptWalk.y;
    RECT& rc = area->m_rc;
    rc = RECT{ScaleX(rc.left), ScaleY(rc.top), ScaleX(rc.right), ScaleY(rc.bottom)};
    NameArea(*area, section);
    m_apArea.push_back(std::move(area));
  }
  // This is the area's index in m_apArea, not its number, and -1 when there are no areas.
  m_nExit1 = HighestNumberedArea(m_apArea);
}

// ---------------------------------------------------------------------------
// Cells, areas and pieces

POINT CWalkMap::ScalePoint(POINT p) {
  return POINT{Scale32(p.x, m_Header.dwWidth, kScreenWidth), Scale32(p.y, m_Header.dwHeight, kScreenHeight)};
}

void CWalkMap::PointToCell(POINT* out, POINT screenPoint) {
  const POINT p = ScalePoint(screenPoint);
  *out = PixelToCell(p.x, p.y);
}

BOOL CWalkMap::IsWalkable(int column, int row) {
  // The casts turn a negative column or row into a huge number, so one comparison covers both
  // ends.
  if (static_cast<DWORD>(column) >= m_Header.dwCols || static_cast<DWORD>(row) >= m_Header.dwRows) return FALSE;
  // Cells lie row by row: with 10 columns, column 3 of row 2 is cell 23. The size test below
  // matters after FreeAll, which empties the cells but leaves the header's counts.
  const std::size_t at = static_cast<std::size_t>(row) * m_Header.dwCols + static_cast<std::size_t>(column);
  return at < m_pCells.size() ? m_pCells[at] : FALSE;
}

void CWalkMap::SetCellValue(int column, int row, BYTE value) {
  if (static_cast<DWORD>(column) >= m_Header.dwCols || static_cast<DWORD>(row) >= m_Header.dwRows) return;
  const std::size_t at = static_cast<std::size_t>(row) * m_Header.dwCols + static_cast<std::size_t>(column);
  if (at < m_pCells.size()) m_pCells[at] = value;
}

const ZRMapHitPosition* CWalkMap::Area(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_apArea.size() ? m_apArea[static_cast<std::size_t>(index)].get()
                                                                         : nullptr;
}

void CWalkMap::GetEntryPos(POINT* out) {
  const ZRMapHitPosition* exit = Area(m_nExit1);
  if (!exit) {
    *out = POINT{400, 300};
    return;
  }
  // A walk point counts when neither coordinate is -1. Otherwise the centre of the exit is moved
  // to the centre of the cell it falls in, so the piece starts on the grid.
  if (exit->m_ptWalk.x != -1 && exit->m_ptWalk.y != -1) {
    *out = exit->m_ptWalk;
    return;
  }
  const POINT centre = RectCentre(exit->m_rc);
  *out = CellCentre(PixelToCell(centre.x, centre.y));
}

BOOL CWalkMap::IsInArea(POINT point) {
  const ZRMapHitPosition* exit = Area(m_nExit1);
  return exit && PtInRect(&exit->m_rc, point);
}

int CWalkMap::AreaAt(POINT point) {
  // Where areas overlap, the first one in the file wins.
  for (std::size_t i = 0; i < m_apArea.size(); ++i)
    if (PtInRect(&m_apArea[i]->m_rc, point)) return static_cast<int>(i);
  return -1;
}

POINT CWalkMap::AreaScreenPos(int index) {
  POINT at{0, 0};
  // The exit shares its point with GetEntryPos, so the piece leaves where it came in. The test for
  // 0 or more keeps index -1 from matching an m_nExit1 of -1 on a map without an exit.
  if (index >= 0 && index == m_nExit1) {
    GetEntryPos(&at);
    return at;
  }
  const ZRMapHitPosition* area = Area(index);
  if (!area) return at;
  if (area->m_ptWalk.x != -1 && area->m_ptWalk.y != -1) return area->m_ptWalk;
  return RectCentre(area->m_rc);
}

CFloatSprite* CWalkMap::GetPiece(DWORD index) { return g_FSGroup.GetAt(static_cast<int>(index)); }

CFloatSprite* CWalkMap::PieceObjectAtMouse(POINT point) {
  for (auto& item : m_PieceList) {
    // Index 0 is the player's own piece, which cannot be clicked.
    if (item->m_nChip == 0) continue;
    CFloatSprite* piece = GetPiece(item->m_nChip);
    if (piece && piece->HitTestItem(point, this, *item)) return piece;
  }
  return nullptr;
}

void CWalkMap::PlacePlayer(POINT point) {
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (!piece) return;
  // An item is added without removing an earlier one for the player, so call this once per loaded
  // map, after Init, whose FreeAll empties the list.
  auto item = std::make_unique<ZRSprite>();
  item->m_nChip = 0;
  item->m_ptFoot = point;
  piece->Reset(0);
  piece->BindItem(item.get());
  piece->PlaceItem(*item, this);
  m_PieceList.push_back(std::move(item));
  SortItems(FALSE);
}

void CWalkMap::SortItems(BOOL) {
  m_DrawList.clear();
  for (auto& item : m_PieceList) {
    // Inserted before the first item whose foot is lower on the screen, so farther pieces are
    // drawn first and nearer ones cover them. Equal heights keep their list order: feet at 300,
    // 200, 300 give the 200, then the first 300, then the second.
    const auto at = std::find_if(m_DrawList.begin(), m_DrawList.end(),
                                 [&](const ZRSprite* other) { return other->m_ptFoot.y > item->m_ptFoot.y; });
    m_DrawList.insert(at, item.get());
  }
}

BOOL CWalkMap::TickStepClock(int ms) {
  g_nWalkStepClock += static_cast<unsigned>(ms);
  if (g_nWalkStepClock < 25) return FALSE;
  // Down to 1 to 25: a clock of exactly 25 stays, and steps again on the next frame.
  g_nWalkStepClock = (g_nWalkStepClock - 1) % 25 + 1;
  return TRUE;
}

void CWalkMap::UpdatePieces(int ms) {
  // Animations advance on each frame, while walking waits for the step clock below.
  for (auto& item : m_PieceList)
    if (CFloatSprite* piece = GetPiece(item->m_nChip)) piece->UpdateItem(ms);
  if (m_pExitArrow) m_pExitArrow->Update(&ms);
  if (!TickStepClock(ms)) return;
  // A step may sort the pieces again: they are taken first.
  std::vector<DWORD> pieces;
  for (auto& item : m_PieceList) pieces.push_back(item->m_nChip);
  for (DWORD chip : pieces) {
    // MoveStep takes the time by pointer; a fresh copy keeps one piece's changes from reaching the
    // next.
    int step = ms;
    if (CFloatSprite* piece = GetPiece(chip)) piece->MoveStep(&step, this);
  }
}

// ---------------------------------------------------------------------------
// Drawing and the mouse

int CWalkMap::Draw() {
  // The buffer's corner is the part of the map at the screen's top left, so map positions are
  // shifted by it. The sign lies over the background but under the pieces, and the arrow over
  // everything.
  m_bmpBack.MoveTo(-m_rcBuffer.left, -m_rcBuffer.top, FALSE);
  m_bmpBack.Draw();
  if (m_nHoverSign >= 0 && m_nHoverSign < SIGNS) {
    C_DXTGA& sign = m_aGameSign[m_nHoverSign];
    const POINT at = g_aGameSignPos[m_nHoverSign];
    sign.MoveTo(at.x - m_rcBuffer.left, at.y - m_rcBuffer.top, FALSE);
    sign.Draw();
  }
  for (ZRSprite* item : m_DrawList)
    if (CFloatSprite* piece = GetPiece(item->m_nChip)) piece->DrawItem(*item);
  if (m_pExitArrow) m_pExitArrow->Draw();
  return 0;
}

void CWalkMap::ProcessMouse() {
  if (!g_pInput) return;
  const POINT mouse = g_pInput->GetCursorPos();
  for (auto& item : m_PieceList) {
    if (item->m_nChip == 0) continue;
    // The piece is found by its index: the group may have remade it.
    item->m_pOwner = GetPiece(item->m_nChip);
    item->HoverTest(mouse, this);
    // A person under the mouse ends the test, so an area behind it does not take over the tip and
    // cursor.
    if (item->m_bHover) return;
  }
  m_nHoverSign = -1;
  for (std::size_t i = 0; i < m_apArea.size(); ++i) {
    const ZRMapHitPosition& area = *m_apArea[i];
    const int number = static_cast<int>(area.m_nNumber);
    if (PtInRect(&area.m_rc, mouse)) {
      g_nWalkHoverArea = static_cast<int>(i);
      // The text and place are set when the tip changes to this area and not on later frames, so
      // the tip stays put while the mouse moves within it.
      if (g_nTipSquareId != number) {
        g_FloatTip.SetPosition(mouse.x, mouse.y + 32);
        g_nTipSquareId = number;
        g_FloatTip.SetTipText(area.m_szName);
      }
      ShowHandCursor();
      if (area.m_nNumber < SIGNS) m_nHoverSign = number;
    } else if (static_cast<int>(i) == g_nWalkHoverArea) {
      // This runs for the area the mouse was last in. Going from area 1 to area 3 clears 1 before
      // 3 is set; going from 3 to 1 sets 1 first, and 3 no longer matches. The tip is hidden if it
      // still shows this area's number, so another's tip survives.
      g_nWalkHoverArea = -1;
      if (g_nTipSquareId == number) {
        g_FloatTip.SetVisible(FALSE);
        g_nTipSquareId = -1;
      }
      RestoreNormalCursor(FALSE);
    }
  }
}
