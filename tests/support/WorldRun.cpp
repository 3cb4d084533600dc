#include "support/WorldRun.h"

#include <new>

#include "app/GameMessageBox.h"
#include "data/GameData.h"
#include "engine/EngineState.h"
#include "engine/RunLog.h"
#include "fixtures/TestWorld.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Presenter.h"
#include "platform/System.h"
#include "ui/ReadUIS.h"

namespace support {

std::vector<std::string> FileFailures(const std::string& log) {
  std::vector<std::string> found;
  std::size_t at = 0;
  for (std::size_t end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = log.substr(at, end - at);
    for (const char* sign : {"Can not open", "Can't", "return false", "failse", "failed", "Faild", "not found",
                             "not existing", "No video", "Refused"})
      if (line.find(sign) != std::string::npos) found.push_back(line);
  }
  return found;
}

void WorldRun::SetUpTestSuite() {
  s_pWorld = new testutil::TempDir;
  fixtures::WriteTestWorld(s_pWorld->Path());
}

void WorldRun::TearDownTestSuite() {
  delete s_pWorld;
  s_pWorld = nullptr;
}

InProcessRun::InProcessRun() : m_oldCwd(std::filesystem::current_path()), m_oldProgramDir(plat::ProgramDir()) {
  plat::ForceHeadless(true);
  plat::UseVirtualClock(1000);
  ResetEngineState();
}

InProcessRun::~InProcessRun() {
  std::filesystem::current_path(m_oldCwd);
  g_RunLogFile.Open("", FALSE);
  plat::SetProgramDir(m_oldProgramDir);
  ResetEngineState();
  // The layout the run read belongs to its world: a later test reads its own.
  g_ReadUIS.~CReadUIS();
  new (&g_ReadUIS) CReadUIS();
  plat::UseRealClock();
  plat::ForceHeadless(false);
}

WorldRun::WorldRun() {
  ShownMessages().clear();
  plat::ClearMessageBoxLog();
  g_bGameDataLoaded = 0;
  CBasicApp::Options o;
  o.gameDir = s_pWorld->Path();
  o.headless = true;
  o.frames = 5;
  m_app.SetOptions(o);
}

WorldRun::~WorldRun() {
  m_app.ExitInstance();
  g_bGameDataLoaded = 0;
}

std::string WorldRun::RunLog() const { return s_pWorld->Read("RunLog.txt"); }

}  // namespace support
