#include "community/ChatInterface.h"
#include "engine/CallLog.h"

std::vector<std::string>& ChatInterfaceLog() {
  static std::vector<std::string> log;
  return log;
}

void CChatInterface::Init(C_BaseWnd*, int, int) { RecordCall(ChatInterfaceLog(), "Init"); }
BOOL CChatInterface::WindowProc(UINT*, WPARAM*, LPARAM*) { return 0; }
void CChatInterface::Update(int*) {}
void CChatInterface::ProcessMouse() {}
int CChatInterface::Draw() { return 0; }
void CChatInterface::PromptLogin() { RecordCall(ChatInterfaceLog(), "PromptLogin"); }
void CChatInterface::Logout(int bSilent) { RecordCall(ChatInterfaceLog(), "Logout " + std::to_string(bSilent)); }
