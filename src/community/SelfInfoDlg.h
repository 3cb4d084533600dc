// CSelfInfoDlg: the logged-in player's own profile: face picture, age, gender,
// star sign, ICQ and OICQ numbers, e-mail line and introduction. The change button
// checks the numbers and sends the profile (0x206) through the panel, which hands
// the server's answer back, or the news that none came in time.
#pragma once

#include "engine/DXButton.h"
#include "engine/DXCommoBox.h"
#include "engine/DXDialog.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "net/NetMessages.h"

class CChatInterface;
class C_DXListBox;

class CSelfInfoDlg : public C_DXDialog {
 public:
  enum : int {
    IDC_FACELIST = 2101,
    IDC_FACESCROLL = 2102,
    IDC_GENDER = 2103,
    IDC_STARSIGN = 2107,
    IDC_CHANGE = 2115,
    IDC_CLOSE = 2116,
  };
  static constexpr int kFaces = 20;
  enum : WORD { ANSWER_REFUSED = 0x20A, ANSWER_ACCEPTED = 0x20B };

  ~CSelfInfoDlg() override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(CChatInterface* panel, int x, int y);
  // The server's answer code to 0x206, or null (no answer in time).
  void OnAnswer(const WORD* pResult);

  C_DXTextEditer& AgeEdit() { return m_Age; }
  C_DXTextEditer& IcqEdit() { return m_Icq; }
  C_DXTextEditer& OicqEdit() { return m_Oicq; }
  C_DXTextEditer& EmailEdit() { return m_Email; }
  C_DXTextEditer& IntroEdit() { return m_Intro; }
  C_DXCommoBox& GenderBox() { return m_Gender; }
  C_DXCommoBox& StarSignBox() { return m_StarSign; }
  C_DXListBoxEx& FaceList() { return m_FaceList; }
  void SetFace(int face) { m_nFace = face; }
  const NET_USERINFO& GetProfile() const { return m_Profile; }

 private:
  void Change();
  C_DXListBox* BuildBox(C_DXCommoBox& box, int id, int x, int y, int w, int h, int listX, int listY, int listW,
                        int listH, UINT firstText, int texts);

  C_DXTGA m_Back;
  C_DXListBoxEx m_FaceList;
  C_DXTextEditer m_Name;
  C_DXTextEditer m_Age;
  C_DXCommoBox m_Gender;
  C_DXCommoBox m_StarSign;
  C_DXTextEditer m_Icq, m_Oicq, m_Email, m_Intro;
  C_DXButton m_btnChange, m_btnClose;
  CChatInterface* m_pPanel = nullptr;
  NET_USERINFO m_Profile;
  int m_nFace = 0;
};
