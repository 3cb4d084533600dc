#include "event/SceneChange.h"

#include "event/StoryServices.h"

void BeginSceneExchange() { StoryDialogLog().push_back("BeginSceneExchange"); }
void EndSceneExchange() { StoryDialogLog().push_back("EndSceneExchange"); }

std::int64_t PlayAvi(const std::string& name, int, int, int, DWORD, LONG) {
  StoryDialogLog().push_back("avi:" + name);
  return 0;
}
