// The dialog records of the layout file: a dialog's background, position, size, id
// and name, its controls in z-order, and its groups, each of up to five pages of
// controls of which one is shown at a time. Read only: a store does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/UICtrlData.h"

using UICtrlList = std::vector<std::unique_ptr<CUICtrlData>>;

// One page of a group: its controls (their ids are kept as the file has them).
class CUIPageData {
 public:
  CUIPageData() = default;
  virtual ~CUIPageData() = default;
  CUIPageData(const CUIPageData&) = delete;
  CUIPageData& operator=(const CUIPageData&) = delete;

  virtual void Serialize(CArchive& ar);

  int GetCount() const { return static_cast<int>(m_apCtrl.size()); }
  CUICtrlData* GetControl(int index) const;  // none outside 0 .. count - 1
  const UICtrlList& Controls() const { return m_apCtrl; }

 private:
  UICtrlList m_apCtrl;
};

// One group: its pages and the page shown after building.
class CUIGroupData {
 public:
  CUIGroupData() = default;
  virtual ~CUIGroupData() = default;
  CUIGroupData(const CUIGroupData&) = delete;
  CUIGroupData& operator=(const CUIGroupData&) = delete;

  virtual void Serialize(CArchive& ar);

  int GetPageCount() const { return static_cast<int>(m_apPage.size()); }
  CUIPageData* GetPage(int index) const;  // none outside 0 .. count - 1
  int GetFirstPage() const { return m_nFirstPage; }
  BOOL AddPage(std::unique_ptr<CUIPageData> page);  // 0 for none

 private:
  std::vector<std::unique_ptr<CUIPageData>> m_apPage;
  int m_nFirstPage = 0;
};

// One dialog.
class CUIDlgData {
 public:
  CUIDlgData() = default;
  virtual ~CUIDlgData() = default;
  CUIDlgData(const CUIDlgData&) = delete;
  CUIDlgData& operator=(const CUIDlgData&) = delete;

  // Loading reads the record; a dialog control's id becomes its z-order. Storing
  // does nothing.
  virtual void Serialize(CArchive& ar);

  int GetCount() const { return static_cast<int>(m_apCtrl.size()); }
  CUICtrlData* GetControl(int index) const;  // none outside 0 .. count - 1
  const UICtrlList& Controls() const { return m_apCtrl; }
  int GetGroupCount() const { return static_cast<int>(m_apGroup.size()); }
  CUIGroupData* GetGroup(int index) const;  // none outside 0 .. count - 1

  std::string m_strBackground;  // relative to the layout's picture folder
  UIColorKey m_ColorKey;        // the background's transparent colour
  int m_nX = 0;                 // the dialog's place on the screen
  int m_nY = 0;
  int m_nWidth = 800;
  int m_nHeight = 600;
  int m_nID = 0;
  std::string m_strName;
  int m_nExIDEnd = 0;  // must not be below the control count
  int m_bAlpha = 0;    // the background is drawn blended at m_nAlpha
  int m_nAlpha = 0;

 private:
  void ReadControls(CArchive& ar);
  void ReadGroups(CArchive& ar);

  UICtrlList m_apCtrl;
  std::vector<std::unique_ptr<CUIGroupData>> m_apGroup;
};
