/*
 * Loads one dialog from a CArchive into a tree of owned objects: the dialog holds controls and
 * groups, a group holds pages, and a page holds controls again. Each level reads its own part and
 * hands the archive to the next, so the order of reads and skips is the file format itself. A
 * field read out of turn would shift everything after it. Later format versions add fields behind
 * version checks.
 */
#include "ui/UIDlgData.h"

#include "platform/System.h"
#include "ui/UIArchiveRead.h"

using namespace uis;

namespace {

// Least bytes one element takes in the file: a control (its type word and a common
// part of empty texts), a page, a group.
constexpr std::uint64_t kMinControl = 4 + 44;
constexpr std::uint64_t kMinPage = 4;
constexpr std::uint64_t kMinGroup = 4 + 16;
constexpr int kGroupUnusedBytes = 16;
constexpr int kExIDEndLine = 711;

// A list of control records: a count, then each record after its type. A control
// of an unknown type ends the reading (the player has been told).
template <class Owner>
void ReadControlList(CArchive& ar, Owner* owner, UICtrlList& list, bool idFromZOrder) {
  const DWORD n = ReadCount(ar, kMinControl);
  for (DWORD i = 0; i < n; ++i) {
    std::unique_ptr<CUICtrlData> rec = CUICtrlData::CreateByType(ReadInt(ar));
    if (!rec) throw CUIStopReading();
    rec->SetOwner(owner);
    rec->Serialize(ar);
    // Set after Serialize, so that nothing the record reads can overwrite the id.
    if (idFromZOrder) rec->m_nID = rec->m_nZOrder;
    list.push_back(std::move(rec));
  }
}

template <class T>
T* At(const std::vector<std::unique_ptr<T>>& v, int index) {
  // The cast keeps the comparison signed. With three elements, 0 to 2 give a pointer, -1 and 3
  // give null. The vector keeps ownership.
  return index >= 0 && index < static_cast<int>(v.size()) ? v[index].get() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

void CUIPageData::Serialize(CArchive& ar) {
  if (ar.IsLoading()) ReadControlList(ar, this, m_apCtrl, false);
}

CUICtrlData* CUIPageData::GetControl(int index) const { return At(m_apCtrl, index); }

// ---------------------------------------------------------------------------

void CUIGroupData::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const DWORD pages = ReadCount(ar, kMinPage);
  for (DWORD i = 0; i < pages; ++i) {
    auto page = std::make_unique<CUIPageData>();
    page->Serialize(ar);
    AddPage(std::move(page));
  }
  BYTE unused[kGroupUnusedBytes];
  // Read only to move the archive past them to the next field or group.
  ar.EnsureRead(unused, sizeof unused);
  if (VersionAtLeast("6.0")) m_nFirstPage = ReadInt(ar);
}

CUIPageData* CUIGroupData::GetPage(int index) const { return At(m_apPage, index); }

BOOL CUIGroupData::AddPage(std::unique_ptr<CUIPageData> page) {
  // Refusing null here keeps every stored page valid.
  if (!page) return 0;
  m_apPage.push_back(std::move(page));
  return 1;
}

// ---------------------------------------------------------------------------

CUICtrlData* CUIDlgData::GetControl(int index) const { return At(m_apCtrl, index); }

CUIGroupData* CUIDlgData::GetGroup(int index) const { return At(m_apGroup, index); }

void CUIDlgData::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  ReadControlList(ar, this, m_apCtrl, true);
  m_strBackground = ReadText(ar);
  SkipInts(ar, 1);
  // The file has height before width.
  m_nHeight = ReadInt(ar);
  m_nWidth = ReadInt(ar);
  m_nX = ReadInt(ar);
  m_nY = ReadInt(ar);
  m_nID = ReadInt(ar);
  m_strName = ReadText(ar);
  ReadColorKey(ar, m_ColorKey);
  m_nExIDEnd = ReadInt(ar);
  // Needs the controls read above. With 12 controls, 11 brings the box and 12 does not; reading
  // goes on either way.
  if (m_nExIDEnd < GetCount()) {
    const std::string text = PlaceText(kCtrlDataPlace, "line", kExIDEndLine, "\nm_nExIDEnd\xA4\xA3\xB9\xEF");
    const std::string caption = "\xA4\xB6\xAD\xB1:" + m_strName;  // "介面:" and the dialog's name
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
  }
  // The checks rise with the version: a 6.2 file passes the first three and stops before the 6.3
  // text.
  if (VersionAtLeast("5.8")) ReadGroups(ar);
  if (VersionAtLeast("6.1")) {
    m_bAlpha = ReadInt(ar);
    m_nAlpha = ReadInt(ar);
  }
  if (VersionAtLeast("6.2")) {
    SkipInts(ar, 1);
    SkipTexts(ar, 2);
  }
  if (VersionAtLeast("6.3")) SkipTexts(ar, 1);
  if (VersionAtLeast("6.4")) SkipInts(ar, 1);
}

void CUIDlgData::ReadGroups(CArchive& ar) {
  const DWORD groups = ReadCount(ar, kMinGroup);
  for (DWORD i = 0; i < groups; ++i) {
    auto group = std::make_unique<CUIGroupData>();
    // If this throws, the unfinished group is dropped and the groups already added stay.
    group->Serialize(ar);
    m_apGroup.push_back(std::move(group));
  }
}
