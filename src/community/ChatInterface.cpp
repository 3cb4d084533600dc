#include "community/ChatInterface.h"

std::vector<std::string>& ChatInterfaceLog() {
  static std::vector<std::string> log;
  return log;
}

void CChatInterface::Init(C_BaseWnd*, int, int) { ChatInterfaceLog().push_back("Init"); }
BOOL CChatInterface::WindowProc(UINT*, WPARAM*, LPARAM*) { return 0; }
void CChatInterface::Update(int*) {}
void CChatInterface::ProcessMouse() {}
int CChatInterface::Draw() { return 0; }
void CChatInterface::PromptLogin() { ChatInterfaceLog().push_back("PromptLogin"); }
void CChatInterface::Logout(int bSilent) { ChatInterfaceLog().push_back("Logout " + std::to_string(bSilent)); }
