#include "map/ChipFile.h"

#include <string>

#include "data/ArchiveTable.h"
#include "engine/RunLog.h"
#include "map/Sprite.h"

DWORD g_nChipVersion = 0x10000;

void ReadChipHeader(CArchive& ar, CHIPFILE_HEADER& h) {
  ar >> h.dwVersion;
  ar.EnsureRead(h.abyUnread1, sizeof h.abyUnread1);
  ar >> h.dwTerrainBase >> h.dwUnread2 >> h.dwSpriteBase >> h.dwSpriteEnd >> h.dwGridBase;
  ar.EnsureRead(h.abyUnread3, sizeof h.abyUnread3);
}

void ReadMapHeader(CArchive& ar, MAPFILE_HEADER& h) {
  ar >> h.dwVersion >> h.dwNoSquares;
  ar.EnsureRead(h.szChipFile, sizeof h.szChipFile);
  ar >> h.dwHasCells >> h.dwCols >> h.dwRows >> h.nWidth >> h.nHeight;
  ar.EnsureRead(h.abyUnread, sizeof h.abyUnread);
}

BOOL IsValidChipHeader(const CHIPFILE_HEADER& h) {
  return h.dwTerrainBase == 0x10000 && h.dwSpriteBase == 0x20000 && h.dwGridBase == 0x30000;
}

BOOL IsValidMapSize(int columns, int rows, int width, int height) {
  return 68LL * columns - 32 == width && 16LL * rows - 16 == height;
}

BOOL IsValidMapSize(const MAPFILE_HEADER& h) {
  return IsValidMapSize(static_cast<int>(h.dwCols), static_cast<int>(h.dwRows), h.nWidth, h.nHeight);
}

void ReadSpriteTable(CArchive& ar, std::vector<std::unique_ptr<CSprite>>& table) {
  ReadChipTable(ar, table, SPRITE_RECORD_MIN);
}

void LogChipFileBad(const char* path) { WriteRunLogLine("ChipInfo: \"" + std::string(path) + "\" is bad!!\r\n"); }
void LogChipFileOk(const char* path) { WriteRunLogLine("ChipInfo: \"" + std::string(path) + "\" Ok!!\r\n"); }

void OpenForReading(CFile& file, const char* path) {
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &error))
    throw CFileException(error.m_cause ? error.m_cause : CFileException::fileNotFound, path);
}

bool ReadRoomChipFile(const char* path, CHIPFILE_HEADER& header, std::vector<std::unique_ptr<CSprite>>& sprites) {
  CFile file;
  OpenForReading(file, path);
  CArchive ar(&file, CArchive::load);
  ar.m_strFileName = path;
  const bool ok = ReadRoomChipFile(ar, header, sprites);
  ar.Close();
  return ok;
}

bool ReadRoomChipFile(CArchive& ar, CHIPFILE_HEADER& header, std::vector<std::unique_ptr<CSprite>>& sprites) {
  ReadChipHeader(ar, header);
  if (!IsValidChipHeader(header)) {
    LogChipFileBad(ar.m_strFileName.c_str());
    return false;
  }
  g_nChipVersion = header.dwVersion;
  DWORD skipped = 0;
  ar >> skipped;  // a room chip file carries no terrains
  ReadSpriteTable(ar, sprites);
  ar >> skipped;
  LogChipFileOk(ar.m_strFileName.c_str());
  return true;
}
