/*
 * Keeps the test texts in one process-wide map and rebuilds the whole language library from it on
 * each change. The setters edit the map and then call WriteAndLoad, which writes every entry to
 * the same file and loads it; clearing empties the map and unloads the library.
 */
#include "support/ResourceTexts.h"

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "data/LanguageText.h"
#include "fixtures/LanguageDll.h"
#include "platform/CodePage.h"

namespace support {

namespace {

// The folder lives as long as the test process.
class TextFolder {
 public:
  TextFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "zr5texts.XXXXXX").string();
    // mkdtemp replaces the X's in place, so templ holds the real folder name afterwards.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("no folder for the texts");
    m_path = templ;
  }
  ~TextFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::string File() const { return m_path + "/Language.dll"; }

 private:
  std::string m_path;
};

std::map<UINT, std::u16string>& Texts() {
  static std::map<UINT, std::u16string> texts;
  return texts;
}

void WriteAndLoad() {
  // Made on the first call and reused by later ones.
  static TextFolder folder;
  fixtures::LanguageDll dll;
  for (const auto& [id, text] : Texts()) dll.String16(id, text);
  std::string message;
  if (!dll.Write(folder.File()) || !LoadLanguageLibrary(message, folder.File()))
    throw std::runtime_error("the test texts could not be written and loaded");
}

}  // namespace

void SetResString(UINT id, const std::string& text) {
  // Converted at this point, so the code page must be set before the call.
  Texts()[id] = plat::AnsiToUtf16(text);
  WriteAndLoad();
}

void AddResStrings(const std::vector<std::pair<UINT, std::string>>& texts) {
  for (const auto& [id, text] : texts) Texts()[id] = plat::AnsiToUtf16(text);
  WriteAndLoad();
}

void SetResStrings(const std::vector<std::pair<UINT, std::string>>& texts) {
  Texts().clear();
  AddResStrings(texts);
}

void ClearResStrings() {
  // Emptied too, or the next AddResStrings would bring the old texts back.
  Texts().clear();
  FreeLanguageLibrary();
}

}  // namespace support
