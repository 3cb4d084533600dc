/*
 * Runs a modal text prompt on a caller's buffer. CreateFromTemplate puts the buffer's text in the
 * edit box and starts a timer; each tick then refreshes the label with the current input method.
 * OK copies the typed text back, while Cancel leaves the buffer as it was.
 */
#include "app/InputTextDlg.h"

#include <cstring>

#include "data/LanguageText.h"
#include "engine/DXStaticText.h"
#include "engine/DXTextEditer.h"
#include "platform/CodePage.h"
#include "platform/Imm.h"

namespace {
constexpr UINT kPromptDialog = 146;
}

BOOL CInputTextDlg::CreateFromTemplate(const plat::DialogTemplate& t) {
  if (!CResDialog::CreateFromTemplate(t)) return FALSE;
  if (C_DXTextEditer* edit = GetEdit(kEditId)) {
    edit->SetLimitText(m_nMaxChars);
    edit->SetText(m_pText);
  }
  m_Timer.Create(kTimerId, this, kLabelMs, TRUE);
  return TRUE;
}

void CInputTextDlg::Update(int* pElapsedMs) {
  CResDialog::Update(pElapsedMs);
  m_Timer.Update(pElapsedMs);
}

std::string CInputTextDlg::InputMethodLabel() {
  char description[256] = {};
  // One byte less than the array is offered, so the description stays zero-terminated; a result of
  // 0 brings the switching hint instead.
  const UINT n = ImmGetDescriptionA(GetKeyboardLayout(0), description, sizeof description - 1);
  if (n > 0) return "(" + std::string(description, std::min<UINT>(n, sizeof description - 1)) + ")";
  return plat::Utf16ToAnsi(u"(按Ctrl+Shift切换输入法)");
}

void CInputTextDlg::OnTimer(UINT*) {
  if (C_DXStaticText* label = GetLabel(kLabelId)) label->SetText(InputMethodLabel().c_str());
}

void CInputTextDlg::OnItemCommand(int id) {
  if (id == kOK) {
    if (C_DXTextEditer* edit = GetEdit(kEditId)) {
      const std::string typed = edit->GetText();
      // Counted in bytes: with m_nMaxChars 20 and 25 bytes typed, 20 are copied and the zero goes
      // to index 20, so the buffer needs 21 bytes.
      const std::size_t n = std::min<std::size_t>(typed.size(), static_cast<std::size_t>(m_nMaxChars));
      std::memcpy(m_pText, typed.data(), n);
      m_pText[n] = 0;
    }
  }
  if (id == kOK || id == kCancel) EndDialog(id);
}

bool InputTextBox(char* text, int maxChars) {
  plat::DialogTemplate t;
  if (!LoadResDialog(kPromptDialog, t)) return false;
  CInputTextDlg dlg(text, maxChars);
  if (!dlg.CreateFromTemplate(t)) return false;
  return dlg.DoModal() == CResDialog::kOK;
}
