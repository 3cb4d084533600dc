/*
 * Stores texts by id in one table, behind one mutex that loading, setting and clearing all hold.
 */
#include "app/LanguageText.h"

#include <map>
#include <mutex>

namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

// A function-local static, built on first use, so calls made during start-up find it ready.
std::map<UINT, std::string>& Table() {
  static std::map<UINT, std::string> table;
  return table;
}

}  // namespace

std::string LoadResString(UINT id) {
  std::lock_guard<std::mutex> hold(TableLock());
  auto it = Table().find(id);
  return it == Table().end() ? std::string() : it->second;
}

void SetResString(UINT id, const std::string& text) {
  std::lock_guard<std::mutex> hold(TableLock());
  Table()[id] = text;
}

void ClearResStrings() {
  std::lock_guard<std::mutex> hold(TableLock());
  Table().clear();
}
