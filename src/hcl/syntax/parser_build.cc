// The pieces of the tree's structure that the general way and the shortcut
// for plain blocks both build, and the budget they are charged against:
// both ways call these in the same order, so a file is accepted or refused
// alike whichever way read it.
#include <algorithm>

#include "hcl/syntax/parser_impl.h"

namespace hcl::syntax {

namespace {

// The budget's figures for one entry of each scratch stack, and for one
// name in the index of a big body (a hash table's node and bucket).
constexpr size_t kPointerCharge = 8;
constexpr size_t kLabelCharge = 24;  // its value and its span
constexpr size_t kTPartCharge = 56;
constexpr size_t kNameIndexCharge = 64;
static_assert(sizeof(void*) <= kPointerCharge && sizeof(std::string_view) + sizeof(Span) <= kLabelCharge);

}  // namespace

Block* Parser::newBlock(const Token& type) {
  Block* block = file_.arena->make<Block>();
  checkTreeBudget();
  block->type = text(type);
  block->typeSpan = type.span();
  return block;
}

void Parser::addLabel(std::string_view value, std::string_view written, Span span) {
  labelValues_.push_back(value == written ? written : file_.arena->keep(value));
  labelSpans_.push_back(span);
}

void Parser::finishLabels(Block& block, size_t base) {
  Arena& arena = *file_.arena;
  block.labels = arena.list(labelValues_.data() + base, labelValues_.size() - base);
  block.labelSpans = arena.list(labelSpans_.data() + base, labelSpans_.size() - base);
  labelValues_.resize(base);
  labelSpans_.resize(base);
}

Attribute* Parser::newAttribute(Span name, Span equals, Expr* expr) {
  Attribute* attr = file_.arena->make<Attribute>();
  checkTreeBudget();
  attr->name = text(name);
  attr->expr = expr;
  attr->nameSpan = name;
  attr->equalsSpan = equals;
  attr->span = Span{name.start, expr->span.end};
  return attr;
}

void Parser::finishBody(Body& body, size_t attrBase, size_t blockBase) {
  Arena& arena = *file_.arena;
  body.attributes = arena.list(attrs_.data() + attrBase, attrs_.size() - attrBase);
  body.blocks = arena.list(blocks_.data() + blockBase, blocks_.size() - blockBase);
  attrs_.resize(attrBase);
  blocks_.resize(blockBase);
}

void Parser::chargeNameIndex(size_t attrs) {
  if (attrs == kIndexNamesFrom + 1)
    file_.arena->noteOutside(attrs * kNameIndexCharge);
  else if (attrs > kIndexNamesFrom + 1)
    file_.arena->noteOutside(kNameIndexCharge);
}

// ---- the budget -------------------------------------------------------------

Parser::ScratchPeaks Parser::scratchNow() const {
  return ScratchPeaks{std::max(peaks_.tparts, tparts_.size()), std::max(peaks_.litBytes, litBuf_.size()),
                      std::max(peaks_.items, items_.size()),   std::max(peaks_.attrs, attrs_.size()),
                      std::max(peaks_.blocks, blocks_.size()), std::max(peaks_.labels, labelValues_.size())};
}

size_t Parser::chargeOf(const ScratchPeaks& p) {
  static_assert(sizeof(TPart) <= kTPartCharge, "TPart");
  return 3 * (p.tparts * kTPartCharge + p.litBytes + (p.items + p.attrs + p.blocks) * kPointerCharge +
              p.labels * kLabelCharge);
}

size_t Parser::treeHeld() const { return file_.arena->bytesHeld() + chargeOf(scratchNow()); }

void Parser::treeBudgetCheck() {
  madeSinceCheck_ = 0;
  if (tooDeepReported_) return;
  peaks_ = scratchNow();
  if (treeHeld() <= treeBudget_) return;
  error(prev_, "Configuration too large",
        "The syntax tree of this file needs more memory than the reader allows (" +
            std::to_string(limits::kTreeBytesBase >> 20) + " MiB and " + std::to_string(limits::kTreeBytesPerByte) +
            " times the file's size). Long expressions (chains of operators, templates of many parts, long lists) "
            "are the usual cause.");
  tooDeepReported_ = tooLarge_ = true;
  skipToEnd();
}

}  // namespace hcl::syntax
