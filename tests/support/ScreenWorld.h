// The world of the shell's screen tests: the widget world (headless display,
// virtual clock, injected mouse and keyboard, a game folder as the current folder)
// with the pictures and texts of the title, the system, save and load dialogs and
// the message box; save slots written as the game writes them; and a
// script that sees the top screen before every frame, modal runs included.
#pragma once

#include <functional>
#include <string>

#include "support/WidgetWorld.h"
#include "services/GameMessageBox.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/SaveHeader.h"
#include "fixtures/TitleWorld.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "support/ResourceTexts.h"
#include "ui/DXMessageBox.h"

namespace screentest {

template <class T>
T* As(C_BaseWnd* w) {
  return dynamic_cast<T*>(w);
}

// One step of a scripted run, given to the screen on top.
struct Action {
  enum Kind { CLICK, DOUBLE, RIGHT, KEY, WAIT } kind;
  POINT at{};
  int key = 0;
};
inline Action ClickAt(POINT p) { return {Action::CLICK, p}; }
inline Action DoubleAt(POINT p) { return {Action::DOUBLE, p}; }
inline Action RightClick() { return {Action::RIGHT, POINT{400, 300}}; }
inline Action KeyPress(int key) { return {Action::KEY, {}, key}; }
// Nothing for 12 frames (so that two clicks are not taken for a double click).
inline Action Wait() { return {Action::WAIT}; }

class ScreenWorld : public widgettest::WidgetWorld {
 protected:
  ScreenWorld() : ScreenWorld(true) {}
  // A world of other screens may leave the title's pictures out (the message box's
  // come with them: such a world writes its own).
  explicit ScreenWorld(bool titlePictures) {
    if (titlePictures) fixtures::WriteTitlePictures(folder.Path().string());
    std::vector<std::pair<UINT, std::string>> texts;
    for (const auto& [id, text] : fixtures::TitleTexts()) texts.push_back({id, text});
    support::SetResStrings(texts);
    ShownMessages().clear();
    SetMessageAnswer(6);
    driver.SetBeforeFrame([this](int) { Step(); });
  }
  ~ScreenWorld() override {
    driver.SetBeforeFrame(nullptr);
    support::ClearResStrings();
    ShownMessages().clear();
  }

  // A save slot with the given header, as the game writes it, and the record of the
  // player as he stands (the lists read a slot whole).
  void WriteSlot(int slot, const std::string& name, const std::string& title, const std::string& pass, int turns,
                 int hour, int minute, int passType = 0) {
    CSaveHeader h;
    h.m_nVersion = 1;
    h.m_nPassType = passType;
    h.m_strName = name;
    h.m_strTitle = title;
    h.m_strPassName = pass;
    h.m_nWeek = turns;
    h.m_nYear = 2004;
    h.m_nMonth = 2;
    h.m_nDay = 3;
    h.m_nHour = hour;
    h.m_nMinute = minute;
    CMemFile mem;
    {
      CArchive ar(&mem, CArchive::store, 4096);
      h.Serialize(ar);
      g_MainNpc.SerializeData(ar);
      ar << 0 << std::string();  // no spirits on the board, no pass to enter
      ar.Close();
    }
    plat::CreateFolder("save");
    plat::WriteFileAtomic(CGameDoc::GetSlotPath(slot), mem.Bytes());
  }

  // Before every frame: how many frames the top screen has been on top, then the
  // test's script.
  void Step() {
    C_BaseWnd* top = g_DialogList.GetTop();
    m_nTopAge = top == m_pLastTop ? m_nTopAge + 1 : 0;
    m_pLastTop = top;
    if (m_Script) m_Script(top, m_nTopAge);
  }

  // Script steps that take `age` frames of a top screen: at age 1 the mouse goes
  // there, at 3 the button goes down, at 5 it comes up (each read by the poll
  // after one frame and dispatched in the next).
  void ClickStep(int age, int x, int y, int button = 0) {
    if (age == 1) devices.Move(x, y);
    if (age == 3) devices.Press(button);
    if (age == 5) devices.Release(button);
  }
  void KeyStep(int age, int key) {
    if (age == 1) devices.PressKey(key);
    if (age == 3) devices.ReleaseKey(key);
  }
  // Answers a game or confirmation box on top: OK (6) with its OK button, else
  // with the right button (Cancel).
  void AnswerBox(C_BaseWnd* top, int age, int answer) {
    auto* box = As<CDXMessageBox>(top);
    if (box == nullptr) return;
    if (answer == CDXMessageBox::ID_OK && box->GetBoxType() == CDXMessageBox::TYPE_OKCANCEL) {
      const C_BaseWnd* ok = box->GetAddedControl(0);
      ClickStep(age, ok->GetX() + ok->m_nWidth / 2, ok->GetY() + 5);
    } else {
      ClickStep(age, 5, 5, answer == CDXMessageBox::ID_OK ? 0 : 1);
    }
  }

  // Runs a dialog modally: each action in turn, 12 frames of whatever screen is on
  // top each (a dialog the actions open gets the next ones); the message boxes
  // that come up answered from `answers` in order (then OK). 30 frames after the
  // last action, a dialog still on top ends with -7 (nothing ended it).
  // `afterAction` (when given) is called with the number of actions done as each
  // one's frames are over.
  int RunModal(C_DXDialog& dlg, std::vector<Action> actions, std::vector<int> answers = {},
               std::function<void(std::size_t done)> afterAction = nullptr) {
    std::size_t next = 0, answer = 0;
    int phase = 0, idle = 0, boxFrames = 0;
    m_Script = [&](C_BaseWnd* top, int) {
      // Boxes in cycles of 8 frames: one box may follow another at once (even at
      // the same address), so the box's own age cannot tell.
      if (As<CDXMessageBox>(top)) {
        const int boxPhase = boxFrames++ % 8;
        AnswerBox(top, boxPhase, answer < answers.size() ? answers[answer] : 6);
        if (boxPhase == 5) ++answer;
        return;
      }
      boxFrames = 0;
      if (next < actions.size()) {
        Do(actions[next], phase);
        if (++phase == 12) {
          phase = 0;
          ++next;
          if (afterAction) afterAction(next);
        }
      } else if (++idle > 30) {
        if (auto* d = As<C_DXDialog>(top)) d->EndDialog(-7);
        idle = 0;
      }
    };
    const int code = dlg.DoModal();
    m_Script = nullptr;
    return code;
  }
  void Do(const Action& a, int age) {
    switch (a.kind) {
      case Action::CLICK:
        ClickStep(age, a.at.x, a.at.y);
        break;
      case Action::RIGHT:
        ClickStep(age, a.at.x, a.at.y, 1);
        break;
      case Action::DOUBLE:
        ClickStep(age, a.at.x, a.at.y);
        if (age == 7) devices.Press();
        if (age == 9) devices.Release();
        break;
      case Action::KEY:
        KeyStep(age, a.key);
        break;
      case Action::WAIT:
        break;
    }
  }
  static std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const ShownMessage& m : ShownMessages()) texts.push_back(m.text);
    return texts;
  }

  std::function<void(C_BaseWnd* top, int age)> m_Script;
  C_BaseWnd* m_pLastTop = nullptr;
  int m_nTopAge = 0;
};

}  // namespace screentest
