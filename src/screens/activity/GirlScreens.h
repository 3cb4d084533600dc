// Standing in for the girl-choice screens of the activity screens, which a later
// subsystem brings: CChooseGirlEvent, whose modal run answers the chosen girl's pass
// (22 to 25, anything else: none), and C_SelectGirl_UI. The stand-ins record each
// run and answer the scripted pass; the activity screens replace this file pair.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CChooseGirlEvent : public CDXDialog {
 public:
  int DoModal() override;
};

class C_SelectGirl_UI : public CDXDialog {
 public:
  int DoModal() override;
};

// Stand-in record of the runs ("choose" or "select"), and the pass the next
// girl choice answers.
std::vector<std::string>& GirlScreenLog();
void SetChosenGirlPass(int pass);
