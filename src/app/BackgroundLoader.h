// The background picture loader that screens hand their windows' pictures to. Until
// the application shell builds it, only its start-up is here, and it starts nothing;
// the shell replaces this file pair with the loader and its worker thread.
#pragma once

#include "platform/WinTypes.h"

class CBackgroundLoader {
 public:
  // Starts the loader's worker; the game-data loading calls it once.
  BOOL Start();
  int GetStartCount() const { return m_nStarts; }

 private:
  int m_nStarts = 0;
};

extern CBackgroundLoader g_BackgroundLoader;
