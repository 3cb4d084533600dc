/*
 * Loads, stores and searches the list of picture elements that a level refers to by id. One
 * private routine serves both directions and both forms: it walks a fixed table of four groups and
 * lets each element read or write its own record. The order of that table is the order of the
 * file, so changing it changes the format. The list owns its elements, and the finders hand out
 * plain pointers that end with them.
 */
#include "games/run/MapRes.h"

#include <typeinfo>

#include "engine/RunLog.h"

namespace {

// One group of the file: the elements of exactly one class.
struct ElementGroup {
  const std::type_info& type;
  CMapElement* (*make)();
  const char* const* name;       // the default name a new element of the group gets
  // Must not exceed what the class really reads, or the count check in Serialize would turn away
  // good files.
  std::uint64_t valueBytes;      // what the group adds after the element header
};

const ElementGroup kGroups[] = {
    {typeid(CMapTile), []() -> CMapElement* { return new CMapTile; }, &kMapTileName, 5 * 4},
    {typeid(CMapObj), []() -> CMapElement* { return new CMapObj; }, &kMapObjName, 4},
    {typeid(CMapBackground), []() -> CMapElement* { return new CMapBackground; }, &kMapBackgroundName, 0},
    {typeid(CMapMovObj), []() -> CMapElement* { return new CMapMovObj; }, &kMapMovObjName, 2 * 4},
};

// The least bytes of an element header: id, colour key and an empty name (and the
// picture size in the embedded form).
constexpr std::uint64_t kNamedHeaderBytes = 4 + 4 + 1;
constexpr std::uint64_t kEmbeddedHeaderBytes = kNamedHeaderBytes + 4;

// Compares the exact dynamic type: a moving object is also a CMapObj, but must not be counted or
// written in the objects' group.
bool IsOf(const CMapElement& e, const std::type_info& type) { return typeid(e) == type; }

}  // namespace

CMapRes::CMapRes() = default;

CMapRes::~CMapRes() { Clear(TRUE); }

void CMapRes::SerializeEmbedded(CArchive& ar) { Serialize(ar, false); }

void CMapRes::SerializeNamed(CArchive& ar) { Serialize(ar, true); }

void CMapRes::Serialize(CArchive& ar, bool bNamed) {
  const auto serialize = [bNamed, &ar](CMapElement& e) {
    if (bNamed)
      e.SerializeNamed(ar);
    else
      e.SerializeEmbedded(ar);
  };
  if (ar.IsStoring()) {
    ar << m_nID << m_strName;
    for (const ElementGroup& group : kGroups) {
      // The count stands before the elements, so the list is walked twice for each group. An
      // element whose class is in no group is not written.
      DWORD count = 0;
      for (const auto& e : m_Elements)
        if (IsOf(*e, group.type)) ++count;
      ar << count;
      for (const auto& e : m_Elements)
        if (IsOf(*e, group.type)) serialize(*e);
    }
    return;
  }
  ar >> m_nID;
  m_strName = ar.ReadString();
  // Used for the least size of one element: a named tile takes 9 + 20 = 29 bytes, so 290 bytes
  // left admit a count of 10 and refuse 11.
  const std::uint64_t header = bNamed ? kNamedHeaderBytes : kEmbeddedHeaderBytes;
  for (const ElementGroup& group : kGroups) {
    DWORD count = 0;
    ar >> count;
    // A count the file cannot hold is a damaged file: nothing is made for it.
    if (count > ar.BytesLeft() / (header + group.valueBytes))
      throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD i = 0; i < count; ++i) {
      std::unique_ptr<CMapElement> e(group.make());
      e->m_strName = *group.name;
      serialize(*e);
      // An element joins the list only when read whole; if reading throws, the unique_ptr frees
      // the half-read one.
      m_Elements.push_back(std::move(e));
    }
  }
}

BOOL CMapRes::Load(const char* path, BOOL bNamed) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeRead)) return 0;
  Clear(TRUE);
  try {
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_strFileName = path;
    if (bNamed)
      SerializeNamed(ar);
    else
      SerializeEmbedded(ar);
    ar.Close();
  } catch (const CException& e) {
    WriteRunLogLine(std::string("CMapRes::Load(") + path + ")::" + e.GetErrorMessage());
    Clear(TRUE);
    return 0;
  }
  return 1;
}

BOOL CMapRes::Save(const char* path, BOOL bNamed) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
  try {
    CArchive ar(&file, CArchive::store, 4096);
    if (bNamed)
      SerializeNamed(ar);
    else
      SerializeEmbedded(ar);
    // Both closes stand inside the try, so an exception from either also ends as a log line and 0.
    ar.Close();
    file.Close();
  } catch (const CException& e) {
    WriteRunLogLine(std::string("CMapRes::Save(") + path + ")::" + e.GetErrorMessage());
    return 0;
  }
  return 1;
}

CMapElement* CMapRes::Find(int id) {
  for (const auto& e : m_Elements)
    if (e->m_nID == id) return e.get();
  return nullptr;
}

CMapTile* CMapRes::FindTile(int id) {
  // Only the first element with the id is looked at: if an object with id 5 stands before a tile
  // with id 5, the result is null.
  CMapElement* e = Find(id);
  return e && IsOf(*e, typeid(CMapTile)) ? static_cast<CMapTile*>(e) : nullptr;
}

CMapObj* CMapRes::FindObject(int id) {
  CMapElement* e = Find(id);
  return e && IsOf(*e, typeid(CMapObj)) ? static_cast<CMapObj*>(e) : nullptr;
}

void CMapRes::Clear(BOOL bDelete) {
  // release() gives up each element without deleting it, so clear() then drops only empty
  // pointers. Whoever takes over must already hold the addresses.
  if (!bDelete)
    for (auto& e : m_Elements) (void)e.release();
  m_Elements.clear();
}

void CMapRes::AddElement(CMapElement* element) {
  // A null is not added, because the loops over the list dereference each pointer without a test.
  if (element) m_Elements.emplace_back(element);
}

BOOL CMapRes::ExportPictures(const std::string& folder) {
  // An element that cannot be exported does not stop the others, and the result does not tell of
  // it.
  for (const auto& e : m_Elements) e->ExportPicture(folder);
  return 1;
}
