// A text revealed a character at a time (a typewriter), fast or slow. The talk
// dialog keeps one; the speeches do not use it.
#pragma once

#include <string>

class CMovingText {
 public:
  virtual ~CMovingText() = default;
  // Starts again with nothing revealed, in slow mode.
  void SetText(const std::string& text, int fastMs, int slowMs);
  // Counts the time; each full interval reveals one more character (two bytes for
  // a double-byte one). 0 once everything is revealed, else 1.
  int Update(int ms);
  void ShowAll();
  void SetFast(bool fast) { m_bFast = fast; }
  const std::string& GetShownText() const { return m_strShown; }
  int GetPos() const { return m_nShown; }

 private:
  std::string m_strText;
  std::string m_strShown;
  bool m_bFast = false;
  int m_nFastMs = 0;
  int m_nSlowMs = 0;
  int m_nElapsed = 0;
  int m_nShown = 0;
  int m_nLength = 0;
};
