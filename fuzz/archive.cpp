// The class library's archive reader: strings, counts, numbers and objects read
// from any bytes must end in an archive exception or the end of the data, never in
// a crash, an overread or a leak.
#include <cstdlib>
#include <set>

#include "FuzzSeeds.h"
#include "platform/Archive.h"

namespace {

std::set<CObject*>& Live() {
  static std::set<CObject*> live;
  return live;
}

// A record with a link to another record, so that object tags nest and refer back.
class CFuzzNode : public CObject {
  ZR5_DECLARE_SERIAL(CFuzzNode)
 public:
  CFuzzNode() { Live().insert(this); }
  ~CFuzzNode() override { Live().erase(this); }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_nValue << m_strName;
      ar.WriteObject(m_pLink);
    } else {
      ar >> m_nValue >> m_strName;
      m_pLink = ar.ReadObject(&classCFuzzNode);
    }
  }
  int m_nValue = 0;
  std::string m_strName;
  CObject* m_pLink = nullptr;  // not owned: the harness frees every node
};
ZR5_IMPLEMENT_SERIAL(CFuzzNode, 2)

enum Op : BYTE { kString, kCount, kObject, kNode, kNumbers, kRaw, kOps };

void ReadAll(CArchive& ar) {
  while (ar.BytesLeft() > 0) {
    BYTE op = 0;
    ar >> op;
    switch (op % kOps) {
      case kString: ar.ReadString(); break;
      case kCount: ar.ReadCount(); break;
      case kObject: ar.ReadObject(nullptr); break;
      case kNode: ar.ReadObject(&CFuzzNode::classCFuzzNode); break;
      case kNumbers: {
        int i; float f; double d; WORD w;
        ar >> i >> f >> d >> w;
        break;
      }
      default: {
        char buf[16];
        ar.Read(buf, sizeof(buf));
        break;
      }
    }
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << BYTE(kString) << std::string("short") << BYTE(kString) << std::string(300, 's');
    ar << BYTE(kCount);
    ar.WriteCount(3);
    ar << BYTE(kNumbers) << 7 << 1.5f << -2.25 << WORD(9);
    CFuzzNode a, b;
    a.m_strName = std::string("a");
    a.m_pLink = &b;
    b.m_pLink = &a;  // refers back
    ar << BYTE(kNode);
    ar.WriteObject(&a);
    ar << BYTE(kObject);
    ar.WriteObject(&b);
    ar << BYTE(kObject);
    ar.WriteObject(nullptr);
    ar << BYTE(kRaw) << std::string("raw bytes here");
    ar.Close();
  }
  // A UTF-16 string and a count in the 32-bit form.
  const std::vector<std::uint8_t> wide = {kString, 0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 0x2D, 0x4E,
                                          kCount, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 'x'};
  std::vector<std::vector<std::uint8_t>> seeds = {file.Detach(), wide};
  // Every length and count at its bound (what is left) and one past it: the byte, word
  // and double-word forms of a string and of a count, and a wide string.
  const auto limit = [&](std::vector<std::uint8_t> head, std::size_t held) {
    for (std::size_t more : {std::size_t{0}, std::size_t{1}}) {
      std::vector<std::uint8_t> s = head;
      s.resize(s.size() + held - more, kRaw);
      seeds.push_back(std::move(s));
    }
  };
  limit({kString, 0xFE}, 0xFE);
  limit({kString, 0xFF, 0x2C, 0x01}, 300);
  limit({kString, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0x00, 0x00}, 300);
  limit({kString, 0xFF, 0xFE, 0xFF, 0x20}, 0x40);
  limit({kCount, 0x2C, 0x01}, 300);
  limit({kCount, 0xFF, 0xFF, 0x2C, 0x01, 0x00, 0x00}, 300);
  // A class name as long as the reader takes, and one longer.
  for (WORD length : {WORD{63}, WORD{64}}) {
    std::vector<std::uint8_t> s = {kNode, 0xFF, 0xFF, 0x02, 0x00, static_cast<std::uint8_t>(length), 0x00};
    s.resize(s.size() + length, 'N');
    seeds.push_back(std::move(s));
  }
  // A node (class 1, object 2) whose link is a second node of the same class (object
  // 3), then the last class and object read and the first past them, in the short and
  // the long tag forms.
  const auto nodes = [](std::initializer_list<DWORD> tags, bool big) {
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    CFuzzNode a;
    ar << BYTE(kNode);
    ar.WriteObject(&a);
    ar << BYTE(kNode) << WORD(0x8001) << 5 << std::string("b");
    ar << WORD(0);
    for (DWORD tag : tags) {
      ar << BYTE(kObject);
      if (big)
        ar << WORD(0x7FFF) << DWORD(tag & 0x8000 ? (tag & 0x7FFF) | 0x80000000u : tag);
      else
        ar << WORD(tag);
    }
    ar.Close();
    return out.Detach();
  };
  for (bool big : {false, true}) {
    seeds.push_back(nodes({0x0003, 0x0000}, big));
    seeds.push_back(nodes({0x0004}, big));
    seeds.push_back(nodes({0x8004}, big));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile file(std::vector<std::uint8_t>(data, data + size));
  {
    CArchive ar(&file, CArchive::load);
    try {
      ReadAll(ar);
    } catch (const CArchiveException& e) {
      if (e.m_cause != CArchiveException::endOfFile && e.m_cause != CArchiveException::badClass &&
          e.m_cause != CArchiveException::badIndex && e.m_cause != CArchiveException::badSchema) {
        std::abort();
      }
    }
  }
  while (!Live().empty()) delete *Live().begin();
  return 0;
}
