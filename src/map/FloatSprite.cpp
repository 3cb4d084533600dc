// The piece's movement: the board walk over the path graph with its reports, the
// jumps along square and item links, the teleport, and the walk of a square map
// along a searched path.
#include "map/FloatSprite.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "services/Board.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/DXSound.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "map/DirChooseDlg.h"
#include "map/FSGroup.h"
#include "map/FloatSpirit.h"
#include "map/MapCursor.h"
#include "map/MapGeometry.h"
#include "map/WalkMap.h"
#include "map/ZRMap.h"
#include "platform/Archive.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "services/WorkSkillEffect.h"

int g_bPieceBusy = 0;
int g_bPieceReporting = 0;
QUARTERTREE* g_pJumpTargetNode = nullptr;
CMainNpcData* g_pPendingLookNpc = nullptr;
BYTE g_bBonusWalkTurn = 1;
ZRSprite* g_pClickedItem = nullptr;

namespace {

// The 57:31 board diagonal; a hop takes every second point up to (57, 31).
constexpr POINT kHopLine[CFloatSprite::HOP_STEPS] = {
    {0, 0},   {1, 1},   {3, 2},   {5, 3},   {7, 4},   {9, 5},   {11, 6},  {13, 7},  {14, 8},   {16, 9},
    {18, 10}, {20, 11}, {22, 13}, {24, 14}, {26, 15}, {28, 16}, {30, 17}, {32, 18}, {34, 19},  {36, 20},
    {38, 21}, {39, 22}, {40, 23}, {42, 24}, {44, 25}, {46, 26}, {48, 27}, {50, 28}, {52, 29},  {54, 30},
    {57, 31}, {58, 32}, {60, 33}, {62, 34}, {64, 35}, {66, 36}, {68, 37}, {70, 38}, {72, 39},  {73, 40},
    {75, 41}, {77, 42}, {79, 43}, {81, 44}, {83, 45}, {85, 46}, {86, 47}, {88, 48}, {90, 49},  {92, 50},
    {94, 51}, {96, 52}, {97, 53}, {99, 54}, {101, 55}, {103, 56}, {105, 57}, {107, 58}, {109, 59}, {110, 60}};

constexpr int kSkillBonusWalk = 16;
constexpr int kSkillCrossing = 36;
constexpr DWORD kTeleportFlag = 0x10000;

bool IsBoardDir(int dir) { return dir >= 0 && dir < 4; }

// Where the piece stands on a node: 57 pixels below the square's centre.
POINT NodePos(const QUARTERTREE* node) {
  return POINT{node->pGrid->m_nX, Wrap32(0LL + node->pGrid->m_nY + 57)};
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

void Report(C_BaseWnd* to, UINT msg, WPARAM w, LPARAM l) { CallWndProc(to, nullptr, &msg, &w, &l); }

WPARAM Low16(long long v) { return static_cast<WPARAM>(static_cast<DWORD>(v) & 0xFFFF); }

}  // namespace

// ---------------------------------------------------------------------------
// Free functions

int CalcDirection8(POINT from, POINT to) {
  if (to.y < from.y) return to.x < from.x ? DIR8_UPLEFT : to.x == from.x ? DIR8_UP : DIR8_UPRIGHT;
  if (to.y == from.y) return to.x < from.x ? DIR8_LEFT : DIR8_RIGHT;
  return to.x < from.x ? DIR8_DOWNLEFT : to.x == from.x ? DIR8_DOWN : DIR8_DOWNRIGHT;
}

POINT PointOffset(POINT p, int dx, int dy) { return POINT{p.x - dx, p.y - dy}; }

int BoardDirToDir8(int facing) {
  switch (facing) {
    case 1: return DIR8_UPRIGHT;
    case 2: return DIR8_DOWNLEFT;
    case 3: return DIR8_DOWNRIGHT;
    default: return DIR8_UPLEFT;
  }
}

int FoldDir8(int dir8) {
  switch (dir8) {
    case DIR8_UPLEFT: case DIR8_LEFT: case DIR8_UP: return DIR_UPLEFT;
    case DIR8_UPRIGHT: case DIR8_RIGHT: return DIR_UPRIGHT;
    case DIR8_DOWNLEFT: case DIR8_DOWN: return DIR_DOWNLEFT;
    case DIR8_DOWNRIGHT: return DIR_DOWNRIGHT;
    default: return dir8;
  }
}

int ChooseForkDirection(QUARTERTREE* node, int dir) {
  if (!node) return 0;
  int candidates[4], count = 0, mask = 0;
  for (int i = 0; i < 4; ++i)
    if (node->apLink[i] && i != 3 - dir) {
      candidates[count++] = i;
      mask |= 1 << i;
    }
  if (count == 0) return 0;
  if (dir != -1 && count >= 2) {
    CFloatSprite* piece = g_FSGroup.GetAt(0);
    const int savedMode = piece ? piece->m_nMoveMode : 0;
    if (piece) {
      piece->m_nMoveMode = MOVE_STAND;
      if (C_DXSoundBuffer* step = piece->GetStepSound()) step->Pause();
    }
    POINT at{0, 0};
    if (g_pMap) g_pMap->MapToScreen(&at, POINT{node->pGrid->m_nX, node->pGrid->m_nY});
    CDXDirChooseDlg dlg(mask);
    dlg.Create(0, nullptr, at.x, at.y);
    const int result = dlg.DoModal();
    if (piece) {
      if (C_DXSoundBuffer* step = piece->GetStepSound()) step->Play(TRUE, FALSE);
      piece->m_nMoveMode = savedMode;
    }
    switch (result) {
      case 1: return DIR_UPLEFT;
      case 2: return DIR_UPRIGHT;
      case 4: return DIR_DOWNLEFT;
      case 8: return DIR_DOWNRIGHT;
      default: break;
    }
  }
  return candidates[plat::rand() % count];
}

void ForgetMapItem(const ZRSprite* item) {
  for (auto& piece : g_FSGroup.m_apPiece) {
    if (piece->m_pItem == item) piece->m_pItem = nullptr;
    if (piece->m_pSavedItem == item) piece->m_pSavedItem = nullptr;
    if (piece->m_pJumpItem == item) piece->m_pJumpItem = nullptr;
  }
  if (g_pClickedItem == item) g_pClickedItem = nullptr;
}

void ForgetMapNodes(const std::vector<std::unique_ptr<QUARTERTREE>>& nodes) {
  for (const auto& node : nodes) {
    for (auto& piece : g_FSGroup.m_apPiece)
      if (piece->m_qtCurGrid == node.get()) piece->m_qtCurGrid = nullptr;
    if (g_pJumpTargetNode == node.get()) g_pJumpTargetNode = nullptr;
  }
}

// ---------------------------------------------------------------------------

CFloatSprite::CFloatSprite() : m_nIdleCount(static_cast<SHORT>(plat::rand() % 10)) {}

CFloatSprite::~CFloatSprite() {
  if (m_pItem && m_pItem->m_pOwner == this) m_pItem->m_pOwner = nullptr;
  if (m_pSavedItem && m_pSavedItem->m_pOwner == this) m_pSavedItem->m_pOwner = nullptr;
}

POINT CFloatSprite::ItemPos() const { return m_pItem ? m_pItem->m_ptFoot : POINT{0, 0}; }

const ZRLink* CFloatSprite::CurrentLink() const {
  return m_qtCurGrid ? m_qtCurGrid->pGrid->m_pLink.get() : nullptr;
}

CGrid* CFloatSprite::CurrentKind() const { return m_qtCurGrid ? m_qtCurGrid->pGrid->m_pGrid : nullptr; }

void CFloatSprite::PlayStepSound(const char* file, BOOL bLoop) {
  m_pStepSound = std::make_unique<C_DXSoundBuffer>();
  m_pStepSound->Init(0, &g_DXSound, nullptr);
  m_pStepSound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  if (SUCCEEDED(m_pStepSound->LoadSound(file, 0))) m_pStepSound->Play(bLoop, FALSE);
}

void CFloatSprite::StartEffect() {
  if (!g_pChangeEffect) return;
  g_pChangeEffect->Stop();
  g_pChangeEffect->SetFlags(64);
  g_pChangeEffect->Play();
}

void CFloatSprite::BeginEffect(int state) {
  g_bPieceBusy = 1;
  m_nEffectState = state;
  m_bHideInEffect = 1;
  StartEffect();
  PlayStepSound("sound\\Tfxtx.Wav", FALSE);
}

void CFloatSprite::MoveItemTo(POINT p, C_Map* map, BOOL bScroll) {
  if (!m_pItem) return;
  const POINT old = m_pItem->m_ptFoot;
  m_pItem->m_ptFoot = p;
  if (m_pSpirit && m_pSpirit->GetItem()) m_pSpirit->GetItem()->m_ptFoot = POINT{p.x, Wrap32(0LL + p.y - 100)};
  if (bScroll) ScrollWith(POINT{Wrap32(0LL + p.x - old.x), Wrap32(0LL + p.y - old.y)}, map);
}

void CFloatSprite::ScrollWith(POINT offset, C_Map* map) {
  POINT applied{0, 0};
  map->ScrollBy(&applied, offset.x, offset.y);
  // A view that cannot follow (the map's edge) places nothing again: the piece is
  // placed itself, so that it is seen moving.
  if (applied.x == 0 && applied.y == 0 && m_pItem) PlaceItem(*m_pItem, map);
}

// ---------------------------------------------------------------------------
// The board walk

void CFloatSprite::Run(int steps, C_Map* map) {
  if (steps < 1 || !m_qtCurGrid) {
    char line[64];
    std::snprintf(line, sizeof line, m_qtCurGrid ? "CFloatSprite::Run(%d)" : "CFloatSprite::Run(%d):m_qtCurGrid==NULL",
                  steps);
    WriteRunLogLine(line);
    return;
  }
  if (CountLinks(m_qtCurGrid, m_nDir) >= 2) {
    m_nPrevDir = static_cast<SHORT>(m_nDir);
    m_nDir = ChooseForkDirection(m_qtCurGrid, m_nDir);
  }
  m_nStepsLeft = steps;
  m_nMoveMode = MOVE_BOARD;
  g_bPieceBusy = 1;
  m_nHopStep = 0;
  PlayStepSound("sound\\y1gszl.wav", TRUE);
  UpdateLook(map);
  LeaveSquare(map);
  map->CenterOn(ItemPos(), TRUE);
  // The player scrolls the board again once the walk is over, even at once.
  map->m_bScrollEnabled = m_nMoveMode == MOVE_STAND ? TRUE : FALSE;
}

void CFloatSprite::LeaveSquare(C_Map* map) {
  const int dir = m_nDir;
  if (IsBoardDir(dir) && m_qtCurGrid->apLink[dir]) {
    m_ptTarget = NodePos(m_qtCurGrid->apLink[dir]);
    return;
  }
  const ZRLink* link = CurrentLink();
  if (link && link->m_nKind == LINK_ITEM) {
    if (ZRSprite* item = g_pMap ? g_pMap->FindItemById(link->m_nTarget) : nullptr)
      JumpToItem(item);
    else
      EndWalk(map);
  } else if (link && link->m_nKind == LINK_SQUARE) {
    if (QUARTERTREE* node = g_pMap ? g_pMap->FindNodeBySquareId(link->m_nTarget) : nullptr)
      JumpToNode(node);
    else
      EndWalk(map);
  } else if (IsBoardDir(dir) && m_qtCurGrid->apLink[3 - dir]) {
    TurnBack(map);
  } else {
    // Nowhere to go, not even back: the walk ends here.
    EndWalk(map);
  }
}

void CFloatSprite::EndWalk(C_Map* map) {
  Stop(map);
  map->m_bScrollEnabled = TRUE;
  g_bPieceBusy = 0;
  m_bArrivePending = 1;
}

void CFloatSprite::ReportPassing(CGrid* kind) {
  Report(g_DialogList.GetTop(), MSG_BOARD_PASSED, Low16(kind->m_nId), reinterpret_cast<LPARAM>(kind));
}

void CFloatSprite::ReportSquarePassed() {
  CGrid* kind = CurrentKind();
  int value = 0;
  const bool crossing =
      kind && kind->m_nType == GRIDTYPE_CROSSING && g_MainNpc.GetWorkSkillValue(kSkillCrossing, &value);
  if (!crossing && !(kind && (kind->m_nGridFlags & 2))) return;
  g_bPieceReporting = 1;
  if (m_pStepSound) m_pStepSound->Pause();
  if (crossing) ShowWorkSkillEffect(kSkillCrossing, &value, g_MainNpc.GetIndex(), false, true);
  ReportPassing(kind);
  g_bPieceReporting = 0;
  if (m_pStepSound) m_pStepSound->Play(TRUE, FALSE);
}

void CFloatSprite::BoardStep(C_Map* map) {
  if (!SamePoint(ItemPos(), m_ptTarget) && m_nHopStep + 2 < HOP_STEPS) {
    const int k = m_nHopStep;
    int dx = kHopLine[k + 2].x - kHopLine[k].x, dy = kHopLine[k + 2].y - kHopLine[k].y;
    if (m_nDir == DIR_UPLEFT || m_nDir == DIR_DOWNLEFT) dx = -dx;
    if (m_nDir == DIR_UPLEFT || m_nDir == DIR_UPRIGHT) dy = -dy;
    const POINT p = ItemPos();
    MoveItemTo(POINT{Wrap32(0LL + p.x + dx), Wrap32(0LL + p.y + dy)}, map, TRUE);
    m_nHopStep += 2;
  } else {
    HopEnd(map);
  }
  map->SortItems(TRUE);
}

void CFloatSprite::HopEnd(C_Map* map) {
  if (!SamePoint(ItemPos(), m_ptTarget)) {
    MoveItemTo(m_ptTarget, map, FALSE);
    if (m_pItem) PlaceItem(*m_pItem, map);
  }
  m_nHopStep = 0;
  QUARTERTREE* next = IsBoardDir(m_nDir) && m_qtCurGrid ? m_qtCurGrid->apLink[m_nDir] : nullptr;
  if (next) {
    m_qtCurGrid = next;
    const CGrid* kind = CurrentKind();
    if (kind && (kind->m_nGridFlags & 1)) {
      --m_nStepsLeft;
      Report(g_pMainProc, MSG_BOARD_STEPS, Low16(m_nStepsLeft), 0);
    }
    ReachSquare(map);
    return;
  }
  if (!m_qtCurGrid) {
    EndWalk(map);
    return;
  }
  const ZRLink* link = CurrentLink();
  if (link && link->m_nKind == LINK_SQUARE) {
    QUARTERTREE* node = m_nStepsLeft > 0 && g_pMap ? g_pMap->FindNodeBySquareId(link->m_nTarget) : nullptr;
    if (node)
      JumpToNode(node);
    else
      EndWalk(map);
    return;
  }
  // No square in the walking direction: the square is handled as just reached.
  ReachSquare(map);
}

void CFloatSprite::ReachSquare(C_Map* map) {
  if (m_nStepsLeft <= 0) {
    StopOnSquare(map);
    return;
  }
  ReportSquarePassed();
  if (!g_FSGroup.m_bPlayerShown) return;
  if (CountLinks(m_qtCurGrid, m_nDir) >= 2) {
    m_nPrevDir = static_cast<SHORT>(m_nDir);
    m_nDir = ChooseForkDirection(m_qtCurGrid, m_nDir);
    UpdateLook(map);
  }
  LeaveSquare(map);
}

void CFloatSprite::StopOnSquare(C_Map* map) {
  if (IsBoardDir(m_nDir) && CountLinks(m_qtCurGrid, 3 - m_nDir) == 1) {
    m_nPrevDir = static_cast<SHORT>(m_nDir);
    m_nDir = ChooseForkDirection(m_qtCurGrid, m_nDir);
    UpdateLook(map);
  }
  const ZRLink* link = CurrentLink();
  const CGrid* kind = CurrentKind();
  if (link && link->m_nKind == LINK_ITEM) {
    if (ZRSprite* item = g_pMap ? g_pMap->FindItemById(link->m_nTarget) : nullptr) {
      JumpToItem(item);
      return;
    }
  } else if (link && link->m_nKind == LINK_SQUARE && kind && kind->m_nType == GRIDTYPE_NOSPIRIT) {
    if (QUARTERTREE* node = g_pMap ? g_pMap->FindNodeBySquareId(link->m_nTarget) : nullptr) {
      JumpToNode(node);
      return;
    }
  }
  // No link, or one that leads nowhere from here: the walk ends.
  EndWalk(map);
}

void CFloatSprite::ReportArrival(C_Map* map) {
  m_bArrivePending = 0;
  bool due = true;
  int value = 0;
  if (g_MainNpc.GetWorkSkillValue(kSkillBonusWalk, &value)) {
    if (m_pStepSound) m_pStepSound->Pause();
    if (g_bBonusWalkTurn == 0) {
      g_bBonusWalkTurn = 1;
    } else if (ShowWorkSkillEffect(kSkillBonusWalk, &value, g_MainNpc.GetIndex(), false, true) == 0) {
      CGrid* kind = CurrentKind();
      if (kind && (kind->m_nGridFlags & 2)) ReportPassing(kind);
      Run(value, map);
      g_bBonusWalkTurn = 0;
      due = false;
    }
    if (m_pStepSound) m_pStepSound->Play(TRUE, FALSE);
  }
  if (!due || !m_qtCurGrid) return;
  g_bPieceReporting = 1;
  CGrid* kind = CurrentKind();
  Report(g_DialogList.GetTop(), MSG_BOARD_ARRIVED, Low16(m_qtCurGrid->pGrid->m_nId), reinterpret_cast<LPARAM>(kind));
  g_bPieceReporting = 0;
}

// ---------------------------------------------------------------------------
// One move step

BOOL CFloatSprite::EffectStep(C_Map* map) {
  if (m_nEffectState == 0) return FALSE;
  C_DXPlayer* effect = g_pChangeEffect;
  if (!effect || !effect->IsPlaying()) {
    if (effect) effect->Invalidate();
    if (m_nEffectState <= 5)
      JumpToGrid(nullptr, map);
    else
      ChangeLookStep(nullptr, map);
  } else if (m_nEffectState == 6 && effect->GetCurrentFrame() == effect->GetFrameCount() / 2) {
    ChangeLookStep(nullptr, map);
  }
  return TRUE;
}

BOOL CFloatSprite::JumpPhaseStep() {
  const bool animDone = !m_pCurAnim || !m_pCurAnim->IsPlaying();
  if (m_nJumpPhase == JUMP_TAKEOFF) {
    if (m_pStepSound) m_pStepSound->Pause();
    m_pJumpSound = std::make_unique<C_DXSoundBuffer>();
    m_pJumpSound->Init(0, &g_DXSound, nullptr);
    m_pJumpSound->SetVolumePtr(&g_docGame.m_nSoundVolume);
    if (SUCCEEDED(m_pJumpSound->LoadSound("sound\\tiao01.wav", 0))) m_pJumpSound->Play(TRUE, FALSE);
    if (animDone) {
      m_nJumpPhase = JUMP_AIR;
      UpdateLook(g_pMap);
    }
    return TRUE;
  }
  if (m_nJumpPhase == JUMP_LANDING) {
    if (animDone) {
      m_nJumpPhase = JUMP_NONE;
      UpdateLook(g_pMap);
      m_pJumpSound.reset();
      if (m_pStepSound) m_pStepSound->Play(TRUE, FALSE);
    }
    return TRUE;
  }
  return FALSE;
}

void CFloatSprite::MoveStep(int* pMs, C_Map* map) {
  if (!map) return;
  if (EffectStep(map)) return;
  if (JumpPhaseStep()) return;
  if (m_bArrivePending) ReportArrival(map);
  if (!g_FSGroup.m_bPlayerShown) return;
  switch (m_nMoveMode) {
    case MOVE_BOARD:
      if (!g_bPieceReporting) BoardStep(map);
      break;
    case MOVE_TO_ITEM:
    case MOVE_TO_NODE:
      if (!g_bPieceReporting) JumpStep(map);
      break;
    case MOVE_AT_ITEM:
      if (!g_bPieceReporting) {
        const ZRLink* link = m_pJumpItem ? m_pJumpItem->m_pLink.get() : nullptr;
        QUARTERTREE* node = link && g_pMap ? g_pMap->FindNodeBySquareId(link->m_nValue) : nullptr;
        if (node)
          JumpToNode(node);
        else
          EndWalk(map);
      }
      break;
    case MOVE_PATH:
      PathStep(map);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Jumps

void CFloatSprite::JumpToItem(ZRSprite* item) {
  if (!item) return;
  m_nMoveMode = MOVE_TO_ITEM;
  m_nDir = FoldDir8(CalcDirection8(ItemPos(), item->m_ptFoot));
  m_nJumpPhase = JUMP_TAKEOFF;
  m_nPrevDir = static_cast<SHORT>(m_nDir);
  UpdateLook(g_pMap);
  StartJumpTarget(item->m_ptFoot);
  m_pJumpItem = item;
}

void CFloatSprite::JumpToNode(QUARTERTREE* node) {
  if (!node) return;
  m_nMoveMode = MOVE_TO_NODE;
  const POINT to = NodePos(node);
  m_nDir = FoldDir8(CalcDirection8(ItemPos(), to));
  m_nJumpPhase = JUMP_TAKEOFF;
  m_nPrevDir = static_cast<SHORT>(m_nDir);
  UpdateLook(g_pMap);
  StartJumpTarget(to);
  m_qtCurGrid = node;
}

void CFloatSprite::StartJumpTarget(POINT to) {
  const POINT from = ItemPos();
  m_JumpLocus.Init(from.x, from.y, to.x, to.y, 12);
  m_JumpLocus.m_nIndex = 1;
}

void CFloatSprite::JumpStep(C_Map* map) {
  C_ParabolaLocus& locus = m_JumpLocus;
  if (locus.m_nIndex >= 0 && locus.m_nIndex < locus.m_nCount &&
      static_cast<std::size_t>(locus.m_nIndex) < locus.m_aPoint.size()) {
    MoveItemTo(locus.m_aPoint[static_cast<std::size_t>(locus.m_nIndex++)], map, TRUE);
    return;
  }
  if (m_nMoveMode == MOVE_TO_NODE) {
    LandOnNode(map);
    return;
  }
  // Landed on the item: face the square the item leads on to.
  m_nJumpPhase = JUMP_LANDING;
  m_nMoveMode = MOVE_AT_ITEM;
  const ZRLink* link = m_pJumpItem ? m_pJumpItem->m_pLink.get() : nullptr;
  const QUARTERTREE* landing = link && g_pMap ? g_pMap->FindNodeBySquareId(link->m_nValue) : nullptr;
  const POINT face = landing ? NodePos(landing) : link ? POINT{link->m_nKind, link->m_nTarget} : ItemPos();
  m_nDir = FoldDir8(CalcDirection8(ItemPos(), face));
  UpdateLook(map);
}

void CFloatSprite::LandOnNode(C_Map* map) {
  m_nJumpPhase = JUMP_LANDING;
  m_pJumpSound.reset();
  m_nDir = ChooseForkDirection(m_qtCurGrid, -1);
  UpdateLook(map);
  map->CenterOn(ItemPos(), TRUE);
  --m_nStepsLeft;
  if (m_nStepsLeft <= 0) {
    m_nMoveMode = MOVE_STAND;
    EndWalk(map);
    map->SortItems(TRUE);
    return;
  }
  ReportSquarePassed();
  if (!g_FSGroup.m_bPlayerShown) return;
  m_nMoveMode = MOVE_BOARD;
  m_nHopStep = 0;
  // On a square without links the next hop ends at once and ends the walk.
  const QUARTERTREE* next = m_qtCurGrid && IsBoardDir(m_nDir) ? m_qtCurGrid->apLink[m_nDir] : nullptr;
  m_ptTarget = next ? NodePos(next) : ItemPos();
  map->SortItems(TRUE);
}

// ---------------------------------------------------------------------------
// Teleport

void CFloatSprite::JumpToGrid(QUARTERTREE* target, C_Map* map) {
  if (m_nEffectState == 0 && !target) return;
  g_bPieceBusy = 1;
  bool dirty = true;
  switch (m_nEffectState) {
    case 0:
      g_pJumpTargetNode = target;
      BeginEffect(1);
      break;
    case 1: {
      QUARTERTREE* to = g_pJumpTargetNode;
      if (!to || m_qtCurGrid == to) {
        m_nEffectState = 3;
      } else {
        m_nEffectState = 2;
        m_qtCurGrid = to;
        m_nDir = ChooseForkDirection(to, -1);
        UpdateLook(map);
        MoveItemTo(NodePos(to), map, FALSE);
        AttachSpirit(m_pSpirit);
        map->CenterOn(ItemPos(), TRUE);
        if (g_pMap) g_pMap->SortDrawList();
      }
      g_pJumpTargetNode = nullptr;
      BeginEffect(m_nEffectState);
      break;
    }
    case 2:
      m_nEffectState = 4;
      break;
    case 3:
      g_bPieceBusy = 0;
      m_nEffectState = 0;
      m_pStepSound.reset();
      Report(g_DialogList.GetTop(), MSG_BOARD_JUMPED, 0, 0);
      break;
    case 4: {
      m_nEffectState = 0;
      m_pStepSound.reset();
      const CGrid* kind = CurrentKind();
      const ZRLink* link = CurrentLink();
      ZRSprite* item = nullptr;
      QUARTERTREE* node = nullptr;
      if (kind && kind->m_nType == GRIDTYPE_NOSPIRIT && link && g_pMap) {
        if (link->m_nKind == LINK_ITEM) item = g_pMap->FindItemById(link->m_nTarget);
        if (link->m_nKind == LINK_SQUARE) node = g_pMap->FindNodeBySquareId(link->m_nTarget);
      }
      if (item || node) {
        if (item) JumpToItem(item);
        if (node) JumpToNode(node);
        map->SortItems(TRUE);
      } else {
        g_bPieceBusy = 0;
        const long long id = m_qtCurGrid ? m_qtCurGrid->pGrid->m_nId : 0;
        Report(g_DialogList.GetTop(), MSG_BOARD_ARRIVED, Low16(id) | kTeleportFlag, reinterpret_cast<LPARAM>(kind));
        if (!g_FSGroup.m_bPlayerShown) dirty = false;
      }
      break;
    }
    case 5: {
      m_nEffectState = 0;
      g_bPieceBusy = 0;
      const int held = HeldSpiritType();
      if (held != -1 && g_pMap)
        if (CFloatSpirit* spirit = g_pMap->AddSpirit(held)) spirit->SetOwner(0, g_pMap);
      break;
    }
    default:
      break;
  }
  if (dirty) AddDirtyRect(nullptr);
}

void CFloatSprite::JumpToGridType(int type, C_Map* map) {
  if (QUARTERTREE* node = g_pMap ? g_pMap->GetRandomGridOfType(type) : nullptr)
    SetCurrentGrid(node, map);
  else
    MessageBoxA(nullptr, "There is not any special grid on the map!!!", AfxGetAppName(), MB_OK);
}

void CFloatSprite::SetCurrentGrid(QUARTERTREE* node, C_Map* map) {
  m_qtCurGrid = node;
  m_nDir = ChooseForkDirection(node, -1);
  if (map && m_pItem && node) {
    MoveItemTo(NodePos(node), map, FALSE);
    map->CenterOn(ItemPos(), TRUE);
  }
  UpdateLook(map);
}

// ---------------------------------------------------------------------------
// Square maps

void CFloatSprite::WalkTo(POINT* p, C_Map* map, PFN_ARRIVED callback, void* arg) {
  if (!p || !map) return;
  POINT goal{0, 0}, start{0, 0};
  map->PointToCell(&goal, *p);
  if (map == g_pWalkMap)
    map->PointToCell(&start, ItemPos());
  else
    start = PixelToCell(ItemPos().x, ItemPos().y);
  m_pfnArrived = callback;
  m_nArrivedArg = arg;
  if (!SamePoint(goal, start)) {
    const POINT to = CellToNode(goal.x, goal.y), from = CellToNode(start.x, start.y);
    PS_MapCtrl control(map, to.x, to.y);
    m_PathSearch.Search(from.x, from.y, &control, 300);
    m_aPath.clear();
    for (const PS_Node* n = m_PathSearch.GetResult(); n; n = n->parent) m_aPath.push_back(NodeToCell(n->a, n->b));
    m_nPathIndex = static_cast<int>(m_aPath.size()) - 2;
  } else {
    m_nPathIndex = -1;
  }
  if (m_nPathIndex < 0) {
    FinishPath(map);
    return;
  }
  const POINT cell = m_aPath[static_cast<std::size_t>(m_nPathIndex)];
  const POINT corner = CellToPixel(cell.x, cell.y);
  m_ptTarget = map->ScalePoint(POINT{corner.x + 32, corner.y + 16});
  m_nMoveMode = MOVE_PATH;
  m_nDir = CalcDirection8(ItemPos(), m_ptTarget);
  UpdateLook(map);
  m_LineLocus.Init(ItemPos().x, ItemPos().y, m_ptTarget.x, m_ptTarget.y, 4);
  m_LineLocus.m_nIndex = 1;
  PlayStepSound("sound\\y1gszl.wav", TRUE);
}

namespace {

// How far the view of a room follows a move of d along one axis: it keeps the
// piece near the middle where the room's edge allows.
LONG FollowRoom(LONG d, LONG pos, LONG lo, LONG hi, LONG size) {
  const LONG half = (hi - lo) / 2;
  if (d < 0 && hi == size) return std::max<LONG>(d, std::min<LONG>(0, pos - half - lo));
  if (d > 0 && lo == 0) return std::min<LONG>(d, std::max<LONG>(0, pos - half));
  return d;
}

}  // namespace

void CFloatSprite::PathStep(C_Map* map) {
  ZRSprite* const item = m_pItem;
  if (m_LineLocus.m_nIndex >= 0 && m_LineLocus.m_nIndex < m_LineLocus.m_nCount &&
      static_cast<std::size_t>(m_LineLocus.m_nIndex) < m_LineLocus.m_aPoint.size()) {
    const POINT old = ItemPos();
    const POINT p = m_LineLocus.m_aPoint[static_cast<std::size_t>(m_LineLocus.m_nIndex++)];
    if (m_pItem) m_pItem->m_ptFoot = p;
    if (map == g_pRoomMap) {
      const SIZE size = map->GetMapSize();
      const RECT& view = map->m_rcBuffer;
      const LONG dx = FollowRoom(p.x - old.x, p.x, view.left, view.right, size.cx);
      const LONG dy = FollowRoom(p.y - old.y, p.y, view.top, view.bottom, size.cy);
      POINT applied{0, 0};
      map->ScrollBy(&applied, dx, dy);
    }
  } else {
    if (m_pItem) m_pItem->m_ptFoot = m_ptTarget;
    if (m_nPathIndex <= 0) {
      FinishPath(map);
    } else {
      --m_nPathIndex;
      const POINT cell = m_aPath[static_cast<std::size_t>(m_nPathIndex)];
      const POINT corner = CellToPixel(cell.x, cell.y);
      m_ptTarget = map->ScalePoint(POINT{corner.x + 32, corner.y + 16});
      FaceTo(map, m_ptTarget.x, m_ptTarget.y);
      m_LineLocus.Init(ItemPos().x, ItemPos().y, m_ptTarget.x, m_ptTarget.y, 4);
      m_LineLocus.m_nIndex = 1;
    }
  }
  // The arrival may have given the piece back to the board (a square screen's exit):
  // its board item, placed on the board by then, is none of this map's.
  if (m_pItem && m_pItem == item) PlaceItem(*m_pItem, map);
  map->SortItems(TRUE);
}

void CFloatSprite::FinishPath(C_Map* map) {
  Stop(map);
  if (g_pClickedItem) {
    if (g_pClickedItem->m_pOwner) g_pClickedItem->m_pOwner->LoadAltPictures(true);
    g_pClickedItem = nullptr;
  }
  if (PFN_ARRIVED arrived = m_pfnArrived) {
    void* arg = m_nArrivedArg;
    m_pfnArrived = nullptr;
    g_bPieceReporting = 1;
    arrived(arg);
    g_bPieceReporting = 0;
  }
}

// ---------------------------------------------------------------------------
// Standing, facing and the square screens

void CFloatSprite::Stop(C_Map* map) {
  m_pStepSound.reset();
  m_nMoveMode = MOVE_STAND;
  UpdateLook(map);
}

void CFloatSprite::SetDirection(int dir, C_Map* map) {
  m_nDir = dir;
  m_nMoveMode = MOVE_STAND;
  UpdateLook(map);
}

void CFloatSprite::FaceTo(C_Map* map, int x, int y) {
  const int dir = CalcDirection8(ItemPos(), POINT{x, y});
  if (dir == m_nDir) return;
  m_nDir = dir;
  UpdateLook(map);
}

void CFloatSprite::TurnBack(C_Map* map) {
  if (IsBoardDir(m_nDir)) m_nDir = 3 - m_nDir;
  UpdateLook(map);
  if (m_qtCurGrid && IsBoardDir(m_nDir) && m_qtCurGrid->apLink[m_nDir]) m_ptTarget = NodePos(m_qtCurGrid->apLink[m_nDir]);
}

void CFloatSprite::Reset(int dir) {
  m_nId = 0;
  m_nMoveMode = MOVE_STAND;
  m_nDir = dir;
  m_nPrevDir = static_cast<SHORT>(dir);
  m_nJumpPhase = JUMP_NONE;
  InitSpriteData();
}

void CFloatSprite::SaveBoardState() {
  m_pSavedItem = m_pItem;
  m_nSavedDir = m_nDir;
  m_nMoveMode = MOVE_STAND;
  m_pSavedSpirit = m_pSpirit;
  m_pSpirit = nullptr;
}

void CFloatSprite::RestoreBoardState() {
  RestoreNormalCursor(TRUE);
  g_rcMapClip = g_MapViewRect;
  m_pItem = m_pSavedItem;
  m_nDir = m_nSavedDir;
  m_pSpirit = m_pSavedSpirit;
  m_pSavedItem = nullptr;
  m_pSavedSpirit = nullptr;
  m_nMoveMode = MOVE_STAND;
  UpdateLook(g_pMap);
}
