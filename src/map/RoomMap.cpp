/*
 * Runs a room the player walks in: its cells, sprite items, persons and areas, and a view
 * rectangle that scrolls over them. Init frees the old room, reads the file through Serialize and
 * then loads the pictures and the exit hands; PlacePlayer adds the player's own item. Each move of
 * the view goes through PlaceAll, which puts everything at its new screen position and rebuilds
 * the draw order that drawing and mouse tests follow. A sprite item reaches its picture through
 * its owner, while a person's m_nChip is an index into g_FSGroup.
 */
#include "map/RoomMap.h"

#include <algorithm>
#include <cstring>

#include "data/ArchiveTable.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "map/FSGroup.h"
#include "map/MapAreas.h"
#include "map/MapGeometry.h"

// Milliseconds not yet used up by piece steps; UpdatePieces adds the frame time and takes 25 off
// for a step.
int g_nRoomStepClock = 0;

namespace {

const RECT kRoomScreen{0, 0, 800, 600};


// The smallest records of a room file, to check counts against the bytes left.
constexpr std::uint64_t kRoomItemMin = 36;  // id, chip, three points, a skipped word
constexpr std::uint64_t kAreaMin = 24;  // number, a word, a rectangle

// The hand pictures of the four exit sides.
const char* const kHandFiles[4] = {"Data\\arrow\\hand_left1.flc", "Data\\arrow\\hand_right1.FLC",
                                   "Data\\arrow\\hand_left2.flc", "Data\\arrow\\hand_right2.FLC"};


// Bounded by the field's size, since text that fills the whole field has no terminating zero.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// For persons and the player only, whose m_nChip is a group index and not a chip; callers check
// for null.
CFloatSprite* PieceOf(const ZRSprite* item) { return g_FSGroup.GetAt(static_cast<int>(item->m_nChip)); }

// The black ground under the room's picture (what shows where the picture is
// smaller than the screen or keyed out), filled in this frame's dirty part of the
// screen: a fill, not a screen-sized picture of one colour.
void FillRoomGround() {
  const plat::Surface* back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  RECT ground;
  // Nothing is filled when no part of the screen is dirty; the second cut keeps the fill inside
  // the back buffer.
  if (!back || !IntersectRect(&ground, &kRoomScreen, &g_rcDirty)) return;
  const RECT bounds = back->Bounds();
  if (IntersectRect(&ground, &ground, &bounds)) g_lpDD->FillBackBuf(&ground, 0);
}

}  // namespace

// The order of these reads is the file's layout, so the fields cannot be rearranged here.
void ReadRoomHeader(CArchive& ar, ROOMMAP_HEADER& h) {
  ar >> h.dwVersion;
  ar.EnsureRead(h.szChipFile, sizeof h.szChipFile);
  ar.EnsureRead(h.szPicture, sizeof h.szPicture);
  ar >> h.dwCols >> h.dwRows >> h.nWidth >> h.nHeight;
  ar.EnsureRead(h.abyUnread, sizeof h.abyUnread);
  ar >> h.byWalkNumber >> h.byPlayerFacing >> h.byExitSides >> h.byUnread;
}

CSelRoomMap::CSelRoomMap() {
  // -1 stands for no exit, since 0 would name the first area.
  m_nExit1 = -1;
  m_rcBuffer = kRoomScreen;
}

CSelRoomMap::~CSelRoomMap() { FreeRoom(); }

// The draw order holds bare pointers into both lists, so it is emptied first, and ForgetMapItem
// gets each item while it still exists.
void CSelRoomMap::FreeItems() {
  m_apDrawOrder.clear();
  for (auto* list : {&m_apItem, &m_apPiece})
    for (auto& item : *list) ForgetMapItem(item.get());
  m_apItem.clear();
  m_apPiece.clear();
}

void CSelRoomMap::FreeRoom() {
  m_pHand1.reset();
  m_pHand2.reset();
  m_pCells.clear();
  // The bitmap lets go of the picture before the picture is deleted.
  m_bmpBack.AttachBmp(nullptr);
  m_pBackBmp.reset();
  // Items point at sprites of m_aSprite, so they go before the table does.
  FreeItems();
  m_apArea.clear();
  m_anSpriteFlag.clear();
  m_aSprite.clear();
  m_nExit1 = m_nExit2 = -1;
  m_bLoaded = 0;  // Without its cells no grid is left: a damaged file's header must not bound the
  // free-cell search of what was never read.
  m_nCellCols = m_nCellRows = m_nColumns = m_nRows = 0;
}

// ---------------------------------------------------------------------------
// Reading

int CSelRoomMap::Init(const char* file, int id) {
  FreeRoom();
  if (!Create(id, nullptr, 0, 0)) return 0;
  m_rcBuffer = kRoomScreen;
  // A null name becomes an empty one, because a std::string cannot be built from null.
  const std::string name = file ? file : "";
  if (!ReadMapFile(name, [this](CArchive& ar) { Serialize(ar); })) {
    // A missing or damaged room leaves nothing half read behind.
    FreeRoom();
    return 0;
  }
  // The sprites come from the chip file and the flags from the room file, so the counts may
  // differ: 10 sprites and 8 flags load at most 8 pictures.
  const std::size_t flagged = std::min(m_aSprite.size(), m_anSpriteFlag.size());
  for (std::size_t i = 0; i < flagged; ++i)
    if (m_anSpriteFlag[i] != 0) m_aSprite[i]->LoadPicture();
  LoadBackground();
  // Needs the exits that ReadAreas chose while the file was read.
  LoadHands();
  // The first exit's side also decides which way the player faces; the mask keeps the index within
  // 0 to 3.
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->SetDirection(kMapExitFacing[m_RoomHeader.byExitSides & 3], this);
  return 1;
}

void CSelRoomMap::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;  // the game has no writer for its rooms
  ReadRoomHeader(ar, m_RoomHeader);
  // Zero until the cells are in: a read that throws leaves no grid size behind.
  m_nCellCols = m_nCellRows = m_nColumns = m_nRows = 0;
  // The items of an earlier room point into the sprite table about to be replaced.
  FreeItems();
  // A bad chip file is only logged and reading goes on; items whose sprite is not in the table are
  // dropped later.
  if (!LoadChipFile(MakeMapPath(FieldText(m_RoomHeader.szChipFile, sizeof m_RoomHeader.szChipFile)).c_str()))
    WriteRunLogLine("MapInfo: chip file has some error!!\r\n");
  ReadCells(ar);
  // The grid's size only once its cells are read: it bounds the free-cell search.
  m_nCellCols = static_cast<int>(m_RoomHeader.dwCols);
  m_nCellRows = static_cast<int>(m_RoomHeader.dwRows);
  m_nColumns = m_nCellCols;
  m_nRows = m_nCellRows;
  ReadItems(ar);
  const DWORD flags = archive_table::ReadCount(ar, 4);
  m_anSpriteFlag.assign(flags, 0);
  for (int& flag : m_anSpriteFlag) ar >> flag;
  // Files before 0x10001 are read without areas, so after Init such a room has no exits.
  if (m_RoomHeader.dwVersion < 0x10001)
    WriteRunLogLine(kMapOldVersionLine);
  else
    ReadAreas(ar);
  m_bLoaded = 1;
  WriteRunLogLine("MapInfo: \"" + ar.m_strFileName + "\" Ok!!\r\n");
}

bool CSelRoomMap::LoadChipFile(const char* path) {
  m_aSprite.clear();
  return ReadRoomChipFile(path, m_ChipHeader, m_aSprite);
}

void CSelRoomMap::ReadCells(CArchive& ar) {
  m_pCells.clear();
  // Multiplied in 64 bits: 0x10000 columns by 0x10000 rows would wrap to 0 in 32.
  const std::uint64_t cells = std::uint64_t{m_RoomHeader.dwCols} * m_RoomHeader.dwRows;
  // Checked against the bytes left before the resize, so a damaged header cannot ask for a huge
  // block of memory.
  if (cells > ar.BytesLeft() / ROOMMAP_CELL_SIZE) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  m_pCells.resize(static_cast<std::size_t>(cells));
  BYTE cell[ROOMMAP_CELL_SIZE];
  for (BYTE& walk : m_pCells) {
    ar.EnsureRead(cell, sizeof cell);
    // Of each cell record only the fifth byte is kept, the value IsWalkable answers.
    walk = cell[4];
  }
}

void CSelRoomMap::ReadItems(CArchive& ar) {
  FreeItems();
  // From version 0x10002 a record ends with a two-byte facing, which makes its smallest size 38
  // instead of 36.
  const bool facing = m_RoomHeader.dwVersion >= 0x10002;
  DWORD skipped = 0;
  ar >> skipped;
  const DWORD count = archive_table::ReadCount(ar, kRoomItemMin + (facing ? 2 : 0));
  for (DWORD i = 0; i < count; ++i) {
    auto item = std::make_unique<ZRSprite>();
    ar >> item->m_nId >> item->m_nChip >> item->m_ptFoot.x >> item->m_ptFoot.y >> item->m_ptPic.x >> item->m_ptPic.y >>
        item->m_ptThird.x >> item->m_ptThird.y >> skipped;
    SHORT dir = 0;
    if (facing) ar >> dir;
    // The range comes from the chip file's header, so that file must be loaded before the items
    // are read.
    if (IsSpriteIndex(item->m_nChip))
      AddSpriteItem(std::move(item));
    else
      AddPersonItem(std::move(item), dir);
  }
}

void CSelRoomMap::AddSpriteItem(std::unique_ptr<ZRSprite> item) {
  CSprite* sprite = GetSprite(item->m_nChip);
  // The header's end of the sprite ids may pass the table the chip file holds: such
  // an item has nothing to draw it and is left out.
  if (!sprite) return;
  WriteRunLogLine(std::string(sprite->m_szName) + " SetShow(" + std::to_string(item->m_ptPic.x) + "," +
                  std::to_string(item->m_ptPic.y) + ")");
  sprite->BindItem(item.get());
  sprite->PlaceItem(*item, this);
  m_apItem.push_back(std::move(item));
}

void CSelRoomMap::AddPersonItem(std::unique_ptr<ZRSprite> item, SHORT facing) {
  // The file gives a person's foot as a cell. It is turned into map pixels for the item, while the
  // cell is kept to be blocked below.
  const POINT cell = item->m_ptFoot;
  item->m_ptFoot = CellCentre(cell);
  const int dir = BoardDirToDir8(facing);
  // A person's chip is its number plus one; the subtraction wraps in 32 bits, as on
  // the game's machine (0x80000000 names person 0x7FFFFFFF).
  const int index = GetNpcPiece(static_cast<int>(item->m_nChip - 1u), dir);
  CFloatSprite* piece = index >= 0 ? g_FSGroup.GetAt(index) : nullptr;
  // Without a piece the item is dropped and its cell stays as the file had it.
  if (!piece) return;
  // From here on m_nChip is the group index that PieceOf looks up.
  item->m_nChip = static_cast<DWORD>(index);
  piece->Reset(0);
  piece->BindItem(item.get());
  piece->m_nDir = dir;
  piece->UpdateLook(this);
  m_apPiece.push_back(std::move(item));
  // The person's cell becomes unwalkable.
  SetCellValue(cell.x, cell.y, 0);
}

void CSelRoomMap::ReadAreas(CArchive& ar) {
  const std::string section = AreaSection(m_RoomHeader.byWalkNumber);
  const DWORD count = archive_table::ReadCount(ar, kAreaMin);
  m_apArea.clear();
  for (DWORD i = 0; i < count; ++i) {
    auto area = std::make_unique<ZRMapHitPosition>();
    ReadAreaRecord(ar, *area);
    // Done before NameArea, which therefore sees only numbers from 0 to 99.
    if (area->m_nNumber > 99) area->m_nNumber = 0;
    NameArea(*area, section);
    m_apArea.push_back(std::move(area));
  }
  m_nExit1 = m_nExit2 = -1;
  if (m_RoomHeader.byWalkNumber == 6) {
    // A room with two exits: the first area and the last one.
    if (!m_apArea.empty()) m_nExit1 = 0;
    // With four areas the exits are 0 and 3; a single area gives only the first exit.
    if (m_apArea.size() > 1) m_nExit2 = static_cast<int>(m_apArea.size()) - 1;
  } else {
    m_nExit1 = HighestNumberedArea(m_apArea);
  }
}

void CSelRoomMap::LoadBackground() {
  m_pBackBmp = std::make_unique<C_DibBmp>();
  const std::string path = MakeMapPath(FieldText(m_RoomHeader.szPicture, sizeof m_RoomHeader.szPicture));
  if (m_pBackBmp->Attach(path.c_str())) {
    m_bmpBack.AttachBmp(m_pBackBmp.get());
    // With bit 0x10 set the picture is colour keyed, and the ground filled by FillRoomGround shows
    // through.
    if (m_RoomHeader.byExitSides & 0x10) m_bmpBack.SetColorKey(0, 0, TRUE);
  }
  m_bmpBack.SetArea(&kRoomScreen);
  m_bmpBack.MoveTo(0, 0, FALSE);
}

void CSelRoomMap::LoadHands() {
  const int exits[2] = {m_nExit1, m_nExit2};
  // Two bits for each exit: 0x09 gives side 1 to the first exit and side 2 to the second.
  const int sides[2] = {m_RoomHeader.byExitSides & 3, (m_RoomHeader.byExitSides >> 2) & 3};
  std::unique_ptr<C_DXFlic>* hands[2] = {&m_pHand1, &m_pHand2};
  for (int i = 0; i < 2; ++i) {
    hands[i]->reset();
    if (!Area(exits[i])) continue;
    auto hand = std::make_unique<C_DXFlic>();
    // A hand that fails to load stays null, which placing, updating and drawing all check for.
    if (!hand->Load(kHandFiles[sides[i]], FALSE)) {
      WriteRunLogLine(std::string("can not load file \"") + kHandFiles[sides[i]] + "\"");
      continue;
    }
    hand->SetArea(&kRoomScreen);
    hand->Play();
    PlaceHand(hand.get(), exits[i]);
    *hands[i] = std::move(hand);
  }
}

void CSelRoomMap::PlaceHand(C_DXFlic* hand, int exit) {
  const ZRMapHitPosition* area = Area(exit);
  if (!hand || !area) return;
  const POINT centre = RectCentre(area->m_rc);
  // Puts the picture's corner 25 pixels left of and above the area's centre, in screen
  // coordinates.
  hand->MoveTo(ScreenCoord(0LL + centre.x - m_rcBuffer.left - 25), ScreenCoord(0LL + centre.y - m_rcBuffer.top - 25),
               TRUE);
}

// ---------------------------------------------------------------------------
// Cells, sprites and areas

BOOL CSelRoomMap::IsWalkable(int column, int row) {
  if (column < 0 || row < 0 || static_cast<DWORD>(column) >= m_RoomHeader.dwCols ||
      static_cast<DWORD>(row) >= m_RoomHeader.dwRows)
    return FALSE;
  // Cells lie row by row: with 20 columns, column 3 of row 2 is entry 43.
  const std::size_t at = static_cast<std::size_t>(row) * m_RoomHeader.dwCols + static_cast<std::size_t>(column);
  // FreeRoom empties the cells but leaves the header's sizes, so the index is checked against the
  // cells as well. The answer is the cell's own byte, not just 0 or 1.
  return at < m_pCells.size() ? m_pCells[at] : FALSE;
}

void CSelRoomMap::SetCellValue(int column, int row, BYTE value) {
  // A cell outside the grid is ignored; AddPersonItem passes cells straight from the file.
  if (column < 0 || row < 0 || static_cast<DWORD>(column) >= m_RoomHeader.dwCols ||
      static_cast<DWORD>(row) >= m_RoomHeader.dwRows)
    return;
  const std::size_t at = static_cast<std::size_t>(row) * m_RoomHeader.dwCols + static_cast<std::size_t>(column);
  if (at < m_pCells.size()) m_pCells[at] = value;
}

// Ids below CHIP_TERRAIN_BASE are pieces of the group, and CHIP_SPRITE_BASE + 3 is m_aSprite[3].
// Ids between the two ranges, or past the table, give null.
CSprite* CSelRoomMap::GetSprite(DWORD chipIndex) {
  if (chipIndex < CHIP_TERRAIN_BASE) return g_FSGroup.GetAt(static_cast<int>(chipIndex));
  if (chipIndex < CHIP_SPRITE_BASE || chipIndex - CHIP_SPRITE_BASE >= m_aSprite.size()) return nullptr;
  return m_aSprite[chipIndex - CHIP_SPRITE_BASE].get();
}

// True only means the id lies in the range the chip file declares; GetSprite may still find
// nothing for it.
BOOL CSelRoomMap::IsSpriteIndex(DWORD chipIndex) const {
  return chipIndex >= m_ChipHeader.dwSpriteBase && chipIndex < m_ChipHeader.dwSpriteEnd;
}

// Searches the sprite items only, not the persons; of several with the same chip the first is
// taken.
ZRSprite* CSelRoomMap::FindItemByChip(DWORD chipIndex) {
  for (auto& item : m_apItem)
    if (item->m_nChip == chipIndex) return item.get();
  return nullptr;
}

const ZRMapHitPosition* CSelRoomMap::Area(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_apArea.size() ? m_apArea[static_cast<std::size_t>(index)].get()
                                                                         : nullptr;
}

POINT CSelRoomMap::ScreenToMap(POINT p) const {
  // With the view's left edge at 200, screen x 50 is room x 250.
  return POINT{Wrap32(0LL + p.x + m_rcBuffer.left), Wrap32(0LL + p.y + m_rcBuffer.top)};
}

void CSelRoomMap::MapToScreen(POINT* out, POINT p) {
  *out = POINT{Wrap32(0LL + p.x - m_rcBuffer.left), Wrap32(0LL + p.y - m_rcBuffer.top)};
}

void CSelRoomMap::PointToCell(POINT* out, POINT screenPoint) {
  const POINT p = ScreenToMap(screenPoint);
  *out = PixelToCell(p.x, p.y);
}

// Gives the corner of the cell's picture; callers that want the centre add (32, 16).
POINT CSelRoomMap::CellToScreen(POINT cell) const {
  const POINT corner = CellToPixel(cell.x, cell.y);
  return POINT{Wrap32(0LL + corner.x - m_rcBuffer.left), Wrap32(0LL + corner.y - m_rcBuffer.top)};
}

int CSelRoomMap::AreaAt(POINT point) {
  // The areas lie in room pixels: the point is taken where the view shows it, as
  // the mouse-over does.
  const POINT p = ScreenToMap(point);
  // Areas with a negative m_nHit are passed over, and where areas overlap the lowest index wins.
  for (std::size_t i = 0; i < m_apArea.size(); ++i)
    if (m_apArea[i]->m_nHit >= 0 && PtInRect(&m_apArea[i]->m_rc, p)) return static_cast<int>(i);
  return -1;
}

// Snaps the exit to the grid: the answer is the centre of the cell under the rectangle's centre.
// With the view at (0, 0), a centre of (100, 50) lies in cell (1, 3), whose corner is (70, 32), so
// the answer is (102, 48).
POINT CSelRoomMap::ExitScreenPos(int which) {
  const ZRMapHitPosition* exit = which == 0 ? Area(m_nExit1) : which == 1 ? Area(m_nExit2) : nullptr;
  if (!exit) return POINT{0, 0};
  const POINT centre = RectCentre(exit->m_rc);
  const POINT cell = CellToScreen(PixelToCell(centre.x, centre.y));
  return POINT{Wrap32(0LL + cell.x + 32), Wrap32(0LL + cell.y + 16)};
}

POINT CSelRoomMap::AreaScreenPos(int index) {
  // The two exits answer their snapped cell centre; other areas answer the plain centre of their
  // rectangle.
  if (index >= 0 && index == m_nExit1) return ExitScreenPos(0);
  if (index >= 0 && index == m_nExit2) return ExitScreenPos(1);
  const ZRMapHitPosition* area = Area(index);
  if (!area) return POINT{0, 0};
  POINT at;
  MapToScreen(&at, RectCentre(area->m_rc));
  return at;
}

BOOL CSelRoomMap::IsInArea(POINT point) {
  const POINT p = ScreenToMap(point);
  // Only the two exit areas count here, unlike AreaAt, which looks through the whole list.
  for (int exit : {m_nExit1, m_nExit2})
    if (const ZRMapHitPosition* area = Area(exit))
      if (PtInRect(&area->m_rc, p)) return TRUE;
  return FALSE;
}

// The two points use different coordinates: mapPoint is in room pixels, screenPoint and the answer
// in screen pixels. The search starts at the cell under screenPoint, with the direction worked out
// from that cell and the one under mapPoint.
void CSelRoomMap::GetFreePosNear(POINT* out, POINT mapPoint, POINT screenPoint) {
  POINT cell;
  PointToCell(&cell, screenPoint);
  const int dir = CalcDirection8(cell, PixelToCell(mapPoint.x, mapPoint.y));
  if (!FindFreeNeighbour(&cell, dir)) {
    *out = POINT{32, 16};
    return;
  }
  const POINT at = CellToScreen(cell);
  *out = POINT{Wrap32(0LL + at.x + 32), Wrap32(0LL + at.y + 16)};
}

// ---------------------------------------------------------------------------
// The pieces and the view

void CSelRoomMap::PlacePlayer(POINT point) {
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (!piece) return;
  auto item = std::make_unique<ZRSprite>();
  // Index 0 is the player's piece in the group.
  item->m_nChip = 0;
  item->m_ptFoot = point;
  piece->Reset(BoardDirToDir8(m_RoomHeader.byPlayerFacing));
  piece->BindItem(item.get());
  piece->UpdateLook(this);
  m_apPiece.push_back(std::move(item));
  // No draw order is built here, because CenterOn ends in PlaceAll, which builds it.
  SortItems(FALSE);
  CenterOn(point, TRUE);
}

// Shifts the view without resizing it. In a room 1000 wide, a view from 300 to 1100 moves back by
// 100 to 200 to 1000.
void CSelRoomMap::ClampView() {
  if (m_rcBuffer.left < 0)
    OffsetRect(&m_rcBuffer, -m_rcBuffer.left, 0);
  else if (m_rcBuffer.right > m_RoomHeader.nWidth)
    OffsetRect(&m_rcBuffer, Wrap32(0LL + m_RoomHeader.nWidth - m_rcBuffer.right), 0);
  if (m_rcBuffer.top < 0)
    OffsetRect(&m_rcBuffer, 0, -m_rcBuffer.top);
  else if (m_rcBuffer.bottom > m_RoomHeader.nHeight)
    OffsetRect(&m_rcBuffer, 0, Wrap32(0LL + m_RoomHeader.nHeight - m_rcBuffer.bottom));
}

// Has to follow any change of m_rcBuffer: the background and the hands are given fixed screen
// positions, which do not follow the view by themselves.
void CSelRoomMap::PlaceAll() {
  m_bmpBack.MoveTo(ScreenCoord(-1LL * m_rcBuffer.left), ScreenCoord(-1LL * m_rcBuffer.top), TRUE);
  PlaceHand(m_pHand1.get(), m_nExit1);
  PlaceHand(m_pHand2.get(), m_nExit2);
  for (auto& item : m_apItem)
    if (item->m_pOwner) item->m_pOwner->PlaceItem(*item, this);
  for (auto& item : m_apPiece)
    if (CFloatSprite* piece = PieceOf(item.get())) piece->PlaceItem(*item, this);
  SortDrawList();
}

void CSelRoomMap::CenterOn(POINT point, BOOL bRecentre) {
  if (bRecentre) {
    const LONG w = m_rcBuffer.right - m_rcBuffer.left, h = m_rcBuffer.bottom - m_rcBuffer.top;
    // An 800 by 600 view centred on (500, 400) spans 100 to 900 and 100 to 700 before the clamp.
    m_rcBuffer = RECT{ScreenCoord(0LL + point.x - w / 2), ScreenCoord(0LL + point.y - h / 2),
                      ScreenCoord(0LL + point.x + w / 2), ScreenCoord(0LL + point.y + h / 2)};
    ClampView();
  }
  // Without bRecentre the view stays where it is, and only the placing and the draw order are
  // redone.
  PlaceAll();
}

void CSelRoomMap::ScrollBy(POINT* out, int dx, int dy) {
  // Kept to report the movement that was really made: a scroll by 50 with only 20 left to the edge
  // answers 20.
  const POINT old{m_rcBuffer.left, m_rcBuffer.top};
  m_rcBuffer = RECT{ScreenCoord(0LL + m_rcBuffer.left + dx), ScreenCoord(0LL + m_rcBuffer.top + dy),
                    ScreenCoord(0LL + m_rcBuffer.right + dx), ScreenCoord(0LL + m_rcBuffer.bottom + dy)};
  ClampView();
  PlaceAll();
  *out = POINT{Wrap32(0LL + m_rcBuffer.left - old.x), Wrap32(0LL + m_rcBuffer.top - old.y)};
}

// An insertion sort: each piece goes in front of the first one already placed that it is behind,
// or to the end when there is none or its piece is gone.
void CSelRoomMap::SortItems(BOOL bResort) {
  std::vector<std::unique_ptr<ZRSprite>> sorted;
  for (auto& item : m_apPiece) {
    CFloatSprite* piece = PieceOf(item.get());
    auto at = sorted.end();
    if (piece)
      at = std::find_if(sorted.begin(), sorted.end(), [&](const std::unique_ptr<ZRSprite>& other) {
        CFloatSprite* otherPiece = PieceOf(other.get());
        return otherPiece && piece->IsBehind(*item, *otherPiece, *other);
      });
    // Moving the items out leaves nulls in m_apPiece until the sorted list replaces it.
    sorted.insert(at, std::move(item));
  }
  m_apPiece = std::move(sorted);
  if (bResort) SortDrawList();
}

// Builds the order from back to front in three passes: sprites with the pieces behind them, then
// the shading of sprites that cover a piece, then the remaining pieces. For sprites A, B and a
// piece P behind B only, the list grows B, then P B, then A P B; were P behind A too, it would end
// as P A B.
void CSelRoomMap::SortDrawList() {
  std::vector<ZRSprite*>& order = m_apDrawOrder;
  order.clear();
  for (auto q = m_apItem.rbegin(); q != m_apItem.rend(); ++q) {
    CSprite* sprite = (*q)->m_pOwner;
    // Clears the shading of the last build, which the second pass sets anew.
    if (sprite) sprite->SetLayersShaded(**q, false);
    order.insert(order.begin(), q->get());
    for (auto p = m_apPiece.rbegin(); p != m_apPiece.rend(); ++p) {
      CFloatSprite* piece = PieceOf(p->get());
      if (!piece || !sprite || !piece->IsBehind(**p, *sprite, **q)) continue;
      // Taken out before it is put in front again, so a piece behind several sprites is listed
      // once.
      order.erase(std::remove(order.begin(), order.end(), p->get()), order.end());
      order.insert(order.begin(), p->get());
    }
  }
  // A sprite that stands over a piece is drawn as a shadow, with its partner sprite.
  for (std::size_t qi = order.size(); qi-- > 0;) {
    ZRSprite* target = order[qi];
    CSprite* sprite = target->m_pOwner;
    // Only sprites with flag 8 can be shaded, and one already shaded as another's partner is not
    // handled twice.
    if (target->m_nChip < CHIP_TERRAIN_BASE || !sprite || !(sprite->m_nFlags & 8) || sprite->HasShadedLayer()) continue;
    // Runs from the sprite's own place down to 0, so only pieces drawn before it are tested.
    for (std::size_t si = qi + 1; si-- > 0;) {
      ZRSprite* s = order[si];
      CFloatSprite* piece = s->m_nChip < CHIP_TERRAIN_BASE ? PieceOf(s) : nullptr;
      CSprite* targetSprite = target->m_pOwner;
      if (!piece || !targetSprite || !piece->OverlapsItem(*s, *targetSprite, *target)) continue;
      targetSprite->SetLayersShaded(*target, true);
      // m_nReserved holds the partner's chip; 0xFFFFFFFF means none, and the same sprite goes on
      // to the next piece.
      if (targetSprite->m_nReserved == 0xFFFFFFFF) continue;
      // The partner goes on in place of the sprite; without one in the room the step ends.
      ZRSprite* partner = FindItemByChip(targetSprite->m_nReserved);
      if (!partner || !partner->m_pOwner) break;
      partner->m_pOwner->SetLayersShaded(*partner, true);
      target = partner;
    }
  }
  // Pieces behind no sprite come last and so are drawn over all the sprites. When the sizes match,
  // none is missing and the search can stop.
  for (auto& item : m_apPiece) {
    if (order.size() >= m_apItem.size() + m_apPiece.size()) break;
    if (std::find(order.begin(), order.end(), item.get()) == order.end()) order.push_back(item.get());
  }
}

void CSelRoomMap::UpdatePieces(int ms) {
  for (auto& item : m_apPiece)
    if (CFloatSprite* piece = PieceOf(item.get())) piece->UpdateItem(ms);
  for (C_DXFlic* hand : {m_pHand1.get(), m_pHand2.get()})
    if (hand) hand->Update(&ms);
  g_nRoomStepClock += ms;
  // At most one step is made in a call: starting from 0, a frame of 60 ms makes one step and
  // leaves 35 for later calls.
  if (g_nRoomStepClock < 25) return;
  g_nRoomStepClock -= 25;
  // A step may reorder the pieces (and an arrival may change the room): the pieces
  // are taken first.
  std::vector<DWORD> pieces;
  for (auto& item : m_apPiece) pieces.push_back(item->m_nChip);
  for (DWORD chip : pieces) {
    // Set afresh for each piece, since MoveStep gets it by pointer.
    int step = 25;
    if (CFloatSprite* piece = g_FSGroup.GetAt(static_cast<int>(chip))) piece->MoveStep(&step, this);
  }
}

// ---------------------------------------------------------------------------
// Drawing and the mouse

int CSelRoomMap::Draw() {
  FillRoomGround();
  m_bmpBack.Draw();
  // The order runs from back to front, over the ground and the background; the exit hands come
  // afterwards and lie on top.
  for (ZRSprite* item : m_apDrawOrder) {
    if (item->m_nChip > CHIP_TERRAIN_BASE)
      item->Draw();
    else if (item->m_nChip < CHIP_TERRAIN_BASE)
      if (CFloatSprite* piece = PieceOf(item)) piece->DrawItem(*item);
  }
  if (m_pHand1) m_pHand1->Draw();
  if (m_pHand2) m_pHand2->Draw();
  return 0;
}

void CSelRoomMap::ProcessMouse() {
  if (!g_pInput) return;
  const POINT p = ScreenToMap(g_pInput->GetCursorPos());
  for (ZRSprite* item : m_apDrawOrder) {
    // The player's own piece and the sprites show no tip.
    if (item->m_nChip == 0 || IsSpriteIndex(item->m_nChip)) continue;
    // A person's piece is found by its index: the group may have remade it.
    if (item->m_nChip < CHIP_TERRAIN_BASE) item->m_pOwner = PieceOf(item);
    item->HoverTest(p, this);
    // The first hit ends the round, so of two overlapping persons the one drawn earlier gets the
    // tip, and areas are tested only when no person is hit.
    if (item->m_bHover) return;
  }
  for (auto& area : m_apArea) {
    if (area->m_nHit < 0) continue;
    area->HoverTest(p);
    if (area->m_bHover) return;
  }
}

int CSelRoomMap::PieceAtMouse() {
  if (!g_pInput) return -1;
  const POINT p = ScreenToMap(g_pInput->GetCursorPos());
  for (ZRSprite* item : m_apDrawOrder) {
    if (IsSpriteIndex(item->m_nChip)) continue;
    CSprite* owner = GetSprite(item->m_nChip);
    // Answers the owner's id, not its index in the group. Unlike PieceObjectAtMouse, this test
    // includes the player's piece.
    if (owner && owner->HitTestItem(p, this, *item)) return static_cast<int>(owner->m_nId);
  }
  return -1;
}

CSprite* CSelRoomMap::PieceObjectAtMouse() {
  if (!g_pInput) return nullptr;
  const POINT p = ScreenToMap(g_pInput->GetCursorPos());
  for (ZRSprite* item : m_apDrawOrder) {
    if (IsSpriteIndex(item->m_nChip) || item->m_nChip == 0) continue;
    CSprite* owner = GetSprite(item->m_nChip);
    if (owner && owner->HitTestItem(p, this, *item)) return owner;
  }
  return nullptr;
}

ZRSprite* CSelRoomMap::SwitchSpriteAt(POINT point) {
  const POINT p = ScreenToMap(point);
  for (auto& item : m_apItem) {
    CSprite* sprite = item->m_pOwner;
    // Only sprites with flag 0x10 answer, and the first hit in the order of the item list is
    // taken.
    if (sprite && (sprite->m_nFlags & 0x10) && sprite->HitTestItem(p, this, *item)) return item.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------

CShopMap::~CShopMap() = default;

// The qualified name runs C_Map's version directly instead of coming back to this override.
int CShopMap::GetNpcPiece(int personId, int direction) { return C_Map::GetNpcPiece(personId, direction); }
