/*
 * Reads a layout from an archive into a UILayoutContent and answers questions about its dialogs by
 * index. Open completes the picture folder, opens the file and hands it to Load, which wraps it in
 * an archive for Serialize; ReadLayout then does the reading, for CUILayoutData as well. The order
 * of the reads is the format, so a step moved or left out shifts all that follows. Load turns the
 * exceptions of a broken reading into 0.
 */
#include "ui/ReadUIS.h"

#include "engine/RunLog.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "ui/UIArchiveRead.h"

CReadUIS g_ReadUIS;

namespace {

constexpr std::uint64_t kMinTextPair = 2;
constexpr int kDialogIDLine = 113;

// "讀介面文件出錯."
constexpr const char* kReadErrorText = "\xC5\xAA\xA4\xB6\xAD\xB1\xA4\xE5\xA5\xF3\xA5\x58\xBF\xF9.";
// "\n文件版本不對\n請更新編輯器."
constexpr const char* kVersionTail =
    "\n\xA4\xE5\xA5\xF3\xAA\xA9\xA5\xBB\xA4\xA3\xB9\xEF\n\xBD\xD0\xA7\xF3\xB7\x73\xBD\x73\xBF\xE8\xBE\xB9.";

// The versions a reader accepts and the place its version message names.
struct VersionCheck {
  const char* pszLast;
  const char* pszPlace;
  int nLine;
};
constexpr VersionCheck kFileVersions = {"6.4", uis::kReadUISPlace, 32};
constexpr VersionCheck kRecordVersions = {"6.3", uis::kCtrlDataPlace, 855};

// A version outside the range: a message without title and a quit request; the
// reading goes on.
void CheckVersion(const VersionCheck& check) {
  // Both tests take just the bound, so the version read must already be in g_strUIFileVersion.
  if (uis::VersionAtLeast("5.7") && !uis::VersionAbove(check.pszLast)) return;
  const std::string text = uis::PlaceText(check.pszPlace, "line", check.nLine, kVersionTail);
  MessageBoxA(nullptr, text.c_str(), "", MB_OK);
  PostQuitMessage(-1);
}

// The file's reading, shared by the file object and its record-shaped twin.
void ReadLayout(CArchive& ar, UILayoutContent& layout, const VersionCheck& check) {
  using namespace uis;
  // Emptied first, so that a second reading does not append its dialogs to those of the first.
  layout = UILayoutContent();
  g_strUIFileVersion = ReadText(ar);
  CheckVersion(check);
  layout.strName = ReadText(ar);
  // Not checked against the bytes left: the dialogs before the end of the data are
  // read whole and stay, and every dialog takes bytes, so the reading ends.
  DWORD dialogs = 0;
  ar >> dialogs;
  layout.nDlgCount = static_cast<int>(dialogs);
  for (DWORD i = 0; i < dialogs; ++i) {
    auto dlg = std::make_unique<CUIDlgData>();
    dlg->Serialize(ar);
    // Added after Serialize has returned: an exception in the middle of a dialog frees that dialog
    // and leaves the whole ones in the list.
    layout.apDlg.push_back(std::move(dlg));
  }
  // The two tables are interleaved, entry i of the first and then entry i of the second, so this
  // cannot become one loop per table.
  for (int i = 0; i < 16; ++i) {
    layout.acrTable[0][i] = static_cast<COLORREF>(ReadInt(ar));
    layout.acrTable[1][i] = static_cast<COLORREF>(ReadInt(ar));
  }
  layout.strTrailer = ReadText(ar);
  if (!VersionAtLeast("6.2")) return;
  const DWORD pairs = ReadCount(ar, kMinTextPair);
  SkipInts(ar, 1);
  for (DWORD i = 0; i < pairs; ++i) SkipTexts(ar, 2);
  SkipInts(ar, 1);
}

void ShowReadError() { uis::ShowLibraryMessage(kReadErrorText); }

}  // namespace

UILayoutContent::UILayoutContent() {
  for (auto& table : acrTable)
    for (COLORREF& c : table) c = 0xFFFFFF;
}

// ---------------------------------------------------------------------------

BOOL CReadUIS::Open(const std::string& file, const std::string& folder) {
  if (file.empty() || folder.empty()) return 0;
  m_strPicFolder = folder;
  if (m_strPicFolder.back() != '\\') m_strPicFolder += '\\';
  CFile f;
  CFileException error;
  if (!f.Open(file.c_str(), CFile::modeRead | CFile::typeBinary, &error)) {
    WriteRunLogLine("CReadUIS::Open(" + file + ")::" + error.GetErrorMessage());
    ShowReadError();
    return 0;
  }
  return Load(f);
}

BOOL CReadUIS::Load(CFile& file) {
  try {
    CArchive ar(&file, CArchive::load, 4096);
    Serialize(ar);
    ar.Close();
    return 1;
  } catch (const CUIStopReading&) {
    // Ends without a log line or message box here, unlike the failures below.
    return 0;
  } catch (const CException& e) {
    WriteRunLogLine("CReadUIS::Open(" + file.GetFilePath() + ")::" + e.GetErrorMessage());
    ShowReadError();
    return 0;
  }
}

void CReadUIS::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  // Dialogs read whole stay when the file breaks off later.
  ReadLayout(ar, m_Layout, kFileVersions);
}

CUIDlgData* CReadUIS::GetDialog(int index) const {
  // The bound is the number of dialogs held, not nDlgCount: if the file announces 10 and breaks
  // off after 7, index 7 already gives null.
  return index >= 0 && index < GetDialogCount() ? m_Layout.apDlg[index].get() : nullptr;
}

std::string CReadUIS::GetPictureName(int index) const {
  const CUIDlgData* dlg = GetDialog(index);
  return dlg ? dlg->m_strBackground : std::string();
}

int CReadUIS::GetDialogID(int index) const {
  if (const CUIDlgData* dlg = GetDialog(index)) return dlg->m_nID;
  uis::ShowLibraryMessage(uis::PlaceText(uis::kReadUISPlace, "line:", kDialogIDLine, ""));
  return -1;
}

BOOL CReadUIS::GetDialogSize(int index, SIZE& size) const {
  const CUIDlgData* dlg = GetDialog(index);
  // The caller's size keeps its old value.
  if (!dlg) return 0;
  size = SIZE{dlg->m_nWidth, dlg->m_nHeight};
  return 1;
}

BOOL CReadUIS::GetDialogPos(int index, POINT& pos) const {
  const CUIDlgData* dlg = GetDialog(index);
  if (!dlg) return 0;
  pos = POINT{dlg->m_nX, dlg->m_nY};
  return 1;
}

// ---------------------------------------------------------------------------

void CUILayoutData::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  ReadLayout(ar, m_Layout, kRecordVersions);
  // A copy, because the next layout read overwrites the global.
  m_strVersion = g_strUIFileVersion;
}
