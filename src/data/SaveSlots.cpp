// Saving and loading a game in a slot: the header, the player's record, the
// spirits on the board's map and the pass still to enter; the check of a whole slot
// that the lists and a load make first; and the messages that a save file could not
// be written or loaded. The slot paths, headers and the collection file are the
// document's own (data/SaveGame.cpp).
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/GameDoc.h"
#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/PlayerView.h"
#include "data/SaveFiles.h"
#include "data/SceneData.h"
#include "data/StoryServices.h"
#include "data/TextFormat.h"
#include "engine/RunLog.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace {

using savefiles::CSaveDamage;
using savefiles::PrepareTarget;
using savefiles::ReadSaveCount;
using savefiles::WriteArchived;
using savefiles::Written;

}  // namespace

void ShowSaveError(const std::string& path) {
  PlayerView().ShowMessage(LoadResString(221));
  PlayerView().ShowMessage(FormatResText(LoadResString(222), {std::string("RunLog.txt"), path}));
}

void ShowLoadError(const std::string& path) {
  PlayerView().ShowMessage(LoadResString(221) + "\n" +
                           FormatResText(LoadResString(222), {std::string("RunLog.txt"), path}));
}

void savefiles::CheckSlot(CArchive& ar, CSaveHeader* header) {
  CSaveHeader scratch;
  CSaveHeader& h = header ? *header : scratch;
  h.Serialize(ar);
  h.CheckValues(ar);
  const int held = CMainNpcData::CheckRecord(ar);
  for (int i = 0, n = ReadSaveCount(ar, 8); i < n; ++i) {
    int spirit = 0, owner = 0;
    ar >> spirit >> owner;
    // The game places no spirit of the type the player holds on a square
    // (CZRMap::IsSpiritTaken): a slot that has one there is damaged.
    if (owner > 0 && spirit == held)
      throw CSaveDamage(ar.m_strFileName, "the spirit the player holds, of type " + std::to_string(spirit) +
                                              ", also stands on square " + std::to_string(owner));
  }
  ar.ReadString();  // the pass still to enter
}

// ---------------------------------------------------------------------------
// Slots

bool CGameDoc::SaveGame(int slot) {
  UpdateCardSaveInfor();
  const bool global = SaveGlobal();
  const std::string path = GetSlotPath(slot);
  if (!Written(path, PrepareTarget(path))) return false;
  m_strVersion = "VersionNum 1.0.0";
  const bool written = WriteArchived(path, [&](CArchive& ar) {
    CSaveHeader header;
    header.m_nVersion = 1;
    header.m_nPassType = g_MainNpc.m_nPassType;
    header.m_strName = g_MainNpc.GetName();
    header.m_strTitle = g_MainNpc.m_strTitle;
    header.m_strPassName = PassDisplayName(g_MainNpc.m_strCurPassName);
    header.m_nWeek = g_MainNpc.m_nWeek;
    const CTime now = CTime::GetCurrentTime();
    header.m_nYear = now.GetYear();
    header.m_nMonth = now.GetMonth();
    header.m_nDay = now.GetDay();
    header.m_nHour = now.GetHour();
    header.m_nMinute = now.GetMinute();
    header.Serialize(ar);
    if (!g_MainNpc.SerializeData(ar)) ShowSaveError(path);
    const std::vector<std::pair<int, int>> spirits = PlayerView().SpiritsOnMap();
    ar << static_cast<int>(spirits.size());
    for (const auto& [spirit, owner] : spirits) ar << spirit << owner;
    ar << g_strPendingPass;
  });
  return Written(path, written) && global;
}

bool CGameDoc::LoadGame(int slot) {
  const std::string path = GetSlotPath(slot);
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(path, bytes)) return false;
  CMemFile mem(std::move(bytes));
  mem.SetFileName(path);
  try {
    // A slot that does not read as the game writes it is refused before any of it
    // is read into the game.
    {
      CArchive check(&mem, CArchive::load, 4096);
      check.m_strFileName = path;
      savefiles::CheckSlot(check);
    }
    mem.SeekToBegin();
    CArchive ar(&mem, CArchive::load, 4096);
    ar.m_strFileName = path;
    CSaveHeader header;
    header.Serialize(ar);
    CPlayerRecordLoad record(g_MainNpc);
    if (!record.Read(ar)) {
      ShowLoadError(path);
      return false;
    }
    std::vector<CSpiritLoadInfo> spirits(static_cast<std::size_t>(ReadSaveCount(ar, 8)));
    for (auto& s : spirits) ar >> s.m_nSpirit >> s.m_nOwner;
    std::string pendingPass;
    ar >> pendingPass;
    record.Commit();
    m_aSpiritLoadInfo = std::move(spirits);
    g_strPendingPass = std::move(pendingPass);
    // The player record brought the pass's events: the board's next pass entry
    // does not load them again. A refused load leaves the flag as it was, with
    // everything else.
    g_bPassEventsRestored = 1;
    return true;
  } catch (const CException& e) {
    char line[600];
    std::snprintf(line, sizeof line, "LoadGame(%s) error:%s", path.c_str(), e.GetErrorMessage().c_str());
    WriteRunLogLine(line);
    ShowLoadError(path);
    return false;
  }
}
