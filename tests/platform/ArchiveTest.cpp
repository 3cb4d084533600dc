/*
 * Checks the binary format that CArchive writes and reads, and the behaviour of CFile on real
 * files beneath it. Many archive tests go through two helpers: Store runs a writing callback over
 * a CMemFile and returns the bytes, while LoadCause runs a reading callback over given bytes and
 * returns how it failed. Expected bytes are spelled out by hand, so matching mistakes in writer
 * and reader cannot cancel each other out. CTestRecord and CTestOther supply objects of two
 * classes for the class and object tags. The tests on the ArchiveFile fixture work in a temporary
 * folder and cover path lookup, the moment data reaches the disk, and open failures.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Archive.h"
#include "support/TempDir.h"
#include "platform/CodePage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A serialisable record: an int and a string, and optionally a link to another.
class CTestRecord : public CObject {
  ZR5_DECLARE_SERIAL(CTestRecord)
 public:
  int m_nValue = 0;
  std::string m_strName;
  // The stream holds no field names or types, so both branches must handle the fields in the same
  // order. With an empty name a record takes 5 bytes: 4 for the int and 1 for the string length.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << m_nValue << m_strName;
    else ar >> m_nValue >> m_strName;
  }
};
// The schema number 3 is written after the new-class tag as 03 00. The hand-written bytes in the
// tests below depend on it, and the "wrong schema" case supplies 2 to be refused.
ZR5_IMPLEMENT_SERIAL(CTestRecord, 3)

// A second class, to see class indexes beside object indexes.
class CTestOther : public CObject {
  ZR5_DECLARE_SERIAL(CTestOther)
 public:
  // Writes nothing, so an object of this class takes up just its tag in the stream. The offset
  // computed in the big-tag test relies on that.
  void Serialize(CArchive&) override {}
};
ZR5_IMPLEMENT_SERIAL(CTestOther, 1)

Bytes Store(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  write(ar);
  // The archive is closed before the bytes are taken, so the result is what a finished archive
  // leaves in the file.
  ar.Close();
  return file.Bytes();
}

// Runs read over a load archive of the bytes; the cause of the archive exception it
// throws, or -1 when it throws none.
int LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
  CMemFile file(bytes);
  // The handler below expects this name in the exception, so each failing read also checks that
  // the archive passes on the name of its file.
  file.SetFileName("damaged.dat");
  CArchive ar(&file, CArchive::load);
  // An exception of another type is not caught here and fails the calling test instead of being
  // reported as a cause.
  try {
    read(ar);
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_strFileName, "damaged.dat");
    return e.m_cause;
  }
  return -1;
}

// Takes its first argument by value and appends to that copy, so the caller's bytes stay unchanged
// and calls can be nested.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Values follow one another without padding or type marks: 1+2+2+4+4+4+8+8 = 33 bytes. SHORT(-2)
// is 0xFFFE and so gives FE FF; 1.0f is 0x3F800000 and gives 00 00 80 3F.
TEST(Archive, NumbersAreLittleEndianWithIeeeFloats) {
  const Bytes bytes = Store([](CArchive& ar) {
    ar << BYTE(0x7F) << WORD(0xABCD) << SHORT(-2) << int(0x12345678) << DWORD(0xFEDCBA98) << 1.0f << -2.5
       << std::int64_t(-1);
  });
  const Bytes want = {0x7F, 0xCD, 0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x98, 0xBA, 0xDC, 0xFE,
                      0x00, 0x00, 0x80, 0x3F,                                  // 1.0f
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,          // -2.5
                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(bytes, want);

  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  // The type of each variable decides how many bytes are consumed, so these must match the stored
  // types in order. A wrong width would shift the values after it and leave BytesLeft different
  // from 0.
  BYTE b; WORD w; SHORT s; int i; DWORD d; float f; double g; std::int64_t l;
  ar >> b >> w >> s >> i >> d >> f >> g >> l;
  EXPECT_EQ(b, 0x7F); EXPECT_EQ(w, 0xABCD); EXPECT_EQ(s, -2); EXPECT_EQ(i, 0x12345678);
  EXPECT_EQ(d, 0xFEDCBA98u); EXPECT_EQ(f, 1.0f); EXPECT_EQ(g, -2.5); EXPECT_EQ(l, -1);
  EXPECT_EQ(ar.BytesLeft(), 0u);
}

TEST(Archive, ThreeHundredByteStringHasTheWordForm) {
  const std::string text(300, 'x');
  const Bytes bytes = Store([&](CArchive& ar) { ar << text; });
  // One 0xFF marker byte, a 16-bit length and the text: 1 + 2 + 300 = 303. The length 300 is
  // 0x012C, stored low byte first as 2C 01.
  ASSERT_EQ(bytes.size(), 303u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0x2C);
  EXPECT_EQ(bytes[2], 0x01);
  EXPECT_EQ(std::string(bytes.begin() + 3, bytes.end()), text);
}

TEST(Archive, StringLengthFormsAtTheirBoundaries) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // Each shorter form gives up its top values as markers. A length byte of 0xFF announces a 16-bit
  // length, so 255 needs the longer form; a 16-bit 0xFFFF announces a 32-bit length. The 16-bit
  // value 0xFFFE is taken too, since FF FE FF introduces UTF-16 text, which leaves 0xFFFD as the
  // largest 16-bit length.
  const Case cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},  // 0xFFFE is the written 16-bit limit
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'a');
    // A different last character makes a lost or shifted final byte show up in the comparison. The
    // check for empty is needed because back() on an empty string is undefined.
    if (!text.empty()) text.back() = 'z';
    const Bytes bytes = Store([&](CArchive& ar) { ar << text; });
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix);

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    std::string back;
    ar >> back;
    EXPECT_EQ(back, text);
    EXPECT_EQ(ar.BytesLeft(), 0u);
  }
}

TEST(Archive, ReadsTheLengthFormsOfOtherWriters) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  };
  // A reader must accept a longer length form than the text needs, as in the first two cases.
  // After FF FE FF the length starts afresh with its byte form and counts 16-bit units, not bytes:
  // for "OK" it is 2, followed by 4 bytes.
  const Case cases[] = {
      {"32-bit form for a short string", {0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}, "hi"},
      {"16-bit form for a short string", {0xFF, 0x03, 0x00, 'a', 'b', 'c'}, "abc"},
      {"UTF-16, byte length", {0xFF, 0xFE, 0xFF, 0x02, 'O', 0x00, 'K', 0x00}, "OK"},
      {"UTF-16, 16-bit length", {0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 'Q', 0x00}, "Q"},
      {"UTF-16, 32-bit length", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 'Z', 0x00}, "Z"},
      {"UTF-16 Chinese to GBK", {0xFF, 0xFE, 0xFF, 0x01, 0x2D, 0x4E}, "\xD6\xD0"},
  };
  // The last case needs code page 936: its unit 2D 4E is U+4E2D, which becomes the two GBK bytes
  // D6 D0. Under another code page the expected text would differ.
  ASSERT_TRUE(plat::SetACP(936));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMemFile file(c.bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadString(), c.text);
    EXPECT_EQ(ar.BytesLeft(), 0u);
  }
}

TEST(Archive, CountFormsAtTheirBoundaries) {
  struct Case {
    DWORD count;
    Bytes bytes;
  };
  // Counts have no byte form: they start with 16 bits, and 0xFFFF there announces a 32-bit value.
  // So 0xFFFE is the largest short count, and 0xFFFF itself takes 6 bytes.
  const Case cases[] = {
      {0, {0x00, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
    // A count is read back when its elements can follow.
    CMemFile file(Cat(c.bytes, Bytes(c.count, 0)));
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), c.count);
  }
}

TEST(Archive, DamagedDataThrowsTheRightCause) {
  auto readString = [](CArchive& ar) { ar.ReadString(); };
  auto readInt = [](CArchive& ar) { int v; ar >> v; };
  auto readCount = [](CArchive& ar) { ar.ReadCount(); };
  // ReadObject hands ownership to the caller, so an object returned despite the damage is deleted.
  // When the read throws as expected, the delete is not reached.
  auto readRecord = [](CArchive& ar) { delete ar.ReadObject(nullptr); };
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(CArchive&)> read;
    int cause;
  };
  // Lengths and counts are checked against the bytes that remain: the string claiming 0xFFFFFFF0
  // bytes has one byte behind it and must end in endOfFile, not in a huge allocation. A class name
  // that is cut short counts as badClass, whereas a cut tag or string length is endOfFile. In a
  // 16-bit tag the high bit marks a class index, so 01 80 asks for class 1 and 05 00 for object 5,
  // neither of which was read before.
  const Case cases[] = {
      {"int cut short", {0x01, 0x02}, readInt, CArchiveException::endOfFile},
      {"string longer than the data", {0x0A, 'a', 'b', 'c'}, readString, CArchiveException::endOfFile},
      {"string length cut short", {0xFF, 0x10}, readString, CArchiveException::endOfFile},
      {"huge 32-bit string length", {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}, readString,
       CArchiveException::endOfFile},
      {"UTF-16 string longer than the data", {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0}, readString,
       CArchiveException::endOfFile},
      {"count past the data", {0x05, 0x00, 1, 2, 3}, readCount, CArchiveException::endOfFile},
      {"huge 32-bit count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, readCount, CArchiveException::endOfFile},
      {"unknown class", {0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'C', 'B', 'a', 'd'}, readRecord,
       CArchiveException::badClass},
      {"class name of 64 bytes", Cat({0xFF, 0xFF, 0x03, 0x00, 0x40, 0x00}, Bytes(64, 'C')), readRecord,
       CArchiveException::badClass},
      {"class name cut short", {0xFF, 0xFF, 0x03, 0x00, 0x0B, 0x00, 'C', 'T', 'e'}, readRecord,
       CArchiveException::badClass},
      {"wrong schema", Cat({0xFF, 0xFF, 0x02, 0x00, 0x0B, 0x00}, Bytes{'C', 'T', 'e', 's', 't', 'R', 'e', 'c', 'o', 'r', 'd'}),
       readRecord, CArchiveException::badSchema},
      {"class index never seen", {0x01, 0x80}, readRecord, CArchiveException::badIndex},
      {"object index never seen", {0x05, 0x00}, readRecord, CArchiveException::badIndex},
      {"big object index never seen", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, readRecord,
       CArchiveException::badIndex},
      {"tag cut short", {0xFF}, readRecord, CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadCause(c.bytes, c.read), c.cause);
  }
}

// Classes and objects draw their indexes from one shared sequence that starts at 1, with 0
// standing for null. A class seen for the first time is written as FF FF, schema, name length and
// name; later objects of that class carry 0x8000 plus its index. An object written again becomes
// just its index, so the second write of a is 02 00 without fields.
TEST(Archive, ObjectsWriteClassAndObjectTags) {
  CTestRecord a, b;
  a.m_nValue = 7;
  a.m_strName = "A";
  b.m_nValue = 8;
  CTestOther other;
  const Bytes bytes = Store([&](CArchive& ar) {
    ar.WriteObject(&a);
    ar.WriteObject(&b);
    ar.WriteObject(&a);
    ar.WriteObject(nullptr);
    ar.WriteObject(&other);
  });
  const Bytes want = Cat(Cat({0xFF, 0xFF, 0x03, 0x00, 0x0B, 0x00},
                             Bytes{'C', 'T', 'e', 's', 't', 'R', 'e', 'c', 'o', 'r', 'd'}),
                         {7, 0, 0, 0, 1, 'A',                    // a: class 1, object 2
                          0x01, 0x80, 8, 0, 0, 0, 0,             // b: class index 1, object 3
                          0x02, 0x00,                            // a again
                          0x00, 0x00,                            // null
                          0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00, 'C', 'T', 'e', 's', 't', 'O', 't', 'h', 'e', 'r'});
  EXPECT_EQ(bytes, want);

  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  std::unique_ptr<CObject> ra(ar.ReadObject(&CTestRecord::classCTestRecord));
  std::unique_ptr<CObject> rb(ar.ReadObject(&CTestRecord::classCTestRecord));
  // This is the same object that ra already owns, so it stays a raw pointer; a second owner would
  // delete it twice.
  CObject* again = ar.ReadObject(&CTestRecord::classCTestRecord);
  CObject* none = ar.ReadObject(nullptr);
  ASSERT_NE(ra, nullptr);
  EXPECT_EQ(ra.get(), again);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(static_cast<CTestRecord*>(ra.get())->m_nValue, 7);
  EXPECT_EQ(static_cast<CTestRecord*>(ra.get())->m_strName, "A");
  EXPECT_EQ(static_cast<CTestRecord*>(rb.get())->m_nValue, 8);
  std::unique_ptr<CObject> ro(ar.ReadObject(nullptr));
  EXPECT_EQ(ro->GetRuntimeClass(), &CTestOther::classCTestOther);

  // The last object is not the class the reader expects.
  EXPECT_EQ(LoadCause(bytes,
                      [](CArchive& ar2) {
                        // The five reads must mirror the five writes. The first two results are
                        // owned, while the third repeats the first and the fourth is null, so both
                        // are dropped. The fifth finds a CTestOther where a CTestRecord is asked
                        // for, and that mismatch is the failure under test.
                        std::unique_ptr<CObject> first(ar2.ReadObject(nullptr));
                        std::unique_ptr<CObject> second(ar2.ReadObject(nullptr));
                        ar2.ReadObject(nullptr);
                        ar2.ReadObject(nullptr);
                        std::unique_ptr<CObject> last(ar2.ReadObject(&CTestRecord::classCTestRecord));
                      }),
            CArchiveException::badClass);
}

TEST(Archive, IndexesFrom0x7FFFUseTheBigTags) {
  // Class 1, then objects 2 .. 0x8000; the second class gets index 0x8001.
  std::vector<CTestOther> objects(0x7FFF);
  CTestRecord late;
  const Bytes bytes = Store([&](CArchive& ar) {
    for (const CTestOther& o : objects) ar.WriteObject(&o);
    ar.WriteObject(&late);                  // new class 0x8001, object 0x8002
    ar.WriteObject(&late);                  // object reference 0x8002
    // Element n of the vector has index n + 2, so 0x7FFC gives 0x7FFE. That is the highest index
    // the small form can hold, because 0x7FFF is the marker for a 32-bit index.
    ar.WriteObject(&objects[0x7FFC]);       // object 0x7FFE: still the small form
    // A new object of a class already written, so it needs a class reference followed by its
    // fields. With the class at 0x8001 that reference has to take the big form.
    CTestRecord second;
    ar.WriteObject(&second);                // class reference 0x8001
  });
  // The offset just past the first write of late. The first CTestOther takes 16 bytes (6 of header
  // and a 10-letter name), the other 0x7FFE take a 2-byte class tag each, and late takes 6 of
  // header, 11 of name and 5 of fields: 16 + 65532 + 22 = 65570.
  const std::size_t lateEnd = 16 + (0x7FFF - 1) * 2 + 6 + 11 + 5;
  // The three tags compared next take 6, 2 and 6 bytes. Stopping here when the stream is too short
  // keeps the iterators below within the vector.
  ASSERT_GE(bytes.size(), lateEnd + 6 + 2 + 6);
  // A big tag is FF 7F followed by a 32-bit index. The class mark moves to the top bit of that
  // index, so class 0x8001 is stored as 0x80008001, while object 0x8002 has the bit clear.
  EXPECT_EQ(Bytes(bytes.begin() + lateEnd, bytes.begin() + lateEnd + 14),
            (Bytes{0xFF, 0x7F, 0x02, 0x80, 0x00, 0x00,     // object 0x8002
                   0xFE, 0x7F,                             // object 0x7FFE
                   0xFF, 0x7F, 0x01, 0x80, 0x00, 0x80}));  // class 0x8001

  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  std::vector<std::unique_ptr<CObject>> read;
  // Reading every object in turn rebuilds the same index sequence on the loading side, which the
  // references after it depend on. Each result here is a new object and gets its own owner.
  for (std::size_t i = 0; i < objects.size(); ++i) read.emplace_back(ar.ReadObject(nullptr));
  std::unique_ptr<CObject> readLate(ar.ReadObject(nullptr));
  EXPECT_EQ(ar.ReadObject(nullptr), readLate.get());
  EXPECT_EQ(ar.ReadObject(nullptr), read[0x7FFC].get());
  std::unique_ptr<CObject> readSecond(ar.ReadObject(&CTestRecord::classCTestRecord));
  EXPECT_NE(readSecond, nullptr);
  EXPECT_EQ(ar.BytesLeft(), 0u);
}

TEST(Archive, DirectionIsEnforced) {
  CMemFile file;
  CArchive store(&file, CArchive::store);
  int v = 0;
  try {
    store >> v;
    ADD_FAILURE() << "read from a storing archive";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
  }
  // The cause names what the archive is, not what was tried: writing to a loading archive gives
  // readOnly, and reading from a storing one gives writeOnly.
  EXPECT_EQ(LoadCause({1, 2, 3, 4}, [](CArchive& ar) { ar << 5; }), CArchiveException::readOnly);
}

// Tables are read from memory straight from the bytes, other files through the file:
// both give the same values, stop at the same place, and refuse once closed.
TEST(Archive, MemoryAndDiskFilesReadAlike) {
  const Bytes bytes = Cat(Store([](CArchive& ar) {
                            ar << BYTE(0x81) << SHORT(-3) << int(-70000) << 0.5f << std::string("short")
                               << std::string(300, 'w') << DWORD(7);
                          }),
                          {0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0, 0x34, 0x12});  // a UTF-16 text, then a cut int
  testutil::TempDir dir;
  dir.Write("t.dat", std::string(bytes.begin(), bytes.end()));
  auto readAll = [](CArchive& ar) {
    BYTE b = 0;
    SHORT s = 0;
    int i = 0;
    float f = 0;
    std::string shortText, longText, wide;
    DWORD d = 0;
    ar >> b >> s >> i >> f >> shortText >> longText >> d >> wide;
    // Taken before the failing read, so it shows where the good values ended: the 2 bytes of the
    // cut int.
    const std::uint64_t left = ar.BytesLeft();
    int cut = 0;
    int cause = -1;
    // The exception is caught inside the lambda so that the cause can join the values in one
    // tuple, and a single comparison covers both file kinds.
    try {
      ar >> cut;
    } catch (const CArchiveException& e) {
      cause = e.m_cause;
    }
    return std::make_tuple(b, s, i, f, shortText, longText, d, wide, left, cause);
  };
  CMemFile memory(bytes);
  CArchive fromMemory(&memory, CArchive::load);
  CFile disk;
  // Opening a CFile on a copy of the same bytes takes the path through the file, while the
  // CMemFile above takes the one straight from memory.
  ASSERT_TRUE(disk.Open((dir / "t.dat").c_str(), CFile::modeRead));
  CArchive fromDisk(&disk, CArchive::load);
  const auto got = readAll(fromMemory);
  EXPECT_EQ(got, readAll(fromDisk));
  // Comparing the two results with each other would miss a mistake they share, so one of them is
  // also checked against the stored values.
  EXPECT_EQ(got, std::make_tuple(BYTE(0x81), SHORT(-3), -70000, 0.5f, std::string("short"), std::string(300, 'w'),
                                 DWORD(7), std::string("hi"), std::uint64_t{2}, int{CArchiveException::endOfFile}));

  // The callback closes the archive itself before reading. LoadCause still checks the file name in
  // the exception, so the archive must be able to report it after Close.
  EXPECT_EQ(LoadCause(bytes, [](CArchive& ar) {
              ar.Close();
              BYTE b;
              ar >> b;
            }),
            CArchiveException::genericException);
}

TEST(Archive, ErrorMessagesNameTheFile) {
  struct Case {
    std::string message;
    std::string want;
  };
  // The same cause reads alike from both exception classes, as the two endOfFile texts show. A bad
  // index is reported as a bad format, and a cause without a text of its own, here 42, falls back
  // to the unknown-error message.
  const Case cases[] = {
      {CFileException(CFileException::fileNotFound, "tools.inf").GetErrorMessage(), "tools.inf was not found."},
      {CFileException(CFileException::accessDenied, "a.sav").GetErrorMessage(), "Access to a.sav was denied."},
      {CFileException(CFileException::endOfFile, "").GetErrorMessage(),
       "An attempt was made to access an unnamed file past its end."},
      {CArchiveException(CArchiveException::endOfFile, "x.que").GetErrorMessage(),
       "An attempt was made to access x.que past its end."},
      {CArchiveException(CArchiveException::badIndex, "x.que").GetErrorMessage(), "x.que has a bad format."},
      {CArchiveException(CArchiveException::badClass, "x.que").GetErrorMessage(),
       "x.que contained an unexpected object."},
      {CArchiveException(CArchiveException::badSchema, "x.que").GetErrorMessage(),
       "x.que contains an incorrect schema."},
      {CArchiveException(42, "x.que").GetErrorMessage(), "An unknown error occurred while accessing x.que."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message, c.want);
}

// Disk files ---------------------------------------------------------------

class ArchiveFile : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(m_dir / "Save"); }
  // Joins with a backslash, as game paths do, onto a folder written in the native form, so CFile
  // has to cope with both separators in one path.
  std::string Game(const std::string& rel) const { return m_dir.string() + "\\" + rel; }
  // Reads the file directly, without CFile, so the check does not depend on the code under test. A
  // missing file and an empty one both give an empty string.
  std::string Contents(const std::string& name) const {
    std::ifstream in(m_dir / "Save" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Must be declared before m_dir, which is initialised from its path; members are constructed in
  // declaration order.
  testutil::TempDir m_tmp;
  std::filesystem::path m_dir{m_tmp.Path()};
};

TEST_F(ArchiveFile, WritesWholeAndReadsBackThroughAGamePath) {
  {
    CFile file;
    // The folder on disk is "Save", so opening through "SAVE" must ignore case. The new file keeps
    // the spelling given here, A.sav.
    ASSERT_TRUE(file.Open(Game("SAVE\\A.sav").c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    ar << 42 << std::string("name");
    ar.Close();
    // The archive is already closed at this point; the Close that makes the data visible is the
    // one on the file.
    EXPECT_EQ(Contents("A.sav"), "");  // nothing reaches the disk before Close
    file.Close();
  }
  // The length is given because the text contains zero bytes, at which a plain literal would be
  // cut: 4 bytes of int, 1 of length and 4 of name make 9.
  EXPECT_EQ(Contents("A.sav"), std::string("\x2A\0\0\0\x04name", 9));

  CFile file;
  ASSERT_TRUE(file.Open(Game("save\\a.SAV").c_str(), CFile::modeRead));
  // The path reported is the one found on disk, with its real case and native separators, not the
  // one passed to Open.
  EXPECT_EQ(file.GetFilePath(), (m_dir / "Save" / "A.sav").string());
  CArchive ar(&file, CArchive::load);
  int v = 0;
  std::string s;
  ar >> v >> s;
  EXPECT_EQ(v, 42);
  EXPECT_EQ(s, "name");
  try {
    ar >> v;
    ADD_FAILURE() << "read past the end";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    EXPECT_EQ(e.m_strFileName, file.GetFilePath());
  }
}

TEST_F(ArchiveFile, AWriteInterruptedByAnExceptionKeepsThePreviousFile) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before CFile opens it.
  std::ofstream(m_dir / "Save" / "a.sav") << "previous";
  try {
    CFile file;
    ASSERT_TRUE(file.Open(Game("Save\\a.sav").c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    ar << 1 << 2;
    // Unwinding destroys the archive first and then the file, while the exception is in flight.
    // Neither destructor may commit the half-written data, although modeCreate was asked for.
    throw std::runtime_error("failed mid-save");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Contents("a.sav"), "previous");

  {  // A file left to its destructor otherwise is written.
    CFile file;
    ASSERT_TRUE(file.Open(Game("Save\\a.sav").c_str(), CFile::modeCreate | CFile::modeWrite));
    file.Write("new", 3);
  }
  EXPECT_EQ(Contents("a.sav"), "new");
}

TEST_F(ArchiveFile, InPlaceWritesAppendAtTheEnd) {
  std::ofstream(m_dir / "Save" / "log.txt") << "one\r\n";
  CFile file;
  ASSERT_TRUE(file.Open(Game("Save\\log.txt").c_str(), CFile::modeReadWrite));
  // SeekToEnd returns the new position, here the 5 bytes of "one\r\n", and the write that follows
  // starts there. This mode keeps the existing content, unlike modeCreate.
  EXPECT_EQ(file.SeekToEnd(), 5);
  file.Write("two\r\n", 5);
  file.Close();
  EXPECT_EQ(Contents("log.txt"), "one\r\ntwo\r\n");
}

TEST_F(ArchiveFile, OpenFailuresGiveTheCauseAndTheGivenName) {
  std::ofstream(m_dir / "Save" / "a.sav") << "x";
  // Takes write permission from the file but not from its folder, so the refusal must come from
  // the file itself. An Open that looked just at whether the folder can be written would miss it.
  std::filesystem::permissions(m_dir / "Save" / "a.sav", std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_write |
                                                            std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  struct Case {
    std::string path;
    UINT flags;
    int cause;
  };
  // A missing file and a missing folder have separate causes, fileNotFound and badPath.
  // modeReadWrite does not create a file, and a folder opened as a file is reported as
  // accessDenied.
  const Case cases[] = {
      {Game("Save\\missing.sav"), CFile::modeRead, CFileException::fileNotFound},
      {Game("Save\\missing.sav"), CFile::modeReadWrite, CFileException::fileNotFound},
      {Game("NoFolder\\a.sav"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
      {Game("Save\\a.sav"), CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
      {Game("Save"), CFile::modeRead, CFileException::accessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error));
    EXPECT_EQ(error.m_cause, c.cause);
    // The error repeats the path exactly as the caller gave it, backslashes included, whereas
    // GetFilePath after a successful Open gives the path found on disk.
    EXPECT_EQ(error.m_strFileName, c.path);
  }
}

}  // namespace
