#include "event/EventServices.h"

#include "engine/RunLog.h"
#include "event/SceneData.h"
#include "event/StoryServices.h"
#include "platform/CodePage.h"

C_BaseWnd* g_pEventWnd = nullptr;

bool InitEvent() {
  WriteRunLogLine("LoadZr5Information() start");
  if (!LoadZr5Information()) return false;
  WriteRunLogLine("LoadZr5Information() end and success");
  WriteRunLogLine("LoadEventFromOneDir(\"ALL\") start");
  if (!g_AllEventPool.LoadEventFromOneDir("ALL")) return false;
  WriteRunLogLine("LoadEventFromOneDir(\"ALL\") end and success");
  return true;
}

void NormalizeCodePage(std::string& text) {
  if (text.empty()) return;
  text = plat::Utf16ToAnsi(plat::AnsiToUtf16(text));
}

void NormalizeCodePageStr(std::string& text) { NormalizeCodePage(text); }
