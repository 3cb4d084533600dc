// The package manager's look-up and reads over one package: the input is a list of
// requested paths (a 16-bit length, then the paths separated by line ends) followed
// by the package file. Any package must be opened or refused, and every request
// answered or not found, without a crash or an overread.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "FuzzSeeds.h"
#include "engine/ZipPackage.h"
#include "fixtures/ZipWriter.h"
#include "platform/System.h"

namespace {

// A game folder of its own, made the current folder once.
void EnterFolder() {
  static const bool entered = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("zr5fuzz.pkg." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    std::filesystem::current_path(dir);
    fixtures::WriteArchiveFile("package.ini", std::string("package count = 1\r\ndata\\ui.zip\r\n"));
    std::atexit([] {
      std::error_code ec;
      const auto here = std::filesystem::current_path(ec);
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
      std::filesystem::remove_all(here, ec);
    });
    plat::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
    return true;
  }();
  (void)entered;
}

std::vector<std::uint8_t> Seed(const std::string& requests, const std::vector<std::uint8_t>& package) {
  std::vector<std::uint8_t> out;
  out.reserve(2 + requests.size() + package.size());
  out.push_back(static_cast<std::uint8_t>(requests.size()));
  out.push_back(static_cast<std::uint8_t>(requests.size() >> 8));
  out.insert(out.end(), requests.begin(), requests.end());
  out.insert(out.end(), package.begin(), package.end());
  return out;
}

// The package with its index entry's sizes in the central directory (compressed and
// uncompressed, which the look-up reads) set to `size`.
std::vector<std::uint8_t> WithIndexSize(fixtures::ZipImage package, std::uint32_t size) {
  const std::size_t index = package.centralAt.back();
  package.Put32(index + 20, size);
  package.Put32(index + 24, size);
  return package.bytes;
}

}  // namespace

// A whole package, and the same package at its index's size edges: the index one
// byte short of its entries' offsets, or one byte over (either way it is refused).
std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const auto package = fixtures::WritePackage({{"ui/pic/a.bmp", fixtures::MakeBmp(3, 2, 24)},
                                               {"ui/pic/b.bmp", fixtures::MakeBmp(2, 2, 8)},
                                               {"ui/t.txt", "text"}});
  const std::string requests =
      "data\\ui\\pic\\a.bmp\nDATA\\UI\\PIC\\B.BMP\ndata\\ui\\t.txt\ndata\\ui\\\ndata\\ui\\..\\x.bmp\n\\x";
  const std::uint32_t indexSize = package.Get32(package.centralAt.back() + 20);
  return {Seed(requests, package.bytes), Seed("data\\ui\\pic\\a.bmp", package.bytes),
          Seed("data\\ui\\t.txt", WithIndexSize(package, indexSize - 1)),
          Seed("data\\ui\\t.txt", WithIndexSize(package, indexSize + 1))};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterFolder();
  if (size < 2) return 0;
  const std::size_t listSize = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const std::string list(reinterpret_cast<const char*>(data + 2), listSize);
  if (!FuzzWriteFile("data/ui.zip", data + 2 + listSize, size - 2 - listSize)) return 0;

  CZipPackageMgr mgr;
  mgr.Init("package.ini");
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    const std::string path = list.substr(start, end - start);
    start = end + 1;

    auto lock = mgr.Lock();
    TREE_NODEtag* node = nullptr;
    if (CZipPackage* package = mgr.Find(path.c_str(), &node)) {
      std::vector<BYTE> dib;
      package->LoadBitmapEntry(node, dib);
      if (mgr.SeekToEntry(path.c_str()) == nullptr && package->GetTree()->GetCompressedSize(node) != 0 &&
          package->ReadEntryToBuffer(node, dib) != 0)
        std::abort();  // an entry that reads must also seek
    }
    std::vector<BYTE> buffer;
    DWORD got = 0;
    mgr.ReadFile(path.c_str(), buffer, got);
    if (got > buffer.size()) std::abort();
    mgr.ReadFileToBuffer(path.c_str(), buffer);
  }
  return 0;
}
