// The registry's store file: any bytes must read without a crash or an overread, and
// what was read must write out and read back as the same store.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  plat::RegistryStore store;
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Korvant\\Zarvelle3\\1.00.000";
  store.CreateKey(key);
  const std::uint8_t volume[] = {100, 0, 0, 0};
  store.SetValue(key, "Volume1", REG_DWORD, volume);
  const std::string disk = "D:\\Game \"x\" %\xB5\xC4";
  store.SetValue(key, "SrcDisk", REG_SZ, std::span(reinterpret_cast<const std::uint8_t*>(disk.data()), disk.size()));
  const std::uint8_t bin[] = {0, 1, 0xFF};
  store.SetValue(key, "", REG_BINARY, bin);
  store.CreateKey("HKEY_CURRENT_USER\\Empty\\Key");
  return {store.Serialize(),
          FuzzBytes("ZR5 registry 1\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex(7):\n@=sz:\"\"\n"),
          FuzzBytes("ZR5 registry 1\r\n[HKEY_CURRENT_USER\\A%5Cb]\r\n\"n\"=dword:ffffffff\r\n"),
          // Each field at its limits: an escape ending the text and one cut a digit or
          // two short, a number of eight digits and of seven and nine, a type of ten
          // digits at its most and past it, a type of eleven digits, hex data ending in
          // half a byte or a comma, the shortest key line and a line of one bracket.
          FuzzBytes("ZR5 registry 1\n[HKEY_CURRENT_USER\\A%41]\n\"a%41\"=sz:\"x%41\"\n\"b\"=sz:\"x%4\"\n"
                    "\"c%4\"=sz:\"\"\n\"d\"=sz:\"%\"\n\"e\"=dword:1234567\n\"f\"=dword:123456789\n"
                    "\"g\"=hex(4294967295):\n\"h\"=hex(4294967296):00\n\"i\"=hex(42949672950):00\n"
                    "\"j\"=hex(3):01,0\n\"k\"=hex(3):01,\n\"l\"=hex(3):0\n\"m\"=sz:\"\n\"n\n[]\n[\n"),
          FuzzBytes("ZR5 registry 1\n[HKEY_CURRENT_USER\\%4"),
          FuzzBytes("ZR5 registry 1\n[HKEY_CURRENT_USER\\B]\n\"v\"=hex(3):01,ff\n\"w\"=sz:\"%")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plat::RegistryStore store = plat::RegistryStore::Parse(std::span(data, size));
  const std::vector<std::uint8_t> written = store.Serialize();
  if (!(plat::RegistryStore::Parse(written) == store)) std::abort();
  if (plat::RegistryStore::Parse(written).Serialize() != written) std::abort();
  return 0;
}
