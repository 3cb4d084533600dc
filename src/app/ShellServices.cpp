/*
 * Answers message boxes without showing them: each call is added to one list and returns the
 * preset answer, 6 until changed.
 */
#include "app/ShellServices.h"

#include <algorithm>

C_BaseWnd* g_pEventWnd = nullptr;
C_DXFlic g_MouseCursor;

namespace {
int g_nMessageAnswer = 6;
}

std::vector<ShownMessage>& ShownMessages() {
  static std::vector<ShownMessage> shown;
  return shown;
}

void SetMessageAnswer(int answer) { g_nMessageAnswer = answer; }

int ShowMessage(const std::string& text, int style) {
  // The position -1, -1 marks a message without a place; placed ones are clamped to 0.
  ShownMessages().push_back({text, -1, -1, style ? style : 7});
  return g_nMessageAnswer;
}

int ShowMessageAt(const std::string& text, int x, int y, int style) {
  ShownMessages().push_back({text, std::max(x, 0), std::max(y, 0), style ? style : 7});
  return g_nMessageAnswer;
}
