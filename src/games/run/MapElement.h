// The picture elements of the run game's level resource ("map.res"): tiles, objects,
// moving objects and backgrounds. Each has a name, an id that the level refers to it
// by, a colour key and either the bytes of its picture file (the embedded form the
// level editor keeps) or the picture loaded by its name from the chip folder (the
// named form the game reads). Both forms are read and written field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "platform/Archive.h"

// Where the named form's pictures lie: "<folder>\<name>.bmp".
constexpr const char* kMapChipFolder = "Data\\event\\SGame\\sonic\\chip";

class CMapElement {
 public:
  CMapElement();
  virtual ~CMapElement();
  CMapElement(const CMapElement&) = delete;
  CMapElement& operator=(const CMapElement&) = delete;

  // Id, colour key, name, picture size and the picture file's bytes.
  virtual void SerializeEmbedded(CArchive& ar);
  // Id, colour key and name; loading then loads the picture by the name.
  virtual void SerializeNamed(CArchive& ar);

  // Writes the picture bytes to "<folder>\<name>.bmp", ".gif" or ".jpg" by their
  // first byte; 1 at once without bytes, 0 when the file cannot be made (an unknown
  // first byte, or a name that would leave the folder).
  BOOL ExportPicture(const std::string& folder);
  // The whole file as the element's picture bytes; 0 when it cannot be opened.
  BOOL LoadPictureFile(const char* path);
  // The picture loaded by the named form is there to be drawn.
  bool HasPicture() const { return m_Picture.GetSurface() != nullptr; }

  std::string m_strName;
  std::vector<std::uint8_t> m_abyPicture;  // the picture file's bytes; empty: none
  int m_nID = 0;
  COLORREF m_crKey = 0x00FF00FF;
  C_DXBitmap m_Picture;

 private:
  void LoadNamedPicture();
};

class CMapTile : public CMapElement {
 public:
  void SerializeEmbedded(CArchive& ar) override;
  void SerializeNamed(CArchive& ar) override;

  int m_nSlope = 0;  // nonzero: the tile is a slope
  int m_nUnused1 = 0;
  int m_nLeftDepth = 0;
  int m_nUnused2 = 0;
  int m_nRightDepth = 0;

 private:
  void SerializeValues(CArchive& ar);
};

class CMapObj : public CMapElement {
 public:
  void SerializeEmbedded(CArchive& ar) override;
  void SerializeNamed(CArchive& ar) override;

  int m_nLayer = 1;
};

class CMapMovObj : public CMapObj {
 public:
  void SerializeEmbedded(CArchive& ar) override;
  void SerializeNamed(CArchive& ar) override;

  int m_nMoveValue = 2;  // kept and written back; the game does not read it
};

class CMapBackground : public CMapElement {};

// The default names the loader gives each kind before reading it (ANSI code page).
extern const char* const kMapTileName;
extern const char* const kMapObjName;
extern const char* const kMapMovObjName;
extern const char* const kMapBackgroundName;
