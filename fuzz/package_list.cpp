// The package list "package.ini": the whole input is the list, read by the package
// manager in a game folder that holds two packages (data\ui.zip and data\snd.zip).
// The list must be taken or refused, and every look-up then answered or not found,
// without a crash or an overread. A list naming a file outside the game folder is
// not tried: such a name opens whatever the machine holds there.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "engine/DataPath.h"
#include "engine/ZipPackage.h"
#include "fixtures/ZipWriter.h"

namespace {

void EnterFolder() {
  static const bool entered = [] {
    EnterScratchFolder("list", {"data"});
    fixtures::WriteArchiveFile("data/ui.zip", fixtures::WritePackage({{"ui/pic/a.bmp", fixtures::MakeBmp(3, 2, 24)},
                                                                      {"ui/t.txt", "text"}})
                                                  .bytes);
    fixtures::WriteArchiveFile("data/snd.zip", fixtures::WritePackage({{"snd/a.wav", "RIFF"}}).bytes);
    QuietMessageBoxes();
    return true;
  }();
  (void)entered;
}

// Every name the list would open lies inside the game folder.
bool NamesStayInside(const std::string& list) {
  for (std::string line : SplitPackageList(list)) {
    if (line.find("package count = ") != std::string::npos) continue;
    std::erase_if(line, [](char c) { return c == '\t' || c == '\n'; });
    if (!line.empty() && !IsSafeDataName(line)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterFolder();
  const std::string list(reinterpret_cast<const char*>(data), size);
  if (!NamesStayInside(list)) return 0;
  fixtures::WriteArchiveFile("package.ini", list);
  CZipPackageMgr mgr;
  mgr.Init("package.ini");
  for (const char* path : {"data\\ui\\pic\\a.bmp", "DATA\\UI\\T.TXT", "data\\snd\\a.wav", "data\\ui\\", "data\\x"}) {
    std::vector<BYTE> buffer;
    DWORD got = 0;
    mgr.ReadFile(path, buffer, got);
    if (got > buffer.size()) std::abort();
    mgr.ReadFileToBuffer(path, buffer);
    auto lock = mgr.Lock();
    TREE_NODEtag* node = nullptr;
    if (CZipPackage* package = mgr.Find(path, &node)) {
      std::vector<BYTE> dib;
      package->LoadBitmapEntry(node, dib);
    }
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds = {
      FuzzBytes("package count = 2\r\ndata\\ui.zip\r\ndata\\snd.zip\r\n"),
      FuzzBytes("package count = 1\r\ndata\\ui.zip\r\n\x1A ignored"), FuzzBytes("data\\snd.zip"),
      // A carriage return as the last byte.
      FuzzBytes("data\\ui.zip\r")};
  // Lines (their end included) of the most a piece takes (79 bytes) and of one more,
  // after a package that opens; and the longest without its line end.
  for (std::size_t line : {79, 80}) {
    const std::string name = "data\\" + std::string(line - 10, 'p') + ".zip";
    seeds.push_back(FuzzBytes("data\\ui.zip\r\n" + name + "\r\n"));
    if (line == 79) seeds.push_back(FuzzBytes("data\\snd.zip\n" + name));
  }
  return seeds;
}
