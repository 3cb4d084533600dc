// Text measures and draws the same whatever the machine's generic families are: the
// game's faces are asked for by name, so a machine that calls another face
// "monospace", "sans-serif" or "serif" (a desktop with more fonts installed) draws
// the same pixels as one with only the install step's fonts.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

extern char** environ;

namespace {

const char kTableVariable[] = "ZR5_FONT_TABLE";

// A fontconfig set-up that puts DejaVu Serif, one of the install step's faces, first
// for every generic family, after the system's own rules.
const char kOtherGenerics[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <match target="pattern"><test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Serif</string></edit></match>
  <match target="pattern"><test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Serif</string></edit></match>
  <match target="pattern"><test name="family"><string>serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Serif</string></edit></match>
</fontconfig>
)";

// The file fontconfig gives for a generic family in this process.
std::string GenericFile(const char* family) {
  FcPattern* pat = FcNameParse((const FcChar8*)family);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  std::string file;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &res)) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) file = (const char*)f;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

// FNV-1a of the pixels.
std::uint32_t Hash(const std::vector<std::uint16_t>& px) {
  std::uint32_t h = 2166136261u;
  for (std::uint16_t p : px) h = (h ^ p) * 16777619u;
  return h;
}

// A text of Latin letters and a Chinese one in the code page.
std::string SampleText(UINT cp) { return cp == 950 ? "AgW 1/2 \xA4\xA4" : "AgW 1/2 \xD6\xD0"; }

// The pixels of a text drawn in white from the top left of a 160 by 40 picture.
std::vector<std::uint16_t> Drawn(HFONT f, const std::string& text) {
  const int w = 160, h = 40;
  std::vector<std::uint16_t> px((size_t)w * h, 0);
  const plat::TextState ink{f, RGB(255, 255, 255), 0, TRANSPARENT, 0};
  plat::DrawText(plat::PixelView{px.data(), w * 2, w, h, RECT{0, 0, w, h}}, ink, 1, 1, text.data(), (int)text.size());
  return px;
}

// One line per font of every face name the game uses, in several sizes and styles:
// the face file, the metrics, the extent of a text with Latin and Chinese letters and
// a hash of its pixels.
std::vector<std::string> MeasureTable() {
  struct Face {
    const char* name;  // in the code page
    UINT cp;
  } faces[] = {{"Fixedsys", 936},       {"System", 936},         {"Terminal", 936},  {"Courier New", 936},
               {"Arial", 936},          {"Arial", 950},          {"Tahoma", 936},    {"\xCB\xCE\xCC\xE5", 936},
               {"\xBA\xDA\xCC\xE5", 936}, {"\xB2\xD3\xA9\xFA\xC5\xE9", 950}};
  std::vector<std::string> lines;
  for (const Face& face : faces) {
    plat::SetACP(face.cp);
    const std::string text = SampleText(face.cp);
    for (int height : {12, 16, -12, 24})
      for (int weight : {400, 700})
        for (int italic : {0, 1}) {
          HFONT f = CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.name);
          TEXTMETRICA tm{};
          SIZE size{};
          plat::TextState ink{f, RGB(255, 255, 255), 0, TRANSPARENT, 0};
          plat::GetFontMetrics(f, &tm);
          plat::MeasureText(ink, text.data(), (int)text.size(), -1, nullptr, nullptr, &size);
          const std::vector<std::uint16_t> px = Drawn(f, text);
          std::ostringstream line;
          line << face.name << " cp" << face.cp << " " << height << "/" << weight << "/" << italic << ": "
               << plat::FontFilePath(f) << " cell " << tm.tmHeight << " ascent " << tm.tmAscent << " widths "
               << tm.tmAveCharWidth << "/" << tm.tmMaxCharWidth << " extent " << size.cx << "x" << size.cy
               << " pixels " << std::hex << Hash(px);
          lines.push_back(line.str());
          DeleteObject(f);
        }
  }
  plat::SetACP(936);
  return lines;
}

// Runs this test program's table writer with another fontconfig set-up; the table
// and the file of "monospace" there come back one line each.
std::vector<std::string> TableWithConfig(const testutil::TempDir& dir, const std::string& configFile) {
  const std::string out = dir / "table.txt";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "FONTCONFIG_FILE=", 16) != 0) env.push_back(*e);
  env.push_back("FONTCONFIG_FILE=" + configFile);
  env.push_back(std::string(kTableVariable) + "=" + out);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=FontChoiceTest.DISABLED_WriteTable",
              disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::istringstream in(dir.Read("table.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes the table for TableWithConfig; run only in that child.
TEST(FontChoiceTest, DISABLED_WriteTable) {
  const char* out = std::getenv(kTableVariable);
  ASSERT_NE(out, nullptr);
  std::string text = GenericFile("monospace") + "\n";
  for (const std::string& line : MeasureTable()) text += line + "\n";
  std::FILE* f = std::fopen(out, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

TEST(FontChoiceTest, OtherGenericFamiliesChangeNoMeasureOrPixel) {
  testutil::TempDir dir;
  dir.Write("fonts.conf", kOtherGenerics);
  const std::vector<std::string> there = TableWithConfig(dir, dir / "fonts.conf");
  ASSERT_FALSE(there.empty()) << "the table writer did not run";
  // The set-up took: "monospace" is the serif face in the child.
  ASSERT_NE(there[0].find("DejaVuSerif"), std::string::npos) << there[0];
  const std::vector<std::string> here = MeasureTable();
  ASSERT_EQ(there.size(), here.size() + 1);
  for (size_t i = 0; i < here.size(); ++i) EXPECT_EQ(there[i + 1], here[i]);
}

// Each of the game's Latin faces is the install step's face of that name.
TEST(FontChoiceTest, TheLatinFacesAreTheNamedOnes) {
  struct Case {
    const char* face;
    const char* file;
  } cases[] = {{"Fixedsys", "/DejaVuSansMono"}, {"System", "/DejaVuSansMono"}, {"Courier New", "/DejaVuSansMono"},
               {"Arial", "/DejaVuSans.ttf"},    {"Tahoma", "/DejaVuSans.ttf"}};
  for (const Case& c : cases) {
    HFONT f = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.face);
    EXPECT_NE(std::string(plat::FontFilePath(f)).find(c.file), std::string::npos)
        << c.face << ": " << plat::FontFilePath(f);
    DeleteObject(f);
  }
}

// A bold or italic font is drawn in that style, never as the regular face: the
// Latin faces' bold is the install step's bold face of the family, and every face
// of the game, Latin or Chinese, draws bold and italic text otherwise than regular
// text (a face without a bold or italic file of its own is thickened or leant).
TEST(FontChoiceTest, BoldAndItalicAreDrawnInTheirStyle) {
  struct Case {
    const char* face;  // in the code page
    UINT cp;
    const char* boldFile;  // nullptr: no bold face file installed
  } cases[] = {{"Fixedsys", 936, "/DejaVuSansMono-Bold.ttf"},    {"System", 936, "/DejaVuSansMono-Bold.ttf"},
               {"Courier New", 936, "/DejaVuSansMono-Bold.ttf"}, {"Arial", 936, "/DejaVuSans-Bold.ttf"},
               {"Tahoma", 936, "/DejaVuSans-Bold.ttf"},          {"\xCB\xCE\xCC\xE5", 936, nullptr},
               {"\xBA\xDA\xCC\xE5", 936, nullptr},             {"\xB2\xD3\xA9\xFA\xC5\xE9", 950, nullptr}};
  for (const Case& c : cases) {
    plat::SetACP(c.cp);
    const std::string text = SampleText(c.cp);
    for (int height : {12, 16, -12, 24}) {
      const auto make = [&](int weight, int italic) {
        return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.face);
      };
      HFONT regular = make(400, 0), bold = make(700, 0), italic = make(400, 1);
      const std::string where = std::string(c.face) + " cp" + std::to_string(c.cp) + " " + std::to_string(height);
      if (c.boldFile) {
        EXPECT_NE(std::string(plat::FontFilePath(bold)).find(c.boldFile), std::string::npos)
            << where << ": " << plat::FontFilePath(bold);
      }
      const std::vector<std::uint16_t> drawn = Drawn(regular, text);
      EXPECT_NE(Drawn(bold, text), drawn) << where << ": bold drawn as regular";
      EXPECT_NE(Drawn(italic, text), drawn) << where << ": italic drawn as regular";
      for (HFONT f : {regular, bold, italic}) DeleteObject(f);
    }
  }
  plat::SetACP(936);
}

}  // namespace
