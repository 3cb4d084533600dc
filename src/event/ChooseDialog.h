// The choice dialog: the player picks one of a few texts with the mouse (the
// branches of a story event's choice, the choices of a phone call). One instance,
// g_ChooseDialog, serves the events. CCallGril is a phone call to one of the girls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class CPhoneData;
class CNpcData;

class CChooseDialog : public CDXDialog {
 public:
  ~CChooseDialog() override;
  // Loads and places the frame, sets the choice area and the colours, then creates
  // the dialog.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  void EndDialog(int code) override { C_DXDialog::EndDialog(code); }

  // Shows the choices in rows of the area and runs modally; the index of the
  // chosen text, -1 at once for none.
  int Choose(const std::vector<std::string>& choices);
  // The index of the first label whose rectangle holds the point, -1 for none.
  int HitTest(POINT pt) const;

  int GetHighlight() const { return m_nHighlight; }
  const std::vector<std::unique_ptr<C_DXStaticText>>& GetLabels() const { return m_apLabel; }
  COLORREF GetNormalColor() const { return m_crNormal; }
  COLORREF GetHighlightColor() const { return m_crHighlight; }

 protected:
  // What a restyled choice dialog sets in its own Create.
  COLORREF m_crNormal = RGB(255, 186, 76);
  COLORREF m_crHighlight = RGB(155, 255, 114);
  C_DXTGA m_Frame;
  RECT m_rcArea{135, 484, 756, 571};

 private:
  std::vector<std::unique_ptr<C_DXStaticText>> m_apLabel;
  int m_nHighlight = -1;
};

extern CChooseDialog g_ChooseDialog;

class CCallGril : public CDXDialog {
 public:
  // The girl becomes entry `index` of the opponents and persons; her background
  // becomes the event background. 1.
  int SetGirl(int index);
  // The call: her greeting, then greet, apologise (once in a run of the program)
  // or ask for a date, and her answer; the window is what the event dialogs report
  // to. 0.
  int Call(C_BaseWnd* window);

  // The choice texts (Big5): greet, apologise, date.
  static const char* const kGreet;
  static const char* const kApologise;
  static const char* const kDate;

 private:
  CNpcData* m_pGirl = nullptr;
  int m_nGirl = -1;
  C_DXBitmap m_Picture;
  CPhoneData* m_pPhone = nullptr;
};

// Whether the apology was offered in this run of the program (tests put it back).
extern int g_bApologyOffered;
