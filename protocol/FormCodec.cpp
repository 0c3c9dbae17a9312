/*
 * Turns name-value fields into a form body and back. EncodeForm escapes names and values through
 * Escape, so the "&" and "=" it adds itself are the only bare ones. DecodeForm therefore splits on
 * those first and unescapes each part afterwards; the other order would let an escaped "%26"
 * inside a value end the field.
 */
#include "protocol/FormCodec.h"

namespace stats {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void Escape(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // Unsigned, so a byte such as 0xC3 shifts to 12 and gives "%C3"; a negative char would index
    // outside kHex.
    auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // A "%" too near the end yields -1 and refuses the text; "%2B" gives 2 * 16 + 11 = 43, a
      // "+".
      int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string EncodeForm(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Holds even after an empty first name, since its "=" is already in out.
    if (!out.empty()) out.push_back('&');
    Escape(name, out);
    out.push_back('=');
    Escape(value, out);
  }
  return out;
}

std::optional<FormFields> DecodeForm(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    std::size_t end = body.find('&');
    std::string_view piece = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (piece.empty()) continue;  // "a=1&&b=2": browsers never send it, servers have always skipped it
    std::size_t equals = piece.find('=');
    auto name = Unescape(piece.substr(0, equals));
    // Only the first "=" splits: "a=b=c" has the value "b=c", and "a" alone gets an empty value.
    auto value = Unescape(equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

}  // namespace stats
