// Standing in for the scene-change effect around a square's screen and for the
// story's videos, which the story presentation brings. The stand-ins record
// "BeginSceneExchange", "EndSceneExchange" and "avi:<name>" in the story
// stand-ins' log (StoryDialogLog); the story presentation replaces this file pair.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

void BeginSceneExchange();
void EndSceneExchange();
// Plays a video of the "avi" folder; the stream time at which it stopped (the
// stand-in plays nothing: 0).
std::int64_t PlayAvi(const std::string& name, int mode, int x, int y, DWORD startLow, LONG startHigh);
