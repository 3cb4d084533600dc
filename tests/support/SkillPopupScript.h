// Answers the work-skill popups that open during a headless run: once a popup has
// risen, the mouse clicks its button answers[k] (k counting the popups from 0).
// For an answer of -1, or when the answers are used up, it clicks the corner of the
// screen, which closes a popup without buttons; a popup with buttons is ended with
// -1 as the end of the program would end it. Step runs before each frame.
#pragma once

#include <utility>
#include <vector>

#include "support/InputDriver.h"

namespace support {

class SkillPopupScript {
 public:
  SkillPopupScript(InputDriver& devices, std::vector<int> answers)
      : m_Devices(devices), m_aAnswer(std::move(answers)) {}

  void Step();
  // New answers, counted from the next popup.
  void SetAnswers(std::vector<int> answers) {
    m_aAnswer = std::move(answers);
    m_nIndex = -1;
    m_nPhase = -1;
  }
  // How many popups have opened.
  int Popups() const { return m_nIndex + 1; }

 private:
  InputDriver& m_Devices;
  std::vector<int> m_aAnswer;
  int m_nIndex = -1;
  int m_nPhase = -1;  // -1 no popup on top
  bool m_bMoved = false;  // the popup on top has risen
};

}  // namespace support
