// CStaticTextEX: a text label that splits a long text into pages of as many lines
// as fit its height and shows one page at a time. A left click in the box turns
// to the next page, a right click back; Enter or Space reveals a page that is
// being shown character by character at once. While further pages exist a
// looping "push" animation stands in the corner of the screen.
#pragma once

#include <string>
#include <vector>

#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"

class CStaticTextEX : public C_DXStaticText {
 public:
  static constexpr const char* kPushAnimation = "UIData\\zoq\\push.flk";
  static constexpr int kPushX = 725, kPushY = 536;

  CStaticTextEX();
  ~CStaticTextEX() override;

  using C_DXStaticText::Create;
  // Paginates the text in a box of width x height; 0 for an empty text.
  BOOL Create(const char* text, int width, int height, int x, int y, int id, C_BaseWnd* notify) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;

  // Shows the text; with bReset it becomes the whole text, paginated from page 0.
  virtual void SetTextEx(const char* text, BOOL bReset);

  // One more character of the page; the page is complete at its length.
  void RevealNext();

  int GetPage() const { return m_nPage; }
  int GetPageCount() const { return static_cast<int>(m_aPages.size()); }
  const std::string& GetPageText(int n) const { return m_aPages.at(static_cast<std::size_t>(n)); }
  int GetPageStart(int n) const { return m_aPageStarts.at(static_cast<std::size_t>(n)); }
  BOOL HasMorePages() const { return m_bMorePages; }
  BOOL IsPageComplete() const { return m_bPageComplete; }
  int GetShown() const { return m_nShown; }
  C_DXFlic& GetPushAnimation() { return m_Push; }

 private:
  void Paginate();
  void ShowPage();
  BOOL InBox(const POINT& p) const;
  void ClearPages();

  C_BaseWnd* m_pOwnedWnd = nullptr;
  int m_nPageWidth = 0, m_nPageHeight = 0;
  int m_nPage = 0;
  int m_nTextLength = 0;
  int m_nShown = 0;
  C_DXFlic m_Push;
  int m_bPageComplete = 0;
  int m_bMorePages = 0;
  std::string m_strWhole;
  std::string m_strPage;
  std::vector<std::string> m_aPages;
  std::vector<int> m_aPageStarts;
  int m_bReset = 1;
  int m_bJustCompleted = 0;
  int m_nSpare = 0;
};
