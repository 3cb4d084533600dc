/*
 * Defines the global command list and deletes the changes a whole owns.
 */
#include "data/PlayerCommand.h"

std::vector<std::unique_ptr<GAMEMSG_PLAYERCOMMAND>> g_aPlayerCommand;

CChange_ParamaterWhole::~CChange_ParamaterWhole() {
  for (CChange_Paramater* change : m_apChange) delete change;
}
