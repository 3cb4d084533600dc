// The character, card and job screens the main board opens from its status bar,
// its bag screen and its job square: the job skill list, the deck arrangement, the
// job tree, the information notebook, the card upgrade choice (-1 when nothing was
// upgraded) and the job list (the chosen job's work index, -1 when none).
#pragma once

#include "screens/character/cards/RegulateUI.h"
#include "screens/character/cards/UpdataCard.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "screens/character/jobs/RegulateListSkill.h"
#include "screens/character/notebook/PlayerInformation.h"


