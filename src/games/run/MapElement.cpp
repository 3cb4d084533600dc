/*
 * Reads and writes the picture elements of a level resource field by field, in two forms. Each
 * derived class first calls its base's method and then adds its own integers, so a record is the
 * common header followed by the values of the class, and loading must keep the order of storing.
 * The embedded form carries the picture file's bytes. The named form carries only the name, and
 * loading it fetches the bitmap from the chip folder. Bytes and bitmap are separate members, and
 * neither form fills both.
 */
#include "games/run/MapElement.h"

#include "engine/DataPath.h"
#include "platform/Clock.h"
#include "platform/Files.h"

// "新图素", "新对象", "新移动对象" and "新背景" in the ANSI code page of the level editor.
const char* const kMapTileName = "\xD0\xC2\xCD\xBC\xCB\xD8";
const char* const kMapObjName = "\xD0\xC2\xB6\xD4\xCF\xF3";
const char* const kMapMovObjName = "\xD0\xC2\xD2\xC6\xB6\xAF\xB6\xD4\xCF\xF3";
const char* const kMapBackgroundName = "\xD0\xC2\xB1\xB3\xBE\xB0";

namespace {

// "新元素".
constexpr const char* kElementName = "\xD0\xC2\xD4\xAA\xCB\xD8";

}  // namespace

// Elements made within one tick of the clock start with the same id; loading replaces it with the
// stored one.
CMapElement::CMapElement() : m_strName(kElementName), m_nID(static_cast<int>(GetTickCount())) {}

CMapElement::~CMapElement() = default;

void CMapElement::SerializeEmbedded(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nID << static_cast<DWORD>(m_crKey) << m_strName;
    ar << static_cast<DWORD>(m_abyPicture.size());
    if (!m_abyPicture.empty()) ar.Write(m_abyPicture.data(), static_cast<UINT>(m_abyPicture.size()));
    return;
  }
  DWORD key = 0, size = 0;
  ar >> m_nID >> key;
  m_crKey = key;
  m_strName = ar.ReadString();
  ar >> size;
  // Cleared before the size is tested, so a record without a picture also drops the bytes of an
  // earlier one.
  m_abyPicture.clear();
  if (size == 0) return;
  // The size comes from the file: more than it holds is a file that ends early.
  if (size > ar.BytesLeft()) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  m_abyPicture.resize(size);
  ar.EnsureRead(m_abyPicture.data(), size);
}

void CMapElement::SerializeNamed(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nID << static_cast<DWORD>(m_crKey) << m_strName;
    return;
  }
  DWORD key = 0;
  ar >> m_nID >> key;
  m_crKey = key;
  m_strName = ar.ReadString();
  // Comes after the key and the name, since it uses both. The values of a derived class still
  // follow in the archive.
  LoadNamedPicture();
}

// A picture that does not load leaves the element without one; it is then not drawn.
void CMapElement::LoadNamedPicture() {
  const std::string path = MakeDataName(kMapChipFolder, m_strName + ".bmp");
  if (path.empty()) return;
  if (m_Picture.LoadFile(path.c_str(), FALSE)) m_Picture.SetColorKeyColor(m_crKey, TRUE);
}

BOOL CMapElement::ExportPicture(const std::string& folder) {
  if (m_abyPicture.empty()) return 1;
  const char* extension = nullptr;
  switch (m_abyPicture[0]) {
    case 'B': extension = ".bmp"; break;
    case 'G': extension = ".gif"; break;
    case 0xFF: extension = ".jpg"; break;
    default: return 0;  // no name for the file
  }
  const std::string name = m_strName + extension;
  // Checked with the extension added and before the file is created, so a refused name leaves
  // nothing on the disk.
  if (!IsSafeDataName(name)) return 0;
  CFile file;
  if (!file.Open((folder + "\\" + name).c_str(), CFile::modeCreate | CFile::modeWrite)) return 0;
  try {
    file.Write(m_abyPicture.data(), static_cast<UINT>(m_abyPicture.size()));
    file.Close();
  } catch (const CException&) {
    return 0;
  }
  return 1;
}

BOOL CMapElement::LoadPictureFile(const char* path) {
  // The old bytes go first: after a failed read the element has none.
  m_abyPicture.clear();
  std::vector<std::uint8_t> bytes;
  if (path == nullptr || !plat::ReadWholeFile(path, bytes)) return 0;
  m_abyPicture = std::move(bytes);
  return 1;
}

// ---------------------------------------------------------------------------

void CMapTile::SerializeValues(CArchive& ar) {
  // Both forms share these five integers, 20 bytes in this order. CMapRes counts on that size when
  // it checks a group's count.
  if (ar.IsStoring())
    ar << m_nSlope << m_nUnused1 << m_nLeftDepth << m_nUnused2 << m_nRightDepth;
  else
    ar >> m_nSlope >> m_nUnused1 >> m_nLeftDepth >> m_nUnused2 >> m_nRightDepth;
}

void CMapTile::SerializeEmbedded(CArchive& ar) {
  CMapElement::SerializeEmbedded(ar);
  SerializeValues(ar);
}

void CMapTile::SerializeNamed(CArchive& ar) {
  CMapElement::SerializeNamed(ar);
  SerializeValues(ar);
}

void CMapObj::SerializeEmbedded(CArchive& ar) {
  CMapElement::SerializeEmbedded(ar);
  if (ar.IsStoring())
    ar << m_nLayer;
  else
    ar >> m_nLayer;
}

void CMapObj::SerializeNamed(CArchive& ar) {
  CMapElement::SerializeNamed(ar);
  if (ar.IsStoring())
    ar << m_nLayer;
  else
    ar >> m_nLayer;
}

void CMapMovObj::SerializeEmbedded(CArchive& ar) {
  // The base adds the layer first, so the record ends with two integers: layer, then move value.
  CMapObj::SerializeEmbedded(ar);
  if (ar.IsStoring())
    ar << m_nMoveValue;
  else
    ar >> m_nMoveValue;
}

void CMapMovObj::SerializeNamed(CArchive& ar) {
  CMapObj::SerializeNamed(ar);
  if (ar.IsStoring())
    ar << m_nMoveValue;
  else
    ar >> m_nMoveValue;
}
