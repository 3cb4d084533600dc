// The named areas of the room, shop and walk maps: the records of a map file take
// their names and hit values from the settings file "MapData\Float.ini" beside the
// program. A map's walk number picks the section ("Walk%d" in "Common"); each area's
// number picks its keys ("Item%d" and "Item%dHit").
#pragma once

#include <functional>
#include <string>

#include "map/MapItem.h"
#include "platform/Archive.h"

// Opens a room, shop or walk map file and reads it with serialize: false, after the
// run-log line "MapInfo: "<name>" not found!!" or "... is bad!!" and the box of
// ReportMapReadError, when the file is missing or damaged (the caller then frees
// what was half read).
bool ReadMapFile(const std::string& name, const std::function<void(CArchive&)>& serialize);

// The box that says a map file (a map, a room or its chip file) could not be read,
// in plain words, naming the file as the game names it: from the program folder on,
// with backslashes ("mapData\ring.map").
void ReportMapReadError(const CException& e);

// The run-log line of a map file of an older version (a room without areas, a
// person without a facing), stored in the Big5 code page: "Error: " and "a map file
// of a lower version!!".
extern const char kMapOldVersionLine[];

// The piece's facing at each exit side of a room or walk map: it looks into the map.
extern const int kMapExitFacing[4];

// The centre of a rectangle and of a cell, in the original's 32-bit arithmetic.
POINT RectCentre(const RECT& rc);
POINT CellCentre(POINT cell);

// The longest section and area name kept.
constexpr int MAP_AREA_NAME_MAX = 24;

// The settings file's path.
std::string FloatIniPath();
// The section of a walk number, "NULL " when the file or key is missing.
std::string AreaSection(int walkNumber);
// The area's name (normalised to the code page, cut to 24 bytes) and hit value.
void NameArea(ZRMapHitPosition& area, const std::string& section);
// Reads an area's number, a word and its rectangle.
void ReadAreaRecord(CArchive& ar, ZRMapHitPosition& area);
// The index of the area with the highest number (unsigned; the last of equal
// numbers), -1 when there is none.
template <class Areas>
int HighestNumberedArea(const Areas& areas) {
  int best = -1;
  for (std::size_t i = 0; i < areas.size(); ++i)
    if (best < 0 || areas[i]->m_nNumber >= areas[static_cast<std::size_t>(best)]->m_nNumber)
      best = static_cast<int>(i);
  return best;
}
