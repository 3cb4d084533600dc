// The control records of the layout file: the part every control has (position,
// size, picture, type, z-order, id, name, group flag), the links to the dialog or
// page that owns a record and to the record that uses it, and the references by
// which a list box, list control or combo box names other controls of its dialog.
// Records are read only; a store does nothing (nothing writes the file).
#pragma once

#include <memory>
#include <string>

#include "platform/Archive.h"
#include "platform/WinTypes.h"

class CUIDlgData;
class CUIPageData;

// The version text of the layout file being read (compared byte by byte, so the
// text 6.10 lies below "6.2"); "6.2" before any file is read. Every record reader
// tests it, so one file is read at a time.
extern std::string g_strUIFileVersion;

// The control types of the layout file, written ahead of each control record.
enum UICtrlType {
  UICTRL_BUTTON = 0,
  UICTRL_STATICTEXT = 1,
  UICTRL_TGA = 2,
  UICTRL_BITMAP = 3,
  UICTRL_SCROLLBAR = 4,
  UICTRL_LISTBOX = 5,
  UICTRL_LISTCTRL = 6,
  UICTRL_COMMOBOX = 7,
  UICTRL_TEXTEDITER = 8,
  UICTRL_CHECKRADIO = 9,
  UICTRL_RADIOGROUP = 10,
  UICTRL_TYPE_COUNT = 11
};

// A font as the records give it (a record that has no width leaves it 0).
struct UIFont {
  std::string strFace;
  int nWeight = 0;
  int nHeight = 0;
  int nWidth = 0;
};

// A colour key: when enabled, the colour of the picture's pixel (x, y) is transparent.
struct UIColorKey {
  int bEnable = 0;
  int x = 0;
  int y = 0;
};

// Thrown when the reading cannot go on and the player has been told already (a
// control of an unknown type): the file's reading ends without a further message.
class CUIStopReading : public CException {
 public:
  std::string GetErrorMessage() const override { return "unknown control type"; }
};

class CUICtrlData {
 public:
  explicit CUICtrlData(int type) : m_nType(type), m_nClassType(type) {}
  virtual ~CUICtrlData() = default;
  CUICtrlData(const CUICtrlData&) = delete;
  CUICtrlData& operator=(const CUICtrlData&) = delete;

  // Loading reads the common part (each type then reads its own fields); storing
  // does nothing.
  virtual void Serialize(CArchive& ar);

  // A new empty record of the type's class, its type set. Any other type: the message box
  // "<place>,line:803" titled "Error!", a quit request with exit code -1, and none.
  static std::unique_ptr<CUICtrlData> CreateByType(int type);

  // The type of the record's class (the type written ahead of it), which chooses
  // the widget; m_nType is the record's own repeated field, which may differ.
  int GetType() const { return m_nClassType; }

  // Links kept beside the file's fields: the dialog that owns a dialog control, the
  // page that owns a page control, and the record that refers to this one.
  CUIDlgData* GetDialog() const { return m_pDlg; }
  CUIPageData* GetPage() const { return m_pPage; }
  CUICtrlData* GetUsedBy() const { return m_pUsedBy; }
  void SetOwner(CUIDlgData* dlg) { m_pDlg = dlg; }
  void SetOwner(CUIPageData* page) { m_pPage = page; }

  // Common part. Position relative to the dialog; the picture relative to the
  // layout's picture folder. A dialog control's id is its z-order once read.
  int m_nX = 0;
  int m_nY = 0;
  int m_nHeight = 0;
  int m_nWidth = 0;
  std::string m_strPicture;
  int m_nType = 0;
  int m_nZOrder = 0;
  int m_nID = 0;
  std::string m_strName;  // only for developer traces
  int m_bGroup = 0;       // non-zero: the control belongs to a page of a group

 protected:
  // How a reference of a dialog control is checked (page controls only look the
  // index up in their page).
  struct RefRule {
    int nLine;              // the message's line; 0: none is told (the drop button)
    const char* pszTail;    // after "<place>,line:<line>"
    bool bQuit;             // a quit request follows the message
    bool bMinusOneIsNone;   // -1 means "none" rather than a bad reference
  };
  static const RefRule kListBoxScrollBar;
  static const RefRule kListCtrlScrollBar;
  static const RefRule kListCtrlCell;
  static const RefRule kDropList;
  static const RefRule kDropButton;

  // The record that a reference index names among the controls read before this
  // one, or none; the record found is marked as used by this one.
  CUICtrlData* ResolveRef(int index, const RefRule& rule);

 private:
  CUICtrlData* DialogRef(int index, const RefRule& rule);
  CUICtrlData* PageRef(int index);
  CUICtrlData* Use(CUICtrlData* target);

  const int m_nClassType;
  CUIDlgData* m_pDlg = nullptr;
  CUIPageData* m_pPage = nullptr;
  CUICtrlData* m_pUsedBy = nullptr;
};
