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
  return {file.Detach(), wide};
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
