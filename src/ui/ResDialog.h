// A dialog of the resource library shown with the engine's own widgets: a plain
// face of the template's size, a text button for each button item, an editor on a
// white box for each edit box (one line, or several for a multi-line one), a label
// for each static text, a captioned frame for each group box, a drop-down list for
// each combo box and a picture box for each picture item, all placed by the
// template in dialog units of its font. Enter presses the default button (not a
// disabled one), Escape is Cancel (2), and a command of an item reaches
// OnItemCommand. A drop-down list has the engine's keys; a program whose dialogs
// give its lists other keys makes its own boxes and lists (CreateComboItem,
// CreateDropListItem).
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "platform/DialogTemplate.h"

class C_DXCommoBox;
class C_DXListBox;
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
  C_DXCommoBox* GetComboBox(int id) const;
  // The edit fields in the template's order.
  std::vector<C_DXTextEditer*> GetEdits() const;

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
  // The window of a picture item (the dialog owns it); the base gives an empty box.
  virtual C_BaseWnd* CreatePictureItem(int id, int x, int y, int width, int height);
  // The widget of an edit item, not yet created (the dialog owns it); the base
  // gives the engine's editor.
  virtual C_DXTextEditer* CreateEditItem();
  // The box and the list of a combo box item, not yet created (the box is the
  // dialog's, the list the box's); the base gives the engine's.
  virtual C_DXCommoBox* CreateComboItem();
  virtual C_DXListBox* CreateDropListItem();
  // Before CreateFromTemplate: the template's font cell in pixels (8 by 16 unless
  // told) and the text height of the widgets (0: theirs).
  void SetFontCell(int width, int height, int textHeight) {
    m_nCellW = width;
    m_nCellH = height;
    m_nTextHeight = textHeight;
  }
  int ToPixelsX(int units) const { return units * m_nCellW / 4; }
  int ToPixelsY(int units) const { return units * m_nCellH / 8; }

 private:
  struct Item {
    int id;
    C_BaseWnd* wnd;  // owned by the dialog's children
  };
  void AddItem(const plat::DialogItem& item);
  C_BaseWnd* AddEdit(const plat::DialogItem& item, int x, int y, int w, int h);
  C_BaseWnd* AddGroupBox(const plat::DialogItem& item, int x, int y, int w, int h);
  C_BaseWnd* AddComboBox(const plat::DialogItem& item, int x, int y, int w);

  C_DXBitmap m_Face;
  std::vector<std::unique_ptr<C_DXBitmap>> m_apEditBack;  // and the group boxes' frame lines
  std::vector<Item> m_aItems;
  int m_nDefaultId = kOK;
  int m_nCellW = 8, m_nCellH = 16, m_nTextHeight = 0;
};
