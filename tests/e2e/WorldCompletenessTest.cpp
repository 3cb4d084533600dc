// The test world holds everything the program's sources name: every data file a
// string of the sources names (a path, a bare file name joined to a folder
// elsewhere, a printf-style pattern expanded over the range its code uses) and
// every text whose number the sources fetch (a number, a constant alone or in a
// comma list, a class constant, an array of them, a field of a table of records),
// found by reading the sources, so that a new screen's file or text that the world
// lacks fails here rather than showing a player an empty box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/LanguageText.h"
#include "support/LinkedWorld.h"
#include "support/TempDir.h"

// A namespace of its own: the test programs compile their files in batches.
namespace worldscan {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// ---------------------------------------------------------------------------
// Reading the sources

// A source file's text with its comments blanked out (strings kept, lines kept).
std::string WithoutComments(const std::string& s) {
  std::string out = s;
  enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i], next = i + 1 < s.size() ? s[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '/' && next == '/') {
          state = kLine;
          out[i] = ' ';
        } else if (c == '/' && next == '*') {
          state = kBlock;
          out[i] = ' ';
        } else if (c == '"') {
          state = kString;
        } else if (c == '\'' && !(i > 0 && IsWordChar(s[i - 1]))) {  // not a digit separator
          state = kChar;
        }
        break;
      case kLine:
        if (c == '\n') state = kCode;
        else out[i] = ' ';
        break;
      case kBlock:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = kCode;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case kString:
      case kChar:
        if (c == '\\') ++i;
        else if (c == (state == kString ? '"' : '\'')) state = kCode;
        break;
    }
  }
  return out;
}

// The string literals of a source text without comments, their escapes read.
std::vector<std::string> StringLiterals(const std::string& code) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '\'' && !(i > 0 && IsWordChar(code[i - 1]))) {
      for (++i; i < code.size() && code[i] != '\''; ++i) i += code[i] == '\\';
      continue;
    }
    if (code[i] != '"') continue;
    std::string text;
    for (++i; i < code.size() && code[i] != '"'; ++i) {
      if (code[i] == '\\' && i + 1 < code.size()) {
        const char e = code[++i];
        text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      } else {
        text += code[i];
      }
    }
    found.push_back(text);
  }
  return found;
}

// A source file of src/: its path (relative to the repository) and text without comments.
struct Source {
  std::string path;
  std::string code;
};

const std::vector<Source>& Sources() {
  static const std::vector<Source> sources = [] {
    std::vector<Source> all;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ZR5_SOURCE_DIR) / "src")) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path());
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      all.push_back({fs::relative(e.path(), ZR5_SOURCE_DIR).string(), WithoutComments(text)});
    }
    std::sort(all.begin(), all.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return all;
  }();
  return sources;
}

// The sources of one unit: a .cpp and the header of its name beside it (where a
// class's constants are declared).
std::string UnitOf(const std::string& path) { return fs::path(path).replace_extension().string(); }

// ---------------------------------------------------------------------------
// The files the sources name

// The endings of the files the game reads from its folder.
const std::set<std::string> kDataExtensions = {
    "bmp", "tgl", "tga", "jpg", "gif", "flc", "fli", "flk", "avi", "wav", "mp3", "ini", "inf", "txt",
    "dat", "que", "exp", "wep", "lra", "trg", "mip", "res", "srm", "zrr", "uis", "zip"};

// Names the sources give that are no file of the world, each with its reason.
// A name matches an entry when it equals it or starts with it (folders end in "/").
const char* const kNotInTheWorld[] = {
    // The server list names a live server: a world without one plays offline (the
    // online tests write their own list, pointing at their server doubles).
    "server.dat",
    // Written by the game, not read from a shipped world: the saves, the logs, the
    // crash report, the recent names, the chat histories and the login record.
    "save/", "runlog.txt", "eventlog.txt", "exception.txt", ".exception.txt.new", "user/recentnames.txt",
    "netchatdata/", "login.dat",
    // A developer's switch: its mere presence turns on the god mode, so a player's
    // world must not have it.
    "godmodeflag.txt",
    // The package list's index inside a zip package, not a file of the folder; the
    // loading screen's picture is an entry of Data/loading.zip.
    "res_index.idx", "data/loading/loading.tgl",
    // Ends of names the code builds: a layer's picture name with "b.bmp" put on for
    // its other picture, a job's animation "zs<work>010000.flk".
    "b.bmp", "010000.flk",
};

// What else a name is read as: the flic reader opens the converted ".flk" of a
// ".flc" first, the work-skill pop-up reads a ".tga" as its converted ".tgl", and
// the frame-file widget reads an ".lra" name as ".tgl".
std::vector<std::string> AsTheGameReadsIt(const std::string& name) {
  std::vector<std::string> names = {name};
  const auto swapped = [&name](const char* from, const char* to) {
    if (name.ends_with(from)) return name.substr(0, name.size() - 4) + to;
    return std::string();
  };
  for (const std::string& other : {swapped(".flc", ".flk"), swapped(".tga", ".tgl"), swapped(".lra", ".tgl")})
    if (!other.empty()) names.push_back(other);
  return names;
}

bool NotInTheWorld(const std::string& name) {
  return std::any_of(std::begin(kNotInTheWorld), std::end(kNotInTheWorld), [&name](const char* entry) {
    return name.rfind(entry, 0) == 0;
  });
}

// The game's spelling of a path as the world's folder holds it: forward slashes, no
// leading "./" or "/", lower case (the game finds its files whatever their case).
std::string WorldName(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  for (std::size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  while (!path.empty() && path[0] == '/') path.erase(0, 1);
  return Lower(path);
}

// Whether a string of the sources is a data file's name or a pattern of names:
// a name with a data ending, no message (at most one space).
bool IsDataFileName(const std::string& text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0 || text.find('\n') != std::string::npos) return false;
  if (std::count(text.begin(), text.end(), ' ') > 1) return false;
  const std::string stem = text.substr(0, dot);
  if (stem.find_first_not_of("/\\") == std::string::npos) return false;
  return kDataExtensions.count(Lower(text.substr(dot + 1))) > 0;
}

bool IsPattern(const std::string& name) { return name.find_first_of("%*") != std::string::npos; }

// A printf-style pattern (or a wildcard) as a regular expression over world names.
// A relative pattern (a name joined to a folder elsewhere) matches at the end of a path.
std::regex PatternRegex(const std::string& name, bool relative) {
  std::string re = relative ? "(.*/)?" : "";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '*') {
      re += "[^/]*";
    } else if (c == '%') {
      std::size_t j = i + 1;
      while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
      const char conv = j < name.size() ? name[j] : 's';
      re += conv == 's' ? ".*" : conv == 'c' ? "." : "[0-9]+";
      i = j;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_') {
      re += c;
    } else {
      re += std::string("\\") + c;
    }
  }
  return std::regex(re);
}

// The number ranges of the patterns whose code reads them from a loop or a table:
// every instance is checked. The patterns not listed are checked for one instance.
struct PatternRange {
  const char* pattern;  // as the source spells it
  int first, last;
};
const PatternRange kPatternRanges[] = {
    {"Data\\Shadow\\%d.bmp", 0, 11},
    {"Data\\Main\\Shaizi\\num%d.tgl", 1, 8},
};

// The files of the world folder, as world names, their last parts and the
// folders at the world's top.
struct WorldFiles {
  std::set<std::string> paths;
  std::set<std::string> names;
  std::set<std::string> roots;
  // Whether a name is a path from the world's top, rather than a name or part of a
  // path that code elsewhere joins to a folder.
  bool FromTheTop(const std::string& worldName) const {
    const std::size_t slash = worldName.find('/');
    return slash != std::string::npos && roots.count(worldName.substr(0, slash)) > 0;
  }
  bool Has(const std::string& worldName) const {
    if (FromTheTop(worldName)) return paths.count(worldName) > 0;
    if (worldName.find('/') == std::string::npos) return names.count(worldName) > 0;
    return std::any_of(paths.begin(), paths.end(), [&worldName](const std::string& p) {
      return p.size() > worldName.size() && p.ends_with(worldName) && p[p.size() - worldName.size() - 1] == '/';
    });
  }
  bool HasMatch(const std::regex& re) const {
    return std::any_of(paths.begin(), paths.end(), [&re](const std::string& p) { return std::regex_match(p, re); });
  }
};

WorldFiles ListWorld(const std::string& dir) {
  WorldFiles world;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string name = Lower(e.path().lexically_relative(dir).generic_string());
    world.paths.insert(name);
    world.names.insert(Lower(e.path().filename().string()));
    if (name.find('/') != std::string::npos) world.roots.insert(name.substr(0, name.find('/')));
  }
  return world;
}

// The data files the sources name that the world lacks: "name (source)".
std::vector<std::string> MissingFiles(const WorldFiles& world) {
  std::map<std::string, const PatternRange*> ranges;
  for (const PatternRange& r : kPatternRanges) ranges[r.pattern] = &r;
  std::set<std::string> missing;
  for (const Source& source : Sources()) {
    for (const std::string& text : StringLiterals(source.code)) {
      if (!IsDataFileName(text)) continue;
      const std::string name = WorldName(text);
      if (NotInTheWorld(name)) continue;
      const auto note = [&](const std::string& what) { missing.insert(what + " (" + source.path + ")"); };
      if (const auto range = ranges.find(text); range != ranges.end()) {
        for (int n = range->second->first; n <= range->second->last; ++n) {
          char instance[512];
          std::snprintf(instance, sizeof instance, text.c_str(), n);
          if (!world.Has(WorldName(instance))) note(instance);
        }
      } else if (IsPattern(name)) {
        if (!world.HasMatch(PatternRegex(name, !world.FromTheTop(name)))) note(text);
      } else {
        const std::vector<std::string> names = AsTheGameReadsIt(name);
        if (std::none_of(names.begin(), names.end(), [&world](const std::string& n) { return world.Has(n); }))
          note(text);
      }
    }
  }
  return {missing.begin(), missing.end()};
}

// ---------------------------------------------------------------------------
// The texts the sources fetch

// The numeric constants of a source text: NAME = N (alone, in a comma list, in an
// enumeration, a class's), NAME[...] = {N, M, ...}, #define NAME N; by name.
void AddConstants(const std::string& code, std::map<std::string, std::vector<UINT>>& constants) {
  const auto isConstantName = [](const std::string& name) {
    if (name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1]))) return true;
    return std::isupper(static_cast<unsigned char>(name[0])) && std::all_of(name.begin(), name.end(), [](char c) {
             return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
           });
  };
  const auto skipSpace = [&code](std::size_t at) {
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
    return at;
  };
  // A number at `at` (its u suffix skipped): its value and the place after it.
  const auto number = [&code](std::size_t at, UINT& value) {
    const std::size_t start = at;
    while (at < code.size() && std::isdigit(static_cast<unsigned char>(code[at]))) ++at;
    if (at == start || (at < code.size() && (IsWordChar(code[at]) && code[at] != 'u' && code[at] != 'U'))) return start;
    value = static_cast<UINT>(std::stoul(code.substr(start, at - start)));
    return at < code.size() && (code[at] == 'u' || code[at] == 'U') ? at + 1 : at;
  };
  for (std::size_t at = 0; at < code.size();) {
    if (!IsWordChar(code[at]) || (at > 0 && IsWordChar(code[at - 1]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < code.size() && IsWordChar(code[end])) ++end;
    const std::string name = code.substr(at, end - at);
    const bool isDefine = at >= 8 && code.compare(at - 8, 8, "#define ") == 0;
    at = end;
    if (!isConstantName(name)) continue;
    std::size_t p = skipSpace(end);
    UINT value = 0;
    if (isDefine) {
      const std::size_t after = number(p, value);
      if (after != p) constants[name].push_back(value);
      continue;
    }
    if (p < code.size() && code[p] == '[') {  // an array: NAME[...] = {N, M, ...}
      p = code.find(']', p);
      if (p == std::string::npos) break;
      p = skipSpace(p + 1);
      if (p >= code.size() || code[p] != '=') continue;
      p = skipSpace(p + 1);
      if (p >= code.size() || code[p] != '{') continue;
      std::vector<UINT> values;
      for (p = skipSpace(p + 1);; p = skipSpace(p + 1)) {
        const std::size_t after = number(p, value);
        if (after == p) break;
        values.push_back(value);
        p = skipSpace(after);
        if (p >= code.size() || code[p] != ',') break;
      }
      if (p < code.size() && code[p] == '}') constants[name].insert(constants[name].end(), values.begin(), values.end());
      continue;
    }
    // NAME = N or NAME{N}, ended by a comma, a semicolon or a brace.
    if (p >= code.size() || (code[p] != '=' && code[p] != '{') || code.compare(p, 2, "==") == 0) continue;
    const bool braced = code[p] == '{';
    p = skipSpace(p + 1);
    const std::size_t after = number(p, value);
    if (after == p) continue;
    p = skipSpace(after);
    if (braced && p < code.size() && code[p] == '}') p = skipSpace(p + 1);
    if (p < code.size() && (code[p] == ',' || code[p] == ';' || code[p] == '}')) constants[name].push_back(value);
  }
}

// The text of the parentheses that open at `open` (just after the '(').
std::string Parenthesised(const std::string& code, std::size_t open) {
  std::size_t close = open;
  for (int depth = 1; close < code.size() && depth > 0; ++close)
    depth += code[close] == '(' ? 1 : code[close] == ')' ? -1 : 0;
  return code.substr(open, close - open - 1);
}

// The arguments of a call, split at the commas outside brackets.
std::vector<std::string> Arguments(const std::string& list) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (char c : list) {
    depth += (c == '(' || c == '{' || c == '[') ? 1 : (c == ')' || c == '}' || c == ']') ? -1 : 0;
    if (c == ',' && depth == 0) args.emplace_back();
    else args.back() += c;
  }
  return args;
}

// The last word of a piece of code, brackets and what follows "=" left out.
std::string LastWord(std::string part) {
  const std::size_t eq = part.find('=');
  if (eq != std::string::npos) part.erase(eq);
  const std::size_t bracket = part.find('[');
  if (bracket != std::string::npos) part.erase(bracket);
  std::size_t end = part.size();
  while (end > 0 && !IsWordChar(part[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && IsWordChar(part[begin - 1])) --begin;
  return part.substr(begin, end - begin);
}

// The fields of a record's definition in order: "struct Name { UINT a; int b, c; ... };".
std::map<std::string, std::vector<std::string>> RecordFields(const std::string& code) {
  std::map<std::string, std::vector<std::string>> records;
  static const std::string kStruct = "struct ";
  for (std::size_t at = code.find(kStruct); at != std::string::npos; at = code.find(kStruct, at + 1)) {
    if (at > 0 && IsWordChar(code[at - 1])) continue;
    std::size_t nameEnd = at + kStruct.size();
    while (nameEnd < code.size() && IsWordChar(code[nameEnd])) ++nameEnd;
    const std::string type = code.substr(at + kStruct.size(), nameEnd - at - kStruct.size());
    const std::size_t open = code.find_first_not_of(" \t\n", nameEnd);
    if (type.empty() || open == std::string::npos || code[open] != '{') continue;
    const std::size_t close = code.find_first_of("{}", open + 1);
    if (close == std::string::npos || code[close] != '}') continue;  // only plain records
    std::vector<std::string>& fields = records[type];
    const std::string body = code.substr(open + 1, close - open - 1);
    std::size_t from = 0;
    for (std::size_t semi; (semi = body.find(';', from)) != std::string::npos; from = semi + 1) {
      std::string declaration = body.substr(from, semi - from);
      if (declaration.find('(') != std::string::npos) continue;  // a function
      const std::size_t eq = declaration.find('=');
      if (eq != std::string::npos) declaration.erase(eq);
      // The type comes first; the names follow, split by commas.
      for (const std::string& part : Arguments(declaration))
        if (std::string name = LastWord(part); !name.empty()) fields.push_back(name);
    }
  }
  return records;
}

// The numbers at a field's place in the brace-enclosed records of the tables of a
// record type in a source: "Type kTable[...] = {{a, b}, {c, d}};".
std::vector<UINT> TableColumn(const std::string& code, const std::string& type, std::size_t column) {
  static std::map<std::tuple<std::size_t, std::string, std::size_t>, std::vector<UINT>> cache;
  const auto key = std::make_tuple(std::hash<std::string>{}(code), type, column);
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  std::vector<UINT>& numbers = cache[key];
  const std::regex table("\\b" + type + "\\s+\\w+\\s*\\[[^\\]]*\\]\\s*=\\s*\\{");
  for (std::sregex_iterator m(code.begin(), code.end(), table), end; m != end; ++m) {
    std::size_t at = static_cast<std::size_t>(m->position() + m->length());
    int depth = 1;
    std::size_t recordStart = 0;
    for (; at < code.size() && depth > 0; ++at) {
      if (code[at] == '{' && ++depth == 2) recordStart = at + 1;
      if (code[at] == '}' && depth-- == 2) {
        const std::vector<std::string> items = Arguments(code.substr(recordStart, at - recordStart));
        if (column < items.size()) {
          const std::string item = std::regex_replace(items[column], std::regex(R"(\s|[uU]$)"), "");
          if (!item.empty() && std::all_of(item.begin(), item.end(), ::isdigit))
            numbers.push_back(static_cast<UINT>(std::stoul(item)));
        }
      }
    }
  }
  return numbers;
}

// The ways the sources fetch a text: LoadResString and each function that hands
// one of its parameters on to a way of fetching (name and the parameter's place).
using Fetchers = std::map<std::string, std::set<std::size_t>>;

// The places where a function of the name is called (just after its "(").
std::vector<std::size_t> Calls(const std::string& code, const std::string& name) {
  std::vector<std::size_t> calls;
  for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    if (at > 0 && IsWordChar(code[at - 1])) continue;
    std::size_t next = at + name.size();
    while (next < code.size() && (code[next] == ' ' || code[next] == '\n')) ++next;
    if (next < code.size() && code[next] == '(' && (next == at + name.size() || !IsWordChar(code[at + name.size()])))
      calls.push_back(next + 1);
  }
  return calls;
}

// A function's definition: where its body opens, its name and its parameters' names.
struct Definition {
  std::size_t body;
  std::string name;
  std::vector<std::string> params;
};


// The function definitions of a source, in order: "name(params) [const ...] {".
std::vector<Definition> Definitions(const std::string& code) {
  static const std::set<std::string> kStatements = {"if", "for", "while", "switch", "catch", "return", "sizeof"};
  std::vector<Definition> found;
  for (std::size_t brace = code.find('{'); brace != std::string::npos; brace = code.find('{', brace + 1)) {
    // Back over the qualifiers to the parameters' closing parenthesis.
    std::size_t at = brace;
    while (at > 0 && code[at - 1] != ')' && code[at - 1] != ';' && code[at - 1] != '}' && code[at - 1] != '{' &&
           code[at - 1] != '=' && code[at - 1] != ',' && brace - at < 60)
      --at;
    if (at == 0 || code[at - 1] != ')') continue;
    std::size_t open = at - 1;
    for (int depth = 0; open > 0; --open) {
      depth += code[open] == ')' ? 1 : code[open] == '(' ? -1 : 0;
      if (depth == 0) break;
    }
    // The name stands right before the parenthesis (not a lambda's brackets).
    std::size_t nameEnd = open;
    while (nameEnd > 0 && code[nameEnd - 1] == ' ') --nameEnd;
    if (nameEnd == 0 || !IsWordChar(code[nameEnd - 1])) continue;
    const std::string name = LastWord(code.substr(nameEnd > 80 ? nameEnd - 80 : 0, nameEnd - (nameEnd > 80 ? nameEnd - 80 : 0)));
    if (name.empty() || kStatements.count(name)) continue;
    std::vector<std::string> params;
    for (const std::string& p : Arguments(code.substr(open + 1, at - 1 - open - 1))) params.push_back(LastWord(p));
    found.push_back({brace, name, params});
  }
  return found;
}

// What one argument expression of a fetch names: the constants of the unit it uses
// (all of an array's numbers), its leading number or that of each choice of a
// "? :", and a record field's column of the unit's tables.
void AddFetched(const std::string& arg, const std::string& code, const std::map<std::string, std::vector<UINT>>& constants,
                const std::map<std::string, std::vector<std::string>>& records, std::set<UINT>& out) {
  static const std::regex kWord(R"([A-Za-z_]\w*)");
  for (std::sregex_iterator m(arg.begin(), arg.end(), kWord), end; m != end; ++m) {
    const auto it = constants.find(m->str());
    if (it != constants.end()) out.insert(it->second.begin(), it->second.end());
  }
  // The leading number of each choice.
  static const std::regex kLeadingNumber(R"((?:^|[?:(])\s*(\d+)[uU]?\b(?!\s*[\)\w]*\s*[%*/]))");
  for (std::sregex_iterator m(arg.begin(), arg.end(), kLeadingNumber), end; m != end; ++m)
    out.insert(static_cast<UINT>(std::stoul((*m)[1])));
  // A field of a record: its column in the unit's tables of records with that field.
  static const std::regex kField(R"(^\s*\w+\s*(?:\.|->)\s*(\w+)\s*$)");
  std::smatch f;
  if (std::regex_match(arg, f, kField))
    for (const auto& [type, fields] : records)
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == f[1].str())
          for (UINT n : TableColumn(code, type, i)) out.insert(n);
}

// A plain variable as the argument: the numbers of the loop it counts in, if any,
// in the code just before: "for (UINT s = A; s <= B; ...)" or "for (UINT s : {A, B})".
void AddLoopNumbers(const std::string& arg, const std::string& before, std::set<UINT>& out) {
  static const std::regex kVariable(R"(^\s*(?:static_cast<\w+>\()?\s*(\w+)\s*\)?\s*$)");
  std::smatch v;
  if (!std::regex_match(arg, v, kVariable)) return;
  const std::string var = v[1];
  // Either loop names the variable after "for": without both in the code before, no
  // pattern need be compiled (most arguments are not counted in a loop).
  const std::size_t loop = before.find("for");
  if (loop == std::string::npos || before.find(var, loop) == std::string::npos) return;
  // The loops' patterns of each variable name, compiled once.
  static std::map<std::string, std::pair<std::regex, std::regex>> loops;
  auto at = loops.find(var);
  if (at == loops.end())
    at = loops
             .emplace(var, std::make_pair(std::regex("for\\s*\\(\\s*\\w+\\s+" + var + "\\s*=\\s*(\\d+)\\s*;\\s*" + var +
                                                     "\\s*(<=?)\\s*(\\d+)"),
                                          std::regex("for\\s*\\(\\s*\\w+\\s+" + var + "\\s*:\\s*\\{([^}]*)\\}")))
             .first;
  const std::regex& range = at->second.first;
  const std::regex& list = at->second.second;
  std::smatch m;
  if (std::regex_search(before, m, range)) {
    const long first = std::stol(m[1]), last = std::stol(m[3]) - (m[2] == "<" ? 1 : 0);
    // A loop over texts counts a few of them; a longer one counts something else.
    if (last >= first && last - first < 100)
      for (long n = first; n <= last; ++n) out.insert(static_cast<UINT>(n));
  } else if (std::regex_search(before, m, list)) {
    const std::string numbers = m[1];
    static const std::regex kNumber(R"(\b\d+\b)");
    for (std::sregex_iterator n(numbers.begin(), numbers.end(), kNumber), end; n != end; ++n)
      out.insert(static_cast<UINT>(std::stoul(n->str())));
  }
}

// The numbers of the texts the sources fetch, each with a source that fetches it.
std::map<UINT, std::string> TextNumbersInSources() {
  std::map<std::string, std::map<std::string, std::vector<UINT>>> unitConstants;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> unitRecords;
  std::map<std::string, std::string> unitCode;
  std::map<std::string, std::vector<Definition>> definitions;
  for (const Source& s : Sources()) {
    AddConstants(s.code, unitConstants[UnitOf(s.path)]);
    for (auto& [type, fields] : RecordFields(s.code)) unitRecords[UnitOf(s.path)][type] = fields;
    unitCode[UnitOf(s.path)] += s.code + "\n";
    definitions[s.path] = Definitions(s.code);
  }
  // The function around a place of a source: the last definition before it.
  const auto enclosing = [&definitions](const Source& s, std::size_t at) -> const Definition* {
    const std::vector<Definition>& defs = definitions[s.path];
    auto it = std::upper_bound(defs.begin(), defs.end(), at,
                               [](std::size_t a, const Definition& d) { return a < d.body; });
    return it == defs.begin() ? nullptr : &*std::prev(it);
  };
  // The fetchers, found to a fixed point: a function passing a parameter of its
  // own to a fetcher fetches by that parameter.
  Fetchers fetchers = {{"LoadResString", {0}}};
  // A fetcher is called where it is seen: in the unit that defines it, or anywhere
  // when a header declares it (a name used in many files for other things is not
  // a fetcher outside its own).
  std::map<std::string, std::set<std::string>> definedIn;
  const auto visible = [&definedIn](const std::string& fetcher, const Source& s) {
    if (fetcher == "LoadResString" || definedIn[fetcher].count(UnitOf(s.path))) return true;
    static std::map<std::string, bool> declared;
    const auto it = declared.find(fetcher);
    if (it != declared.end()) return it->second;
    bool inHeader = false;
    for (const Source& h : Sources()) {
      if (!h.path.ends_with(".h")) continue;
      for (std::size_t at : Calls(h.code, fetcher))
        inHeader = inHeader || (at < h.code.size() && h.code[at] != ')');  // with parameters
    }
    return declared[fetcher] = inHeader;
  };
  std::set<std::string> searched;
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [fetcher, places] : Fetchers(fetchers)) {
      if (!searched.insert(fetcher + std::to_string(places.size())).second) continue;
      for (const Source& s : Sources()) {
        for (std::size_t at : Calls(s.code, fetcher)) {
          const Definition* def = enclosing(s, at);
          if (def == nullptr || def->name == fetcher || !visible(fetcher, s)) continue;
          const std::vector<std::string> args = Arguments(Parenthesised(s.code, at));
          for (std::size_t place : places) {
            if (place >= args.size()) continue;
            static const std::regex kLead(R"(^\s*(?:static_cast<\w+>\()?\s*(\w+))");
            std::smatch lead;
            if (!std::regex_search(args[place], lead, kLead)) continue;
            const auto p = std::find(def->params.begin(), def->params.end(), lead[1].str());
            if (p != def->params.end() &&
                fetchers[def->name].insert(static_cast<std::size_t>(p - def->params.begin())).second) {
              definedIn[def->name].insert(UnitOf(s.path));
              grown = true;
            }
          }
        }
      }
    }
  }
  std::map<UINT, std::string> numbers;
  for (const Source& s : Sources()) {
    const std::string unit = UnitOf(s.path);
    for (const auto& [fetcher, places] : fetchers) {
      if (!visible(fetcher, s)) continue;
      for (std::size_t at : Calls(s.code, fetcher)) {
        const std::vector<std::string> args = Arguments(Parenthesised(s.code, at));
        std::set<UINT> fetched;
        for (std::size_t place : places) {
          if (place >= args.size()) continue;
          AddFetched(args[place], unitCode[unit], unitConstants[unit], unitRecords[unit], fetched);
          const std::size_t from = at > 300 ? at - 300 : 0;
          AddLoopNumbers(args[place], s.code.substr(from, at - from), fetched);
        }
        for (UINT n : fetched) numbers.emplace(n, s.path + " (" + fetcher + ")");
      }
    }
  }
  return numbers;
}

// ---------------------------------------------------------------------------
// Texts a generator left

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// The runs of text among a file's bytes: printable ASCII and the code page's
// double-byte characters (a lead byte and its trail byte), as a text of any of the
// world's formats stands among its binary fields.
std::vector<std::string> TextRuns(const std::string& bytes) {
  std::vector<std::string> runs;
  std::string run;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    const unsigned char c = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
    if (c >= 0x20 && c < 0x7F) {
      run += static_cast<char>(c);
      continue;
    }
    if (IsLeadByte(c) && i + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      run += bytes.substr(i, 2);
      ++i;
      continue;
    }
    if (run.size() >= 3) runs.push_back(run);
    run.clear();
  }
  return runs;
}

// Words after which a number is what the game means by it, not a generator's count
// of entries: a level, a week, a price ("Level 3", "Week 12", "Price 200"), the end
// of a range ("1 to 99", "2 of 5").
const std::set<std::string> kMeaningfulCounts = {"age",   "attack", "chapter", "day",   "defence", "floor",
                                                 "grade", "hp",     "level",   "money", "page",    "pass",
                                                 "price", "room",   "round",   "score", "seat",    "stage",
                                                 "time",  "turn",   "week",    "to",    "of",      "and"};

// Whether a text is a generator's label: a capitalised word or two and a bare number
// that counts entries ("Tool 3", "Page text 717", "Work 3++"), alone or with further
// words and numbers ("Story 1, scene 3", "Job 7 grade 3"), as the whole text or as
// an INI line's value ("name=Tool 3"), unless every number follows a word that the
// game counts by ("Level 3, stage 2").
bool IsCountedLabel(const std::string& text) {
  static const std::regex kLabel(
      R"(^[^A-Za-z0-9]?(?:[A-Za-z0-9_:]+=)?[A-Z][A-Za-z']*(?: ([A-Za-z']+))? [0-9]+(?:-[0-9]+)?\+*((?:,? [A-Za-z']+ [0-9]+)*)\.?$)");
  std::smatch m;
  if (!std::regex_match(text, m, kLabel)) return false;
  // The word before each number: the label's last, then each pair's.
  std::vector<std::string> words;
  static const std::regex kFirst(R"(^[^A-Za-z0-9]?(?:[A-Za-z0-9_:]+=)?([A-Za-z']+))");
  std::smatch first;
  std::regex_search(text, first, kFirst);
  words.push_back(m[1].matched ? m[1].str() : first[1].str());
  static const std::regex kPair(R"(([A-Za-z']+) [0-9]+)");
  const std::string pairs = m[2];
  for (std::sregex_iterator p(pairs.begin(), pairs.end(), kPair), end; p != end; ++p) words.push_back((*p)[1]);
  return std::any_of(words.begin(), words.end(), [](const std::string& w) { return !kMeaningfulCounts.count(Lower(w)); });
}

// Whether a text is a generator's rather than a writer's: a Latin word and a number
// with a double-byte character stuck to the number ("test 0" and two Chinese
// characters), a lower-case label and its number that make the whole text ("task
// description 3"; a length byte of the format may stand before it), or a counted
// label (above).
bool IsFiller(const std::string& run) {
  const auto at = [&run](std::size_t i) { return static_cast<unsigned char>(run[i]); };
  for (std::size_t i = 1; i + 1 < run.size(); ++i) {
    if (!IsLeadByte(at(i)) || !std::isdigit(at(i - 1))) continue;
    std::size_t d = i - 1;
    while (d > 0 && std::isdigit(at(d - 1))) --d;
    if (d >= 2 && run[d - 1] == ' ' && std::isalpha(at(d - 2))) return true;
  }
  if (std::any_of(run.begin(), run.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return false;
  static const std::regex kLabel(R"(^[^A-Za-z0-9]?[a-z][a-z0-9]*(?: [a-z0-9]+)* [0-9]+$)");
  return std::regex_search(run, kLabel) || IsCountedLabel(run);
}

// The texts of a resource library, each whole: among the file's bytes the string
// table's lengths may run one text into the next.
std::vector<std::string> LibraryTexts(const std::string& path) {
  std::vector<std::string> texts;
  std::string message;
  if (!LoadLanguageLibrary(message, path)) return texts;
  for (UINT id = 0; id <= 0xFFFF; ++id)
    if (std::string text; TryLoadResString(id, text)) texts.push_back(text);
  FreeLanguageLibrary();
  return texts;
}

// The world's files that hold texts (not pictures, sounds, videos or packages of
// them) and the generators' texts in each, as "file: text". The resource library's
// texts are 16-bit: read without their zero bytes, and each text as the library
// gives it.
std::vector<std::string> FillerInWorld(const std::string& root) {
  static const std::set<std::string> kMedia = {"bmp", "tgl", "tga", "lra", "flc", "fli", "flk", "avi",
                                               "wav", "mp3", "gif", "jpg", "zip"};
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string ext = Lower(e.path().extension().string());
    if (!ext.empty()) ext.erase(0, 1);
    if (!e.is_regular_file() || kMedia.count(ext)) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> texts;
    if (ext == "dll") {
      bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
      texts = LibraryTexts(e.path().string());
    }
    for (const std::string& run : TextRuns(bytes)) texts.push_back(run);
    for (const std::string& text : texts)
      if (IsFiller(text)) found.push_back(fs::relative(e.path(), root).generic_string() + ": " + text);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// ---------------------------------------------------------------------------

class WorldCompleteness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pWorld = new testutil::TempDir;
    support::LinkTestWorld(s_pWorld->Path());
  }
  static void TearDownTestSuite() {
    delete s_pWorld;
    s_pWorld = nullptr;
  }
  inline static testutil::TempDir* s_pWorld = nullptr;
};

// Every data file the sources name is in the world, under any case.
TEST_F(WorldCompleteness, EveryFileTheSourcesNameIsThere) {
  const WorldFiles world = ListWorld(s_pWorld->Path());
  ASSERT_GT(world.paths.size(), 1000u);
  for (const std::string& missing : MissingFiles(world)) ADD_FAILURE() << "no file " << missing;
}

// The file scan reads what the sources write in each way: a path, a bare name, a
// pattern with its range, a name in a comment (not a use).
TEST_F(WorldCompleteness, TheFileScanReadsPathsNamesAndPatterns) {
  WorldFiles world;
  world.paths = {"data/shadow/0.bmp", "uidata/a/b.tgl"};
  world.names = {"0.bmp", "b.tgl"};
  world.roots = {"data", "uidata"};
  EXPECT_TRUE(world.Has(WorldName(".\\Data\\Shadow\\0.BMP")));
  EXPECT_TRUE(world.Has(WorldName("B.tgl")));
  EXPECT_TRUE(world.Has(WorldName("a\\B.tgl")));
  EXPECT_FALSE(world.Has(WorldName("uidata\\b.tgl")));
  EXPECT_FALSE(world.Has(WorldName("c\\b.tgl")));
  EXPECT_TRUE(world.HasMatch(PatternRegex(WorldName("Data\\Shadow\\%d.bmp"), false)));
  EXPECT_TRUE(world.HasMatch(PatternRegex(WorldName("%s%c.TGL"), true)));
  EXPECT_FALSE(world.HasMatch(PatternRegex(WorldName("Data\\Shadow\\a%02d.bmp"), false)));
  EXPECT_EQ(AsTheGameReadsIt("a/arrow.flc"), (std::vector<std::string>{"a/arrow.flc", "a/arrow.flk"}));
  EXPECT_EQ(AsTheGameReadsIt("s.tga"), (std::vector<std::string>{"s.tga", "s.tgl"}));
  EXPECT_TRUE(IsDataFileName("uidata\\pvd\\systerm_ui\\load\\icon-zai copy.bmp"));
  EXPECT_FALSE(IsDataFileName("Unable to read map.ini"));
  EXPECT_FALSE(IsDataFileName(".tgl"));
  EXPECT_EQ(StringLiterals(WithoutComments("// \"a.bmp\"\nf(\"b\\\\c.tgl\", '\"', 1'000); /* \"d.wav\" */")),
            std::vector<std::string>{"b\\c.tgl"});
}

// Every text the sources fetch by a number they name is in the world's resource
// library, so that no box or label stays empty.
TEST_F(WorldCompleteness, EveryTextNumberTheSourcesNameIsThere) {
  const std::map<UINT, std::string> numbers = TextNumbersInSources();
  // The scan itself works: it finds the texts of a failed save among many others,
  // a comma list's constant, a class constant, an array's, a table's column and a
  // loop's range.
  ASSERT_GT(numbers.size(), 300u);
  for (UINT n : {221u, 222u, 340u, 1050u, 762u, 122u, 250u, 258u, 184u, 31u})
    EXPECT_TRUE(numbers.count(n)) << "text " << n << " not found by the scan";
  std::string message;
  ASSERT_TRUE(LoadLanguageLibrary(message, s_pWorld->Path() + "/Language.dll")) << message;
  // Texts the program compares with data and never shows: the keyword of an event
  // test, the default face of a speaker, the marks that end and divide the replay
  // lists' names, the player's and the narrator's names in a talk's speaker, the
  // keys of the talking flics' list and of the phone book's slots.
  const std::set<UINT> kCompared = {48, 484, 916, 1007, 716, 905, 265, 266, 267, 304};
  for (const auto& [n, source] : numbers)
    // (No text has the number 0: an array's unused first place.)
    if (n != 0 && !kCompared.count(n)) EXPECT_FALSE(LoadResString(n).empty()) << "text " << n << " of " << source;
  FreeLanguageLibrary();
}

// The scan of generators' texts tells them from a writer's: a number stuck to a
// double-byte character after a word, a lower-case label with its number, a
// capitalised label with the number that counts its entries; not a number the game
// means (a level, a week, a price, a card's number, a sum).
TEST_F(WorldCompleteness, TheTextScanTellsGeneratedTextsFromWritten) {
  const struct {
    std::string text;
    bool filler;
  } cases[] = {
      {"test 0\xBF\xA8\xC5\xC6", true},
      {"Name 12\xBF\xA8 and more", true},
      {"task description 11", true},
      {"work line b 2", true},
      {"(extra1 0", true},
      {"Card 3", true},
      {"Tool 3", true},
      {"Value 2", true},
      {"Page text 717", true},
      {"About Card 2", true},
      {"Work 3++", true},
      {"Replay 005-001", true},
      {"Story 1, scene 3", true},
      {"name=Tool 3", true},
      {"level3=Job 7 grade 3", true},
      {"\x06Person 22", true},
      {"Card 3: attack 6, defence 5", false},
      {"Pass 1", false},
      {"Level 3", false},
      {"Week 12", false},
      {"Price 200", false},
      {"Work level 2", false},
      {"Level 3, stage 2", false},
      {"No. 12", false},
      {"Age 1 to 99", false},
      {"What is 4 + 2?", false},
      {"Errand 3: help at the farm", false},
      {"Week %d", false},
      {"Tool", false},
      {"pass1.mp3", false},
      {"\xBF\xA8\xC5\xC6 3", false},
      {"\xCE\xE4\xC6\xF7 3\xBF\xA8", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFiller(c.text), c.filler) << c.text;
  EXPECT_EQ(TextRuns(std::string("\x05\x00test 0\xBF\xA8\x01\x02xy\x7F\x80zzz", 19)),
            (std::vector<std::string>{"test 0\xBF\xA8", "zzz"}));
}

// No text of the world is a generator's placeholder: every name, question, answer
// and task a player may read says something in words.
TEST_F(WorldCompleteness, NoTextIsAGeneratorsPlaceholder) {
  std::string found;
  for (const std::string& text : FillerInWorld(s_pWorld->Path())) found += "\n  " + text;
  EXPECT_TRUE(found.empty()) << "placeholder texts:" << found;
}

}  // namespace worldscan
