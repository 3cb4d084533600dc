#include "ui/UICtrlData.h"

#include <cstring>

#include "platform/Sync.h"
#include "platform/System.h"
#include "ui/UIArchiveRead.h"
#include "ui/UICtrlTypes.h"
#include "ui/UIDlgData.h"

std::string g_strUIFileVersion = "6.2";

namespace uis {

// The class library compares its strings as C strings of bytes.
bool VersionAtLeast(const char* v) { return std::strcmp(g_strUIFileVersion.c_str(), v) >= 0; }
bool VersionAbove(const char* v) { return std::strcmp(g_strUIFileVersion.c_str(), v) > 0; }
bool VersionIs(const char* v) { return std::strcmp(g_strUIFileVersion.c_str(), v) == 0; }

std::string PlaceText(const char* place, const char* lineWord, int line, const char* tail) {
  return std::string(place) + "," + lineWord + std::to_string(line) + tail;
}

void ShowLibraryMessage(const std::string& text) { MessageBoxA(nullptr, text.c_str(), AfxGetAppName(), MB_OK); }

}  // namespace uis

namespace {

constexpr int kUnknownTypeLine = 803;

template <class T>
std::unique_ptr<CUICtrlData> Make() {
  return std::make_unique<T>();
}

// By type number.
using MakeFn = std::unique_ptr<CUICtrlData> (*)();
constexpr MakeFn kMakers[UICTRL_TYPE_COUNT] = {
    Make<CUIButtonData>,   Make<CUIStaticTextData>, Make<CUITGAData>,        Make<CUIBitmapData>,
    Make<CUIScrollBarData>, Make<CUIListBoxData>,   Make<CUIListCtrlData>,   Make<CUICommoBoxData>,
    Make<CUITextEditerData>, Make<CUICheckRadioData>, Make<CUIRadioGroupData>,
};

}  // namespace

// Reference rules of dialog controls: line, text after the line, quit request, -1 is none.
const CUICtrlData::RefRule CUICtrlData::kListBoxScrollBar = {341, "", true, true};
const CUICtrlData::RefRule CUICtrlData::kListCtrlScrollBar = {445, "", true, true};
const CUICtrlData::RefRule CUICtrlData::kListCtrlCell = {484, "\nList control", true, false};
const CUICtrlData::RefRule CUICtrlData::kDropList = {261, "\n", false, true};
const CUICtrlData::RefRule CUICtrlData::kDropButton = {0, "", false, true};

std::unique_ptr<CUICtrlData> CUICtrlData::CreateByType(int type) {
  if (type >= 0 && type < UICTRL_TYPE_COUNT) return kMakers[type]();
  const std::string text = uis::PlaceText(uis::kCtrlDataPlace, "line:", kUnknownTypeLine, "");
  MessageBoxA(nullptr, text.c_str(), "Error!", MB_OK);
  PostQuitMessage(-1);
  return nullptr;
}

void CUICtrlData::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  using namespace uis;
  m_nX = ReadInt(ar);
  m_nY = ReadInt(ar);
  SkipTexts(ar, 1);
  m_nHeight = ReadInt(ar);
  m_nWidth = ReadInt(ar);
  m_strPicture = ReadText(ar);
  m_nType = ReadInt(ar);
  m_nZOrder = ReadInt(ar);
  m_nID = ReadInt(ar);
  SkipTexts(ar, 1);
  SkipInts(ar, 2);
  m_strName = ReadText(ar);
  SkipInts(ar, 1);
  if (VersionAtLeast("5.9")) m_bGroup = ReadInt(ar);
  if (VersionAtLeast("6.4")) SkipTexts(ar, 3);
}

CUICtrlData* CUICtrlData::ResolveRef(int index, const RefRule& rule) {
  return m_bGroup ? PageRef(index) : DialogRef(index, rule);
}

// A dialog control names a control read before it: below its own z-order and among
// the dialog's controls so far. An index beyond those read is as bad as one not
// below the z-order (the z-order is only the file's word for the position).
CUICtrlData* CUICtrlData::DialogRef(int index, const RefRule& rule) {
  const int known = m_pDlg ? m_pDlg->GetCount() : 0;
  if (rule.nLine == 0)  // untold: what names no control read so far is none
    return index >= 0 && index < known ? Use(m_pDlg->GetControl(index)) : nullptr;
  if (index == -1 && rule.bMinusOneIsNone) return nullptr;
  if (index < 0 || index >= m_nZOrder || (m_pDlg && index >= known)) {
    uis::ShowLibraryMessage(uis::PlaceText(uis::kCtrlDataPlace, "line:", rule.nLine, rule.pszTail));
    if (rule.bQuit) PostQuitMessage(-1);
    return nullptr;
  }
  // A control of a page whose file has no group flags has no dialog to look in.
  return m_pDlg ? Use(m_pDlg->GetControl(index)) : nullptr;
}

CUICtrlData* CUICtrlData::PageRef(int index) {
  if (index < 0 || m_pPage == nullptr) return nullptr;
  return Use(m_pPage->GetControl(index));
}

CUICtrlData* CUICtrlData::Use(CUICtrlData* target) {
  if (target) target->m_pUsedBy = this;
  return target;
}
