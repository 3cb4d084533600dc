#include "joinwell/JoinwellMessageBox.h"

#include "engine/CallLog.h"
#include "engine/DXBitmap.h"
#include "engine/DialogList.h"
#include "joinwell/JoinwellApp.h"
#include "joinwell/JoinwellTemplates.h"
#include "joinwell/JoinwellText.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"

namespace {

constexpr std::size_t kShownMessages = 256;
constexpr COLORREF kFrameColour = RGB(64, 64, 64);
constexpr int kFrameWidth = 2;
constexpr int kCaptionUnits = 16;  // the caption's row, in vertical dialog units

}  // namespace

std::vector<std::string>& JoinwellShownMessages() {
  static std::vector<std::string> shown;
  return shown;
}

BOOL CJoinwellMessageBox::CreateBox(const std::string& text, const std::string& caption, UINT type) {
  plat::DialogTemplate t;
  JoinwellMessageTemplate(text, caption, type, t);
  if (!CreateCentred(t)) return FALSE;
  for (const plat::DialogItem& item : t.items)
    if (item.windowClass.number == plat::kDlgButton && (item.style & BS_DEFPUSHBUTTON) != 0)
      m_nDefault = static_cast<int>(item.id);
  m_nEscape = GetItem(IDCANCEL) ? IDCANCEL : IDOK;
  AddFrame();
  return TRUE;
}

// A frame round the box and a line under its caption: the box stands out from a
// page of its own colour beneath it.
void CJoinwellMessageBox::AddFrame() {
  const RECT rc = *GetRect();
  const int w = rc.right - rc.left, h = rc.bottom - rc.top, f = kFrameWidth;
  const RECT lines[] = {{0, 0, w, f}, {0, h - f, w, f}, {0, 0, f, h}, {w - f, 0, f, h},
                        {f, ToPixelsY(kCaptionUnits), w - 2 * f, 1}};  // left, top, width, height
  for (const RECT& r : lines) {
    auto* line = new C_DXBitmap();
    line->CreateEmpty(r.right, r.bottom, rc.left + r.left, rc.top + r.top, kFrameColour);
    AddChild(line, TRUE);
  }
}

// Every key stays with the box: those that do not answer it do nothing.
void CJoinwellMessageBox::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  switch (*pKey) {
    case DIK_RETURN:
    case DIK_NUMPADENTER:
    case DIK_SPACE: Press(m_nDefault); break;
    case DIK_ESCAPE: Press(m_nEscape); break;
    default: break;
  }
}

int JoinwellMessage(const std::string& text, UINT type, const std::string& caption) {
  const std::string title = caption.empty() ? JoinwellCaption() : caption;
  RecordCall(JoinwellShownMessages(), text, kShownMessages);
  CJoinwellMessageBox box;
  if (g_DialogList.m_pfnIdle == nullptr || !box.CreateBox(text, title, type))
    return MessageBoxA(nullptr, text.c_str(), title.c_str(), type);
  const CJoinwellApp::KeySet before = CJoinwellApp::KeysDown();
  const int answer = box.DoModal();
  CJoinwellApp::HoldBackKeysPressedSince(before);
  return g_bAppQuit ? box.EscapeAnswer() : answer;
}
