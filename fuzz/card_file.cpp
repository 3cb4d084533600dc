// The collection room's card files ("weapen.inf" and the others): any bytes read
// into entries without a crash or an overread; every value stays cut to 255 bytes,
// every number inside its range, and the entries never outnumber the sections the
// text can hold.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSeeds.h"
#include "engine/IniFile.h"
#include "fixtures/CardRoomArt.h"
#include "fixtures/IniText.h"
#include "platform/Files.h"
#include "screens/character/collection/GatherRoom.h"
#include "support/ResourceTexts.h"

namespace {

const std::filesystem::path& CardFileFuzzDir() {
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("zr5fuzz_cardfile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "uidata" / "pvd" / "cards");
    plat::SetProgramDir(d.string());
    GetModulePath();
    support::AddResStrings(fixtures::CardRoomTexts());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("zr5fuzz_cardfile_" + std::to_string(::getpid())),
                                  ec);
    });
    return d;
  }();
  return dir;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using fixtures::CardFileEntry;
  return {FuzzBytes(fixtures::CardFileText({{"card1/0", "Bronze", "0", "3", "About card1/0", "3"},
                                            {"card7/0", "Gold", "12", "20", "", "98"},
                                            {"last", "-", "-", "-", "-", "-"}})),
          FuzzBytes(fixtures::CardFileText({{std::string(300, 'n'), "Silver", "-5", "x", std::string(400, 'i'), "-2"},
                                            {"second", "", "", "", "", ""}})),
          FuzzBytes("[Card0]\nname=a\nstar=99999999999\n[Card1]name=\n[Card2]\nname=c\nplace=1e9\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = CardFileFuzzDir() / "uidata" / "pvd" / "cards" / "fuzz.inf";
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!fixtures::WriteTextFile(file.string(), text)) return 0;
  std::vector<std::unique_ptr<stCard>> cards;
  ReadCardFile(cards, "fuzz.inf");
  // A section "[CardN]" takes at least eight bytes.
  if (cards.size() > size / 8 + 1) std::abort();
  for (const auto& card : cards) {
    if (!card || card->m_strName.size() > 255 || card->m_strInfo.size() > 255) std::abort();
    if (card->m_nClass < -1 || card->m_nClass > 2 || card->m_nPlace < -1 || card->m_nPlace > 1000000) std::abort();
    if (card->m_nStar < 0 || card->m_nStar > 1000000 || card->m_nLevel < 0 || card->m_nLevel > 1000000) std::abort();
  }
  return 0;
}
