/*
 * Normalises texts in place through the ANSI code page and holds the event window pointer, null at
 * first.
 */
#include "event/EventServices.h"

#include "platform/CodePage.h"

C_BaseWnd* g_pEventWnd = nullptr;

bool InitEvent() { return true; }

void NormalizeCodePage(std::string& text) { plat::RoundTripAnsi(text); }

void NormalizeCodePageStr(std::string& text) { NormalizeCodePage(text); }
