// The terrain tiles of the board's cell layer: a terrain (CTerrain) holds pictures
// (CTerrainLayer) in layer groups 0 to 12, and a cell names one by its variant,
// group × 256 + index within the group. A terrain may stand on a base terrain whose
// first layer is drawn under its layers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DibBmp.h"
#include "map/Chip.h"

class CTerrain;

class CTerrainLayer : public CObject {
 public:
  CTerrainLayer() = default;
  CTerrainLayer(const CTerrainLayer&) = delete;
  CTerrainLayer& operator=(const CTerrainLayer&) = delete;

  // Reading only: variant, under flag, picture name.
  void Serialize(CArchive& ar) override;
  void LoadPicture();
  // The whole picture keyed at the point, over the base terrain's first layer when
  // the under flag is set and the terrain has a base.
  void Draw(LPDIRECTDRAWSURFACE7 surface, POINT point);
  // The same with only the given part of each picture.
  void DrawClipped(LPDIRECTDRAWSURFACE7 surface, POINT point, const RECT* source);
  // The same under flag and the same picture name.
  bool SameAs(const CTerrainLayer& other) const;

  char m_szPicture[MAX_PATH] = {};
  int m_nUnder = -1;
  DWORD m_nVariant = 0;
  C_DibBmp m_bmpPicture;
  CTerrain* m_pTerrain = nullptr;

 private:
  void DrawPart(LPDIRECTDRAWSURFACE7 surface, POINT point, const RECT* source);
};

constexpr int TERRAIN_GROUPS = 13;

class CTerrain : public CChip {
 public:
  CTerrain();
  // Reading takes the prefix, the base terrain id and the layers, each loading its
  // picture. Writing writes the prefix, the base id and the layer count.
  void Serialize(CArchive& ar) override;
  // The layer of a variant; null when it lies outside the layers.
  CTerrainLayer* GetLayer(int variant);
  // The first layer's drawing.
  void Draw(LPDIRECTDRAWSURFACE7 surface, POINT point) override;
  // The picture names of the layers with this under value.
  std::vector<std::string> GetLayerNames(int under) const;
  // The first layer whose under value is at least the threshold, or null.
  CTerrainLayer* FindLayerFromUnder(int threshold);

  int m_anGroupCount[TERRAIN_GROUPS] = {};
  std::vector<std::unique_ptr<CTerrainLayer>> m_apLayer;  // group by group
  CTerrain* m_pBaseTerrain = nullptr;
  DWORD m_nBaseTerrainId = 0;  // 0: none
};
