// C_Regulate_ListSkill_UI: the full-screen job and skill arrangement. The work
// skills stand as 45 picture buttons in six fixed groups (a to f); the skills of the
// player's current work are always in use, and the player switches further learned
// skills on within a limit per group and a limit in total, seeing the used slots as
// a row of small pictures. Hovering a skill shows its name, the work that teaches
// it, its status and its description. Every way out (the close button, Escape, a
// right-button release) writes the choice into the player's work-skill table.
//
//   C_Regulate_ListSkill_UI skills;
//   skills.Create(0, owner, 0, 0);
//   skills.DoModal();
#pragma once

#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class C_Regulate_ListSkill_UI : public CDXDialog {
 public:
  // States of a skill entry (the low byte of an entry).
  enum { SKILL_OFF = 0, SKILL_CHOSEN = 1, SKILL_BLOCKED = 2, SKILL_OWN_WORK = 3, SKILL_UNKNOWN = 4 };
  enum { ID_CLOSE = 100 };
  static constexpr int kGroups = 6;
  static constexpr int kEntries = 45;
  static constexpr const char* kFolder = "uidata\\pvd\\regulate_listskill_ui\\";

  C_Regulate_ListSkill_UI();
  ~C_Regulate_ListSkill_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;

  void ApplyAndClose();
  void Apply();

  // What the screen shows and holds, for the tests.
  int GetState(int skill) const;           // -1 for a skill of no group
  int GetSlotCount() const { return m_nSlotCount; }
  const std::vector<int>& GetSlots() const { return m_aSlot; }
  int GetGroupCount(int group) const { return m_anGroupCount[group]; }
  C_DXStaticText& SlotTotalText() { return m_txtSlotTotal; }
  C_DXStaticText& SkillNameText() { return m_txtName; }
  C_DXStaticText& StatusText() { return m_txtStatus; }
  C_DXStaticText& WorkNameText() { return m_txtWork; }
  C_DXStaticText& PlayerNameText() { return m_txtPlayer; }
  // The button now shown for a skill; null for a skill of no group.
  C_DXButton* ShownButton(int skill);
  static POINT EntryPosition(int entry);

 private:
  static WORD Entry(int skill, int state) { return static_cast<WORD>(skill << 8 | state); }
  static int SkillOf(WORD e) { return e >> 8; }
  static int StateOf(WORD e) { return e & 0xFF; }
  static void SetStateOf(WORD& e, int state) { e = Entry(SkillOf(e), state); }

  void BuildLists();
  void UpdateBlocking();
  void SetSlot(int value, bool sort);
  void DrawSlots();
  void UpdateCounters(int group);
  void DrawSkillButtons();
  std::string GetSkillStatusText(int skill) const;

  C_DXButton m_btnClose;
  C_DXTGA m_aniGroup[3][kGroups];  // kind 1 to 3, group a to f
  C_DXStaticText m_txtDescription;
  C_DXStaticText m_txtName;
  C_DXStaticText m_txtTeacher;
  C_DXStaticText m_txtStatus;
  C_DXStaticText m_txtSlotTotal;
  C_DXStaticText m_txtPlayer;
  C_DXStaticText m_txtWork;
  std::vector<C_DXButton*> m_apShown;      // one per entry, from the kind lists
  std::vector<C_DXButton*> m_apButton[3];  // per kind, one per entry (owned)
  C_DXBitmap m_bmpSlot[3];                 // free, chosen, own work
  std::vector<WORD> m_aShownState[kGroups];
  std::vector<WORD> m_aState[kGroups];
  int m_anGroupLimit[kGroups] = {};
  int m_anGroupCount[kGroups] = {};
  std::vector<int> m_aSlot;
  int m_nSlotCount = 4;
  int m_nHover = -1;
};

// The name of the work type of the first work whose three skills include the skill;
// empty for a skill outside the table or taught by no work.
std::string GetSkillWorkName(int skill);
