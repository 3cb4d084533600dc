// The popup that shows a work skill taking effect: the skill's picture slides up
// into view with a sound, beside the player's portrait for the current work, with an
// amount or two choice buttons for some skills. In a card battle the same popup
// shows an opponent character's special skill with its portrait.
//
// C_Common_WorkSkill_UI_1 owns its children itself (they are not children of the
// dialog part): it updates, feeds the mouse to, draws, moves and deletes them. For
// 400 ms after it opens they rise; a popup with an auto-close flag then ends itself
// 3000 ms later. Without button mode a click or key ends it with -1; in button mode
// only a button ends it, with the button's id.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class C_Common_WorkSkill_UI_1 : public CDXDialog {
 public:
  static constexpr int kSlideMs = 400;
  static constexpr unsigned kAutoCloseMs = 3000;

  C_Common_WorkSkill_UI_1() = default;
  ~C_Common_WorkSkill_UI_1() override;

  // The id is the button mode: not 0, the popup waits for one of its buttons.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // -1 at once without children; otherwise the modal run's end code (a button's id
  // or -1). Where no frames can run it (no main window), the next scripted answer.
  int DoModal() override;
  // Moves every child by the offset; 0 when the popup never had children.
  virtual int MoveChildren(int dx, int dy);

  // Each adder refuses an empty file name (false, nothing added); child positions
  // are screen positions.
  bool AddBitmap(const std::string& file, int x, int y, bool bColorKey, int keyX, int keyY);
  bool AddPicture(const std::string& file, int x, int y, int keyX, int keyY);
  bool AddButton(int id, const std::string& file, int x, int y, bool bColorKey, int keyX, int keyY);
  // Refuses a negative value; an empty digit file means "uidata\pvd\train_grid\221.bmp".
  bool AddNumber(const std::string& digitFile, int width, int height, int value, int x, int y, int alignment);
  // Not started: the animation shows the frame it holds after loading.
  bool AddAnimation(const std::string& file, int x, int y, bool bLoop);

  void AutoClose();
  void SetAutoClose(bool bOn) { m_bAutoClose = bOn ? 1 : 0; }

  const std::vector<C_BaseWnd*>& Children() const { return m_aChild; }
  int GetButtonMode() const { return m_nButtonMode; }
  BYTE GetAutoClose() const { return m_bAutoClose; }
  int GetSlideTime() const { return m_nSlideTime; }

 private:
  std::vector<C_BaseWnd*> m_aChild;  // owned, in the order added
  int m_nSlideTime = kSlideMs;
  BYTE m_bAutoClose = 0;
  unsigned m_nAutoCloseTime = 0;
  int m_nButtonMode = 0;
  bool m_bHadChildren = false;
};

// Shows work skill `skill` (index into the work-skill table) for the player's work
// `work` (index into the work table); *value is the amount, tool or card the skill
// needs (may be null). `bAutoClose` closes the popup by itself; `bLeft` places it
// left. -1 without a popup for a skill or work outside its table or a skill without
// a picture; otherwise the popup's end code: 0 the first button, 1 the second, -1
// closed otherwise.
int ShowWorkSkillEffect(int skill, int* value, int work, bool bAutoClose, bool bLeft);

// Shows the special skill of opponent character `character` (index into the
// character table); `variant` matters for character 13 only. -1 (the popup has no
// buttons), also without a popup for a character outside the table.
int PlayFightSkillAnimation(int character, int variant);

// The work-skill popups shown, in order (the newest 1000): the skill, the value it
// was given (0 without one), the work and the two flags.
struct WorkSkillEffectCall {
  int skill, value, work, autoClose, left;
  bool operator==(const WorkSkillEffectCall&) const = default;
};
std::vector<WorkSkillEffectCall>& WorkSkillEffectCalls();
// The answers of the next popups that no frames could run (in order; -1 once they
// are used up).
void SetWorkSkillEffectResults(std::vector<int> results);
