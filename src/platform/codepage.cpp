#include "platform/codepage.h"

#include <cerrno>
#include <cstddef>

#include <iconv.h>

namespace korv {
namespace {

// One open descriptor per direction and thread: iconv_t keeps shift state, so it cannot be
// shared between threads, and opening one per call costs more than the conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Ok() const { return cd_ != kInvalid; }
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much as it can; returns the errno that stopped it (0 when all went through).
  // `in` and `out` advance past what was consumed and produced.
  int Step(const char*& in, std::size_t& inLeft, std::string& out) {
    char buffer[1024];
    while (inLeft > 0) {
      char* inPtr = const_cast<char*>(in);
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      int error = result == static_cast<std::size_t>(-1) ? errno : 0;
      out.append(buffer, outPtr);
      in = inPtr;
      if (error == E2BIG) continue;
      if (error != 0) return error;
    }
    return 0;
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
};

// How many bytes at the start of `s` to drop as one character that does not convert: a whole
// sequence, or the lead byte with the continuation bytes that follow it (one "?" for a cut-off
// sequence, not one per byte).
std::size_t Utf8SkipLength(std::string_view s) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 1;
  std::size_t skip = 1;
  while (skip < length && skip < s.size() && (static_cast<unsigned char>(s[skip]) & 0xC0) == 0x80)
    ++skip;
  return skip;
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Double-byte code page → UTF-8; a byte that starts no valid character becomes U+FFFD and
// conversion resumes at the next byte.
std::string ToUtf8(Converter& converter, std::string_view bytes) {
  std::string out;
  if (!converter.Ok()) {
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80)
        out += c;
      else
        out += kReplacementUtf8;
    }
    return out;
  }
  out.reserve(bytes.size() * 3 / 2);
  converter.Reset();
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    int error = converter.Step(in, inLeft, out);
    if (error == 0) break;
    converter.Reset();
    out += kReplacementUtf8;
    if (error == EINVAL) break;  // a lead byte at the very end
    ++in;
    --inLeft;
  }
  return out;
}

}  // namespace

std::string Cp936ToUtf8(std::string_view bytes) {
  thread_local Converter converter("UTF-8", "GBK");
  return ToUtf8(converter, bytes);
}

std::string Cp932ToUtf8(std::string_view bytes) {
  thread_local Converter converter("UTF-8", "CP932");
  return ToUtf8(converter, bytes);
}

std::string Utf8ToCp936(std::string_view utf8) {
  thread_local Converter converter("GBK", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  if (!converter.Ok()) {
    for (char c : utf8) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  converter.Reset();
  const char* in = utf8.data();
  std::size_t inLeft = utf8.size();
  while (inLeft > 0) {
    int error = converter.Step(in, inLeft, out);
    if (error == 0) break;
    converter.Reset();
    out += '?';
    if (error == EINVAL) break;  // a sequence cut short at the end
    std::size_t skip = Utf8SkipLength(std::string_view(in, inLeft));
    in += skip;
    inLeft -= skip;
  }
  return out;
}

std::size_t Utf8ToCp936Exact(std::string_view utf8, std::string& out) {
  thread_local Converter converter("GBK", "UTF-8");
  if (!converter.Ok()) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      if (static_cast<unsigned char>(utf8[i]) >= 0x80) return i;
      out += utf8[i];
    }
    return std::string_view::npos;
  }
  converter.Reset();
  const char* in = utf8.data();
  std::size_t inLeft = utf8.size();
  if (converter.Step(in, inLeft, out) == 0) return std::string_view::npos;
  return static_cast<std::size_t>(in - utf8.data());
}

}  // namespace korv
