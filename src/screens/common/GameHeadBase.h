// CS_Game_Head_Base: a modal panel that its caller composes item by item (pictures,
// animations, texts, card pictures, buttons) at screen positions, runs once and
// destroys: the result and confirmation box of the card screens and settlements,
// and the base of the timed games' head screens. Without buttons it closes with 0
// on the first click or key; with buttons only a button closes it, with its id.
// One picture may be drawn blended under all the other items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CCardCalcData;
class C_DXStaticText;

class CS_Game_Head_Base : public CDXDialog {
 public:
  CS_Game_Head_Base() = default;
  ~CS_Game_Head_Base() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // The items keep their places: they stand at screen positions.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // The index of the window among the items, -1 when absent.
  virtual int IndexOfItem(C_BaseWnd* wnd);

  void AddBitmap(const std::string& file, int x, int y, COLORREF colorKey, int keyX, int keyY, C_BaseWnd* notify);
  void AddBitmapAlpha(const std::string& file, int x, int y, COLORREF colorKey, int keyX, int keyY, int level,
                      C_BaseWnd* notify);
  // An empty picture filled with `fill`, drawn blended at `level`.
  void AddShade(int width, int height, int x, int y, COLORREF colorKey, int keyX, int keyY, int level,
                COLORREF fill, C_BaseWnd* notify);
  void AddFlic(const std::string& file, int x, int y, C_BaseWnd* notify, BOOL bLoop, BOOL bPlay);
  void AddText(const std::string& text, int width, int height, int x, int y);
  // These apply to the item added last, when it is a text.
  void SetTextColor(COLORREF colour);
  void SetTextFont(const char* face, int weight, int height, int width);
  void SetTextAlign(int flags);
  // The card of the card table at a level code: level within the stage + 99 x stage.
  void AddCard(const int& cardIndex, const int& levelCode, int x, int y);
  // A button whose click ends the panel with its id; returns whether the panel had
  // buttons before.
  int AddButton(int id, C_BaseWnd* notify, int x, int y, const std::string& file, int keyX, int keyY,
                BOOL bColorKey, BOOL bCheckStyle);
  bool HasItems() const { return !m_aItem.empty(); }

  const std::vector<C_BaseWnd*>& Items() const { return m_aItem; }
  int GetBlendedIndex() const { return m_nBlendedIndex; }

 protected:
  // Takes the item at the index out of the list (the items behind it move up) and
  // hands it over; none for an index outside the list.
  std::unique_ptr<C_BaseWnd> TakeItem(int index);

 private:
  C_DXStaticText* LastText() const;
  // Ends the run with the code; the whole screen is drawn again.
  void Close(int code);

  std::vector<C_BaseWnd*> m_aItem;  // owned, in the order added
  std::vector<CCardCalcData*> m_aCard;  // owned: the cards the card items show
  int m_bHasButtons = 0;
  C_DXBitmap* m_pBlended = nullptr;
  int m_nBlendLevel = 0;
  int m_nBlendedIndex = -1;
};
