#include "support/TextTyping.h"

#include "engine/BaseWnd.h"
#include "engine/IME.h"
#include "platform/Imm.h"

namespace support {

void TypeText(std::string_view utf8) { plat::ImeCommit(utf8); }

void ComposeText(std::string_view utf8, int cursor) {
  int chars = 0;
  for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
  plat::ImeComposition(utf8, cursor < 0 ? chars : cursor);
}

void CommitComposition(std::string_view utf8) { plat::ImeCommit(utf8); }

int DeliverTypedText() {
  int n = 0;
  plat::ImeMessage msg;
  while (plat::PopImeMessage(msg)) {
    ++n;
    if (msg.message == WM_CHAR) {
      C_BaseWnd* focus = g_pFocusWnd;
      if (focus && focus->GetType() == WNDTYPE_TEXTEDITER) {
        UINT ch = (UINT)msg.wParam, repeat = 1, flags = 0;
        focus->OnChar(&ch, &repeat, &flags);
      }
      continue;
    }
    if (!CIME::Instance()->OnWindowMessage(nullptr, msg.message, msg.wParam, msg.lParam))
      plat::DefImeProcessing(msg);
  }
  return n;
}

}  // namespace support
