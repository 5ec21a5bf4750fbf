#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fileio {

// One CSV row: its fields in file order.
using Record = std::vector<std::string>;

// "[a b c]": the fields joined by single blanks between brackets.
std::string formatRecord(const Record& record);

// formatRecord for an error line: a field longer than a few dozen
// characters is cut with a marker, and so is a record of very many fields.
std::string shownRecord(const Record& record);

// A malformed row, located by physical line (from 1) and byte column
// (from 1). text() reads as the user sees it.
struct ParseError {
  // UnclosedQuote: the input ended inside a quoted field; its text() is
  // that of Quote, and openLine/openColumn say where the field began.
  enum class Kind { BareQuote, Quote, UnclosedQuote, FieldCount };
  Kind kind;
  int startLine;  // the line the record began on
  int line;       // the line of the fault
  int column;
  int openLine = 0;
  int openColumn = 0;
  std::string text() const;
  // What to mend, for a user: text(), except that a quote never closed is
  // named by where it opens (the end of the input, where the fault shows,
  // may be many lines further on).
  std::string cause() const;
};

// One record and, when the row was malformed, what was wrong with it.
struct ReadRecord {
  Record record;
  std::optional<ParseError> error;
};

// The configuration CSV dialect over a whole text: "," between fields, "#"
// starts a comment line, leading white space of a field dropped, quotes
// strict, CRLF read as LF, a UTF-8 byte-order mark at the very start
// dropped. A row with a fault still yields the fields
// completed before it, and reading goes on with the next line.
class Reader {
 public:
  // `fixedFieldCount`: the first record read fixes the number of fields
  // every later record must have; otherwise records may differ in length.
  Reader(std::string_view input, bool fixedFieldCount);

  // The next record, or nothing at the end of the input.
  std::optional<ReadRecord> next();

 private:
  // One physical line: its text without the line break, and whether a
  // line break (LF or CRLF) ended it.
  struct Line {
    std::string_view body;
    bool newline = false;
  };
  // The next line; empty at the end of the input. A carriage return that
  // ends the input is dropped.
  Line readLine();

  std::string_view in_;
  size_t pos_ = 0;
  int line_ = 0;
  bool fixed_;
  int fieldCount_ = 0;  // 0 until a record with fields fixes it
};

}  // namespace fileio
