// CEndGame: the result screen of a timed game. The game's EndGame makes it on its
// stack over the hidden game: Create(0, game, 0, 0), SetResult, AddChange per
// reward, the end sound, DoModal. It dims the play field, shows a result animation,
// then one row per change (a picture and the amount), and on the next advance at
// least 2000 ms after the rows appeared applies every change to the player at once
// (Finish), shows the game again and ends. A click, a key press or Enter advances.
//
// CMoneyGameEnd (coin game) and CFishGameEnd (sea game) show their own pictures
// and play no attribute animations.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "ui/UIDialog.h"

class CChange_Paramater;

class CEndGame : public CDXDialog {
 public:
  // Result kinds.
  enum : int { RESULT_GAMEOVER = 1, RESULT_GAMEOVER2 = 2, RESULT_WON = 3, RESULT_LOST = 4 };
  // Change types: the player's parameter codes 0 to 9, and two shown only as
  // animations.
  enum : int { CHANGE_BADGES = 9, CHANGE_FAVOUR = 10, CHANGE_HITPOINTS = 11 };
  static constexpr int kStepWaitMs = 2000;

  CEndGame();
  ~CEndGame() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  // The first step, then the modal run; always 0.
  int DoModal() override;

  // Applies the changes and ends the screen, once the rows have stood 2000 ms.
  virtual void Finish(int code);
  // Advances one step: result animation, change rows, finish.
  virtual void NextStep();

  void SetResult(int kind) { m_nResult = kind; }
  // Records a change (a negative amount as 0) and queues its attribute animation.
  void AddChange(int type, int amount);

  int GetStep() const { return m_nStep; }
  int GetStepTimer() const { return m_nStepTimer; }
  C_DXFlic* GetResultAnimation() const { return m_pResultAni.get(); }
  const std::list<std::unique_ptr<C_BaseWnd>>& GetRows() const { return m_lstRows; }
  const std::vector<CChange_Paramater*>& GetChanges() const { return m_apChanges; }
  C_PlayPropertyAnimation& GetPropertyAnimation() { return m_PropertyAni; }

 protected:
  // Step 0 of a subclass: the result animation from a file, played once and
  // centred, then raised by `raise` pixels.
  void ShowResultAnimation(const std::string& file, int raise);
  // One row of step 1: its picture window, then the amount's number picture at (x, y).
  void AddRow(std::unique_ptr<C_BaseWnd> picture, int amount, const std::string& strip, int numberX, int y);
  // Step 1 of the screens with row pictures: from the folder, the attribute row
  // picture for types 0 to 4 and "hui zhang.bmp" for badges, the amounts from the
  // strip ("shu zi.bmp" of the folder when none is named).
  void ShowPictureRows(const std::string& folder, const char* attributeRow = "jin qian.bmp",
                       const std::string& strip = std::string());

  int m_nStep = 0;
  int m_nResult = 0;
  std::vector<CChange_Paramater*> m_apChanges;  // owned
  std::list<std::unique_ptr<C_BaseWnd>> m_lstRows;
  std::unique_ptr<C_DXFlic> m_pResultAni;
  C_DXBitmap m_bmpShade;
  C_PlayPropertyAnimation m_PropertyAni;
  int m_nStepTimer = kStepWaitMs;
  // Set once the changes are applied: nothing after that applies them again.
  bool m_bFinished = false;
};

// The coin game's end screen: its pictures from "Data\event\SGame\g1".
class CMoneyGameEnd : public CEndGame {
 public:
  void NextStep() override;
};

// The sea game's end screen: its pictures from "Data\event\SGame\g2".
class CFishGameEnd : public CEndGame {
 public:
  void NextStep() override;
};
