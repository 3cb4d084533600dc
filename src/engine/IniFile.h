// The game's reader of its small configuration and list files, the helpers that
// make every path relative to the program's folder, and a comma-separated line
// splitter.
#pragma once

#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/WinTypes.h"

// A whole-file INI reader. Sections and keys are found by plain, case-sensitive
// substring search: the section text as given (brackets included), then the first
// occurrence of the key after it (which may be part of a longer key, or lie in a
// later section), then the "=" after that. Look-ups answer -1 when any of the
// three is missing, and while no file is loaded.
class CIniFile : public CObject {
 public:
  CIniFile() = default;
  ~CIniFile() override;

  // Replaces the text by the whole file (relative to the current folder). A file
  // that cannot be opened or read shows the class library's file-error report and
  // leaves the object without text.
  bool Load(const char* path);

  // The value as an integer (blanks skipped, then a decimal conversion), or -1,
  // also for a number that does not fit an int.
  int GetInt(const char* section, const char* key);
  // Copies at most len characters of the value, up to a CR, LF or the end of the
  // text, and terminates it (the buffer holds len + 1 bytes); the number copied,
  // or -1 with the buffer untouched.
  int GetString(const char* section, const char* key, char* buffer, int len);

  // The values of a key that repeats within one section. Start with position 0;
  // after a call the position is 0 when the value returned was the section's last
  // (or when nothing was found), else where the next call goes on.
  int GetNextInt(int& position, const char* section, const char* key);
  int GetNextString(int& position, const char* section, const char* key, char* buffer, int len);

  // The next section name from the position (0: the start), terminated; its length,
  // or -1 when no section follows. The position is 0 after the last section.
  int GetNextSection(int& position, char* buffer, int len);

 private:
  // Where the value of the key starts, or npos; the search starts at from.
  std::size_t FindValue(std::size_t from, const char* key) const;
  std::size_t FindSection(const char* section) const;
  // Copies the value at start as GetString does; end receives the end of the line.
  int CopyValue(std::size_t start, char* buffer, int len, std::size_t& end) const;
  int ParseInt(std::size_t start, std::size_t& end) const;
  // 0 when key does not occur again after from before the next "[", else from.
  int NextPosition(std::size_t from, const char* key) const;

  std::string m_strText;  // the file's text up to its first NUL
  bool m_bLoaded = false;
};

// The program's folder without a trailing separator, its length, and the shared
// result buffer of the path helpers (the next call overwrites it).
extern char g_szExeDir[MAX_PATH];
extern int g_nExeDirLen;
extern char g_szPathBuffer[MAX_PATH];

// Fills g_szExeDir and g_nExeDirLen with the program's folder; start-up calls it once.
void GetModulePath();

// The program folder, a backslash (none when the formatted text begins with one)
// and the formatted text. Results are cut to fit the 260-byte buffer.
char* MakePath(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The program folder, the folder and the formatted text joined by single backslashes.
char* MakePathInDir(const char* folder, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The part of a full path after the program folder and its separator; a path that
// does not begin with the program folder is returned whole.
char* GetRelativePath(const char* fullPath);

// Splits a comma-separated line into fields. A field in double quotes may hold
// separators, and a doubled double quote inside it stands for one.
class Csv {
 public:
  Csv() = default;
  virtual ~Csv() = default;
  int SetLine(const std::string& line);  // the number of fields
  std::string GetField(int n) const;     // empty when n is out of range
  int GetFieldCount() const { return m_nField; }

 private:
  std::size_t SplitQuoted(std::size_t p, std::string& field) const;
  std::size_t SplitPlain(std::size_t p, std::string& field) const;

  std::string m_strLine;
  std::vector<std::string> m_aField;  // reused from line to line
  int m_nField = 0;
  std::string m_strSep = ",";
};
