/*
 * Reads a binary dialog template in one forward pass. ParseDialogTemplate tells the two forms
 * apart by the first four bytes, then a TemplateReader takes the header and each item in their
 * stored order. The reader remembers the first failure, so the field functions need no checks of
 * their own and the result is tested between items and at the end.
 */
#include "platform/DialogTemplate.h"

#include "platform/ByteView.h"
#include "platform/CodePage.h"

namespace plat {

namespace {

constexpr std::uint16_t kExtendedSignature = 0xFFFF;

// Reads the template field by field; the first field that does not fit stops it.
class TemplateReader {
 public:
  explicit TemplateReader(std::span<const std::uint8_t> bytes) : m_view(bytes) {}

  bool ok() const { return m_ok; }
  std::uint64_t at() const { return m_at; }

  // After a failure the position still moves on but the reads give 0, and m_ok never becomes true
  // again.
  std::uint8_t U8() {
    std::uint8_t v = 0;
    m_ok = m_ok && m_view.U8(m_at, v);
    m_at += 1;
    return v;
  }
  std::uint16_t U16() {
    std::uint16_t v = 0;
    m_ok = m_ok && m_view.U16(m_at, v);
    m_at += 2;
    return v;
  }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    m_ok = m_ok && m_view.U32(m_at, v);
    m_at += 4;
    return v;
  }
  short I16() { return static_cast<short>(U16()); }

  std::string Text() {
    std::u16string text;
    std::uint64_t end = m_at;
    m_ok = m_ok && m_view.Utf16z(m_at, text, end);
    m_at = end;
    return m_ok ? Utf16ToAnsi(text) : std::string();
  }
  // 0: none; 0xFFFF: a number follows; else a text.
  DialogName Name() {
    DialogName n;
    std::uint16_t first = 0;
    if (!m_ok || !m_view.U16(m_at, first)) {
      m_ok = false;
      return n;
    }
    // The first word was only looked at, without moving: a text starts with that same word, and a
    // 0 there reads as an empty text.
    if (first == 0xFFFF) {
      m_at += 2;
      n.isNumber = true;
      n.number = U16();
    } else {
      n.text = Text();
    }
    return n;
  }
  std::vector<std::uint8_t> Bytes(std::uint64_t count) {
    ByteView part;
    m_ok = m_ok && m_view.Sub(m_at, count, part);
    m_at += count;
    return m_ok ? std::vector<std::uint8_t>(part.Data(), part.Data() + part.Size()) : std::vector<std::uint8_t>();
  }
  // Items start on a 4-byte boundary of the template.
  void AlignDword() { m_at = (m_at + 3) & ~std::uint64_t{3}; }

 private:
  ByteView m_view;
  std::uint64_t m_at = 0;
  bool m_ok = true;
};

// The styles come in another order, with a help id first, in the extended form.
template <class T>
void ReadStyles(TemplateReader& r, bool extended, T& t) {
  if (extended) {
    t.helpId = r.U32();
    t.exStyle = r.U32();
    t.style = r.U32();
  } else {
    t.style = r.U32();
    t.exStyle = r.U32();
  }
}

template <class T>
void ReadRect(TemplateReader& r, T& t) {
  t.x = r.I16();
  t.y = r.I16();
  t.cx = r.I16();
  t.cy = r.I16();
}

void ReadHeader(TemplateReader& r, DialogTemplate& t, std::uint16_t& count) {
  if (t.extended) {
    // Already checked by ParseDialogTemplate; read again only to step over them.
    r.U16();  // version
    r.U16();  // signature
  }
  ReadStyles(r, t.extended, t);
  count = r.U16();
  ReadRect(r, t);
  t.menu = r.Name();
  t.windowClass = r.Name();
  t.title = r.Text();
  // The font fields exist only with this style; reading them without it would eat into the first
  // item.
  if (t.style & DS_SETFONT) {
    t.pointSize = r.U16();
    if (t.extended) {
      t.weight = r.U16();
      t.italic = r.U8();
      t.charset = r.U8();
    }
    t.faceName = r.Text();
  }
}

void ReadItem(TemplateReader& r, bool extended, DialogItem& item) {
  // Position 30 moves to 32, while 32 stays.
  r.AlignDword();
  ReadStyles(r, extended, item);
  ReadRect(r, item);
  // The id takes four bytes in the extended form and two in the plain one, so a wrong width would
  // shift all that follows.
  item.id = extended ? r.U32() : r.U16();
  item.windowClass = r.Name();
  item.title = r.Name();
  const std::uint16_t extra = r.U16();
  item.creationData = r.Bytes(extra);
}

}  // namespace

const DialogItem* DialogTemplate::Item(DWORD id) const {
  for (const DialogItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

bool ParseDialogTemplate(std::span<const std::uint8_t> bytes, DialogTemplate& out) {
  out = DialogTemplate{};
  const ByteView view(bytes);
  std::uint16_t version = 0, signature = 0;
  // A template shorter than four bytes counts as plain here, and reading its header then fails.
  out.extended = view.U16(0, version) && view.U16(2, signature) && version == 1 && signature == kExtendedSignature;
  TemplateReader r(bytes);
  std::uint16_t count = 0;
  ReadHeader(r, out, count);
  // The count comes from the template itself, so the loop also stops at the first item that does
  // not fit.
  for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
    DialogItem item;
    ReadItem(r, out.extended, item);
    if (r.ok()) out.items.push_back(std::move(item));
  }
  // Drops the header and the items read before the failure.
  if (!r.ok()) out = DialogTemplate{};
  return r.ok();
}

}  // namespace plat
