/*
 * Runs a square's own map as a modal screen and turns a click into a walk followed by the square's
 * action. Entering saves the piece's board state, loads a map into a shared pointer and sets the
 * piece on it; DoModal then runs the dialog, so an enter call has to come first, and LeaveGrid
 * restores the piece and ends the run. In between, a click stores its person or area in the screen
 * and sends the piece off with a callback, which calls DoGridAction on arrival.
 */
#include "map/WalkGrid.h"

#include "services/BeginData.h"
#include "services/Board.h"
#include "engine/DataPath.h"
#include "data/MainNpcData.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/RunLog.h"
#include "event/SceneChange.h"
#include "data/SceneData.h"
#include "event/SceneExchange.h"
#include "data/SceneLookup.h"
#include "map/FSGroup.h"
#include "map/FloatSprite.h"
#include "ui/FloatTip.h"
#include "map/MapCursor.h"
#include "map/MapGeometry.h"
#include "map/RoomMap.h"
#include "map/WalkMap.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"

namespace {

constexpr RECT kGridScreen{0, 0, 800, 600};
constexpr const char* kNoSquareText = "step on impossible gird in this map";

// A map's file under "MapData": a leading backslash names the same place.
std::string MapFilePath(const std::string& file) {
  std::size_t start = 0;
  while (start < file.size() && file[start] == '\\') ++start;
  return MakeDataPath("MapData", file.substr(start));
}

void PlaySquareMusic(const std::string& sound) {
  const std::string path = MakeDataPath("Sound\\music", sound);
  if (!path.empty()) g_BGWavePlayer.Play(path.c_str(), 0, "", 0);
}

void RestoreStandardCursor() {
  if (!g_pInput) return;
  const POINT hotspot{6, 7};
  g_pInput->SetMouseShape(&g_MouseCursor, &hotspot);
}

}  // namespace

CWalkGrid::CWalkGrid() { g_pClickedItem = nullptr; }

CWalkGrid::~CWalkGrid() {
  delete m_pSound;
  m_pSound = nullptr;
}

C_Map* CWalkGrid::CurrentMap() const {
  if (m_nMapKind == MAP_WALK) return g_pWalkMap;
  return g_pRoomMap;
}

int CWalkGrid::FindSquareWalk(BOOL report) {
  const int type = g_MainNpc.m_nCurGridType;
  // A square type outside the name table is looked up under an empty name instead of indexing past
  // the table's end.
  const std::string square =
      type >= 0 && static_cast<std::size_t>(type) < g_aGridName.size() ? g_aGridName[static_cast<std::size_t>(type)] : "";
  const int walk = FindWalkInfo(g_MainNpc.m_strCurPassName, square);
  if (walk >= 0 && static_cast<std::size_t>(walk) < g_aWalkInfo.size()) return walk;
  if (report) {
    MessageBoxA(nullptr, kNoSquareText, "", MB_OK);
    for (const std::string& line :
         {std::string(kNoSquareText) + "\n", std::string("Pass:"), g_MainNpc.m_strCurPassName, std::string("\nGrideType:"),
          square, std::string("\n")})
      WriteRunLogLine(line);
  }
  return -1;
}

void CWalkGrid::BorrowPiece() {
  DrawMainProc();
  m_bMapActive = 1;
  // Saved before the map's PlacePlayer resets and rebinds the piece; LeaveGrid restores this
  // state.
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->SaveBoardState();
  g_pClickedItem = nullptr;
}

int CWalkGrid::EnterMap(const CMapRecord& record) {
  BorrowPiece();
  m_nMapKind = record.m_nKind;
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (record.m_nKind == MAP_WALK) {
    delete g_pWalkMap;
    g_rcMapClip = kGridScreen;
    g_pWalkMap = new CWalkMap;
    g_pWalkMap->Init(MapFilePath(record.m_strFile).c_str(), 0);
    POINT entry{0, 0};
    g_pWalkMap->GetEntryPos(&entry);
    if (piece) g_pWalkMap->PlacePlayer(entry);
  } else if (record.m_nKind == MAP_ROOM || record.m_nKind == MAP_SHOP) {
    delete g_pRoomMap;
    g_pRoomMap = nullptr;
    g_rcMapClip = kGridScreen;
    // CShopMap is a CSelRoomMap too, which is why the click code can cast g_pRoomMap to that type
    // for both kinds.
    auto* room = record.m_nKind == MAP_ROOM ? new CSelRoomMap : new CShopMap;
    g_pRoomMap = room;
    room->Init(MapFilePath(record.m_strFile).c_str(), 0);
    if (piece) room->PlacePlayer(room->ExitScreenPos(0));
  }
  // The map came from the record, so a square missing from the walk table is not reported here; it
  // just starts no music.
  const int walk = FindSquareWalk(FALSE);
  if (walk >= 0) PlaySquareMusic(g_aWalkInfo[static_cast<std::size_t>(walk)].m_strSoundName);
  *GetRect() = RECT{0, 0, 640, 480};
  Invalidate();
  return 1;
}

int CWalkGrid::EnterGrid(int) {
  const int walk = FindSquareWalk(TRUE);
  // Tested before BorrowPiece, so a refused entry leaves the piece and the loaded map untouched.
  if (walk < 0) return 0;
  BorrowPiece();
  delete g_pWalkMap;
  g_pWalkMap = new CWalkMap;
  g_rcMapClip = kGridScreen;
  const CGridFile& entry = g_aWalkInfo[static_cast<std::size_t>(walk)];
  PlaySquareMusic(entry.m_strSoundName);
  g_pWalkMap->Init(MapFilePath(entry.m_strMapName).c_str(), 0);
  if (g_FSGroup.GetAt(0)) g_pWalkMap->PlacePlayer(POINT{200, 400});
  return 1;
}

int CWalkGrid::DoModal() {
  BeginSceneExchange();
  // Made at the first run and kept for later ones until the destructor. The volume is handed over
  // as a pointer into the game document, not as a number.
  if (!m_pSound) {
    m_pSound = new C_DXSoundBuffer;
    m_pSound->Init(0, &g_DXSound, this);
    m_pSound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  }
  std::fill(std::begin(m_abBoxOpened), std::end(m_abBoxOpened), 0);
  // Events go to this screen during the run; LeaveGrid hands them back to the notify window.
  g_pEventWnd = this;
  if (m_pNotifyWnd) m_pNotifyWnd->Show(FALSE);
  const int code = C_DXDialog::DoModal();
  RestoreStandardCursor();
  return code;
}

void CWalkGrid::LeaveGrid(int code) {
  g_pEventWnd = m_pNotifyWnd;
  m_bMapActive = 0;
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->RestoreBoardState();
  EndDialog(code);
}

void CWalkGrid::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  // The base update may have ended the run. The piece then has its board state back, and this map
  // must not move it.
  if (m_bEndModal) return;
  if (C_Map* map = CurrentMap()) map->UpdatePieces(*pElapsedMs);
}

void CWalkGrid::ProcessMouse() {
  // Escape returns before the map's mouse code, because LeaveGrid has already given the piece
  // back.
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    RestoreStandardCursor();
    LeaveGrid(-1);
    return;
  }
  if (m_bMapActive && !g_bAppQuit)
    if (C_Map* map = CurrentMap()) map->ProcessMouse();
  CDXDialog::ProcessMouse();
}

int CWalkGrid::Draw() {
  CDXDialog::Draw();
  // The map is drawn over the dialog and the tip over the map. During an action the map stays
  // visible, but the tip is left out.
  if (C_Map* map = CurrentMap()) map->Draw();
  if (m_bMapActive) g_FloatTip.Draw();
  return 0;
}

void CWalkGrid::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  LeaveGrid(0);
}

void CWalkGrid::OnLButtonDown(UINT*, POINT* pPoint) {
  if (g_pMainProc) g_pMainProc->Show(FALSE);
  C_Map* map = CurrentMap();
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (!map || !piece) return;
  POINT target = *pPoint;
  PFN_ARRIVED callback = &CWalkGrid::OnPieceArrived;
  CSprite* person = nullptr;
  int area = -1;
  if (m_nMapKind == MAP_WALK) {
    person = g_pWalkMap->PieceObjectAtMouse(*pPoint);
  } else {
    auto* room = static_cast<CSelRoomMap*>(g_pRoomMap);
    person = room->PieceObjectAtMouse();
  }
  // The cast gives null both when nobody is under the mouse and when the sprite is no floating
  // piece; either way the click goes on to the areas.
  auto* personPiece = dynamic_cast<CFloatSprite*>(person);
  if (personPiece) {
    // m_nClickedAreaId keeps its value from an earlier click here, so DoGridAction has to look at
    // m_nClickedPerson first.
    m_nClickedPerson = personPiece->m_nNpcIndex;
    map->MapToScreen(&target, personPiece->ItemPos());
  } else {
    m_nClickedPerson = -1;
    if (m_nMapKind == MAP_WALK) {
      area = g_pWalkMap->AreaAt(*pPoint);
      if (area >= 0) {
        m_nClickedAreaId = static_cast<int>(g_pWalkMap->m_apArea[static_cast<std::size_t>(area)]->m_nNumber);
        target = g_pWalkMap->AreaScreenPos(area);
      }
    } else {
      auto* room = static_cast<CSelRoomMap*>(g_pRoomMap);
      g_pClickedItem = room->SwitchSpriteAt(*pPoint);
      area = room->AreaAt(*pPoint);
      if (area >= 0) {
        m_nClickedAreaId = static_cast<int>(room->m_apArea[static_cast<std::size_t>(area)]->m_nNumber);
        target = room->AreaScreenPos(area);
      }
    }
    if (area < 0) {
      // On plain floor the piece still walks to the clicked point, but without a callback no
      // DoGridAction follows.
      m_nClickedAreaId = -1;
      callback = nullptr;
    }
  }
  piece->WalkTo(&target, map, callback, callback ? this : nullptr);
}

void CWalkGrid::OnPieceArrived(void* screen) {
  if (screen) static_cast<CWalkGrid*>(screen)->DoGridAction();
}

void CWalkGrid::BeginAction() {
  // With the flag at 0 ProcessMouse keeps the mouse from the map, so hovering cannot change the
  // cursor during the action. It stays so until EndAction.
  m_bMapActive = 0;
  RestoreStandardCursor();
}

void CWalkGrid::EndAction(BOOL clearHandCursor) {
  m_bMapActive = 1;
  if (clearHandCursor) g_bHandCursor = 0;
}

void CWalkGrid::PlaySound(const char* file) {
  // The buffer exists from the first DoModal on; a sound asked for earlier is dropped.
  if (!m_pSound) return;
  m_pSound->LoadSound(file, 0);
  m_pSound->Play(FALSE, FALSE);
}
