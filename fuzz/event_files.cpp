// The event file and the people file: the first byte picks the reader, the rest is
// the file. Every event read is copied and written back, so that a damaged tree is
// walked whole.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "FuzzSeeds.h"
#include "data/ArchiveTable.h"
#include "data/People.h"
#include "data/TrigFile.h"
#include "fixtures/SceneFiles.h"

namespace {

void ReadEvents(const std::vector<std::uint8_t>& file) {
  std::vector<CTrigEvent> events;
  archive_table::ParseArchive(file, "fuzz.trg", "fuzz", [&](CArchive& ar) { ReadTrgEvents(ar, events); });
  const std::vector<CTrigEvent> copies = events;
  (void)fixtures::TrgBytes(copies);
}

void ReadPeople(const std::vector<std::uint8_t>& file) {
  std::vector<CPeople> people;
  archive_table::ParseArchive(file, "people.inf", "fuzz", [&](CArchive& ar) { ReadPeopleFile(ar, people); });
  for (const CPeople& p : people) (void)MakePeopleBmp(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> file(data + 1, data + size);
  try {
    if (data[0] % 2 == 0)
      ReadEvents(file);
    else
      ReadPeople(file);
  } catch (const std::bad_alloc&) {
    // Counts are checked against the bytes left, so only a huge input gets here.
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  CTrigPartEvent root = fixtures::MakeTrgPart(0, -1, "root", 2);
  root.AddTest(fixtures::MakeTrgFunction("test", {"a", "b"}, "t", {"c"}));
  root.AddAction(fixtures::MakeTrgFunction("act", {}, "", {"x"}, "y"));
  const CTrigEvent event = fixtures::MakeTrgEvent(
      {root, fixtures::MakeTrgPart(1, 0, "yes"), fixtures::MakeTrgPart(2, 0, "no"), fixtures::MakeTrgPart(3, 1)});
  const std::vector<std::uint8_t> trg = fixtures::TrgBytes({event, fixtures::MakeTrgEvent({root})});
  const std::vector<std::uint8_t> people = fixtures::PeopleBytes(fixtures::DefaultSceneFiles().people);
  // Every count at the most entries the bytes after it can hold, and one more: the
  // events, the first event's parts, and a person's expressions (the person's
  // parameters, texts and number empty, so that the count stands at byte 16).
  std::vector<std::vector<std::uint8_t>> seeds;
  const auto add = [&](std::uint8_t reader, std::vector<std::vector<std::uint8_t>> files) {
    for (auto& file : files) {
      file.insert(file.begin(), reader);
      seeds.push_back(std::move(file));
    }
  };
  CPeople face;
  face.m_aExpression = {CExpression{"smile", "a.bmp"}, CExpression{"", ""}};
  const std::vector<std::uint8_t> faces = fixtures::PeopleBytes({face});
  if (faces.at(16) != 2) std::abort();  // the seed must stand where it is meant to
  add(0, {trg});
  add(1, {people});
  add(0, CountAtMost(trg, 0, 4));
  add(0, CountAtMost(trg, 4, kMinTrgPartBytes));
  add(1, CountAtMost(faces, 16, 2));
  return seeds;
}
