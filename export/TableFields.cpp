/*
 * Appends one field at a time to a row held in a caller's string, without clearing or separating,
 * so callers add the commas, keys and line ends.
 */
#include "export/TableFields.h"

#include <cstdio>

#include "data/FixedText.h"
#include "data/TimeText.h"
#include "data/Utf8.h"

namespace lenta {

void AppendKm(std::string& out, double km) { out += UnsignedZeroFixedText(km, 3); }

void AppendTime(std::string& out, uint16_t minutes, uint16_t seconds) {
  char buf[kTimeTextSize];
  out.append(buf, PutTime(buf, minutes, seconds));
}

void AppendCsvText(std::string& out, std::string_view text) {
  // Text without these four characters goes out bare; otherwise a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendJsonText(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t length = Utf8SequenceLength(text.substr(i))) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Replaces one byte only, so a valid sequence right after a stray byte survives.
      out += "\\uFFFD";
      ++i;
    }
  }
  out += '"';
}

}  // namespace lenta
