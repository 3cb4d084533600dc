/*
 * Joins outside file names to a fixed folder in steps: MakeDataPath builds on MakeDataName, which
 * first asks IsSafeDataName. A refusal travels up as an empty string, so callers test for that.
 */
#include "engine/DataPath.h"

#include "engine/IniFile.h"
#include "engine/RunLog.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasParentPart(const std::string& name) {
  std::size_t start = 0;
  // Runs one step past the end so the last part is compared too: in "a\.." the match comes at i =
  // 4. Whole parts are compared, so "a..b" passes.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsSeparator(name[i])) continue;
    if (name.compare(start, i - start, "..") == 0) return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

bool IsSafeDataName(const std::string& name) {
  if (name.empty() || IsSeparator(name[0])) return false;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
  return !HasParentPart(name);
}

std::string MakeDataName(const std::string& folder, const std::string& name) {
  if (!IsSafeDataName(name)) {
    WriteRunLogLine("Refused the file name " + name + " under " + folder);
    return {};
  }
  std::size_t begin = 0, end = folder.size();
  while (begin < end && folder[begin] == '\\') ++begin;
  while (end > begin && folder[end - 1] == '\\') --end;
  if (end == begin) return name;
  return folder.substr(begin, end - begin) + "\\" + name;
}

std::string MakeDataPath(const std::string& folder, const std::string& name) {
  std::string relative = MakeDataName(folder, name);
  if (relative.empty()) return {};
  // A zero length means the program folder has not been looked up yet.
  if (g_nExeDirLen == 0) GetModulePath();
  return std::string(g_szExeDir) + "\\" + relative;
}
