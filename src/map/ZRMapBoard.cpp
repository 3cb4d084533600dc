// The board's path graph, loading a map file into the board, the player's piece on
// the board, the spirits that stand on squares, and the depth order of the items.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "map/FSGroup.h"
#include "map/MapAreas.h"
#include "map/ZRMap.h"
#include "platform/Rand.h"

namespace {

// Random draws of a node before the first qualifying node is taken instead.
constexpr int kMaxNodeDraws = 1000;

// The chip index alone decides: GetSprite resolves the same range, from CHIP_SPIRIT_BASE up,
// through m_apFloatSpirit.
bool IsSpiritItem(const ZRSprite* item) { return item->m_nChip >= CHIP_SPIRIT_BASE; }

}  // namespace

// ---------------------------------------------------------------------------
// Loading

int CZRMap::Init(const char* file, int id) {
  // While this flag is 0, UpdatePieces neither updates nor steps the player's piece, so it stays
  // still while the board is replaced.
  g_FSGroup.m_bPlayerShown = 0;
  // Moves the rectangle back to (0, 0) and keeps its size, undoing whatever scrolling the last map
  // left in it.
  OffsetRect(&m_rcBuffer, -m_rcBuffer.left, -m_rcBuffer.top);
  if (!Create(id, nullptr, 0, 0)) return 0;
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) {
    piece->m_nEffectState = 0;
    piece->m_nJumpPhase = JUMP_NONE;
    piece->m_nMoveMode = MOVE_STAND;
  }
  m_strUnreadChipFile.clear();
  const std::string name = file ? file : "";
  // Squares, items and path graph stay as they are for the same map, so node pointers held
  // elsewhere remain valid; a fresh load replaces them all.
  if (name == m_strMapFile) {
    RemoveAllSpirits();
    return 1;
  }
  if (m_bLoaded) FreeMap();
  try {
    ReadMapFile(name.c_str());
  } catch (const CFileException& e) {
    // This handler has to stand before the one for CException, its base class, which would
    // otherwise catch a failed open as well.
    WriteRunLogLine("MapInfo: \"" + name + "\" not found!!\r\n");
    ReportMapReadError(e);
    return 0;
  } catch (const CException& e) {
    ReportMapReadError(e);
    return 0;
  }
  m_bRedrawCells = TRUE;
  // The nodes hold plain pointers to the squares in m_apGrid, so the graph can only be built once
  // the squares have been read.
  BuildPathGraph();
  m_bLoaded = TRUE;
  return 1;
}

// Order matters here: the spirits go while their items are still listed in m_apDraw, and the piece
// items are forgotten and dropped from m_apDraw before m_apPieceItem, their owner, destroys them.
// Clearing the name at the end makes the next Init of the same file read it again instead of
// taking the short way out.
void CZRMap::FreeMap() {
  RemoveAllSpirits();
  m_aCell.clear();
  FreeItems();
  for (auto& item : m_apPieceItem) ForgetMapItem(item.get());
  m_apDraw.clear();
  m_apPieceItem.clear();
  FreeSquares();
  ForgetNodes();
  FreeThumbnail();
  m_bLoaded = FALSE;
  m_strMapFile.clear();
}

// ---------------------------------------------------------------------------
// The path graph

void CZRMap::ForgetNodes() {
  // The call gets the nodes while they still exist; the next line destroys them.
  ForgetMapNodes(m_apNode);
  m_apNode.clear();
  m_pStartNode = nullptr;
}

// Makes one node for each placed square, in the order of m_apGrid, so node n and square n belong
// together; GetGridOfNode relies on that. If several squares are of the start kind, the last one
// becomes the start node. The links are made last because they need all nodes to exist.
void CZRMap::BuildPathGraph() {
  const int startKind = FindGridIdByType(GRIDTYPE_START);
  ForgetNodes();
  for (auto& square : m_apGrid) {
    auto node = std::make_unique<QUARTERTREE>();
    node->pGrid = square.get();
    // Without the test for a negative kind, the -1 for "no start kind" would turn into 0xFFFFFFFF
    // in the cast and be compared with the chip ids.
    if (startKind >= 0 && square->m_nChipId == static_cast<DWORD>(startKind)) m_pStartNode = node.get();
    m_apNode.push_back(std::move(node));
  }
  LinkNodes(m_apNode);
}

QUARTERTREE* CZRMap::GetNode(int n) const {
  return n >= 0 && n < GetNodeCount() ? m_apNode[static_cast<std::size_t>(n)].get() : nullptr;
}

// The search for a first match comes before the draws: it returns early when nothing qualifies and
// guarantees that the modulo below is not taken of zero. Drawing from all nodes and rejecting the
// unfit gives the qualifying ones equal chances. With 1 fit node among 200, even draws miss it
// 1000 times in a row in about 0.7 % of cases, and then the first match is returned.
template <class Pred>
QUARTERTREE* CZRMap::DrawQualifyingNode(Pred qualifies) {
  const auto first = std::find_if(m_apNode.begin(), m_apNode.end(), [&](const auto& n) { return qualifies(n.get()); });
  if (first == m_apNode.end()) return nullptr;
  for (int i = 0; i < kMaxNodeDraws; ++i) {
    QUARTERTREE* node = m_apNode[static_cast<std::size_t>(plat::rand()) % m_apNode.size()].get();
    if (qualifies(node)) return node;
  }
  return first->get();
}

QUARTERTREE* CZRMap::GetStartNode() { return m_pStartNode ? m_pStartNode : GetRandomFreeNode(); }

QUARTERTREE* CZRMap::GetRandomFreeNode() {
  return DrawQualifyingNode([this](QUARTERTREE* n) { return FindSpiritByOwner(n->pGrid->m_nId) == nullptr; });
}

QUARTERTREE* CZRMap::FindNodeBySquareId(int id) {
  for (auto& node : m_apNode)
    if (node->pGrid->m_nId == id) return node.get();
  return nullptr;
}

QUARTERTREE* CZRMap::GetRandomGridOfType(int type) {
  const int kind = FindGridIdByType(type);
  if (kind < 0) return nullptr;
  std::vector<QUARTERTREE*> found;
  for (auto& node : m_apNode)
    if (node->pGrid->m_nChipId == static_cast<DWORD>(kind)) found.push_back(node.get());
  if (found.empty()) return nullptr;
  return found[static_cast<std::size_t>(plat::rand()) % found.size()];
}

ZRSprite* CZRMap::FindItemById(int id) {
  // Runs from the end, so of several items with one id the last in the file is found. Items of the
  // first list, m_apBackItem, are not searched.
  for (auto it = m_apItem.rbegin(); it != m_apItem.rend(); ++it)
    if ((*it)->m_nId == id) return it->get();
  return nullptr;
}

CGrid* CZRMap::GetGridOfNode(int n) {
  // The node number is used directly as an index into m_apGrid. The result can also be null for a
  // valid number, when the square's chip id lies outside the chip file's table.
  if (n < 0 || static_cast<std::size_t>(n) >= m_apGrid.size()) return nullptr;
  return m_apGrid[static_cast<std::size_t>(n)]->m_pGrid;
}

int CZRMap::FindGridIdByType(int type) {
  // The inverse of GetGridItem: the entry at index 2 has the chip id CHIP_GRID_BASE + 2.
  for (std::size_t i = 0; i < m_aGrid.size(); ++i)
    if (m_aGrid[i]->m_nType == static_cast<DWORD>(type)) return static_cast<int>(CHIP_GRID_BASE + i);
  return -1;
}

// ---------------------------------------------------------------------------
// The player's piece

ZRSprite* CZRMap::FindPieceItem() const {
  for (auto it = m_apDraw.rbegin(); it != m_apDraw.rend(); ++it)
    if ((*it)->m_nChip == 0) return *it;
  return nullptr;
}

BOOL CZRMap::IsDrawnItem(const ZRSprite* item) const {
  if (!IsSpiritItem(item)) return TRUE;
  // An item in the spirit range whose owner is null or no CFloatSpirit counts as hidden, since the
  // cast then gives null.
  const auto* spirit = dynamic_cast<const CFloatSpirit*>(item->m_pOwner);
  return spirit && spirit->IsShown();
}

// Scans from the front of the picture to the back and puts the item directly after the first one
// found to be behind it. With A, B, C in the list and B the first such item from the end, the
// result is A, B, item, C. An item with nothing behind it goes to the beginning and is drawn
// first.
void CZRMap::InsertPieceItem(ZRSprite* item) {
  CSprite* piece = item->m_pOwner;
  for (auto it = m_apDraw.rbegin(); it != m_apDraw.rend(); ++it) {
    ZRSprite* other = *it;
    if (!IsDrawnItem(other) || !other->m_pOwner || !piece) continue;
    if (other->m_pOwner->IsBehind(*other, *piece, *item)) {
      // The base of a reverse iterator is the position after the element it refers to, so the item
      // lands in front of "other" in the picture.
      m_apDraw.insert(it.base(), item);
      return;
    }
  }
  m_apDraw.insert(m_apDraw.begin(), item);
}

void CZRMap::PlacePlayerPiece() {
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (!piece) return;
  piece->Reset(0);
  ZRSprite* item = FindPieceItem();
  piece->BindItem(nullptr);
  // An item already on the board is reused and keeps its place in m_apDraw; only a new one is
  // inserted below.
  const bool isNew = item == nullptr;
  if (isNew) {
    m_apPieceItem.push_back(std::make_unique<ZRSprite>());
    item = m_apPieceItem.back().get();
    item->m_nChip = 0;
  }
  piece->BindItem(item);
  // -1 stands for no recorded square, so the piece begins on the start node.
  if (g_MainNpc.m_nPieceSquare == -1) {
    piece->SetCurrentGrid(GetStartNode(), this);
  } else {
    piece->SetCurrentGrid(FindNodeBySquareId(g_MainNpc.m_nPieceSquare), this);
    // A direction that names no link (a damaged save) keeps the one just chosen.
    if (g_MainNpc.m_nPieceState >= 0 && g_MainNpc.m_nPieceState < 4) piece->m_nDir = g_MainNpc.m_nPieceState;
    piece->UpdateLook(this);
  }
  g_FSGroup.ShowPlayerPiece(&g_MainNpc, this);
  // The insertion waits until the piece has its square, because the depth test compares positions.
  if (isNew) InsertPieceItem(item);
  CenterOn(item->m_ptFoot, TRUE);
  SortDrawList();
}

void CZRMap::UpdatePieces(int ms) {
  // Spirits with owner 0 follow the player instead of standing on a square and are not updated
  // here.
  for (std::size_t i = 0; i < m_apFloatSpirit.size(); ++i)
    if (m_apFloatSpirit[i]->m_nOwner != 0) m_apFloatSpirit[i]->UpdateItem(ms);
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (piece && g_FSGroup.m_bPlayerShown) piece->UpdateItem(ms);
  // The piece moves 40 steps a second whatever the frame rate. A step may run
  // frames of its own (the fork's chooser), which use up time here as well.
  m_nMoveMs += ms;
  // The rest below 25 ms is carried to the next frame: 10 ms left over plus a frame of 60 ms makes
  // two steps and leaves 20 ms.
  while (m_nMoveMs >= 25) {
    // Subtracted before the step runs, so that frames run inside MoveStep do not spend the same 25
    // ms again.
    m_nMoveMs -= 25;
    int step = 25;
    // The time is used up even while the piece is hidden; otherwise it would make all the missed
    // steps at once on appearing.
    if (piece && g_FSGroup.m_bPlayerShown) piece->MoveStep(&step, this);
  }
}

// ---------------------------------------------------------------------------
// Spirits

CFloatSpirit* CZRMap::AddSpirit(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= g_ZR5Data.m_apSpirit.size()) return nullptr;
  auto owned = std::make_unique<CFloatSpirit>();
  CFloatSpirit* spirit = owned.get();
  // The id is chosen before the spirit joins the list, so its own initial id is not counted as
  // used.
  spirit->m_nId = NextSpiritChipId();
  m_apFloatSpirit.push_back(std::move(owned));
  spirit->SetSpiritInfo(g_ZR5Data.m_apSpirit[static_cast<std::size_t>(index)].get());
  auto* item = new ZRSprite;
  // The item is only appended here; the caller has to run SortDrawList to bring it into
  // m_apDrawOrder.
  m_apDraw.push_back(item);
  spirit->BindItem(item);
  return spirit;
}

void CZRMap::RemoveSpirit(int index) { RemoveSpiritOf(index, false); }

// The end of the follower's effect takes only the follower: a spirit of the same
// record standing on a square, which a stop is about to take in exchange, stays.
void CZRMap::RemoveFollowingSpirit(int index) { RemoveSpiritOf(index, true); }

void CZRMap::RemoveSpiritOf(int index, bool following) {
  if (index < 0 || static_cast<std::size_t>(index) >= g_ZR5Data.m_apSpirit.size()) return;
  m_bListsReady = FALSE;
  const CSpiritInfor* record = g_ZR5Data.m_apSpirit[static_cast<std::size_t>(index)].get();
  // With "following" set, only a spirit with owner 0 matches, even if one of the same record
  // stands on a square earlier in the list.
  auto it = std::find_if(m_apFloatSpirit.begin(), m_apFloatSpirit.end(), [record, following](const auto& s) {
    return s->m_pInfo == record && (!following || s->m_nOwner == 0);
  });
  if (it != m_apFloatSpirit.end()) {
    // Holding the spirit here keeps its item alive until the item has left m_apDraw and
    // SortDrawList has rebuilt the draw order; both lists hold plain pointers to it.
    std::unique_ptr<CFloatSpirit> spirit = std::move(*it);
    m_apFloatSpirit.erase(it);
    const DWORD chip = spirit->m_nId;
    auto item = std::find_if(m_apDraw.begin(), m_apDraw.end(), [chip](ZRSprite* i) { return i->m_nChip == chip; });
    if (item != m_apDraw.end()) m_apDraw.erase(item);
    SortDrawList();
  }
  m_bListsReady = TRUE;
}

void CZRMap::RemoveAllSpirits() {
  m_bListsReady = FALSE;
  // Counting down keeps the remaining indexes right after an erase, and an empty list ends the
  // loop at once.
  for (std::size_t i = m_apDraw.size(); i-- > 0;) {
    ZRSprite* item = m_apDraw[i];
    if (!IsSpiritItem(item)) continue;
    m_apDraw.erase(m_apDraw.begin() + static_cast<std::ptrdiff_t>(i));
    // The draw order must not keep the item either.
    m_apDrawOrder.erase(std::remove(m_apDrawOrder.begin(), m_apDrawOrder.end(), item), m_apDrawOrder.end());
    auto owner = std::find_if(m_apFloatSpirit.begin(), m_apFloatSpirit.end(),
                              [item](const auto& s) { return s->GetItem() == item; });
    // Erasing the spirit frees its item with it; an item that no spirit claims is deleted
    // directly.
    if (owner != m_apFloatSpirit.end())
      m_apFloatSpirit.erase(owner);
    else
      delete item;
  }
  // Takes the spirits that had no item in m_apDraw.
  m_apFloatSpirit.clear();
  m_bListsReady = TRUE;
}

BOOL CZRMap::IsSpiritTaken(int index) {
  // Indexes 6 to 8 count as taken even when no such spirit is on the map, as does the one the
  // player holds.
  if (index == 6 || index == 7 || index == 8 || index == HeldSpiritType()) return TRUE;
  for (auto& spirit : m_apFloatSpirit)
    if (spirit->GetSpiritIndex() == index) return TRUE;
  return FALSE;
}

DWORD CZRMap::NextSpiritChipId() {
  // Gives the lowest free id, so gaps are filled again: with the base and base + 2 in use, the
  // result is base + 1.
  for (DWORD id = CHIP_SPIRIT_BASE;; ++id) {
    const bool used = std::any_of(m_apFloatSpirit.begin(), m_apFloatSpirit.end(),
                                  [id](const auto& s) { return s->m_nId == id; });
    if (!used) return id;
  }
}

void CZRMap::SpawnRandomSpirit() {
  if (!m_bLoaded) return;
  m_bListsReady = FALSE;
  std::vector<int> temp(g_ZR5Data.m_apSpirit.size());
  std::iota(temp.begin(), temp.end(), 0);
  char line[64];
  std::snprintf(line, sizeof line, "temp.GetSize() == %d", static_cast<int>(temp.size()));
  WriteRunLogLine(line);
  // Only the records 0 to 5 can appear at random.
  if (temp.size() > 6) temp.resize(6);
  int found = -1;
  while (!temp.empty()) {
    const std::size_t r = static_cast<std::size_t>(plat::rand()) % temp.size();
    if (!IsSpiritTaken(temp[r])) {
      found = temp[r];
      break;
    }
    // A taken index leaves the list, so each draw is among untried ones and the loop ends after at
    // most six draws.
    temp.erase(temp.begin() + static_cast<std::ptrdiff_t>(r));
  }
  std::snprintf(line, sizeof line, "2temp.GetSize() == %d", static_cast<int>(temp.size()));
  WriteRunLogLine(line);
  if (found >= 0) {
    const CFloatSprite* piece = g_FSGroup.GetAt(0);
    const QUARTERTREE* current = piece ? piece->m_qtCurGrid : nullptr;
    // A spirit may not appear under the player, on the start square, on a square kind that bars
    // spirits or where another one stands. If no node is left, none is added.
    QUARTERTREE* node = DrawQualifyingNode([&](QUARTERTREE* n) {
      const CGrid* kind = n->pGrid->m_pGrid;
      return n != current && n != m_pStartNode && !(kind && kind->m_nType == GRIDTYPE_NOSPIRIT) &&
             FindSpiritByOwner(n->pGrid->m_nId) == nullptr;
    });
    if (node) {
      if (CFloatSpirit* spirit = AddSpirit(found)) {
        spirit->SetOwner(node->pGrid->m_nId, this);
        SortDrawList();
      }
    }
  }
  m_bListsReady = TRUE;
}

CFloatSpirit* CZRMap::GetNearestSpirit() {
  if (m_apFloatSpirit.empty()) return nullptr;
  // A single spirit is returned even when hidden or without an item; with two or more, such
  // spirits are skipped and the result can be null.
  if (m_apFloatSpirit.size() == 1) return m_apFloatSpirit.front().get();
  const CFloatSprite* piece = g_FSGroup.GetAt(0);
  const POINT from = piece ? piece->ItemPos() : POINT{0, 0};
  CFloatSpirit* nearest = nullptr;
  long long best = 0;
  for (auto& spirit : m_apFloatSpirit) {
    if (!spirit->IsShown() || !spirit->GetItem()) continue;
    const POINT at = spirit->GetItem()->m_ptFoot;
    // The leading 0LL widens the arithmetic: a distance of 50,000 squared is 2,500,000,000, which
    // no longer fits a 32-bit int.
    const long long dx = 0LL + at.x - from.x, dy = 0LL + at.y - from.y;
    const long long d = dx * dx + dy * dy;
    if (!nearest || d < best) {
      nearest = spirit.get();
      best = d;
    }
  }
  return nearest;
}

CFloatSpirit* CZRMap::FindSpiritByOwner(int squareId) {
  // Followers have owner 0, so an id of 0 finds a follower.
  for (auto& spirit : m_apFloatSpirit)
    if (spirit->m_nOwner == squareId) return spirit.get();
  return nullptr;
}

CFloatSpirit* CZRMap::FindSpiritById(int index) {
  for (auto& spirit : m_apFloatSpirit)
    if (spirit->GetSpiritIndex() == index) return spirit.get();
  return nullptr;
}

void CZRMap::LoadAllSpritePictures() {
  for (auto& sprite : m_aSprite) sprite->LoadPicture();
}

// ---------------------------------------------------------------------------
// Depth order

void CZRMap::SortItems(BOOL bResort) {
  // Rebuilds m_apDraw by insertion: each piece goes directly after the frontmost sorted one that
  // is behind it, or to the beginning. The spirits are then put before all pieces, in reversed
  // order: S1, P, S2 becomes S2, S1, P.
  std::vector<ZRSprite*> sorted;
  sorted.reserve(m_apDraw.size());
  for (ZRSprite* item : m_apDraw) {
    if (IsSpiritItem(item)) continue;
    auto at = sorted.begin();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
      ZRSprite* e = *it;
      if (e->m_pOwner && item->m_pOwner && e->m_pOwner->IsBehind(*e, *item->m_pOwner, *item)) {
        at = it.base();
        break;
      }
    }
    sorted.insert(at, item);
  }
  for (ZRSprite* item : m_apDraw)
    if (IsSpiritItem(item)) sorted.insert(sorted.begin(), item);
  m_apDraw = std::move(sorted);
  if (bResort) SortDrawList();
}

// Builds the order from front to back by prepending. Each map item is followed by the pieces
// behind it, which move from wherever they were to the beginning, so a piece ends up just before
// the earliest item it is behind. For items A, B, C and a piece P behind B and C, the list grows
// as C; P C; B P C; P B C; A P B C.
void CZRMap::SortDrawList() {
  m_apDrawOrder.clear();
  auto& order = m_apDrawOrder;
  for (auto q = m_apItem.rbegin(); q != m_apItem.rend(); ++q) {
    ZRSprite* item = q->get();
    order.insert(order.begin(), item);
    if (!item->m_pOwner) continue;
    // Running backwards keeps the order of m_apDraw among several pieces behind the same item.
    for (auto p = m_apDraw.rbegin(); p != m_apDraw.rend(); ++p) {
      ZRSprite* piece = *p;
      if (!IsDrawnItem(piece) || !piece->m_pOwner) continue;
      if (!piece->m_pOwner->IsBehind(*piece, *item->m_pOwner, *item)) continue;
      order.erase(std::remove(order.begin(), order.end(), piece), order.end());
      order.insert(order.begin(), piece);
    }
  }
  // Pieces behind no item come last and are drawn over the items; hidden spirits, skipped above,
  // are appended here too, so the list stays complete.
  for (ZRSprite* item : m_apDraw)
    if (std::find(order.begin(), order.end(), item) == order.end()) order.push_back(item);
}
