// Hearsay: subjects and texts, and how a kind is saved, byte for byte.
#include <gtest/gtest.h>

#include "support/SceneTestSupport.h"
#include "data/ArchiveTable.h"

namespace {

using datatest::B;
using Bytes = std::vector<std::uint8_t>;

Bytes Store(CHearsay& kind) {
  return archive_table::StoreArchive([&](CArchive& ar) { kind.Serialize(ar); });
}

void Load(CHearsay& kind, const Bytes& bytes) {
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  kind.Serialize(ar);
}

using Listing = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Every subject with its texts ("-" for a subject without a list).
Listing List(CHearsay& kind) {
  Listing out;
  for (const std::string& subject : *kind.GetList("")) {
    const std::vector<std::string>* texts = kind.GetList(subject);
    out.emplace_back(subject, texts ? *texts : std::vector<std::string>{"-"});
  }
  return out;
}

class Hearsay : public eventtest::SceneWorld {
 protected:
  void SetUp() override {
    SceneWorld::SetUp();
    support::SetResString(383, "Tales");
  }
};

TEST_F(Hearsay, SubjectsAndTexts) {
  CHearsay kind;
  kind.AddHearsay("b", "first");
  kind.AddHearsay("b", "first");  // repeated texts are kept
  kind.AddHearsay("a", "");
  kind.AddHearsay("\xB3\xC7", "x");  // bytes above 0x7F sort after ASCII
  EXPECT_EQ(*kind.GetList(""), (std::vector<std::string>{"a", "b", "\xB3\xC7"}));
  EXPECT_EQ(kind.GetList("a"), nullptr);
  EXPECT_EQ(*kind.GetList("b"), (std::vector<std::string>{"first", "first"}));
  kind.AddHearsay("a", "now");
  EXPECT_EQ(*kind.GetList("a"), (std::vector<std::string>{"now"}));

  // Asking for a subject that is not there adds it, without texts.
  EXPECT_EQ(kind.GetList("x"), nullptr);
  EXPECT_EQ(*kind.GetList(""), (std::vector<std::string>{"a", "b", "x", "\xB3\xC7"}));
  kind.RemoveAll();
  EXPECT_TRUE(kind.GetList("")->empty());
}

TEST_F(Hearsay, TheKindWithTextsSavesThemAndTheOthersOnlyTheirSubjects) {
  CHearsay tales;
  tales.m_strName = "Tales";
  tales.AddHearsay("well", "deep");
  tales.AddHearsay("well", "dry");
  tales.AddHearsay("inn", "");
  EXPECT_EQ(Store(tales), B().ar("Tales").i32(2).ar("inn").i32(0).ar("well").i32(2).ar("deep").ar("dry").get());
  CHearsay loaded;
  Load(loaded, Store(tales));
  EXPECT_EQ(loaded.m_strName, "Tales");
  EXPECT_EQ(List(loaded), (Listing{{"inn", {"-"}}, {"well", {"deep", "dry"}}}));  // also the one without texts

  CHearsay places;
  places.m_strName = "Places";
  places.AddHearsay("tower", "tall");
  places.AddHearsay("gate", "");
  EXPECT_EQ(Store(places), B().ar("Places").i32(2).ar("gate").ar("tower").get());
  Load(loaded, Store(places));  // adds to what the kind holds, under the name read
  EXPECT_EQ(loaded.m_strName, "Places");
  EXPECT_EQ(List(loaded), (Listing{{"gate", {"-"}}, {"inn", {"-"}}, {"tower", {"-"}}, {"well", {"deep", "dry"}}}));

  CHearsay empty;
  EXPECT_EQ(Store(empty), B().ar("").i32(0).get());
}

TEST_F(Hearsay, DamagedCountsThrowBeforeAnythingIsMade) {
  const Bytes cases[] = {B().ar("Places").i32(5).ar("a"), B().ar("Tales").i32(1).ar("a").i32(1000000),
                         B().ar("Tales").i32(1).ar("a").i32(1).u8(9)};
  for (const Bytes& bytes : cases) {
    CHearsay kind;
    EXPECT_THROW(Load(kind, bytes), CArchiveException);
    EXPECT_TRUE(kind.GetList("")->empty());
  }
  CHearsay negative;
  Load(negative, B().ar("Places").i32(-3));
  EXPECT_TRUE(negative.GetList("")->empty());
}

}  // namespace
