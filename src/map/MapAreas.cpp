/*
 * Reads map files and gives their areas names and hit values from a settings file. ReadMapFile
 * opens the file, hands an archive to the caller's reader and turns MFC exceptions into a log
 * line, a message box and false. ReadAreaRecord must run before NameArea for a record, because the
 * number it reads forms the keys that NameArea looks up in the section found by AreaSection.
 */
#include "map/MapAreas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "engine/RunLog.h"
#include "data/TextNormalize.h"
#include "map/ChipFile.h"
#include "map/FloatSprite.h"
#include "map/MapGeometry.h"
#include "platform/Profile.h"
#include "platform/System.h"

const char kMapOldVersionLine[] = "Error: \xA7\x43\xAA\xA9\xA5\xBB\xAA\xBA\xA6\x61\xB9\xCF\xA4\xE5\xA5\xF3!!";

const int kMapExitFacing[4] = {DIR8_DOWNRIGHT, DIR8_DOWNLEFT, DIR8_UPRIGHT, DIR8_UPLEFT};

POINT RectCentre(const RECT& rc) {
  // The leading 0LL makes the sum 64-bit, so large coordinates cannot overflow before the halving.
  // Edges 10 and 21 give 15.
  return POINT{Wrap32((0LL + rc.left + rc.right) / 2), Wrap32((0LL + rc.top + rc.bottom) / 2)};
}

POINT CellCentre(POINT cell) {
  const POINT corner = CellToPixel(cell.x, cell.y);
  return POINT{Wrap32(0LL + corner.x + 32), Wrap32(0LL + corner.y + 16)};
}

namespace {

const char kNoName[] = "NULL ";

// A value of the settings file, cut to size - 1 bytes.
std::string ReadName(const char* section, const char* key, std::size_t size = MAP_AREA_NAME_MAX + 1) {
  char buffer[MAX_PATH] = {};
  // size includes the terminator, and the limit keeps the call from writing beyond buffer whatever
  // the caller asks for.
  size = std::min<std::size_t>(size, sizeof buffer);
  GetPrivateProfileString(section, key, kNoName, buffer, static_cast<DWORD>(size), FloatIniPath().c_str());
  return buffer;
}

}  // namespace

void ReportMapReadError(const CException& e) {
  std::string file;
  const char* what = "could not be read";
  // Any other exception type leaves file empty and keeps the general wording.
  if (const auto* f = dynamic_cast<const CFileException*>(&e)) {
    file = f->m_strFileName;
    const bool missing = f->m_cause == CFileException::fileNotFound || f->m_cause == CFileException::badPath;
    what = missing ? "is missing" : "could not be opened";
  } else if (const auto* a = dynamic_cast<const CArchiveException*>(&e)) {
    file = a->m_strFileName;
    what = a->m_cause == CArchiveException::endOfFile ? "is damaged: it ends before all of it was read"
                                                      : "is damaged: it holds values a map cannot have";
  }
  // A file in the program folder is named from there on, with the game's backslashes.
  std::string shown = GetRelativePath(file.c_str());
  // A difference means the path was shortened, so it lies in the program folder; other paths keep
  // their slashes.
  if (shown != file) std::replace(shown.begin(), shown.end(), '/', '\\');
  const std::string text = "The map file \"" + shown + "\" " + what + ".";
  MessageBoxA(nullptr, text.c_str(), AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

std::string FloatIniPath() { return MakeDataPath("MapData", "Float.ini"); }

std::string AreaSection(int walkNumber) {
  char key[32];
  std::snprintf(key, sizeof key, "Walk%d", walkNumber);
  return ReadName("Common", key);
}

void NameArea(ZRMapHitPosition& area, const std::string& section) {
  char key[32];
  std::snprintf(key, sizeof key, "Item%d", static_cast<int>(area.m_nNumber));
  // Read at nearly full length, because the cut to 24 bytes has to come after normalising, which
  // can change the length.
  std::string name = ReadName(section.c_str(), key, MAX_PATH);
  NormalizeCodePage(name);
  // Normalising may lengthen the text; the record keeps 24 bytes.
  const std::size_t n = std::min<std::size_t>(name.size(), MAP_AREA_NAME_MAX);
  std::memcpy(area.m_szName, name.data(), n);
  area.m_szName[n] = '\0';
  std::snprintf(key, sizeof key, "Item%dHit", static_cast<int>(area.m_nNumber));
  area.m_nHit = static_cast<int>(GetPrivateProfileInt(section.c_str(), key, 0, FloatIniPath().c_str()));
}

void ReadAreaRecord(CArchive& ar, ZRMapHitPosition& area) {
  DWORD replaced = 0;
  // The fields must be read in exactly this order. The second word is read only to move the
  // archive on to the rectangle, then dropped.
  ar >> area.m_nNumber >> replaced >> area.m_rc.left >> area.m_rc.top >> area.m_rc.right >> area.m_rc.bottom;
}

bool ReadMapFile(const std::string& name, const std::function<void(CArchive&)>& serialize) {
  try {
    CFile f;
    OpenForReading(f, name.c_str());
    CArchive ar(&f, CArchive::load);
    // MFC's archive exceptions carry this name, and ReportMapReadError takes the file name from
    // them.
    ar.m_strFileName = name;
    serialize(ar);
    ar.Close();
    return true;
  } catch (const CFileException& e) {
    // This handler has to stand before the CException one: that is the base class and would catch
    // file errors too.
    WriteRunLogLine("MapInfo: \"" + name + "\" not found!!\r\n");
    ReportMapReadError(e);
  } catch (const CException& e) {
    WriteRunLogLine("MapInfo: \"" + name + "\" is bad!!\r\n");
    ReportMapReadError(e);
  }
  return false;
}
