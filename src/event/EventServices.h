// What the game-data loading needs of the event system: its start-up, the window
// its commands report to, and the code-page normalisation of table texts. InitEvent
// reads the scene data files; the common events it loads through the pool that
// stands in for the event pools (StoryServices.h), which keeps none yet. The event
// system replaces this file pair with its own.
#pragma once

#include <string>

class C_BaseWnd;

// Loads the scene data files and the common events ("ALL"), with a run-log line
// before and after each; false when either fails.
bool InitEvent();

// The window event commands report to.
extern C_BaseWnd* g_pEventWnd;

// Takes a text through UTF-16 and back with the ANSI code page, in place, so that it
// holds only what the code page can show; an empty text is left alone.
void NormalizeCodePage(std::string& text);
void NormalizeCodePageStr(std::string& text);
