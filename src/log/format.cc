/*
 * Fills printf-style formats from values that carry their own kind, so a wrong verb can never
 * misread an argument. formatArgs() walks the format once, and each verb takes the next Arg, which
 * appends itself or refuses. Misfit, missing and left-over values become visible "%!" markers
 * instead of errors, so a faulty format still gives a message.
 */
#include "log/format.h"

#include "base/quote.h"

namespace logging {

namespace {
std::string_view kindName(Arg::Kind k) {
  switch (k) {
    case Arg::Kind::Text: return "string";
    case Arg::Kind::Signed: return "int";
    case Arg::Kind::Unsigned: return "uint";
    case Arg::Kind::Bool: return "bool";
    case Arg::Kind::List: return "[]string";
    case Arg::Kind::Error: return "error";
  }
  return "?";
}

void appendList(std::string& out, const std::vector<std::string>& list, bool quoted) {
  out += '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ' ';
    out += quoted ? base::quote(list[i]) : list[i];
  }
  out += ']';
}
}  // namespace

// A refusal leaves `out` untouched, because each kind checks the verb before it appends anything.
bool Arg::append(std::string& out, char verb) const {
  switch (kind_) {
    case Kind::Text:
    case Kind::Error: {
      std::string_view text = text_;
      // Keeps the error's text alive while the view `text` points into it.
      std::string owned;
      if (kind_ == Kind::Error) {
        owned = error_->text();
        text = owned;
      }
      if (verb == 's' || verb == 'v') {
        out += text;
      } else if (verb == 'q') {
        out += base::quote(text);
      } else {
        return false;
      }
      return true;
    }
    case Kind::Signed:
      if (verb != 'd' && verb != 'v') return false;
      out += std::to_string(signed_);
      return true;
    case Kind::Unsigned:
      if (verb != 'd' && verb != 'v') return false;
      out += std::to_string(unsigned_);
      return true;
    case Kind::Bool:
      if (verb != 't' && verb != 'v') return false;
      out += bool_ ? "true" : "false";
      return true;
    case Kind::List:
      if (verb != 's' && verb != 'v' && verb != 'q') return false;
      appendList(out, *list_, verb == 'q');
      return true;
  }
  return false;
}

std::string Arg::describe() const {
  std::string out(kindName(kind_));
  out += '=';
  // Each kind accepts 'v', so this append does not fail and its result can be ignored.
  append(out, 'v');
  return out;
}

std::string formatArgs(std::string_view format, std::span<const Arg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < format.size() && format[i] == '+') ++i;  // "%+v" reads as "%v"
    // The format ended right after "%" or "%+", so there is no verb to read.
    if (i >= format.size()) {
      out += "%!(NOVERB)";
      break;
    }
    char verb = format[i++];
    if (verb == '%') {
      out += '%';
      continue;
    }
    // The loop goes on after a missing value, so "%s %s %d" with only "one" gives "one
    // %!s(MISSING) %!d(MISSING)".
    if (next >= args.size()) {
      out += "%!";
      out += verb;
      out += "(MISSING)";
      continue;
    }
    // A value is used up even when its verb does not fit, which keeps later verbs in step: "%d and
    // %s" with "text" and 5 marks both as misfits, each with its own value.
    const Arg& arg = args[next++];
    std::string piece;
    if (!arg.append(piece, verb)) {
      piece = "%!";
      piece += verb;
      piece += '(';
      piece += arg.describe();
      piece += ')';
    }
    out += piece;
  }
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (size_t k = next; k < args.size(); ++k) {
      if (k > next) out += ", ";
      out += args[k].describe();
    }
    out += ')';
  }
  return out;
}

}  // namespace logging
