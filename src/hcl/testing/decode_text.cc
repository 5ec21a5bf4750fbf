/*
 * Writes decoded results as text, so that two of them can be compared as strings. Single fields go
 * through field() with a function that shows the value, and block content goes through the
 * recursive content(). The overloads for decoded results put the diagnostics last, so results with
 * equal values but different messages still differ. Lists keep their order, which makes order part
 * of the comparison.
 */
#include "hcl/testing/decode_text.h"

#include "base/quote.h"

namespace hcl::test {

namespace {

// Written as a half-open byte range: a start of 3 and an end of 7 give "[3,7)".
std::string offsets(const Range& r) {
  return "[" + std::to_string(r.start.byte) + "," + std::to_string(r.end.byte) + ")";
}

template <typename T, typename Show>
std::string field(const decode::Decoded<decode::Field<T>>& d, Show show) {
  std::string out;
  // A value is looked for first, then the null mark, so a null field and one with neither read
  // differently.
  if (d.value.value)
    out = "value: " + show(*d.value.value);
  else if (d.value.null)
    out = "null";
  else
    out = "no value";
  return out + "\n" + describe(d.diags);
}

std::string attributes(const std::vector<const syntax::Attribute*>& list) {
  std::string out;
  for (const syntax::Attribute* a : list) out += (out.empty() ? "" : " ") + std::string(a->name);
  return out;
}

void content(const decode::Content& c, int depth, std::string& out) {
  const std::string pad(static_cast<size_t>(depth) * 2, ' ');
  out += pad + "attributes: " + attributes(c.attributes) + "\n";
  for (const decode::ContentBlock& b : c.blocks) {
    out += pad + "block " + std::string(b.block->type);
    for (std::string_view l : b.block->labels) out += " " + base::quote(l, base::Escape::Nothing);
    out += "\n";
    // Nested content is indented two more spaces per level; a block without a decoded body shows
    // only its heading line.
    if (b.body) content(*b.body, depth + 1, out);
  }
  // Left-overs get a line only when there are some, unlike the attributes line above, which is
  // written even for an empty list.
  if (!c.otherAttributes.empty()) out += pad + "other attributes: " + attributes(c.otherAttributes) + "\n";
  for (const syntax::Block* b : c.otherBlocks) out += pad + "other block " + std::string(b->type) + "\n";
}

}  // namespace

std::string describe(const Diagnostics& diags) {
  std::string out;
  for (const Diagnostic& d : diags) {
    out += d.severity == Severity::Error ? "error: " : "warning: ";
    out += d.text();
    // A diagnostic without a subject gets no range, which sets it apart from one at "[0,0)".
    if (d.subject) out += " " + offsets(*d.subject);
    out += "\n";
  }
  return out;
}

std::string describe(const decode::Decoded<decode::Field<std::string>>& d) {
  return field(d, [](const std::string& s) { return base::quote(s, base::Escape::Nothing); });
}

std::string describe(const decode::Decoded<decode::Field<bool>>& d) {
  return field(d, [](bool b) { return std::string(b ? "true" : "false"); });
}

std::string describe(const decode::Decoded<decode::Field<Number>>& d) {
  return field(d, [](const Number& n) { return n.text(); });
}

std::string describe(const decode::Decoded<decode::Field<std::vector<std::string>>>& d) {
  return field(d, [](const std::vector<std::string>& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + base::quote(list[i], base::Escape::Nothing);
    return out + "]";
  });
}

// Must print just as the std::string overload does, because views are compared with the text of
// owned values.
std::string describe(const decode::Decoded<decode::Field<std::string_view>>& d) {
  return field(d, [](std::string_view s) { return base::quote(s, base::Escape::Nothing); });
}

// Kept in step with the overload for a vector of strings, for the same comparison.
std::string describe(const decode::Decoded<decode::Field<std::span<const std::string_view>>>& d) {
  return field(d, [](std::span<const std::string_view> list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + base::quote(list[i], base::Escape::Nothing);
    return out + "]";
  });
}

std::string describe(const decode::Decoded<decode::AttributeSlots>& d) {
  std::string out = "slots:";
  for (size_t i = 0; i < d.value.size(); ++i) {
    const syntax::Attribute* a = d.value[i];
    // An empty slot prints "-", so the later ones keep their places. The offsets of the name show
    // which definition filled the slot when a name occurs twice.
    out += a == nullptr ? " -"
                        : " " + std::string(a->name) + " [" + std::to_string(a->nameSpan.start) + "," +
                              std::to_string(a->nameSpan.end) + ")";
  }
  return out + "\n" + describe(d.diags);
}

std::string describe(const decode::Decoded<decode::Content>& d) {
  std::string out;
  content(d.value, 0, out);
  return out + describe(d.diags);
}

std::string describe(const decode::Decoded<std::vector<const syntax::Attribute*>>& d) {
  return "attributes: " + attributes(d.value) + "\n" + describe(d.diags);
}

}  // namespace hcl::test
