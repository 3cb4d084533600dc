#include "event/EventServices.h"

#include "platform/CodePage.h"

C_BaseWnd* g_pEventWnd = nullptr;

bool InitEvent() { return true; }

void NormalizeCodePage(std::string& text) {
  if (text.empty()) return;
  text = plat::Utf16ToAnsi(plat::AnsiToUtf16(text));
}

void NormalizeCodePageStr(std::string& text) { NormalizeCodePage(text); }
