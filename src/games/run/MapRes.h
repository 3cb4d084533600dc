// CMapRes: the element resource of the run game's level ("map.res"), one list of
// owned picture elements in file order: all tiles, then all objects, then all
// backgrounds, then all moving objects. The file is the resource's id and name and
// the four groups, each a count and its elements, in the embedded form (picture
// bytes inside) or the named form (pictures loaded by name), which the game reads.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "games/run/MapElement.h"
#include "platform/Archive.h"

class CMapRes {
 public:
  CMapRes();
  virtual ~CMapRes();
  CMapRes(const CMapRes&) = delete;
  CMapRes& operator=(const CMapRes&) = delete;

  virtual void SerializeEmbedded(CArchive& ar);
  virtual void SerializeNamed(CArchive& ar);

  // Empties the list and reads the file in the named or embedded form: 0 when it
  // cannot be opened (nothing changed) or is damaged (run-log line; the list is
  // left empty), else 1.
  BOOL Load(const char* path, BOOL bNamed);
  // Writes the file in the chosen form (through a temporary file); 0 on failure.
  BOOL Save(const char* path, BOOL bNamed);

  // The first element in list order with the id, or none.
  CMapElement* Find(int id);
  // The same, and none unless the element is exactly a tile (an object: exactly an
  // object, not a moving one).
  CMapTile* FindTile(int id);
  CMapObj* FindObject(int id);
  // With bDelete the elements are deleted; without it their owner is someone else.
  void Clear(BOOL bDelete);
  void AddElement(CMapElement* element);  // owned from then on
  // Every element's picture bytes into a folder; 1.
  BOOL ExportPictures(const std::string& folder);

  int m_nID = 0;
  std::string m_strName;
  std::list<std::unique_ptr<CMapElement>> m_Elements;

 private:
  void Serialize(CArchive& ar, bool bNamed);
};
