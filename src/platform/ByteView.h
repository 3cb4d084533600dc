// A bounds-checked little-endian view of bytes from outside: every read says
// whether the field lies inside the bytes, so a reader never trusts a size, count
// or offset it has not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace plat {

class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::size_t Size() const { return m_bytes.size(); }
  const std::uint8_t* Data() const { return m_bytes.data(); }
  std::span<const std::uint8_t> Bytes() const { return m_bytes; }

  // True when [offset, offset + length) lies inside the view.
  bool Has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
  }
  bool U8(std::uint64_t at, std::uint8_t& v) const {
    if (!Has(at, 1)) return false;
    v = m_bytes[at];
    return true;
  }
  bool U16(std::uint64_t at, std::uint16_t& v) const {
    if (!Has(at, 2)) return false;
    v = static_cast<std::uint16_t>(m_bytes[at] | m_bytes[at + 1] << 8);
    return true;
  }
  bool U32(std::uint64_t at, std::uint32_t& v) const {
    if (!Has(at, 4)) return false;
    v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | m_bytes[at + i];
    return true;
  }
  bool I16(std::uint64_t at, std::int16_t& v) const {
    std::uint16_t u = 0;
    if (!U16(at, u)) return false;
    v = static_cast<std::int16_t>(u);
    return true;
  }
  // The part [offset, offset + length), when it lies inside.
  bool Sub(std::uint64_t offset, std::uint64_t length, ByteView& out) const {
    if (!Has(offset, length)) return false;
    out = ByteView(m_bytes.subspan(offset, length));
    return true;
  }
  // A UTF-16 text of `count` units at `at`.
  bool Utf16(std::uint64_t at, std::uint64_t count, std::u16string& out) const {
    if (count > m_bytes.size() / 2 || !Has(at, count * 2)) return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<char16_t>(m_bytes[at + 2 * i] | m_bytes[at + 2 * i + 1] << 8);
    return true;
  }
  // A zero-terminated UTF-16 text at `at`; `end` is the offset after its zero.
  bool Utf16z(std::uint64_t at, std::u16string& out, std::uint64_t& end) const {
    out.clear();
    for (std::uint64_t p = at;; p += 2) {
      std::uint16_t c = 0;
      if (!U16(p, c)) return false;
      if (c == 0) {
        end = p + 2;
        return true;
      }
      out.push_back(static_cast<char16_t>(c));
    }
  }

 private:
  std::span<const std::uint8_t> m_bytes;
};

}  // namespace plat
