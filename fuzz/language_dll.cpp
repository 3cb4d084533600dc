// The resource-library reader over any bytes: opening, every kind of look-up,
// dialog templates and icons either succeed or fail cleanly, and what they give
// lies inside the input.
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "fixtures/LanguageDll.h"
#include "platform/DialogTemplate.h"
#include "platform/ResourceIcon.h"
#include "platform/ResourceLibrary.h"

namespace {

fixtures::LanguageDll SeedLibrary(bool extendedDialog) {
  fixtures::DialogDef prompt = fixtures::TextPromptDialog();
  prompt.extended = extendedDialog;
  prompt.title = "Prompt";
  fixtures::LanguageDll dll;
  dll.String(1, "Caption").String(17, "x").String(40, "%d").RawData(1002, {1, 2, 3, 4, 5, 6, 7, 8});
  dll.IconGroup(128, {{.size = 8, .bitCount = 4}, {.size = 4, .bitCount = 32}}).Dialog(146, prompt);
  dll.Resource("NAMED", "ITEM", {9, 9}).Language(0x0804).String(1, "Chinese");
  return dll;
}

void Touch(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  (void)sum;
}

void LookUp(const plat::ResourceLibrary& lib) {
  std::u16string text;
  for (UINT id : {0u, 1u, 15u, 16u, 17u, 40u, 1000u, 70000u}) lib.LoadString(id, text);
  std::span<const std::uint8_t> data;
  if (lib.LoadData(plat::RT_RCDATA, 1002, data)) Touch(data);
  if (lib.LoadData(plat::ResId::Parse("NAMED"), plat::ResId::Parse("item"), data)) Touch(data);
  plat::IconImage icon;
  plat::LoadIconImage(lib, 128, 32, icon);
  plat::DialogTemplate dialog;
  if (lib.LoadData(plat::RT_DIALOG, 146, data)) plat::ParseDialogTemplate(data, dialog);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  fixtures::DialogDef extended = fixtures::TextPromptDialog();
  extended.extended = true;
  return {SeedLibrary(false).Build().bytes, SeedLibrary(true).Build(true).bytes,
          fixtures::DialogTemplateBytes(fixtures::TextPromptDialog()), fixtures::DialogTemplateBytes(extended),
          fixtures::IconImageBytes({.size = 5, .bitCount = 1})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto lib = plat::ResourceLibrary::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) LookUp(*lib);
  plat::DialogTemplate dialog;
  plat::ParseDialogTemplate(bytes, dialog);
  plat::IconImage icon;
  if (plat::DecodeIconImage(bytes, icon) && icon.argb.size() != static_cast<std::size_t>(icon.width) * icon.height)
    __builtin_trap();
  std::vector<plat::IconGroupEntry> entries;
  plat::ParseIconGroup(bytes, entries);
  return 0;
}
