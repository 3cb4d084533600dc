// The layout file ("jiemian.uis"): every dialog that the layout editor made, read
// once at start-up into g_ReadUIS. Dialogs of the layout dialog base build their
// controls from one of its dialog records; the index in the file is the dialog's
// index. Nothing writes the file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/WinTypes.h"
#include "ui/UICtrlData.h"
#include "ui/UIDlgData.h"

// What a whole layout holds: its name, its dialogs in file order, and the tables
// after them (two tables of 16 colours, a text, and from "6.2" on pairs of texts),
// which nothing in the game uses.
struct UILayoutContent {
  UILayoutContent();
  std::string strName;
  int nDlgCount = 0;  // as the file gives it; the records held may be fewer after a failure
  std::vector<std::unique_ptr<CUIDlgData>> apDlg;
  COLORREF acrTable[2][16];
  std::string strTrailer;
};

class CReadUIS {
 public:
  CReadUIS() = default;
  virtual ~CReadUIS() = default;
  CReadUIS(const CReadUIS&) = delete;
  CReadUIS& operator=(const CReadUIS&) = delete;

  // Reads the file, its pictures lying in folder. 0 without a message when either
  // name is empty; 0 after the message box "讀介面文件出錯." when the file cannot be
  // opened or ends before a record is complete (the dialogs read whole stay); 0
  // when a control of an unknown type ended the reading; else 1 (also for a version
  // outside "5.7" to "6.4", which asked the program to quit).
  BOOL Open(const std::string& file, const std::string& folder);
  // The reading step of Open over a file that is open already (memory, in tests).
  BOOL Load(CFile& file);
  // Loading replaces what was read before; storing does nothing.
  virtual void Serialize(CArchive& ar);

  // The background picture name of a dialog ("" for an index outside the dialogs).
  std::string GetPictureName(int index) const;
  // The dialog's id; outside the dialogs the message box "<place>,line:113" and -1.
  int GetDialogID(int index) const;
  BOOL GetDialogSize(int index, SIZE& size) const;  // (width, height); 0 outside
  BOOL GetDialogPos(int index, POINT& pos) const;   // (x, y); 0 outside
  CUIDlgData* GetDialog(int index) const;           // none outside

  int GetDialogCount() const { return static_cast<int>(m_Layout.apDlg.size()); }
  const std::string& GetName() const { return m_Layout.strName; }
  // The folder the layout's picture names are relative to, ending in a backslash.
  const std::string& GetPictureFolder() const { return m_strPicFolder; }

 private:
  UILayoutContent m_Layout;
  std::string m_strPicFolder;
};

// The layout object of the program.
extern CReadUIS g_ReadUIS;

// A whole layout read as a record of the record family (nothing creates one by
// type): the file's reading, for the versions "5.7" to "6.3".
class CUILayoutData : public CUICtrlData {
 public:
  CUILayoutData() : CUICtrlData(-1) {}
  void Serialize(CArchive& ar) override;

  const UILayoutContent& Layout() const { return m_Layout; }
  const std::string& GetVersion() const { return m_strVersion; }

 private:
  UILayoutContent m_Layout;
  std::string m_strVersion;
};
