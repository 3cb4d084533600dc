// Reading and writing arrays of owned records in the class library's archives, as
// the question banks and the event tables store them: a 32-bit count, then each
// record. Counts are checked against the bytes left before anything is allocated.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/RunLog.h"
#include "platform/Archive.h"
#include "platform/Files.h"

namespace archive_table {

// Reads a record count; throws when the data cannot hold that many records of at
// least minBytes each.
inline DWORD ReadCount(CArchive& ar, std::uint64_t minBytes) {
  DWORD n = 0;
  ar >> n;
  if (n > ar.BytesLeft() / minBytes) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  return n;
}

// Fills an array with count new records, each read by read(ar, record).
template <class T, class ReadFn>
std::vector<std::unique_ptr<T>> ReadRecords(CArchive& ar, DWORD count, ReadFn read) {
  std::vector<std::unique_ptr<T>> records;
  records.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto rec = std::make_unique<T>();
    read(ar, *rec);
    records.push_back(std::move(rec));
  }
  return records;
}

// Runs parse over a loading archive of the bytes; archive and file errors become a
// run-log line naming the place, the file and the cause, and false.
template <class ParseFn>
bool ParseArchive(std::span<const std::uint8_t> bytes, const std::string& name, const char* where,
                  ParseFn parse) {
  try {
    CMemFile file(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    file.SetFileName(name);
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = name;
    parse(ar);
    ar.Close();
    return true;
  } catch (const CException& e) {
    WriteRunLogLine(std::string(where) + "(" + name + ")::" + e.GetErrorMessage());
    return false;
  }
}

// Writes the bytes that store fills in through a storing archive.
template <class StoreFn>
std::vector<std::uint8_t> StoreArchive(StoreFn store) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    store(ar);
    ar.Close();
  }
  return file.Detach();
}

inline bool SaveFile(const char* path, const char* where, const std::vector<std::uint8_t>& bytes) {
  if (plat::WriteFileAtomic(path, bytes)) return true;
  WriteRunLogLine(std::string(where) + "(" + path + ")::write return false");
  return false;
}

}  // namespace archive_table
