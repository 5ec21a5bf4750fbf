#include "hcl/testing/decode_routes.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "hcl/decode/route.h"
#include "hcl/syntax/parser.h"
#include "hcl/testing/decode_text.h"

namespace hcl::test {

namespace {

using decode::Null;
using decode::Schema;
using decode::route::Route;

// How deep nested block schemas are made; bodies below are still compared
// on their own.
constexpr int kSchemaDepth = 4;

// A schema naming every attribute and block type of `body`, labels counted
// as the first block of each type has them; the first attribute required
// when `require` is set, and nested body schemas `depth` levels down.
std::shared_ptr<const Schema> schemaOf(const syntax::Body& body, bool require, int depth) {
  auto s = std::make_shared<Schema>();
  std::set<std::string, std::less<>> seen;
  for (const syntax::Attribute* a : body.attributes)
    if (seen.emplace(a->name).second) s->attributes.push_back({std::string(a->name), require && seen.size() == 1});
  seen.clear();
  for (const syntax::Block* b : body.blocks) {
    if (!seen.emplace(b->type).second) continue;
    decode::BlockSchema bs;
    bs.type = b->type;
    for (size_t i = 0; i < b->labels.size(); ++i) bs.labelNames.push_back("label" + std::to_string(i));
    if (depth > 0) bs.body = schemaOf(b->body, require, depth - 1);
    // Limits too, so that the routes also agree on counting blocks.
    if (require) bs.count = seen.size() == 1 ? decode::Count::one() : decode::Count::atMostOne();
    s->blocks.push_back(std::move(bs));
  }
  return s;
}

// Every other attribute and block type of `full`, and a required attribute
// the body does not define.
Schema halfOf(const Schema& full) {
  Schema s;
  for (size_t i = 0; i < full.attributes.size(); i += 2) s.attributes.push_back(full.attributes[i]);
  for (size_t i = 1; i < full.blocks.size(); i += 2) s.blocks.push_back(full.blocks[i]);
  s.attributes.push_back({"never_defined_here", true});
  s.blocks.push_back({"never_written_here", {}, nullptr, decode::Count::atLeast(2)});
  return s;
}

class Comparer {
 public:
  Comparer(const Source& src, Comparison& out) : src_(src), out_(out) {
    ctx_.variables["name"] = Value::string("db01");
    ctx_.variables["flag"] = Value::boolean(true);
    ctx_.variables["port"] = Value::number(1433);
  }

  void body(const syntax::Body& b) {
    auto exact = schemaOf(b, false, 0);
    auto required = schemaOf(b, true, kSchemaDepth);
    const Schema half = halfOf(*exact);
    const Schema none;
    for (const Schema* s : {exact.get(), required.get(), &half, &none}) {
      bool plain = decode::route::plainBody(b, *s, false);
      same("content", plain, decode::route::content(b, *s, src_, Route::Shortcut),
           decode::route::content(b, *s, src_, Route::Evaluate));
      slots(b, *s, plain);
      plain = decode::route::plainBody(b, *s, true);
      same("partial content", plain, decode::route::partialContent(b, *s, src_, Route::Shortcut),
           decode::route::partialContent(b, *s, src_, Route::Evaluate));
    }
    for (const syntax::Attribute* a : b.attributes) attribute(*a);
    for (const syntax::Block* blk : b.blocks) body(blk->body);
  }

 private:
  // Both routes of attributeSlots() against the attributes that the full
  // check takes, each in the slot of its name.
  void slots(const syntax::Body& b, const Schema& s, bool plain) {
    Diagnosed<decode::Content> full = decode::route::content(b, s, src_, Route::Evaluate);
    Diagnosed<decode::AttributeSlots> want{decode::AttributeSlots(s.attributes.size()), full.diags};
    for (size_t i = 0; i < s.attributes.size(); ++i) want.value[i] = full.value.attribute(s.attributes[i].name);
    same("slots", plain, decode::route::attributeSlots(b, s, src_, Route::Shortcut), want);
    same("slots evaluated", plain, decode::route::attributeSlots(b, s, src_, Route::Evaluate), want);
  }

  void attribute(const syntax::Attribute& a) {
    const bool plain = decode::route::plainExpr(a.expr);
    for (Null null : {Null::Absent, Null::Refused}) {
      for (const EvalContext* ctx : std::initializer_list<const EvalContext*>{nullptr, &ctx_}) {
        using namespace decode::route;
        same("text", plain, text(&a, src_, null, ctx, Route::Shortcut), text(&a, src_, null, ctx, Route::Evaluate));
        same("bool", plain, boolean(&a, src_, null, ctx, Route::Shortcut),
             boolean(&a, src_, null, ctx, Route::Evaluate));
        same("number", plain, number(&a, src_, null, ctx, Route::Shortcut),
             number(&a, src_, null, ctx, Route::Evaluate));
        same("texts", plain, texts(&a, src_, null, ctx, Route::Shortcut), texts(&a, src_, null, ctx, Route::Evaluate));
        // The public calls, which answer some cases before they take the shortcut.
        same("public text", plain, decode::text(&a, src_, null, ctx), text(&a, src_, null, ctx, Route::Evaluate));
        same("public bool", plain, decode::boolean(&a, src_, null, ctx), boolean(&a, src_, null, ctx, Route::Evaluate));
        same("public number", plain, decode::number(&a, src_, null, ctx), number(&a, src_, null, ctx, Route::Evaluate));
        same("public texts", plain, decode::texts(&a, src_, null, ctx), texts(&a, src_, null, ctx, Route::Evaluate));
      }
    }
    views(a, plain);
  }

  // The views of both routes read as the owned values of the full route.
  // All are decoded into one scratch before any is read, so a view that a
  // later decode moved or freed shows.
  void views(const syntax::Attribute& a, bool plain) {
    using namespace decode::route;
    decode::Scratch scratch;
    std::vector<std::pair<Diagnosed<decode::Field<std::string_view>>, std::string>> textViews;
    std::vector<std::pair<Diagnosed<decode::Field<std::span<const std::string_view>>>, std::string>> listViews;
    for (Null null : {Null::Absent, Null::Refused}) {
      for (const EvalContext* ctx : std::initializer_list<const EvalContext*>{nullptr, &ctx_}) {
        const std::string wantText = test::describe(text(&a, src_, null, ctx, Route::Evaluate));
        const std::string wantList = test::describe(texts(&a, src_, null, ctx, Route::Evaluate));
        for (Route route : {Route::Shortcut, Route::Evaluate}) {
          textViews.emplace_back(textView(&a, src_, scratch, null, ctx, route), wantText);
          listViews.emplace_back(textsView(&a, src_, scratch, null, ctx, route), wantList);
        }
        textViews.emplace_back(decode::textView(&a, src_, scratch, null, ctx), wantText);
        listViews.emplace_back(decode::textsView(&a, src_, scratch, null, ctx), wantList);
      }
    }
    for (const auto& [view, want] : textViews) sameText("text view", plain, test::describe(view), want);
    for (const auto& [view, want] : listViews) sameText("texts view", plain, test::describe(view), want);
  }

  template <typename D>
  void same(const char* what, bool plain, const D& shortcut, const D& evaluated) {
    sameText(what, plain, test::describe(shortcut), test::describe(evaluated));
  }

  void sameText(const char* what, bool plain, const std::string& a, const std::string& b) {
    ++out_.compared;
    if (plain) ++out_.plain;
    if (!out_.mismatch.empty()) return;
    if (a != b) out_.mismatch = std::string(what) + "\n-- shortcut:\n" + a + "-- evaluated:\n" + b;
  }

  const Source& src_;
  Comparison& out_;
  EvalContext ctx_;
};

}  // namespace

Comparison compare(const std::string& bytes, const std::string& filename) {
  Comparison out;
  syntax::Parsed parsed = syntax::parseConfig(bytes, filename);
  if (!parsed.file) return out;
  Comparer c(*parsed.file->source, out);
  c.body(parsed.file->body);
  return out;
}

}  // namespace hcl::test
