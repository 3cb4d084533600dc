// The game's own message boxes, drawn in its style over the screen stack and run
// modally: ShowMessage and ShowMessageAt (the message of the whole game: a text,
// no button or OK and Cancel), CZR5MessageBox (a board fight's result with its
// six value lines and a sound), CMessageDialog (a tool or card the player gets,
// with its picture, optionally closing itself after three seconds) and CShitBox
// (a box that closes itself after two seconds).
#pragma once

#include <string>
#include <vector>

#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "ui/DXMessageBox.h"

// A modal box centred on the top screen (on the screen when that has no size):
// type 0 has no button and closes on any click or key with 6; type 4 answers 6 for
// OK and 7 for Cancel, a right click or Escape. A box whose picture does not load
// is not run: 7 for type 4, else 6.
int ShowMessage(const std::string& text, int type);
// The same box with its top-left corner at (x, y) (a negative coordinate counts
// as 0); a box that would not fit there is centred.
int ShowMessageAt(const std::string& text, int x, int y, int type);

// While set, a box without buttons (type 0) is first offered to the sink: when it
// takes the text, no box runs and the answer is 6 (the sink shows it later). The
// community's pump collects the notices that its network handlers raise this way.
struct NoticeSink {
  bool (*take)(void* context, const std::string& text) = nullptr;
  void* context = nullptr;
};
// Returns the sink set before, for the caller to put back.
NoticeSink SetNoticeSink(NoticeSink sink);

// The boxes asked for, in order (the latest 256): their texts, places (-1: centred)
// and types (0 counted as 7). Without a main window that runs frames (the stack has
// no idle procedure) a box cannot run: it is answered with the answer set here (6).
struct ShownMessage {
  std::string text;
  int x = -1, y = -1;
  int style = 0;
};
std::vector<ShownMessage>& ShownMessages();
void SetMessageAnswer(int answer);

// The result of a board fight: the box's text is not shown (the value lines are).
class CZR5MessageBox : public CDXMessageBox {
 public:
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnActivate() override;  // plays the sound once
  BOOL MoveBox(int x, int y) override;
  void SetText(const std::string&) override {}
  // Loads "Sound\Fight\ka01.wav" at the current sound volume, then makes the box.
  virtual BOOL CreateWithSound(const std::string& text, int type);
  // The six value lines from the texts 36 to 46; nothing without the box picture.
  void SetValues(int a, int b, int c, int d, int e, int f, int g);

  C_DXStaticText& GetValueText(int i) { return m_aValue[i]; }

 private:
  void PlaceValues();
  C_DXStaticText m_aValue[6];
  C_DXSoundBuffer m_Sound;
};

// The box that shows a tool or a card the player receives.
class CMessageDialog : public CDXMessageBox {
 public:
  ~CMessageDialog() override;
  // The message text goes with the box.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  BOOL MoveBox(int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnTimer(UINT* pTimerID) override;
  // Builds the picture and the text and runs the box: 0 when it closed itself, 6 on
  // a click or key. A box that was not made (its picture is missing), or that no
  // main window's frames could run, is not run: 6.
  virtual int ShowToolEffect(int index, int level, int isTool);
  // Makes the box (type 7) and the message text; the flag is not used.
  virtual BOOL CreateText(const std::string& text, int flag);
  // A left press ends the box with 0.
  virtual void Dismiss(UINT* pFlags, POINT* pPoint);

  void SetAutoClose(int on) { m_bAutoClose = on; }
  C_DXStaticText& GetMessage() { return m_Message; }
  C_DXBitmap* GetToolPicture() const { return m_pTool; }
  CCardBitmap* GetCardPicture() const { return m_pCard; }

  BYTE m_bGain = 1;  // 0: the loss form of the text

 private:
  void BuildTool(int index);
  void BuildCard(int index, int level);

  C_DXBitmap* m_pTool = nullptr;
  C_DXStaticText m_Message;
  CCardBitmap* m_pCard = nullptr;
  int m_bAutoClose = 0;
  C_DXTimer m_Timer;
  CCardCalcData m_Card;  // the card the card picture shows
};

// The tool and card boxes asked for, in order (the latest 256).
struct ShownToolEffect {
  int index, level, isTool, gain;
  bool operator==(const ShownToolEffect&) const = default;
};
std::vector<ShownToolEffect>& ShownToolEffects();

// A box that ends itself with 0 after two seconds and ignores left clicks.
class CShitBox : public CDXMessageBox {
 public:
  void Update(int* pElapsedMs) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  int m_nElapsed = 0;
};
