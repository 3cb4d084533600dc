#include "event/StoryServices.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/DibBmp.h"
#include "platform/Archive.h"
#include "platform/Files.h"

std::string g_strPendingPass;
int g_nGameEnd = 0;
int g_nGameEndValue = 0;
C_DibBmp* g_pSceneBitmap = nullptr;
std::vector<std::unique_ptr<CEventContent>> g_apEventContent;
std::vector<std::unique_ptr<CWorkContent>> g_apWorkContent;

std::vector<std::string>& StoryDialogLog() {
  static std::vector<std::string> log;
  return log;
}

void ShowEventPicture(const std::string& file, BOOL) { StoryDialogLog().push_back("picture:" + file); }

int CPlayFlicDlg::LoadFlic(const std::string& file, int) {
  if (!plat::FileExists(file)) return 0;
  m_strFile = file;
  return 1;
}

int CPlayFlicDlg::DoModal() {
  StoryDialogLog().push_back("flic:" + m_strFile);
  return 1;
}

void CPlayBmpDlg::LoadPicture(const std::string& file, BOOL, int, int) { m_strFile = file; }

int CPlayBmpDlg::DoModal() {
  StoryDialogLog().push_back("bmp:" + m_strFile);
  return 1;
}

namespace {
std::map<std::pair<int, int>, std::string>& PhoneTexts() {
  static std::map<std::pair<int, int>, std::string> texts;
  return texts;
}
}  // namespace

std::string CPhoneData::FindText(int person, int kind) {
  auto it = PhoneTexts().find({person, kind});
  return it == PhoneTexts().end() ? std::string() : it->second;
}

void CPhoneData::SetText(int person, int kind, const std::string& text) { PhoneTexts()[{person, kind}] = text; }
