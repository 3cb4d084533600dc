// CDXMessageBox: the game's modal message box. A picture frame with a centred
// text and, by type, an OK button (type 0), OK and Cancel buttons (type 4) or no
// button (type 7: any key or click ends it; other types: only the owner ends it).
// Run with DoModal, which returns 6 for OK and 7 for Cancel.
//
//   CDXMessageBox box;
//   if (box.CreateBox(0, owner, 0, 0, text, 4)) result = box.DoModal();
//
// The box centres itself on its owner (on the screen without one); MoveBox puts
// it elsewhere. Screens derive their own boxes from it.
#pragma once

#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class CDXMessageBox : public CDXDialog {
 public:
  // Box types and what the buttons answer.
  enum { TYPE_OK = 0, TYPE_OKCANCEL = 4, TYPE_ANYINPUT = 7 };
  enum { ID_OK = 6, ID_CANCEL = 7 };

  CDXMessageBox();
  ~CDXMessageBox() override;

  // Sets the owner and centres the box on it (on the screen without one, or with
  // the screen's size at the owner's position when the owner has no size).
  C_BaseWnd* SetNotifyWnd(C_BaseWnd* owner) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;

  // Makes the box (again): its picture, buttons by type and text. 0 when the
  // background picture does not load; the box must not be run then.
  virtual BOOL CreateBox(int id, C_BaseWnd* notify, int x, int y, const std::string& text, int type);
  // Puts the box at (x, y), or centres it on the screen when it would not fit
  // there. The box's rectangle is then the whole screen: every click reaches it.
  virtual BOOL MoveBox(int x, int y);
  virtual void SetText(const std::string& text) { m_Text.SetText(text.c_str()); }
  // Pictures of the next CreateBox; an empty name keeps the one there is.
  virtual void SetButtonImages(const std::string& okPicture, const std::string& cancelPicture);
  virtual void SetTextFont(const char* face, int weight, int height, int width) {
    m_Text.SetFont(face, weight, height, width);
  }

  int GetBoxType() const { return m_nBoxType; }
  C_DXStaticText& GetText() { return m_Text; }
  const RECT& GetInnerRect() const { return m_rcInner; }
  POINT GetOKPos() const { return m_ptOK; }
  C_DXTGA& GetFrame() { return m_Frame; }
  C_DXBitmap& GetShadow() { return m_Shadow; }

 protected:
  C_DXBitmap m_Shadow;  // placed beside the box; drawn by subclasses that want it
  std::string m_strBackground = "uidata\\pvd\\modulate_card\\dialog_ui\\ditu.bmp";
  std::string m_strOKPicture = "uidata\\pvd\\modulate_card\\dialog_ui\\icon-queding.tgl";
  std::string m_strCancelPicture = "uidata\\pvd\\modulate_card\\dialog_ui\\icon-quxiao.tgl";
  POINT m_ptOK{80, 102};  // relative to the box
  POINT m_ptCancel{169, 102};
  C_DXStaticText m_Text;
  RECT m_rcInner{};  // the background inset by 7 pixels, for subclasses
  int m_nBoxType = TYPE_OK;
  C_DXTGA m_Frame;

 private:
  void AddButton(int id, const std::string& picture, POINT pos);
  void DeleteButtons();

  // The buttons this box made (the added controls may hold a subclass's own too).
  std::vector<C_DXButton*> m_apButtons;
};
