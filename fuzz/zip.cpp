// The ZIP reader in both modes: any bytes must open or be refused without a crash or
// an overread, and whatever opened must answer its accessors and its index.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "FuzzSeeds.h"
#include "engine/ZipFile.h"
#include "fixtures/ZipWriter.h"
#include "platform/System.h"

namespace {

fixtures::ZipEntryLayout Entry(const char* name, std::string data, bool dir = false) {
  fixtures::ZipEntryLayout e;
  e.name = name;
  e.data = std::move(data);
  e.directory = dir;
  return e;
}

void Exercise(CZipFile& zip) {
  DWORD offset = 0, size = 0;
  zip.FindIndexEntry(&offset, &size);
  for (int i = 0; i < zip.GetEntryCount(); ++i) {
    int y, mo, d, h, mi, s;
    BOOL a, b, c, e, f;
    const char* name = zip.GetEntryName(i);
    if (name == nullptr) std::abort();
    zip.GetEntryComment(i);
    zip.GetEntryDateTime(i, &y, &mo, &d, &h, &mi, &s);
    zip.GetEntryAttributes(i, &a, &b, &c, &e, &f);
    zip.IsDirectory(i);
    const DWORD n = zip.GetCompressedSize(i);
    if (n <= 4096) {
      std::string data(n, '\0');
      zip.ReadAt(zip.GetDataOffset(i), data.data(), data.size());
    }
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  fixtures::ZipLayout game;
  game.entries = {Entry("ui/", "", true), Entry("ui/pic/a.bmp", "BMxxxx"), Entry("ui/b.txt", "text")};
  fixtures::ZipLayout tool = game;
  tool.withIndex = false;
  tool.archiveComment = "written by another tool";
  tool.entries[1].localExtra = std::string("UT\x05\x00\x03\x01\x02\x03\x04", 9);
  tool.entries[2].comment = "entry comment";
  // The end record one past its bounds: one entry more than the directory holds, and
  // a comment one byte longer than the file.
  const fixtures::ZipImage whole = fixtures::WriteZip(tool);
  std::vector<std::uint8_t> entries = whole.bytes, comment = whole.bytes;
  ++entries[whole.eocdAt + 8];
  ++entries[whole.eocdAt + 10];
  ++comment[whole.eocdAt + 20];
  return {fixtures::WriteZip(game).bytes, whole.bytes, entries, comment};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  const std::vector<std::uint8_t> bytes(data, data + size);
  {
    CMemFile file(bytes);
    CZipFile zip;
    if (zip.OpenIndexed(&file)) Exercise(zip);
  }
  CMemFile file(bytes);
  CZipFile zip;
  if (zip.AttachedFile(&file)) {
    Exercise(zip);
    // Whatever opened for editing must save (or refuse) and the result read back.
    static const std::string out = FuzzTempFile("zip");
    if (zip.Save(out.c_str())) {
      CFile saved;
      if (saved.Open(out.c_str(), CFile::modeRead)) {
        CZipFile back;
        if (std::filesystem::file_size(out) != 0 && !back.AttachedFile(&saved)) std::abort();
      }
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);
  }
  return 0;
}
