// CZRMap: the board of the current pass, a map window holding what its map file and
// chip file describe: the terrain, sprite and square-kind tables of the chip file,
// the terrain cells, the placed squares and the two item lists of the map file. It
// builds the path graph that the player's piece walks from the placed squares, keeps
// the part of the board shown in the map view and scrolls it, draws terrain,
// squares, items, the piece and the spirits in depth order, names the square under
// the held mouse and manages the spirits that stand on squares.
//
// Reading the files is in ZRMap.cpp, the view and drawing in ZRMapView.cpp, the
// path graph, the pieces and the spirits in ZRMapBoard.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DibBmp.h"
#include "map/ChipFile.h"
#include "map/Chip.h"
#include "map/FloatSpirit.h"
#include "map/Map.h"
#include "map/MapItem.h"
#include "map/PathGraph.h"
#include "map/Sprite.h"
#include "map/Terrain.h"

class CZRMap : public C_Map {
 public:
  // The back buffer is (view width / 68 rounded up + 2) cells wide and (view height
  // / 32 rounded up + 2) cells high.
  static constexpr int BUFFER_WIDTH = 952;
  static constexpr int BUFFER_HEIGHT = 512;
  static constexpr int VIEW_WIDTH = 797;
  static constexpr int VIEW_HEIGHT = 438;

  CZRMap();
  ~CZRMap() override;

  // ---- The window
  // Loads a map file (a game path); the same file again only removes the spirits.
  // 1 loaded or the same map, 0 failure (reported in the run log and a box).
  int Init(const char* file, int id) override;
  // The name of the square or spirit under the held left button.
  void ProcessMouse() override;
  int Draw() override;
  void SortItems(BOOL bResort) override;
  void CenterOn(POINT mapPoint, BOOL bRecentre) override;
  void ScrollBy(POINT* out, int dx, int dy) override;
  // Updates the spirits and the piece, and makes one move step of the piece for
  // every 25 ms of frame time.
  void UpdatePieces(int ms) override;
  // The board has no walk cells.
  BOOL IsWalkable(int column, int row) override { return FALSE; }
  void MapToScreen(POINT* out, POINT mapPoint) override;
  SIZE GetMapSize() override { return SIZE{m_Header.nWidth, m_Header.nHeight}; }
  // Frees everything the map file and its chip file gave, the spirits and the path graph.
  void FreeMap();

  // Reads the map file at a full path and then keeps its name. Throws
  // CFileException when it or its chip file cannot be opened, CArchiveException
  // when either is damaged; what was read before stays, and the name is not kept.
  void ReadMapFile(const char* path);
  // Reads the map file (loading only): header, cells, chip file, placed squares,
  // the two item lists and the extra list, by the version rules of the file.
  void Serialize(CArchive& ar);
  // Reads the chip file at a full path into the three tables; false for a bad
  // header. Throws as ReadMapFile does.
  bool LoadChipFile(const char* path);
  // The same from an archive; the log lines name the archive's file.
  bool ReadChipFile(CArchive& ar);

  // The square kind, terrain or sprite of a chip id; null outside the tables.
  CGrid* GetGridItem(DWORD chipId);
  CTerrain* GetTerrain(DWORD chipId);
  CTerrainLayer* GetTerrainLayer(DWORD chipId, int variant);
  // The sprite that draws an item of this chip index: the sprite table's, the
  // player's piece below 0x10000, a floating spirit from 0x40000 on.
  CSprite* GetSprite(DWORD chipIndex);
  // The cell at (column, row), null outside the cell block.
  const MAPFILE_CELL* GetCell(int column, int row) const;

  // ---- The path graph
  void BuildPathGraph();
  // The start square's node, else a random free one.
  QUARTERTREE* GetStartNode();
  // A random node whose square no spirit stands on; null when there is none.
  QUARTERTREE* GetRandomFreeNode();
  QUARTERTREE* FindNodeBySquareId(int id);
  // A random node of the first square kind of the type; null when none.
  QUARTERTREE* GetRandomGridOfType(int type);
  ZRSprite* FindItemById(int id);
  CGrid* GetGridOfNode(int n);
  // The chip id of the first square kind of the type, -1 when none.
  int FindGridIdByType(int type);
  int GetNodeCount() const { return static_cast<int>(m_apNode.size()); }
  QUARTERTREE* GetNode(int n) const;

  // ---- The pieces and the spirits
  // Puts the player's piece on the board where the player record says and lets it appear.
  void PlacePlayerPiece();
  CFloatSpirit* AddSpirit(int index);
  // Takes the first spirit of the record off the map and frees it.
  void RemoveSpirit(int index);
  // Takes the spirit of the record that follows the player off the map and frees
  // it; one standing on a square stays (a stop may be about to take it).
  void RemoveFollowingSpirit(int index);
  void RemoveAllSpirits();
  void SpawnRandomSpirit();
  CFloatSpirit* GetNearestSpirit();
  CFloatSpirit* FindSpiritByOwner(int squareId);
  CFloatSpirit* FindSpiritById(int index);
  BOOL IsSpiritTaken(int index);
  DWORD NextSpiritChipId();
  // The final depth order of the items and the pieces.
  void SortDrawList();

  // ---- Hit tests and the thumbnail
  CGrid* HitTestSquare(POINT mapPoint);
  CSprite* HitTestItem(POINT mapPoint);
  CChip* HitTest(POINT mapPoint);
  POINT ViewToScreen(POINT p) const;
  void LoadAllSpritePictures();
  // The half-size picture of the whole board, for the jump and world-map dialogs.
  C_DibBmp* BuildThumbnail();
  QUARTERTREE* NodeFromThumbPoint(POINT p);
  void FreeThumbnail();

  BOOL m_bLoaded = FALSE;
  MAPFILE_HEADER m_Header;
  CHIPFILE_HEADER m_ChipHeader;
  std::vector<std::unique_ptr<CTerrain>> m_aTerrain;
  std::vector<std::unique_ptr<CSprite>> m_aSprite;
  std::vector<std::unique_ptr<CGrid>> m_aGrid;
  std::vector<MAPFILE_CELL> m_aCell;  // columns × rows when the map has cells
  std::vector<std::unique_ptr<ZRGrid>> m_apGrid;
  std::vector<std::unique_ptr<ZRSprite>> m_apBackItem;  // the first item list
  std::vector<std::unique_ptr<ZRSprite>> m_apItem;      // the second item list
  std::vector<int> m_anExtra;
  std::string m_strMapFile;
  // The chip file the last Init could not read (as the map names it), so that the
  // board can name the damaged file; empty when the chip file was not what failed.
  std::string m_strUnreadChipFile;

  std::vector<std::unique_ptr<CFloatSpirit>> m_apFloatSpirit;
  QUARTERTREE* m_pStartNode = nullptr;
  std::vector<std::unique_ptr<QUARTERTREE>> m_apNode;
  // The items of the pieces and spirits in depth order. A spirit owns its item;
  // the items of the pieces are kept in m_apPieceItem.
  std::vector<ZRSprite*> m_apDraw;
  std::vector<std::unique_ptr<ZRSprite>> m_apPieceItem;
  std::vector<ZRSprite*> m_apDrawOrder;  // m_apItem and m_apDraw, back to front
  C_DXBitmap m_bmpView;
  C_DibBmp m_bmpBuffer;
  BOOL m_bRedrawCells = FALSE;
  std::unique_ptr<C_DibBmp> m_pThumb;
  POINT m_ptThumbPlayer{0, 0};
  BOOL m_bListsReady = TRUE;

 private:
  // Places the view's bitmap and every item and square again.
  void PlaceAll();
  void RedrawCells();
  void DrawCell(int column, int row, POINT at);
  BOOL ShowSquareTip(QUARTERTREE* node, POINT mapPoint, POINT mouse);
  // The player's piece's item: the last item of m_apDraw with chip index 0.
  ZRSprite* FindPieceItem() const;
  void InsertPieceItem(ZRSprite* item);
  // Whether a spirit item's spirit is shown (other items count as shown).
  BOOL IsDrawnItem(const ZRSprite* item) const;
  // Draws random nodes until one qualifies, then takes the first that does; null
  // when none does.
  template <class Pred>
  QUARTERTREE* DrawQualifyingNode(Pred qualifies);
  void ForgetNodes();
  void DrawOrderedItems(LPDIRECTDRAWSURFACE7 surface);
  // Takes the first spirit of the record off the map, with following only one that
  // follows the player.
  void RemoveSpiritOf(int index, bool following);

  int m_nMoveMs = 0;  // frame time not yet used for move steps

 private:
  // Columns × rows when the map has cells; throws when the file cannot hold them.
  std::size_t CellCount(CArchive& ar) const;
  void ReadCells(CArchive& ar);
  void ReadSquares(CArchive& ar);
  void ReadItems(CArchive& ar, std::vector<std::unique_ptr<ZRSprite>>& list, bool second);
  void SkipEmbeddedBitmap(CArchive& ar);
  void FreeSquares();
  void FreeItems();
};

// The board map, null until the main board first enters a pass.
extern CZRMap* g_pMap;
