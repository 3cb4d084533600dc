/*
 * Reads a terrain's layers from an archive, finds one by its variant and draws it. Reading loads
 * the pictures and counts the layers per group, and GetLayer later adds up those counts to turn a
 * variant into an index. Drawing starts at one layer, follows the base pointers to gather the
 * first layers beneath it and paints from the bottom up. Reading sets just the base's id, so until
 * m_pBaseTerrain is filled in a layer is drawn alone.
 */
#include "map/Terrain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/ArchiveTable.h"

void CTerrainLayer::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  std::string picture;
  ar >> m_nVariant >> m_nUnder >> picture;
  std::snprintf(m_szPicture, sizeof m_szPicture, "%s", picture.c_str());
}

void CTerrainLayer::LoadPicture() { LoadMapPicture(m_bmpPicture, m_szPicture); }

void CTerrainLayer::Draw(LPDIRECTDRAWSURFACE7 surface, POINT point) { DrawClipped(surface, point, nullptr); }

void CTerrainLayer::DrawClipped(LPDIRECTDRAWSURFACE7 surface, POINT point, const RECT* source) {
  // The layers under this one, nearest first: each base terrain's first layer, as
  // long as the layer above asks for it. A chain that comes back to a terrain
  // already drawn (files can make one) ends there.
  std::vector<CTerrainLayer*> chain = {this};
  std::vector<const CTerrain*> seen;
  // With terrain A on base B, and B's first layer asking for base C, the chain becomes A's layer,
  // B's first, C's first. A missing base or one without layers ends the chain, and what was
  // gathered is still drawn.
  for (CTerrainLayer* layer = this; layer->m_nUnder != 0 && layer->m_pTerrain;) {
    seen.push_back(layer->m_pTerrain);
    CTerrain* base = layer->m_pTerrain->m_pBaseTerrain;
    if (!base || base->m_apLayer.empty() || std::find(seen.begin(), seen.end(), base) != seen.end()) break;
    layer = base->m_apLayer.front().get();
    chain.push_back(layer);
  }
  // Drawn in reverse, so the deepest base comes first and this layer ends up on top.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->DrawPart(surface, point, source);
}

void CTerrainLayer::DrawPart(LPDIRECTDRAWSURFACE7 surface, POINT point, const RECT* source) {
  m_bmpPicture.SetSrcRect(source);
  m_bmpPicture.DrawKeyed(point.x, point.y, surface);
}

bool CTerrainLayer::SameAs(const CTerrainLayer& other) const {
  return m_nUnder == other.m_nUnder && std::strcmp(m_szPicture, other.m_szPicture) == 0;
}

// ---------------------------------------------------------------------------

CTerrain::CTerrain() {
  std::strcpy(m_szName, "No name");
  m_nKind = CHIP_TERRAIN;
}

void CTerrain::Serialize(CArchive& ar) {
  CChip::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nBaseTerrainId << static_cast<DWORD>(m_apLayer.size());
    for (auto& layer : m_apLayer) layer->Serialize(ar);
    return;
  }
  ar >> m_nBaseTerrainId;
  m_apLayer.clear();
  // The counts are raised one by one below; without this reset a second read would shift the
  // indexes GetLayer computes.
  std::fill(std::begin(m_anGroupCount), std::end(m_anGroupCount), 0);
  const DWORD count = archive_table::ReadCount(ar, 9);  // variant, under flag, a name's length
  for (DWORD i = 0; i < count; ++i) {
    auto layer = std::make_unique<CTerrainLayer>();
    layer->Serialize(ar);
    layer->LoadPicture();
    layer->m_pTerrain = this;
    // A layer of a group past the last is kept but never found by a variant.
    const DWORD group = layer->m_nVariant / 256;
    if (group < TERRAIN_GROUPS) ++m_anGroupCount[group];
    m_apLayer.push_back(std::move(layer));
  }
}

CTerrainLayer* CTerrain::GetLayer(int variant) {
  // Negatives are refused by a test of their own: -5 / 256 is 0 and would pass the group test.
  if (variant < 0 || variant / 256 >= TERRAIN_GROUPS) return nullptr;
  std::size_t index = static_cast<std::size_t>(variant % 256);
  // Variant 258 is index 2 of group 1; with 5 layers in group 0 it is m_apLayer[7]. The sum relies
  // on the file storing its layers group by group.
  for (int g = 0; g < variant / 256; ++g) index += static_cast<std::size_t>(m_anGroupCount[g]);
  return index < m_apLayer.size() ? m_apLayer[index].get() : nullptr;
}

void CTerrain::Draw(LPDIRECTDRAWSURFACE7 surface, POINT point) {
  if (!m_apLayer.empty()) m_apLayer.front()->Draw(surface, point);
}

std::vector<std::string> CTerrain::GetLayerNames(int under) const {
  std::vector<std::string> names;
  for (const auto& layer : m_apLayer)
    if (layer->m_nUnder == under) names.emplace_back(layer->m_szPicture);
  return names;
}

CTerrainLayer* CTerrain::FindLayerFromUnder(int threshold) {
  for (auto& layer : m_apLayer)
    if (layer->m_nUnder >= threshold) return layer.get();
  return nullptr;
}
