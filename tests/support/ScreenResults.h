// Scripted answers of the screens a test lets the game open without playing them:
// the answering code records each run as "<name> <id>" (the id the screen was
// created with) and ends it with the next code the test scripted for that name, or
// with the code of the screen closed without a choice.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The runs recorded, in order.
std::vector<std::string>& ScreenRunLog();
// The codes the next runs of a screen end with, in order; once they are used up,
// runs end with the fallback, or without one with the screen's closed code.
void SetScreenResults(const std::string& name, std::vector<int> codes, std::optional<int> fallback = std::nullopt);
// Takes the next scripted code of a name; `closed` when none is scripted.
int TakeScreenResult(const std::string& name, int closed);
// Forgets the record and every scripted code.
void ResetScreenResults();
