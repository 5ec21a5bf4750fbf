/*
 * Builds the table of string functions that HCL expressions can call by name. strings() pairs each
 * name with its parameter types, a result type and a callback, and the helpers above it do the
 * text work on plain strings. Callbacks index their arguments without checking how many came, so
 * they count on the caller having matched them to the declared parameters. Bad input comes back as
 * an error Result, not an exception thrown here. Trimming and splitting on an empty separator go
 * by code point, while substr and strlen count grapheme clusters.
 */
#include <string>
#include <vector>

#include "base/unicode.h"
#include "hcl/functions/format.h"
#include "hcl/functions/library.h"
#include "hcl/functions/support.h"

namespace hcl::functions {

using detail::fail;

namespace {

const Type kString = Type::string();

// A function of one string to a string.
Function textMap(std::string (*map)(std::string_view)) {
  return Function(
      {{"str", kString}}, {},
      [map](const std::vector<Value>& a) -> hcl::Result<Value> { return Value::string(map(a[0].asString())); },
      kString);
}

bool holdsRune(std::string_view set, int32_t cp) {
  for (size_t i = 0; i < set.size();) {
    // Starts at 1 so the scan moves on even if the decoder leaves it untouched.
    size_t n = 1;
    if (base::decodeRune(set.substr(i), &n) == cp) return true;
    i += n;
  }
  return false;
}

// `s` without the characters of `cutset` at both ends.
std::string trimSet(std::string_view s, std::string_view cutset) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t n = 1;
    int32_t cp = base::decodeRune(s.substr(begin), &n);
    // A negative result ends the trim before the lookup; otherwise it could equal a negative
    // result decoded from the cutset.
    if (cp < 0 || !holdsRune(cutset, cp)) break;
    begin += n;
  }
  size_t end = s.size();
  while (end > begin) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: for C3 A9, from A9 to
    // C3. Stopping at `begin` keeps it out of what the first loop trimmed.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t n = 1;
    int32_t cp = base::decodeRune(s.substr(start, end - start), &n);
    // The decoded length must reach exactly to `end`, or stray trailing bytes would be cut off
    // along with the character before them.
    if (cp < 0 || n != end - start || !holdsRune(cutset, cp)) break;
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

std::string replaceAll(const std::string& s, const std::string& from, const std::string& to) {
  // An empty `from` would match at `at` forever without advancing.
  if (from.empty()) return s;
  std::string out;
  size_t at = 0;
  for (size_t hit = s.find(from); hit != std::string::npos; hit = s.find(from, at)) {
    out.append(s, at, hit - at);
    out += to;
    // Resumes after the match in the source, so inserted text is never searched again: "aa" to "b"
    // turns "aaa" into "ba".
    at = hit + from.size();
  }
  out.append(s, at);
  return out;
}

std::vector<Value> splitText(const std::string& sep, const std::string& s) {
  std::vector<Value> parts;
  // One part per code point, so an empty string gives no parts, whereas with a separator it gives
  // one empty part.
  if (sep.empty()) {
    for (size_t i = 0; i < s.size();) {
      size_t n = 1;
      base::decodeRune(std::string_view(s).substr(i), &n);
      parts.push_back(Value::string(s.substr(i, n)));
      i += n;
    }
    return parts;
  }
  size_t at = 0;
  for (size_t hit = s.find(sep); hit != std::string::npos; hit = s.find(sep, at)) {
    parts.push_back(Value::string(s.substr(at, hit - at)));
    at = hit + sep.size();
  }
  // The tail is added even when empty: "a," split on "," gives "a" and "".
  parts.push_back(Value::string(s.substr(at)));
  return parts;
}

hcl::Result<Value> join(const std::vector<Value>& a) {
  if (a.size() < 2) return fail("at least one list is required");
  std::string out;
  // Spans all the lists, so separators also fall between lists and empty lists add none: ["a"],
  // [], ["b"] with "," give "a,b".
  bool first = true;
  for (size_t i = 1; i < a.size(); ++i) {
    const auto& list = a[i].asTuple();
    for (size_t j = 0; j < list.size(); ++j) {
      if (list[j].isNull())
        return fail("element " + std::to_string(j) + " of list " + std::to_string(i - 1) +
                    " is null; cannot concatenate null values");
      if (!first) out += a[0].asString();
      out += list[j].asString();
      first = false;
    }
  }
  return Value::string(std::move(out));
}

// Grapheme clusters from `offset` (from the end when negative), `length` of
// them or the rest when negative.
hcl::Result<Value> substr(const std::vector<Value>& a) {
  auto offset = detail::wholeNumber(a[1], "offset");
  if (!offset) return hcl::Fail(offset.error());
  auto length = detail::wholeNumber(a[2], "length");
  if (!length) return hcl::Fail(length.error());
  const std::string& s = a[0].asString();
  std::vector<size_t> starts = base::graphemeStarts(s);
  // The last entry of `starts` serves as the end boundary, so there is one cluster fewer than
  // entries.
  const int64_t count = static_cast<int64_t>(starts.size()) - 1;
  // Offsets out of range are clamped: with 5 clusters, -3 gives 2, -9 gives 0 and 8 gives 5, an
  // empty result.
  int64_t from = *offset < 0 ? std::max<int64_t>(0, count + *offset) : std::min(*offset, count);
  // Compares with what remains instead of adding first, so a huge length cannot overflow.
  int64_t to = *length < 0 || *length > count - from ? count : from + *length;
  return Value::string(s.substr(starts[from], starts[to] - starts[from]));
}

}  // namespace

Set strings() {
  Set s;
  s["upper"] = textMap(base::toUpper);
  s["lower"] = textMap(base::toLower);
  // Without captures, the lambda converts to the function pointer textMap takes.
  s["trimspace"] = textMap([](std::string_view t) { return std::string(base::trimSpace(t)); });
  s["trim"] = Function(
      {{"str", kString}, {"cutset", kString}}, {},
      [](const std::vector<Value>& a) -> hcl::Result<Value> {
        return Value::string(trimSet(a[0].asString(), a[1].asString()));
      },
      kString);
  s["replace"] = Function(
      {{"str", kString}, {"substr", kString}, {"replace", kString}}, {},
      [](const std::vector<Value>& a) -> hcl::Result<Value> {
        return Value::string(replaceAll(a[0].asString(), a[1].asString(), a[2].asString()));
      },
      kString);
  s["split"] = Function(
      {{"separator", kString}, {"str", kString}}, {},
      [](const std::vector<Value>& a) -> hcl::Result<Value> {
        return Value::tuple(splitText(a[0].asString(), a[1].asString()));
      },
      Type::list(kString));
  s["join"] = Function({{"separator", kString}}, Param("lists", Type::list(kString)), join, kString);
  s["format"] = Function({{"format", kString}}, detail::nullable(Param("args")), detail::format, kString);
  s["substr"] =
      Function({{"str", kString}, {"offset", Type::number()}, {"length", Type::number()}}, {}, substr, kString);
  s["strlen"] = Function(
      {{"str", kString}}, {},
      [](const std::vector<Value>& a) -> hcl::Result<Value> {
        return Value::number(static_cast<int64_t>(base::graphemeCount(a[0].asString())));
      },
      Type::number());
  return s;
}

}  // namespace hcl::functions
