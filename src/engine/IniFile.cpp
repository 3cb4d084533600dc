/*
 * Looks up values in configuration text, builds paths under the program's folder and splits
 * comma-separated lines. The INI reader keeps the whole text and works with offsets into it: a
 * section is found first, then the key's value, which is then parsed or copied. A failed step
 * yields npos, which the next step passes on until the public call answers -1. The path helpers
 * share one result buffer, so a result has to be used or copied before the next call. The line
 * splitter stands apart from both and keeps its fields until the next line is set.
 */
#include "engine/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/Decimal.h"
#include "platform/Files.h"

namespace {

constexpr std::size_t npos = std::string::npos;

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// ---------------------------------------------------------------------------
// CIniFile

CIniFile::~CIniFile() = default;

bool CIniFile::Load(const char* path) {
  m_strText.clear();
  m_bLoaded = false;
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    error.ReportError();
    return false;
  }
  // Gathered in a local, so a read that fails halfway leaves the object empty instead of holding
  // part of a file.
  std::string text;
  try {
    char chunk[4096];
    for (UINT n; (n = file.Read(chunk, sizeof(chunk))) > 0;) text.append(chunk, n);
    file.Close();
  } catch (const CFileException& e) {
    e.ReportError();
    return false;
  }
  // The text is searched as one C string: it ends at its first NUL.
  text.resize(std::strlen(text.c_str()));
  if (text.size() >= static_cast<std::size_t>(INT_MAX)) text.resize(INT_MAX - 1);  // positions are ints
  m_strText = std::move(text);
  m_bLoaded = true;
  return true;
}

std::size_t CIniFile::FindSection(const char* section) const {
  if (!m_bLoaded || !section) return npos;
  // The offset is that of the section text itself, not of the line after it.
  return m_strText.find(section);
}

std::size_t CIniFile::FindValue(std::size_t from, const char* key) const {
  if (from == npos || !key) return npos;
  const std::size_t at = m_strText.find(key, from);
  if (at == npos) return npos;
  // In a text of [A], CR, LF and "speed = 12", the key is found at 5, the search for the equals
  // sign starts at 10 and finds it at 11, and skipping the blank gives 13 as the value's start.
  std::size_t value = m_strText.find('=', at + std::strlen(key));
  if (value == npos) return npos;
  ++value;
  while (value < m_strText.size() && IsSpaceOrTab(m_strText[value])) ++value;
  // This may equal the text's size when nothing follows the equals sign. Both readers accept that:
  // CopyValue then copies nothing.
  return value;
}

int CIniFile::CopyValue(std::size_t start, char* buffer, int len, std::size_t& end) const {
  end = start;
  while (end < m_strText.size() && !IsLineEnd(m_strText[end])) ++end;
  // A negative len counts as 0, which still writes the terminator. Only the copy is cut to len;
  // end stays at the line's end, so a repeated search does not resume inside a long value.
  const std::size_t n = std::min(end - start, static_cast<std::size_t>(std::max(len, 0)));
  std::memcpy(buffer, m_strText.data() + start, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int CIniFile::ParseInt(std::size_t start, std::size_t& end) const {
  const plat::Decimal number = plat::ReadDecimal(std::string_view(m_strText).substr(start), INT_MIN, INT_MAX);
  end = start + number.end;
  // Past the line, the conversion may have skipped line ends: go on after the number.
  std::size_t lineEnd = start;
  while (lineEnd < m_strText.size() && !IsLineEnd(m_strText[lineEnd])) ++lineEnd;
  // Going on from the line's end also keeps the key's name, should it appear in text behind the
  // number, from being taken for the next entry.
  end = std::max(end, lineEnd);
  // A number that does not fit reads as missing, so the caller keeps its default.
  return number.inRange ? static_cast<int>(number.value) : -1;
}

// Gives back from rather than the place of the next key, since FindValue searches again from
// there. If a line with the key comes before the next bracket, from is returned; if "[B]" comes
// first, the answer is 0. The value always lies behind an equals sign, so from is never 0 itself
// and 0 can serve as the stop mark.
int CIniFile::NextPosition(std::size_t from, const char* key) const {
  const std::size_t next = m_strText.find(key, from);
  if (next == npos) return 0;
  const std::size_t bracket = m_strText.find('[', from);
  if (bracket != npos && bracket < next) return 0;
  return static_cast<int>(from);
}

int CIniFile::GetInt(const char* section, const char* key) {
  const std::size_t value = FindValue(FindSection(section), key);
  // A stored -1 looks the same to the caller as a missing value.
  if (value == npos) return -1;
  std::size_t end = 0;
  return ParseInt(value, end);
}

int CIniFile::GetString(const char* section, const char* key, char* buffer, int len) {
  const std::size_t value = FindValue(FindSection(section), key);
  if (value == npos || !buffer) return -1;
  std::size_t end = 0;
  return CopyValue(value, buffer, len, end);
}

int CIniFile::GetNextInt(int& position, const char* section, const char* key) {
  std::size_t start = npos;
  // The section counts only on the first call; later calls resume at the position and ignore it. A
  // position outside the text leaves start at npos and ends the iteration as not found.
  if (position == 0) start = FindSection(section);
  else if (m_bLoaded && position > 0 && static_cast<std::size_t>(position) <= m_strText.size()) start = position;
  const std::size_t value = FindValue(start, key);
  if (value == npos) {
    position = 0;  // a caller looping while the position is not 0 stops here
    return -1;
  }
  std::size_t end = 0;
  const int result = ParseInt(value, end);
  // A result of -1 with a position other than 0 means that this entry read as -1 or did not fit,
  // while more entries follow. The position, not the value, tells when to stop.
  position = NextPosition(end, key);
  return result;
}

int CIniFile::GetNextString(int& position, const char* section, const char* key, char* buffer, int len) {
  std::size_t start = npos;
  if (position == 0) start = FindSection(section);
  else if (m_bLoaded && position > 0 && static_cast<std::size_t>(position) <= m_strText.size()) start = position;
  const std::size_t value = FindValue(start, key);
  // A null buffer also resets the position, so a loop waiting for 0 still ends.
  if (value == npos || !buffer) {
    position = 0;
    return -1;
  }
  std::size_t end = 0;
  const int result = CopyValue(value, buffer, len, end);
  position = NextPosition(end, key);
  return result;
}

int CIniFile::GetNextSection(int& position, char* buffer, int len) {
  std::size_t bracket = npos;
  if (m_bLoaded && buffer && position >= 0 && static_cast<std::size_t>(position) <= m_strText.size()) {
    // Any opening bracket counts as the start of a section, wherever it stands in a line.
    bracket = m_strText.find('[', static_cast<std::size_t>(position));
  }
  if (bracket == npos) {
    position = 0;
    return -1;
  }
  std::size_t name = bracket + 1;
  while (name < m_strText.size() && IsSpaceOrTab(m_strText[name])) ++name;
  std::size_t n = 0;
  const std::size_t limit = static_cast<std::size_t>(std::max(len, 0));
  while (n < limit && name + n < m_strText.size()) {
    const char c = m_strText[name + n];
    // The name ends at a blank as well as at the closing bracket: "[ Main ]" gives "Main" and 4.
    if (IsLineEnd(c) || IsSpaceOrTab(c) || c == ']') break;
    buffer[n++] = c;
  }
  buffer[n] = '\0';
  // The position lies behind the bracket just used, so the next call cannot find it again. For
  // "[A]", LF, "[B]" the first call leaves 1, and the second finds the bracket at 4 and leaves 0.
  position = m_strText.find('[', name) != npos ? static_cast<int>(name) : 0;
  return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// Paths

char g_szExeDir[MAX_PATH];
int g_nExeDirLen;
char g_szPathBuffer[MAX_PATH];

namespace {

// Joins two texts with one backslash (none when the second begins with one), cut
// to fit the buffer.
void JoinPath(char (&out)[MAX_PATH], const char* head, const char* tail) {
  // The output is always terminated, even when cut. It must not overlap head or tail, which is why
  // callers build those parts in local arrays. An empty tail leaves a backslash at the end.
  std::snprintf(out, sizeof(out), tail[0] == '\\' ? "%s%s" : "%s\\%s", head, tail);
}

const char* ExeDir() {
  if (g_nExeDirLen == 0) GetModulePath();  // an unset folder would make paths absolute
  return g_szExeDir;
}

}  // namespace

void GetModulePath() {
  const std::string dir = plat::ProgramDir();
  const std::size_t n = std::min(dir.size(), sizeof(g_szExeDir) - 1);
  std::memcpy(g_szExeDir, dir.data(), n);
  g_szExeDir[n] = '\0';
  // The length doubles as the mark that the folder is known: while it is 0, ExeDir asks again.
  g_nExeDirLen = static_cast<int>(n);
}

char* MakePath(const char* format, ...) {
  char text[MAX_PATH];
  va_list args;
  va_start(args, format);
  // Formatting into a local first lets an argument be the result of an earlier path call, which
  // lives in the shared buffer.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  JoinPath(g_szPathBuffer, ExeDir(), text);
  return g_szPathBuffer;
}

char* MakePathInDir(const char* folder, const char* format, ...) {
  char text[MAX_PATH];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  char dir[MAX_PATH];
  JoinPath(dir, ExeDir(), folder ? folder : "");
  const std::size_t n = std::strlen(dir);
  // An empty folder, or one given with a backslash at its end, leaves one here. It is removed so
  // that the last join puts in exactly one.
  if (n > 0 && dir[n - 1] == '\\') dir[n - 1] = '\0';
  JoinPath(g_szPathBuffer, dir, text);
  return g_szPathBuffer;
}

char* GetRelativePath(const char* fullPath) {
  const char* rest = fullPath ? fullPath : "";
  const std::size_t n = static_cast<std::size_t>(g_nExeDirLen);
  // Requiring a separator behind the folder keeps a sibling such as "Game2" from matching "Game".
  // The comparison is case-sensitive, and until the folder has been looked up the path comes back
  // whole.
  if (n > 0 && std::strncmp(rest, g_szExeDir, n) == 0 && (rest[n] == '\\' || rest[n] == '/')) rest += n + 1;
  // The path may be the buffer itself (the result of MakePath).
  const std::size_t length = std::min(std::strlen(rest), sizeof(g_szPathBuffer) - 1);
  std::memmove(g_szPathBuffer, rest, length);
  g_szPathBuffer[length] = '\0';
  return g_szPathBuffer;
}

// ---------------------------------------------------------------------------
// Csv

std::size_t Csv::SplitQuoted(std::size_t p, std::string& field) const {
  // Starts behind the opening quote. Without a closing quote the field runs to the end of the
  // line, separators included.
  std::size_t i = p + 1;
  while (i < m_strLine.size()) {
    if (m_strLine[i] != '"') {
      field += m_strLine[i++];
    } else if (i + 1 < m_strLine.size() && m_strLine[i + 1] == '"') {
      field += '"';
      i += 2;
    } else {
      ++i;  // the closing quote
      break;
    }
  }
  const std::size_t sep = m_strLine.find_first_of(m_strSep, i);
  // Text between the closing quote and the next separator still belongs to the field: "a,b"
  // followed by x gives a,bx.
  field.append(m_strLine, std::min(i, m_strLine.size()), sep == npos ? npos : sep - i);
  return sep;
}

std::size_t Csv::SplitPlain(std::size_t p, std::string& field) const {
  const std::size_t sep = m_strLine.find_first_of(m_strSep, p);
  // p may equal the line's length, after a separator at the end; the field is then empty.
  field.assign(m_strLine, p, sep == npos ? npos : sep - p);
  return sep;
}

int Csv::SetLine(const std::string& line) {
  m_strLine = line;
  m_nField = 0;
  // An empty line has no fields, whereas a line of a single comma has two empty ones.
  if (m_strLine.empty()) return 0;
  std::size_t p = 0;
  for (;;) {
    std::string field;
    const bool quoted = p < m_strLine.size() && m_strLine[p] == '"';
    const std::size_t sep = quoted ? SplitQuoted(p, field) : SplitPlain(p, field);
    // Slots from earlier lines are overwritten and the vector never shrinks, so m_nField, not the
    // vector's size, tells how many fields are current.
    if (static_cast<std::size_t>(m_nField) < m_aField.size()) m_aField[m_nField] = std::move(field);
    else m_aField.push_back(std::move(field));
    ++m_nField;
    if (sep == npos) break;
    // For "a,b," the last round starts at 4, the line's length, and adds a third, empty field.
    p = sep + 1;
  }
  return m_nField;
}

std::string Csv::GetField(int n) const {
  // Tested against the current count, because slots beyond it may still hold fields of a longer
  // earlier line.
  if (n < 0 || n >= m_nField) return {};
  return m_aField[static_cast<std::size_t>(n)];
}
