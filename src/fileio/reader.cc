#include "fileio/reader.h"

#include "base/clip.h"
#include "base/text_file.h"
#include "base/unicode.h"

namespace fileio {

namespace {

// Bytes of white space at the front of `s`.
size_t leadingSpace(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 1;
    int32_t cp = base::decodeRune(s.substr(i), &n);
    if (cp < 0 || !base::isSpace(cp)) break;
    i += n;
  }
  return i;
}

}  // namespace

std::string formatRecord(const Record& record) {
  std::string out = "[";
  for (size_t i = 0; i < record.size(); ++i) {
    if (i > 0) out += ' ';
    out += record[i];
  }
  out += ']';
  return out;
}

std::string shownRecord(const Record& record) {
  constexpr size_t kShownFields = 8;
  std::string out = "[";
  for (size_t i = 0; i < record.size() && i < kShownFields; ++i) {
    if (i > 0) out += ' ';
    out += base::clipped(record[i]);
  }
  if (record.size() > kShownFields) out += " \xE2\x80\xA6 (" + std::to_string(record.size()) + " fields)";
  out += ']';
  return out;
}

std::string ParseError::text() const {
  const char* what = "";
  switch (kind) {
    case Kind::BareQuote: what = "bare \" in non-quoted-field"; break;
    case Kind::Quote:
    case Kind::UnclosedQuote: what = "extraneous or missing \" in quoted-field"; break;
    case Kind::FieldCount: return "record on line " + std::to_string(line) + ": wrong number of fields";
  }
  std::string where = "parse error on line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  if (startLine != line) where = "record on line " + std::to_string(startLine) + "; " + where;
  return where + what;
}

std::string ParseError::cause() const {
  if (kind != Kind::UnclosedQuote) return text();
  return "the quoted field opened on line " + std::to_string(openLine) + ", column " + std::to_string(openColumn) +
         " is never closed";
}

Reader::Reader(std::string_view input, bool fixedFieldCount) : in_(input), fixed_(fixedFieldCount) {
  // A byte-order mark that editors put before UTF-8 text is no data, and
  // columns count from after it.
  if (in_.substr(0, base::kUtf8Bom.size()) == base::kUtf8Bom) in_.remove_prefix(base::kUtf8Bom.size());
}

Reader::Line Reader::readLine() {
  Line ln;
  if (pos_ >= in_.size()) return ln;
  size_t end = in_.find('\n', pos_);
  if (end == std::string_view::npos) {
    ln.body = in_.substr(pos_);
    pos_ = in_.size();
    // A carriage return that ends the input is dropped.
    if (!ln.body.empty() && ln.body.back() == '\r') ln.body.remove_suffix(1);
  } else {
    ln.body = in_.substr(pos_, end - pos_);
    ln.newline = true;
    pos_ = end + 1;
    if (!ln.body.empty() && ln.body.back() == '\r') ln.body.remove_suffix(1);
  }
  ++line_;
  return ln;
}

std::optional<ReadRecord> Reader::next() {
  Line ln;
  for (;;) {
    if (pos_ >= in_.size()) return std::nullopt;
    ln = readLine();
    // Comment lines and lines holding nothing but their line break are skipped.
    if (ln.body.empty() || ln.body.front() == '#') continue;
    break;
  }

  ReadRecord out;
  const int recordLine = line_;
  int posLine = line_;  // the line of the last non-empty text taken, for a fault at the end of input
  int column = 1;
  std::string_view rest = ln.body;
  bool newline = ln.newline;
  auto fail = [&](ParseError::Kind kind, int line, int col) { out.error = ParseError{kind, recordLine, line, col}; };

  for (bool more = true; more;) {
    size_t skip = leadingSpace(rest);
    if (skip == rest.size()) {
      // Nothing but white space up to the line break: one empty field ends the record.
      out.record.emplace_back();
      break;
    }
    rest.remove_prefix(skip);
    column += static_cast<int>(skip);

    if (rest.front() != '"') {
      size_t comma = rest.find(',');
      std::string_view field = rest.substr(0, comma);
      if (size_t q = field.find('"'); q != std::string_view::npos) {
        fail(ParseError::Kind::BareQuote, line_, column + static_cast<int>(q));
        break;
      }
      out.record.emplace_back(field);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
      column += static_cast<int>(comma + 1);
      continue;
    }

    // A quoted field: it may hold commas, doubled quotes and line breaks.
    const int openLine = line_;
    const int openColumn = column;
    rest.remove_prefix(1);
    column += 1;
    std::string field;
    for (;;) {
      size_t q = rest.find('"');
      if (q != std::string_view::npos) {
        field.append(rest.substr(0, q));
        rest.remove_prefix(q + 1);
        column += static_cast<int>(q + 1);
        if (rest.empty()) {
          out.record.push_back(std::move(field));
          more = false;
        } else if (rest.front() == '"') {
          field += '"';
          rest.remove_prefix(1);
          column += 1;
          continue;
        } else if (rest.front() == ',') {
          out.record.push_back(std::move(field));
          rest.remove_prefix(1);
          column += 1;
        } else {
          fail(ParseError::Kind::Quote, line_, column - 1);
          more = false;
        }
        break;
      }
      size_t taken = rest.size() + (newline ? 1 : 0);
      if (taken == 0) {
        // The input ended inside the quotes.
        fail(ParseError::Kind::UnclosedQuote, posLine, column);
        out.error->openLine = openLine;
        out.error->openColumn = openColumn;
        more = false;
        break;
      }
      field.append(rest);
      if (newline) field += '\n';
      column += static_cast<int>(taken);
      ln = readLine();
      rest = ln.body;
      newline = ln.newline;
      if (!rest.empty() || newline) {
        posLine = line_;
        column = 1;
      }
    }
  }

  if (fixed_) {
    // The first record sets the count, even one that came with a fault; a
    // record of no fields leaves it to the next one.
    if (fieldCount_ == 0) {
      fieldCount_ = static_cast<int>(out.record.size());
    } else if (static_cast<int>(out.record.size()) != fieldCount_ && !out.error) {
      out.error = ParseError{ParseError::Kind::FieldCount, recordLine, recordLine, 1};
    }
  }
  return out;
}

}  // namespace fileio
