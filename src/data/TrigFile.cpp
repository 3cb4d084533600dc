/*
 * Turns the bytes of an event file into event trees. The file is read whole, then a callback given
 * to the archive parser reads each event's parts in file order and attaches them to the tree built
 * so far. The caller's list grows only after the parse has succeeded.
 */
#include "data/TrigFile.h"

#include <new>

#include "data/ArchiveTable.h"
#include "engine/DataPath.h"
#include "engine/RunLog.h"
#include "data/EventPool.h"
#include "platform/Files.h"

const char* const kTrgFolder = "\\Data\\event\\script\\";

namespace {

constexpr const char* kWhere = "CEventPool::ReadTrgFile";

CTrigEvent ReadOneEvent(CArchive& ar, int parts) {
  CTrigEvent event;
  for (int i = 0; i < parts; ++i) {
    CTrigPartEvent part;
    ReadTrgPart(ar, part);
    AttachTrgPart(event, part);
  }
  event.m_pCurrent = event.m_pRoot;  // as an assigned copy has it
  return event;
}

}  // namespace

void AttachTrgPart(CTrigEvent& event, const CTrigPartEvent& part) {
  if (event.GetCount() == 0) {
    event.AddPart(part, -1);
    return;
  }
  // FindPart leaves the cursor on the parent, and slot -1 then takes its first free child. Slot
  // numbers are not in the file, so children written from slots 1 and 3 come back in 1 and 2; a
  // fifth child is dropped.
  CTrigPartEvent probe;
  probe.m_nId = part.m_nParentId;
  if (event.FindPart(probe)) event.AddPart(part, -1);
}

void ReadTrgEvents(CArchive& ar, std::vector<CTrigEvent>& events) {
  // An event takes at least the 4 bytes of its own part count.
  const int count = ReadSignedCount(ar, 4);
  for (int e = 0; e < count; ++e) {
    const int parts = ReadSignedCount(ar, kMinTrgPartBytes);
    if (parts == 0) {
      WriteRunLogLine(std::string(kWhere) + "(" + ar.m_strFileName + ")::event " + std::to_string(e) +
                      " has no part");
      continue;
    }
    events.push_back(ReadOneEvent(ar, parts));
  }
}

int CEventPool::ReadTrgFile(std::vector<CTrigEvent>& events, const std::string& relPath) {
  const std::string path = MakeDataPath(kTrgFolder, relPath);
  if (path.empty()) return 0;
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(path, bytes)) {
    WriteRunLogLine(std::string(kWhere) + "(" + relPath + ")::open return false");
    return 0;
  }
  // A damaged file adds nothing: its events are kept apart until it was read whole.
  std::vector<CTrigEvent> read;
  try {
    if (!archive_table::ParseArchive(bytes, relPath, kWhere, [&](CArchive& ar) { ReadTrgEvents(ar, read); }))
      return 0;
  } catch (const std::bad_alloc&) {
    WriteRunLogLine(std::string(kWhere) + "(" + relPath + ")::out of memory");
    return 0;
  }
  // Moving hands over each tree without cloning its nodes.
  for (CTrigEvent& event : read) events.push_back(std::move(event));
  return 1;
}
