#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "base/quote.h"
#include "hcl/decode/route.h"
#include "hcl/decode/schema_check.h"

namespace hcl::decode {

namespace route {
namespace {

using syntax::Attribute;
using syntax::Block;
using syntax::Body;

// The number of blocks of each type the schema limits, against its limits:
// every block of the type counts, whether or not its labels are right.
void countBlocks(const Body& body, const Schema& schema, const Source& src, Diagnostics& diags) {
  for (const BlockSchema& bs : schema.blocks) {
    if (bs.count == Count::any()) continue;
    std::vector<const Block*> found;
    for (const Block* b : body.blocks)
      if (b->type == bs.type) found.push_back(b);
    const std::string& type = bs.type;
    if (found.size() < bs.count.min()) {
      Range at = src.range(Span{body.span.start, body.span.start});
      if (bs.count.min() == 1)
        diags.error(at, "Missing " + type + " block", "A " + type + " block is required.");
      else
        diags.error(at, "Insufficient " + type + " blocks",
                    "At least " + std::to_string(bs.count.min()) + " " + base::quote(type) + " blocks are required.");
    }
    if (found.size() <= bs.count.max()) continue;
    if (bs.count.max() == 1) {
      const std::string first = src.range(found[0]->defSpan()).text();
      for (size_t i = 1; i < found.size(); ++i)
        diags.error(src.range(found[i]->defSpan()), "Duplicate " + type + " block",
                    "Only one " + type + " block is allowed. Another was defined at " + first + ".");
    } else {
      diags.error(src.range(found[bs.count.max()]->defSpan()), "Too many " + type + " blocks",
                  "No more than " + std::to_string(bs.count.max()) + " " + base::quote(type) + " blocks are allowed.");
    }
  }
}

// Takes an accepted block, and the content of its body when its schema
// names a body schema, after the diagnostics found so far.
void take(const Block* b, const BlockSchema* bs, const Source& src, Route route, Diagnosed<Content>& out) {
  ContentBlock cb{b, nullptr};
  if (bs != nullptr && bs->body != nullptr) {
    Diagnosed<Content> inner = content(b->body, *bs->body, src, route);
    cb.body = std::make_unique<Content>(std::move(inner.value));
    out.diags.append(inner.diags);
  }
  out.value.blocks.push_back(std::move(cb));
}

// The full check of one body, then of the bodies of the blocks it accepts
// whose schema names a body schema.
Diagnosed<Content> checked(const Body& body, const Schema& schema, const Source& src, Route route, bool partial) {
  Diagnosed<Content> out;
  Body checkedBody;
  std::vector<Attribute*> attrs;
  std::vector<Block*> blocks;
  if (partial) {
    // Only what the schema names takes part in the check.
    for (Attribute* a : body.attributes)
      if (attributeSchema(schema, a->name) != nullptr) attrs.push_back(a);
    checkedBody.attributes = syntax::List<Attribute*>(attrs.data(), attrs.size());
    for (Block* b : body.blocks)
      if (blockSchema(schema, b->type) != nullptr)
        blocks.push_back(b);
      else
        out.value.otherBlocks.push_back(b);
    checkedBody.blocks = syntax::List<Block*>(blocks.data(), blocks.size());
    checkedBody.span = body.span;
    checkedBody.endSpan = body.endSpan;
  }
  const std::vector<const Block*> accepted = checkBody(partial ? checkedBody : body, schema, src, out.diags);
  countBlocks(body, schema, src, out.diags);
  for (const Attribute* a : body.attributes) {
    if (attributeSchema(schema, a->name) != nullptr)
      out.value.attributes.push_back(a);
    else if (partial)
      out.value.otherAttributes.push_back(a);
  }
  out.value.blocks.reserve(accepted.size());
  for (const Block* b : accepted) take(b, blockSchema(schema, b->type), src, route, out);
  return out;
}

// What the full check gives for a plain body (see plainBody()).
Diagnosed<Content> shortcut(const Body& body, const Schema& schema, const Source& src, bool partial) {
  Diagnosed<Content> out;
  countBlocks(body, schema, src, out.diags);
  if (!partial) {
    out.value.attributes.assign(body.attributes.begin(), body.attributes.end());
  } else {
    for (const Attribute* a : body.attributes) {
      if (attributeSchema(schema, a->name) != nullptr)
        out.value.attributes.push_back(a);
      else
        out.value.otherAttributes.push_back(a);
    }
  }
  for (const Block* b : body.blocks) {
    if (const BlockSchema* bs = blockSchema(schema, b->type))
      take(b, bs, src, Route::Shortcut, out);
    else
      out.value.otherBlocks.push_back(b);
  }
  return out;
}

constexpr size_t kNowhere = static_cast<size_t>(-1);

// The place in the schema of the attribute called `name`, or kNowhere.
size_t placeOf(const Schema& schema, std::string_view name) {
  const AttributeSchema* a = attributeSchema(schema, name);
  return a == nullptr ? kNowhere : static_cast<size_t>(a - schema.attributes.data());
}

// Whether two texts of `size` bytes each are the same; short ones, as names
// are, with a few loads instead of a call.
bool sameBytes(const char* a, const char* b, size_t size) {
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  auto half = [](const char* p) {
    uint32_t h;
    std::memcpy(&h, p, sizeof h);
    return h;
  };
  if (size >= 8 && size <= 16) return word(a) == word(b) && word(a + size - 8) == word(b + size - 8);
  if (size >= 4 && size < 8) return half(a) == half(b) && half(a + size - 4) == half(b + size - 4);
  if (size < 4) return std::equal(a, a + size, b);
  return std::memcmp(a, b, size) == 0;
}

// The places of a schema's attribute names by their length, so that most
// names are found with one comparison.
class PlacesByLength {
 public:
  explicit PlacesByLength(const Schema& schema) : schema_(schema) {
    first_.fill(kNone);
    const size_t count = schema.attributes.size();
    if (count >= kNone) {
      first_.fill(0);  // too many to note: every search starts at the first
      return;
    }
    for (size_t i = count; i-- > 0;) {
      const size_t length = schema.attributes[i].name.size();
      first_[length < kLongest ? length : kLongest] = static_cast<uint8_t>(i);
    }
    // Every longer name is found from the first of them.
  }

  size_t placeOf(std::string_view name) const {
    const uint8_t first = first_[name.size() < kLongest ? name.size() : kLongest];
    if (first == kNone) return kNowhere;
    const size_t count = schema_.attributes.size();
    for (size_t i = first; i < count; ++i) {
      const std::string& s = schema_.attributes[i].name;
      if (s.size() == name.size() && sameBytes(s.data(), name.data(), name.size())) return i;
    }
    return kNowhere;
  }

 private:
  static constexpr uint8_t kNone = 0xFF;
  static constexpr size_t kLongest = 31;  // this length and all longer share a place
  const Schema& schema_;
  std::array<uint8_t, kLongest + 1> first_;
};

// The shortcut of attributeSlots(): places every attribute in one pass and
// tells whether the body holds no blocks and is plain (as plainBody() says
// for a check that is not partial), so that the full check would report
// nothing.
bool placedPlainly(const Body& body, const Schema& schema, AttributeSlots& slots) {
  if (!body.blocks.empty()) return false;
  for (const BlockSchema& bs : schema.blocks)
    if (bs.count.min() > 0) return false;
  const PlacesByLength places(schema);
  for (const Attribute* a : body.attributes) {
    const size_t i = places.placeOf(a->name);
    if (i == kNowhere) return false;
    if (slots[i] == nullptr) slots[i] = a;
  }
  for (size_t i = 0; i < schema.attributes.size(); ++i)
    if (schema.attributes[i].required && slots[i] == nullptr) return false;
  return true;
}

}  // namespace

// Nearly every body holds every required attribute, only blocks of a type
// the schema names with as many labels as it names, and (unless the check is
// partial) nothing else: the check of the body itself would then report
// nothing and accept everything, so none is run.
bool plainBody(const Body& body, const Schema& schema, bool partial) {
  for (const Block* b : body.blocks) {
    const BlockSchema* bs = blockSchema(schema, b->type);
    if (bs == nullptr ? !partial : b->labels.size() != bs->labelNames.size()) return false;
  }
  for (const AttributeSchema& s : schema.attributes) {
    if (!s.required) continue;
    bool defined = std::any_of(body.attributes.begin(), body.attributes.end(),
                               [&](const Attribute* a) { return a->name == s.name; });
    if (!defined) return false;
  }
  if (partial) return true;
  for (const Attribute* a : body.attributes)
    if (attributeSchema(schema, a->name) == nullptr) return false;
  return true;
}

Diagnosed<Content> content(const Body& body, const Schema& schema, const Source& src, Route route) {
  if (route == Route::Shortcut && plainBody(body, schema, false)) return shortcut(body, schema, src, false);
  return checked(body, schema, src, route, false);
}

Diagnosed<Content> partialContent(const Body& body, const Schema& schema, const Source& src, Route route) {
  if (route == Route::Shortcut && plainBody(body, schema, true)) return shortcut(body, schema, src, true);
  return checked(body, schema, src, route, true);
}

Diagnosed<AttributeSlots> attributeSlots(const Body& body, const Schema& schema, const Source& src, Route route) {
  Diagnosed<AttributeSlots> out{AttributeSlots(schema.attributes.size()), {}};
  if (route == Route::Shortcut && placedPlainly(body, schema, out.value)) return out;
  Diagnosed<Content> found = checked(body, schema, src, route, false);
  out.value = AttributeSlots(schema.attributes.size());
  for (const Attribute* a : found.value.attributes) {
    const size_t i = placeOf(schema, a->name);
    if (i != kNowhere && out.value[i] == nullptr) out.value[i] = a;
  }
  out.diags = std::move(found.diags);
  return out;
}

}  // namespace route

Diagnosed<AttributeSlots> attributeSlots(const syntax::Body& body, const Schema& schema, const Source& src) {
  return route::attributeSlots(body, schema, src, route::Route::Shortcut);
}

Diagnosed<Content> content(const syntax::Body& body, const Schema& schema, const Source& src) {
  return route::content(body, schema, src, route::Route::Shortcut);
}

Diagnosed<Content> partialContent(const syntax::Body& body, const Schema& schema, const Source& src) {
  return route::partialContent(body, schema, src, route::Route::Shortcut);
}

Diagnosed<std::vector<const syntax::Attribute*>> justAttributes(const syntax::Body& body, const Source& src) {
  Diagnosed<std::vector<const syntax::Attribute*>> out;
  out.value.assign(body.attributes.begin(), body.attributes.end());
  for (const syntax::Block* b : body.blocks)
    out.diags.error(src.range(b->typeSpan), "Unexpected " + base::quote(b->type) + " block",
                    "Blocks are not allowed here.");
  return out;
}

}  // namespace hcl::decode
