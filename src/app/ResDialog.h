// A dialog of the resource library shown with the engine's own widgets: a plain
// face of the template's size, a text button for each button item, a one-line
// editor on a white box for each edit box and a label for each static text, all
// placed by the template in dialog units of its font. Enter presses the default
// button, Escape is Cancel (2), and a command of an item reaches OnItemCommand.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "platform/DialogTemplate.h"

class C_DXTextEditer;
class C_DXStaticText;

class CResDialog : public C_DXDialog {
 public:
  // IDOK and IDCANCEL: the ends of a dialog that its buttons and keys give.
  enum : int { kOK = 1, kCancel = 2 };

  // Builds the dialog at the template's place on the 800 by 600 screen; FALSE for a
  // template without items.
  BOOL CreateFromTemplate(const plat::DialogTemplate& t);
  // The widget of the item with that id (null when none).
  C_BaseWnd* GetItem(int id) const;
  C_DXTextEditer* GetEdit(int id) const;
  C_DXStaticText* GetLabel(int id) const;

  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  // The first editor gets the keyboard.
  void OnActivate() override;

  // Pixels of dialog units (the template's font: 8 by 16 pixels per character).
  static int UnitsToX(int units) { return units * 2; }
  static int UnitsToY(int units) { return units * 2; }

 protected:
  // A button, Enter (the default button) or Escape (kCancel). The base ends the
  // dialog with the id.
  virtual void OnItemCommand(int id);

 private:
  struct Item {
    int id;
    C_BaseWnd* wnd;  // owned by the dialog's children
  };
  void AddItem(const plat::DialogItem& item);

  C_DXBitmap m_Face;
  std::vector<std::unique_ptr<C_DXBitmap>> m_apEditBack;
  std::vector<Item> m_aItems;
  int m_nDefaultId = kOK;
};
