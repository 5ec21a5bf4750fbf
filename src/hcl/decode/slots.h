#pragma once

// Decoding very many bodies of one schema while sparing the heap, for the
// programs' loads: attributeSlots() finds a body's attributes by their place
// in the schema, and textView()/textsView() hand back views of the tree's
// texts, keeping in a reused Scratch only what the tree does not hold as it
// is. Not installed: users decode with content() and the typed values of
// hcl/decode.h.
//
//   hcl::decode::Scratch scratch;  // one for many bodies; clear() between them
//   auto slots = hcl::decode::attributeSlots(block.body, schema, src);  // slots.value[0]: "name"
//   auto name = hcl::decode::textView(slots.value[0], src, scratch);     // a std::string_view

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/decode.h"

namespace hcl::decode {

// A body's attributes by their place in a schema: slot i holds the first
// attribute named `schema.attributes[i].name`, or null. Up to kInline slots
// need no heap.
class AttributeSlots {
 public:
  static constexpr size_t kInline = 16;

  AttributeSlots() = default;
  explicit AttributeSlots(size_t count) : size_(count) {
    if (count > kInline) more_.resize(count);
  }

  size_t size() const { return size_; }
  const syntax::Attribute* operator[](size_t i) const { return data()[i]; }
  const syntax::Attribute*& operator[](size_t i) { return data()[i]; }

 private:
  const syntax::Attribute* const* data() const { return size_ > kInline ? more_.data() : inline_.data(); }
  const syntax::Attribute** data() { return size_ > kInline ? more_.data() : inline_.data(); }

  std::array<const syntax::Attribute*, kInline> inline_{};
  std::vector<const syntax::Attribute*> more_;
  size_t size_ = 0;
};

// Checks `body` against `schema` as content() does, with the same
// diagnostics, and hands back its attributes by their place in the schema
// (the blocks are checked, not handed back).
[[nodiscard]] Diagnosed<AttributeSlots> attributeSlots(const syntax::Body& body, const Schema& schema,
                                                       const Source& src);

// Where textView() and textsView() keep what the tree does not hold as it
// is: texts built from several parts, converted or evaluated, and the views
// that make up lists. What it keeps stays in place until clear(), which
// keeps the room for the next body, so that one Scratch for many bodies
// needs the heap only for the first that holds long lists or built texts.
class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  void clear() {
    room_ = 0;
    used_ = 0;
    textsUsed_ = 0;
  }
  // Keeps `text`; the view shows it until clear().
  std::string_view keep(std::string&& text);
  // Room for `count` views that stays in place until clear().
  std::span<std::string_view> views(size_t count);

 private:
  static constexpr size_t kInlineViews = 16;
  struct Room {
    std::unique_ptr<std::string_view[]> views;
    size_t size = 0;
  };
  // Rooms for views: first the inline one, then each made when a list did not
  // fit, at least twice the size of the one before.
  std::array<std::string_view, kInlineViews> inline_;
  std::vector<Room> rooms_;
  size_t room_ = 0;  // in use: 0 for inline_, else rooms_[room_ - 1]
  size_t used_ = 0;  // views taken from it
  // Each kept text has a place of its own, which never moves.
  std::vector<std::unique_ptr<std::string>> texts_;
  size_t textsUsed_ = 0;
};

// text() and texts() as views, with the same values and diagnostics. A text
// the tree holds as it is (a quoted text of one literal part) is a view of
// the tree; any other is kept in `scratch`. A view is valid while both the
// tree and what `scratch` keeps live.
[[nodiscard]] Diagnosed<Field<std::string_view>> textView(const syntax::Attribute* attr, const Source& src,
                                                          Scratch& scratch, Null null = Null::Absent,
                                                          const EvalContext* ctx = nullptr);
[[nodiscard]] Diagnosed<Field<std::span<const std::string_view>>> textsView(const syntax::Attribute* attr,
                                                                            const Source& src, Scratch& scratch,
                                                                            Null null = Null::Absent,
                                                                            const EvalContext* ctx = nullptr);

}  // namespace hcl::decode
