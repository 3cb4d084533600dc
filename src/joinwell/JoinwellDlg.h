// The registration wizard's dialogs on the engine's widgets: the base of its
// pages (its templates, font and place on the program's window), the basic-data
// page CJoinwellDlg, which is the program's main window and owns everything that
// crosses pages (the entered values, the list files, the server settings, the
// connection manager and the two answer timers), and the personal-data page
// CPersonalDataDlg with its face selector.
#pragma once

#include <string>
#include <vector>

#include "ui/ResDialog.h"
#include "engine/DXCommoBox.h"
#include "engine/DXListBox.h"
#include "engine/DXTextEditer.h"
#include "joinwell/JoinwellData.h"
#include "net/NetManager.h"

class CGifPicture;
class CPersonalDataDlg;

// An edit field of the program's pages, behaving as the system's standard edit
// control where the engine's editor differs: a click puts the caret at the
// character clicked, and the focus given by the keyboard (Tab, Enter, a page that
// opens, a refused value) puts it behind the text, so that a filled-in field is
// continued or taken back with Backspace instead of typed into at its front.
class CJoinwellEdit : public C_DXTextEditer {
 public:
  void SetFocus(BOOL bFocus) override;
  // The focus from the page's tab order, which a read-only field takes as well
  // (the engine's editor refuses it); such a field then only moves its caret.
  void TakeFocus();
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
};

// A drop-down list of the program's pages, behaving as the system's standard
// drop-down list where the engine's box differs: an empty list does not open, and
// the open list takes its keys from its page (TakeKey), where a move only shows
// the entry and Enter chooses it.
class CJoinwellComboBox : public C_DXCommoBox {
 public:
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // An entry chosen on the open list: the focus comes back to the box.
  void OnSelect(int index) override;
  // A key of the page while the list is open: the arrows, Home, End and the page
  // keys move the highlight, Enter chooses the highlighted entry and Escape closes
  // the list with the choice as it was. Every key stays with the list.
  void TakeKey(UINT key);
};

// The list of such a box: it moves only by the keys its box gives it.
class CJoinwellDropList : public C_DXListBox {
 public:
  void OnKeyDown(UINT*, UINT*, UINT*) override {}
};

// A dialog of the program built from its template in code.
class CJoinwellDialog : public CResDialog {
 public:
  // While a drop-down list of the page is open, every key is the list's (Enter
  // does not press the default button, nor Escape end the dialog). Otherwise Tab
  // and Shift+Tab move the focus round the page's tab order (or between its fields
  // when it has none); a button with the focus is pressed by Enter and Space (a
  // disabled one by neither); the rest as the base.
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  // Gives the focus back to a list's box when its list closed without a choice.
  void Update(int* pElapsedMs) override;
  // Builds the template: the upload box at its own place, kept whole on the
  // program's window; every other one centred on it.
  BOOL CreatePage(UINT templateId);
  // Builds a template of the program's font centred on the program's window.
  BOOL CreateCentred(plat::DialogTemplate t);
  // A button pressed (as a click on it would).
  void Press(int id) { OnItemCommand(id); }
  // The text of an edit field (empty when there is none); and setting it.
  std::string FieldText(int id) const;
  void SetFieldText(int id, const std::string& text);
  // Shows and enables a button.
  void EnableItem(int id, BOOL bEnable);
  BOOL IsItemEnabled(int id) const;

 protected:
  C_DXTextEditer* CreateEditItem() override { return new CJoinwellEdit(); }
  C_DXCommoBox* CreateComboItem() override;
  C_DXListBox* CreateDropListItem() override { return new CJoinwellDropList(); }
  // The ids of the page's controls in its tab order (edit fields, buttons and
  // drop-down lists); disabled buttons and hidden controls are passed over.
  void SetTabOrder(std::vector<int> ids);
  // From the control with the focus to the next one (the previous one) that takes
  // the focus, round the end; with none of them focused, to the first (the last).
  void FocusNextControl(bool bBackwards);

 private:
  bool TakesFocus(int id) const;
  void FocusNextField(bool bBackwards);

  // The page's drop-down lists (its children, which it owns).
  std::vector<CJoinwellComboBox*> m_apComboBoxes;
  std::vector<int> m_aTabOrder;
};

class CJoinwellDlg : public CJoinwellDialog {
 public:
  static constexpr int kNameCheckTimer = 1, kCreateTimer = 2;
  static constexpr int kAnswerWaitMs = 10000;

  CJoinwellDlg();
  ~CJoinwellDlg() override;

  // Builds the page and runs its initialisation.
  using CJoinwellDialog::Create;
  BOOL Create();
  HWND Handle() { return reinterpret_cast<HWND>(this); }
  // MSG_NET to the page: the manager sees the record first, then the answer
  // handler; the record is freed here.
  void OnNetMessage(WPARAM channel, LPARAM lParam);
  void OnAccountResult(const BYTE* msg, std::size_t length);
  using CJoinwellDialog::OnTimer;
  void OnTimer(int id);

  void Update(int* pElapsedMs) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;

  // What Next and Finish use.
  int CheckInput();
  void ShowInputError(int rule);
  void StartNameCheck();
  void SendProfile();
  void ShowUploadDlg();
  void CloseUploadDlg();
  // Ends the wizard (the program then ends).
  void EndWizard();
  // The personal-data page going back: it is forgotten and this page shows again.
  void OnPersonalBack();

  // State, for the pages and the tests.
  JOINWELL_ACCOUNT m_Account;
  JOINWELL_PERSONAL m_Personal;
  std::vector<std::string> m_aStars, m_aAddr, m_aFaces, m_aPortraits, m_aFlics;
  BOOL m_bOnFirstPage = TRUE;
  BOOL m_bAnswered = FALSE;
  CJoinwellDialog* m_pUploadDlg = nullptr;
  CPersonalDataDlg* m_pPersonalDlg = nullptr;
  CNetManager m_NetManager;
  std::string m_strHost, m_strAddress;
  WORD m_wPort = 9797;
  bool TimerRunning(int id) const { return m_nTimerLeft[id - 1] >= 0; }

 protected:
  void OnItemCommand(int id) override;

 private:
  void OnInitDialog();
  void ShowAbout();
  void StartTimer(int id) { m_nTimerLeft[id - 1] = kAnswerWaitMs; }
  void StopTimer(int id) { m_nTimerLeft[id - 1] = -1; }
  void OnNext();
  void SendCheckNameAgain();
  void SendAccount();
  void OpenPersonalPage();

  void Forget(C_BaseWnd* wnd);
  void FlushDoomed();
  void DeleteDoomed();

  int m_nTimerLeft[2] = {-1, -1};
  CPersonalDataDlg* m_pShownPage = nullptr;  // the open personal-data page, owned
  std::vector<C_BaseWnd*> m_aDoomed;         // closed boxes and pages, deleted at the next frame
};

class CPersonalDataDlg : public CJoinwellDialog {
 public:
  static constexpr int kUpTimer = 1, kDownTimer = 2;
  static constexpr int kStepMs = 300;

  explicit CPersonalDataDlg(CJoinwellDlg* pMain);
  ~CPersonalDataDlg() override;

  using CJoinwellDialog::Create;
  BOOL Create();
  // True when the values pass and were stored into the basic-data page.
  BOOL SaveInput();
  void ShowFace(int index);
  void StepFace(int index);
  int GetFaceIndex() const { return m_nFace; }
  CGifPicture* GetFace() const { return m_pFace; }
  // The two arrows' rectangles on the screen (up, down).
  RECT ArrowRect(int which) const;
  bool ArrowPressed(int which) const { return m_Arrow[which].bPressed; }

  void Update(int* pElapsedMs) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;

 protected:
  void OnItemCommand(int id) override;
  C_BaseWnd* CreatePictureItem(int id, int x, int y, int width, int height) override;

 private:
  struct Arrow {
    bool bPressed = false;
    bool bInside = false;
    int nElapsed = 0;
    C_DXBitmap* pLook = nullptr;  // a child of the page
  };
  void OnInitDialog();
  void DrawArrow(int which, bool pressed);
  void PlaceArrows();
  bool ReadNumbers(JOINWELL_PERSONAL& out);

  CJoinwellDlg* m_pMain;
  CGifPicture* m_pFace = nullptr;  // a child of the page
  int m_nFace = 0;
  Arrow m_Arrow[2];
};
