// The reader of "Login.dat" over any bytes: what it reads must write back to bytes
// that read the same, and nothing may read past the file.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "community/ChatInterface.h"
#include "fixtures/CommunityFiles.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  return {fixtures::LoginDatBytes({.names = {"alpha", "beta"}, .noAutoLogin = 0}),
          fixtures::LoginDatBytes({.names = {}, .showOnlineOnly = 1}),
          fixtures::LoginDatBytes({.names = {"x"}, .count = 3}),
          // As many names as the list keeps and one more.
          fixtures::LoginDatBytes({.names = std::vector<std::string>(LOGIN_DATA::kMostAccounts, "n")}),
          fixtures::LoginDatBytes({.names = std::vector<std::string>(LOGIN_DATA::kMostAccounts + 1, "n")}),
          // A name count of exactly the bytes left (empty names, nothing after them),
          // and one more.
          {4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
          {5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LOGIN_DATA first;
  ReadLoginData(data, size, first);
  const std::vector<std::uint8_t> bytes = WriteLoginData(first);
  LOGIN_DATA second;
  if (!ReadLoginData(bytes.data(), bytes.size(), second) || second.accounts != first.accounts ||
      second.bNoAutoLogin != first.bNoAutoLogin || second.bChatSound != first.bChatSound)
    std::abort();
  return 0;
}
