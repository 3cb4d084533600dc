// CGiftDlg, the gift screen of a heroine's home: the player's gift items (the bag
// of items of kind 1) in a strip of five animated slots, from which the player
// gives one piece of one item. The run answers the item id given, -1 when nothing
// was given; the screen takes the piece out of the bag itself.
//
// It opens in talk mode (the dialogue area and the gift, chat and back buttons);
// the gift button shows the strip, the chat button hides it again. A double click
// on a slot asks for confirmation and gives the item. The back button and Escape
// end the run with -1.
//
// The items' animations are loaded by the background loader; the screen touches an
// animation only once its load is done, and takes every request back before it
// goes away.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

// One item of the strip.
struct stGiftItem {
  C_DXFlic ani;
  C_DXBitmap pic;
  C_DXStaticText count;
  POINT at{};  // the slot the strip last placed it in
};

class CGiftDlg : public CDXDialog {
 public:
  enum { ID_PREV = 30, ID_NEXT = 31, ID_GIFT = 32, ID_CHAT = 33, ID_BACK = 34 };
  static constexpr int kSlots = 5;

  // Builds the strip items from the gift bag and queues their animations.
  CGiftDlg();
  ~CGiftDlg() override;

  // 0 (after string 372) when the bag holds no gift; 1 otherwise.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // -1 without running when Create failed.
  int DoModal() override;

  // Places the five items from `first` in the slots.
  void ShowStrip(int first, int forward);

  int GetFirst() const { return m_nFirst; }
  int GetHovered() const { return m_nHovered; }
  int IsGiftMode() const { return m_bGiftMode; }
  int GetItemCount() const { return static_cast<int>(m_apItem.size()); }
  stGiftItem& GetItem(int i) { return *m_apItem[static_cast<std::size_t>(i)]; }
  C_DXButton& GetButton(int id) { return m_aButton[id - ID_PREV]; }
  C_DXStaticText& GetTip() { return m_TipText; }
  C_DXBitmap& GetStripFrame() { return m_StripFrame; }

 private:
  // The item index under the point among the shown slots, -1 for none.
  int ItemAt(POINT pt) const;
  // The item's animation once its load is done (placed at its slot), else none.
  C_DXFlic* LoadedAnimation(int i);
  void StampCountLabel(int k);
  void StopLoading();
  void Close(int code);

  std::vector<std::unique_ptr<stGiftItem>> m_apItem;
  int m_nFirst = 0;
  int m_nHovered = -1;
  int m_bGiftMode = 0;

 public:
  // The slots and the screen's widgets, where its layout puts them.
  RECT m_rcSlot[kSlots]{};
  C_DXBitmap m_StripFrame;
  C_DXBitmap m_StripClean;  // the frame as loaded, never drawn
  C_DXStaticText m_CountLabel;
  C_DXButton m_aButton[5];  // ids 30 to 34
  C_DXBitmap m_TipBack;
  C_DXStaticText m_TipText;
  C_DXStaticText m_Dialogue;
  C_DXBitmap m_SpeechFrame;
  C_DXBitmap m_ButtonFrame;
};
