#include "app/BackgroundLoader.h"

CBackgroundLoader g_BackgroundLoader;

BOOL CBackgroundLoader::Start() {
  ++m_nStarts;
  return TRUE;
}
