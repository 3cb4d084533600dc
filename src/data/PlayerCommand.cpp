#include "data/PlayerCommand.h"

CChange_ParamaterWhole::~CChange_ParamaterWhole() {
  for (CChange_Paramater* change : m_apChange) delete change;
}
