// A player's fight record (level, score, hit points, attack and defence, online
// wins and losses, their total and the win rate) in two views: the modal viewer
// CUserFightData and the smaller tip CUserFightDataTip of the chat room's member
// rows. A view shows only records of the player whose name it was opened with.
#pragma once

#include <array>
#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "net/NetMessages.h"

// The parts both views share and the showing of a record.
class CFightRecordView {
 public:
  enum Row { kAttack, kDefence, kWins, kNotWon, kTotal, kRate, kRows };
  static constexpr COLORREF kTextColour = 0xFFF5CE;

  const std::string& NameText() const { return m_strName; }
  std::string LevelText() const { return m_Level.GetText(); }
  std::string ScoreText() const { return m_Score.GetText(); }
  const std::string& HpText() const { return m_HpLabel.GetText(); }
  std::string RowText(int row) const { return m_aRows[row].GetText(); }
  int BarWidth() const { return m_nBarWidth; }

 protected:
  void CreateBox(C_DXTextEditer& box, int width, int x, int y, C_BaseWnd* notify);
  void CreateParts(C_BaseWnd* owner, const std::string& name, BYTE attribute, int faceX, int faceY, int nameX,
                   int nameY, int levelY, int nameWidth, int scoreX, int scoreY, int scoreWidth, const char* bar,
                   int barX, int barY, int labelX, int labelWidth, int labelHeight, const int rowY[3], int leftX,
                   int rightX, int rowWidth);
  void LoadFace(BYTE attribute);
  // barFull: the bar's width at full hit points.
  void ShowRecord(const ROOM_PROFILE& record, int barFull);
  void AddParts(C_DXDialog& dlg);

  C_DXBitmap m_Face;
  C_DXTextEditer m_Name, m_Level, m_Score;
  C_DXBitmap m_Bar;
  C_DXStaticText m_HpLabel;
  std::array<C_DXTextEditer, kRows> m_aRows;
  std::string m_strName;
  int m_nBarWidth = 0;
};

class CUserFightData : public C_DXDialog, public CFightRecordView {
 public:
  enum : int { IDC_RETURN = 2501 };
  static constexpr int kBarWidth = 82;
  ~CUserFightData() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(C_BaseWnd* parent, const std::string& name, BYTE attribute, int x, int y);
  void SetRecord(const ROOM_PROFILE& record) { ShowRecord(record, kBarWidth); }

 private:
  C_DXTGA m_Back;
  C_DXButton m_btnReturn;
};

class CUserFightDataTip : public C_DXDialog, public CFightRecordView {
 public:
  static constexpr int kBarWidth = 170;
  ~CUserFightDataTip() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(C_BaseWnd* parent, const std::string& name, BYTE attribute, int x, int y);
  void SetRecord(const ROOM_PROFILE& record) { ShowRecord(record, kBarWidth); }

 private:
  C_DXBitmap m_Frame;
};
