// The save and load dialogs: the nine save slots as a 3 by 3 grid of frames, each
// with the slot's player name, work, place, turn count and save time. The player
// picks a slot and saves into it (CSaveDialog, asking first when the slot holds a
// save) or chooses it for loading (CLoadDialog; its caller loads the slot). The
// slots are read from disk each time a dialog becomes active, so they always show
// the saves as they are.
#pragma once

#include <string>

#include "data/SaveHeader.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

// What the two dialogs share: the grid, the slots' texts and frames, the two
// buttons and the selection.
class CSlotDialog : public CDXDialog {
 public:
  static constexpr int kSlots = 9;
  enum { ID_OK = 100, ID_BACK = 101 };
  static constexpr COLORREF kTextColour = 0x8B73;
  static constexpr COLORREF kSelectedColour = 0xFDD1;

  // One slot of the grid.
  struct SlotItem {
    enum { NAME, WORK, PLACE, TURN, TIME, TEXTS };
    C_DXStaticText m_aText[TEXTS];
    int m_bHasSave = 0;
    C_DXBitmap m_Frame;          // normal
    C_DXBitmap m_SelectedFrame;  // selected
  };

  // Builds the pieces at the dialog's fixed place (the position given is not used).
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int Draw() override;
  void OnActivate() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}

  // Reads the nine headers and sets the texts of the slots that hold a save.
  void RefreshSlots();
  // The slot under a screen point that can be chosen, or -1.
  int SlotAt(POINT pt) const;
  void SelectSlot(int slot);
  // Sets a slot's five texts to a colour and redraws the slot.
  void ColourSlot(int slot, COLORREF colour);
  virtual void Confirm() = 0;

  // The text of a save time: text 64, or text 588 for the minutes 0 to 9.
  static std::string FormatSaveTime(const CSaveHeader& header);

  C_DXBitmap m_Panel;  // the translucent black panel behind the dialog
  C_DXBitmap m_Title;
  SlotItem m_aSlot[kSlots];
  C_DXButton m_OK;
  C_DXButton m_Back;
  CSaveHeader m_aHeader[kSlots];
  RECT m_arcSlot[kSlots]{};
  int m_nSelected = -1;

 protected:
  // The title picture; whether an empty slot can be chosen; whether the texts of
  // empty slots are hidden when the slots are read.
  virtual const char* TitlePicture() const = 0;
  virtual bool EmptySlotsChosen() const = 0;
  void ProcessButtons();
  void ResetSelectionColour();
};

class CSaveDialog : public CSlotDialog {
 public:
  // 100 after a save, 101 for back (back button, Escape or right click).
  void ProcessMouse() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // Saves into the selected slot, asking first when it holds a save. A save that
  // could not be written is reported to the player and the dialog stays open.
  void Confirm() override;

 protected:
  const char* TitlePicture() const override { return "uidata\\pvd\\systerm_ui\\save\\cunchu-1.bmp"; }
  bool EmptySlotsChosen() const override { return true; }
};

class CLoadDialog : public CSlotDialog {
 public:
  // 1 when a slot was chosen (m_nSelected), 101 for the back button, 0 for Escape
  // or a right click.
  void ProcessMouse() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void Confirm() override;

 protected:
  const char* TitlePicture() const override { return "uidata\\pvd\\systerm_ui\\load\\icon-zai copy.bmp"; }
  bool EmptySlotsChosen() const override { return false; }
};
