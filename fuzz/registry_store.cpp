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
          FuzzBytes("ZR5 registry 1\r\n[HKEY_CURRENT_USER\\A%5Cb]\r\n\"n\"=dword:ffffffff\r\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plat::RegistryStore store = plat::RegistryStore::Parse(std::span(data, size));
  const std::vector<std::uint8_t> written = store.Serialize();
  if (!(plat::RegistryStore::Parse(written) == store)) std::abort();
  if (plat::RegistryStore::Parse(written).Serialize() != written) std::abort();
  return 0;
}
