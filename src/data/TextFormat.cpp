#include "data/TextFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One conversion with its flags, width and precision, without a '*' (which would
// read an argument nobody gave).
struct Spec {
  std::string head;  // "%" and the flags, width, precision
  char conv = 0;
};

std::size_t ParseSpec(const std::string& f, std::size_t p, Spec& spec) {
  std::size_t q = p + 1;
  while (q < f.size() && f[q] != 0 && std::strchr("-+ #0", f[q])) ++q;
  // Width and precision of more than three digits would only make huge texts.
  bool tooWide = false;
  const auto digits = [&] {
    const std::size_t start = q;
    while (q < f.size() && f[q] >= '0' && f[q] <= '9') ++q;
    if (q - start > 3) tooWide = true;
  };
  digits();
  if (q < f.size() && f[q] == '.') {
    ++q;
    digits();
  }
  // Length modifiers are dropped: the argument's own type decides.
  std::size_t end = q;
  while (end < f.size() && f[end] != 0 && std::strchr("hlLqjzt", f[end])) ++end;
  spec.head = f.substr(p, q - p);
  spec.conv = end < f.size() && !tooWide ? f[end] : 0;
  return end < f.size() ? end + 1 : end;
}

std::string Format(const Spec& spec, const FormatArg& arg) {
  char buf[512];
  const bool number = std::strchr("diuxXoc", spec.conv) != nullptr;
  if (number && std::holds_alternative<long long>(arg)) {
    const std::string fmt = spec.head + (spec.conv == 'c' ? "c" : std::string("ll") + spec.conv);
    const long long v = std::get<long long>(arg);
    if (spec.conv == 'c')
      std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<int>(static_cast<unsigned char>(v)));
    else if (spec.conv == 'd' || spec.conv == 'i')
      std::snprintf(buf, sizeof buf, fmt.c_str(), v);
    else
      // A 32-bit number printed unsigned reads as its low 32 bits, as it would there.
      std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<unsigned long long>(static_cast<unsigned>(v)));
    return buf;
  }
  if (spec.conv == 's' && std::holds_alternative<std::string>(arg)) {
    const std::string& s = std::get<std::string>(arg);
    const std::string fmt = spec.head + "s";
    const int n = std::snprintf(nullptr, 0, fmt.c_str(), s.c_str());
    if (n <= 0) return {};
    std::vector<char> out(static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), fmt.c_str(), s.c_str());
    return std::string(out.data(), static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::string FormatResText(const std::string& format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  std::size_t p = 0;
  while (p < format.size()) {
    const std::size_t pct = format.find('%', p);
    if (pct == std::string::npos) {
      out.append(format, p, std::string::npos);
      break;
    }
    out.append(format, p, pct - p);
    if (pct + 1 < format.size() && format[pct + 1] == '%') {
      out += '%';
      p = pct + 2;
      continue;
    }
    Spec spec;
    p = ParseSpec(format, pct, spec);
    if (spec.conv == 0 || spec.conv == 'n' || next == args.end()) continue;
    if (!std::strchr("diuxXocs", spec.conv)) continue;
    out += Format(spec, *next++);
  }
  return out;
}
