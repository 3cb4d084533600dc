// The resource-library reader over any bytes: opening, every kind of look-up,
// dialog templates and icons either succeed or fail cleanly, and what they give
// lies inside the input.
#include <algorithm>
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

// Reads every byte (kept, so that the reads are not optimised away).
void Touch(std::span<const std::uint8_t> bytes) {
  static volatile unsigned sink = 0;
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  sink = sink + sum;
}

plat::ResId ToResId(const fixtures::ResName& r) {
  return r.name.empty() ? plat::ResId(r.id) : plat::ResId::Parse(r.name);
}

// Every resource the seed libraries hold, in every language: each is read whole.
struct Held {
  plat::ResId type, name;
  WORD language;
};
const std::vector<Held>& HeldResources() {
  static const std::vector<Held> held = [] {
    std::vector<Held> out;
    for (const auto& p : SeedLibrary(false).Build().placed)
      out.push_back({ToResId(p.type), ToResId(p.name), p.language});
    return out;
  }();
  return held;
}

// The library with nothing after its resource section, which ends with the last
// resource's data, so that a read one byte past a resource's bound leaves the input:
// as it is, and with the last resource's size one byte more than the section holds.
std::vector<std::uint8_t> Unpadded(fixtures::LanguageImage image, bool onePast) {
  const auto get32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(image.bytes[at] | image.bytes[at + 1] << 8 | image.bytes[at + 2] << 16 |
                                      image.bytes[at + 3] << 24);
  };
  const std::uint32_t sectionSize = get32(image.sectionHeaderAt + 8);  // its size in memory: the data alone
  image.bytes.resize(image.sectionAt + sectionSize);
  image.Put32(image.sectionHeaderAt + 16, sectionSize);  // its size in the file
  const auto last = std::max_element(image.placed.begin(), image.placed.end(),
                                     [](const auto& a, const auto& b) { return a.dataAt < b.dataAt; });
  if (last->dataAt + last->size != image.bytes.size()) __builtin_trap();  // the section ends with it
  if (onePast) image.Put32(last->dataEntryAt + 4, static_cast<std::uint32_t>(last->size + 1));
  return image.bytes;
}

// Strings at the limits of their blocks: the last of block 0 and the first of block
// 1, the last id there is, and a block of its own (strings 32 to 47) whose second
// string says one character more than the block holds.
fixtures::LanguageDll StringLimits() {
  fixtures::LanguageDll dll;
  dll.String(15, "last").String(16, "next").String(0xFFFF, "top");
  dll.Resource(WORD{6}, WORD{3}, {2, 0, 'a', 0, 'b', 0, 3, 0, 'c', 0, 'd', 0});
  return dll;
}

void LookUp(const plat::ResourceLibrary& lib) {
  std::span<const std::uint8_t> data;
  for (const Held& r : HeldResources())
    if (lib.Load(lib.Find(r.type, r.name, r.language), data)) Touch(data);
  std::u16string text;
  for (UINT id : {0u, 1u, 15u, 16u, 17u, 32u, 33u, 47u, 40u, 1000u, 0xFFFFu, 0x10000u, 70000u}) lib.LoadString(id, text);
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
          Unpadded(SeedLibrary(false).Build(), false), Unpadded(SeedLibrary(false).Build(), true),
          Unpadded(SeedLibrary(true).Build(true), false),
          fixtures::DialogTemplateBytes(fixtures::TextPromptDialog()), fixtures::DialogTemplateBytes(extended),
          fixtures::IconImageBytes({.size = 5, .bitCount = 1}), StringLimits().Build().bytes,
          Unpadded(StringLimits().Build(), false), Unpadded(StringLimits().Build(), true)};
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
