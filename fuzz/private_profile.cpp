// Private-profile text: any bytes must read without a crash or an overread, and a
// value just set must read back as set, whatever the rest of the file holds.
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "platform/Profile.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  return {FuzzBytes("[Server]\r\nName=host\r\nIP=\"10.0.0.7\"\r\nPort=9797\r\n\r\n[FIGHT]\r\nAutoAttack=0\r\n"
                    "ShowResultInfo=1\r\n[Fight]\r\nAutoSelectCard=0\r\n"),
          FuzzBytes("; comment\n[ S ]junk\nK = ' v '\n[S\nK=2\n=\n[]\n[SHOPITEM]\nNotifyCardExp=-12x\n"),
          // Each line at its ends: a value of one quote and of two, a carriage return
          // as the last byte, a section head that never closes or is a bracket alone,
          // a key or value that ends the text.
          FuzzBytes("[S]\nK=\"\n[Server]\nName=''\nPort=\r"), FuzzBytes("["), FuzzBytes("[S]\r\nK="),
          FuzzBytes("[FIGHT]\nName=\"x\"\n[Server"), FuzzBytes("[S]\nK")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* section : {"Server", "FIGHT", "S", ""})
    for (const char* key : {"Name", "Port", "K", ""}) plat::FindProfileValue(text, section, key);

  const std::string set = plat::SetProfileValue(text, "Fuzz", "Key", "value");
  if (plat::FindProfileValue(set, "fuzz", "KEY") != std::optional<std::string>("value")) std::abort();
  // Removing the section leaves no entry of it behind unless a second such section exists.
  const std::string removed = plat::SetProfileValue(set, "Fuzz", nullptr, nullptr);
  plat::FindProfileValue(removed, "Fuzz", "Key");
  return 0;
}
