// CIME: the state of the input method for the game's own text entry: whether an
// input method is active and its name, whether a composition is in progress, the
// composition, reading and result strings, the cursor inside the composition, the
// shape and symbol modes and the shown page of candidates. The keyboard dispatch
// of the window tree reads its composing flag and sends no keys meanwhile.
// One instance, made on first use.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Imm.h"
#include "platform/WinTypes.h"

namespace wqbase_pattern {

// A class with one instance, made by the first Instance call and deleted at exit.
template <class T>
class SimpleSingleton {
 public:
  static T* Instance();

 protected:
  SimpleSingleton() = default;
  virtual ~SimpleSingleton() = default;
};

}  // namespace wqbase_pattern

class CIME : public wqbase_pattern::SimpleSingleton<CIME> {
 public:
  CIME();
  virtual BOOL OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  ~CIME() override;

  // The owner's notifications.
  enum CallbackKind { CB_LANGUAGE, CB_COMPOSITION, CB_READING, CB_CANDIDATES, CB_CURSOR, CB_COUNT };
  void SetCallback(CallbackKind kind, std::function<void()> fn) { m_aCallbacks[kind] = std::move(fn); }

  void ToggleShape(HWND hwnd);
  void ToggleSymbol(HWND hwnd);
  int CloseIME();
  std::string GetCandidatesText() const;

  const std::string& GetIMEName() const { return m_strIMEName; }
  const std::string& GetComposition() const { return m_strComposition; }
  const std::string& GetReading() const { return m_strReading; }
  const std::string& GetResult() const { return m_strResult; }
  int GetCursor() const { return m_nCursor; }
  BYTE IsFullShape() const { return m_bFullShape; }
  BYTE IsSymbol() const { return m_bSymbol; }
  BYTE IsIMEActive() const { return m_bIMEActive; }
  BYTE IsComposing() const { return m_bComposing; }
  const std::vector<std::string>& GetCandidates() const { return m_aCandidates; }
  void SetPassive(int passive) { m_nPassive = passive; }

  std::string m_strIMEName;
  std::string m_strComposition;
  std::string m_strReading;
  std::string m_strResult;
  int m_nCursor = 0;
  BYTE m_bFullShape = 0;
  BYTE m_bSymbol = 0;
  BYTE m_bIMEActive = 0;
  BYTE m_bComposing = 0;
  std::unique_ptr<BYTE[]> m_pCandidateMem;  // the last candidate list read
  std::vector<std::string> m_aCandidates;
  int m_nPassive = 0;

 private:
  void OnInputLangChange(HWND hwnd);
  BOOL OnKeyDown(HWND hwnd, WPARAM key);
  BOOL OnComposition(HWND hwnd, WPARAM wParam, LPARAM flags);
  BOOL OnNotify(HWND hwnd, WPARAM command, LPARAM lParam);
  void ReadConversionStatus(HIMC context);
  void ReadCandidates(HIMC context);
  void Call(CallbackKind kind);

  std::function<void()> m_aCallbacks[CB_COUNT];
};

// The single instance, owned: deleted at program exit.
extern CIME* g_cime;
