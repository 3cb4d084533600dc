// C_AliveFlag: lets a widget find out, after it has called out (a notification, a
// callback), whether the window it called deleted the widget meanwhile. The
// widget keeps one as a member and takes a watch before calling out:
//   auto alive = m_Alive.Watch();
//   SendNotify(&msg, &w, &l);
//   if (alive.expired()) return;  // the receiver deleted us: touch nothing
#pragma once

#include <memory>

class C_AliveFlag {
 public:
  C_AliveFlag() : m_pToken(std::make_shared<char>(0)) {}
  C_AliveFlag(const C_AliveFlag&) = delete;
  C_AliveFlag& operator=(const C_AliveFlag&) = delete;

  std::weak_ptr<char> Watch() const { return m_pToken; }

 private:
  std::shared_ptr<char> m_pToken;
};
