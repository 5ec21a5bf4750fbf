#pragma once

// The parser's internals, shared by the files that implement it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/diagnostic.h"
#include "hcl/limits.h"
#include "hcl/syntax/arena.h"
#include "hcl/syntax/ast.h"
#include "hcl/syntax/parser.h"
#include "hcl/syntax/scanner.h"

namespace hcl::syntax {

// The span from the start of `a` to the end of `b`.
inline Span between(Span a, Span b) { return Span{a.start, b.end}; }

// One token of a block read by the plain-block shortcut (parser_plain.cc).
struct PlainPiece {
  enum Kind : uint8_t {
    QuotedLabel,
    IdentLabel,
    OBrace,
    Name,
    Equals,
    Text,
    True,
    False,
    Null,
    Number,
    OBrack,
    CBrack,
    CBrace,
    LineEnd,  // the line break after the block, or the end of input
  } kind;
  bool escaped;  // quoted: its value differs from its bytes
  uint32_t start, end;
  Span span() const { return Span{start, end}; }
};

// What a plain block will add to the tree, for its budget.
struct PlainTally {
  size_t exprs = 0, attrs = 0, labels = 0, labelBytes = 0, texts = 0, textBytes = 0;
  size_t lists = 0, listItems = 0;
  size_t longestText = 0, longestList = 0;
};

// Whether a parse takes the plain-block shortcut, how many blocks took it,
// and what the tree's budget counted at the end: the tests that compare it
// with the general way set and read it.
struct Shortcut {
  bool use = true;
  size_t taken = 0;
  size_t held = 0;
};

// parseConfig with the shortcut set by `shortcut` (and `sink` may be null).
Parsed parseConfig(std::string bytes, std::string filename, const BlockSink* sink, Shortcut& shortcut);

class Parser {
 public:
  explicit Parser(File& file);

  void parseFileBody(const BlockSink* sink = nullptr);
  void useShortcut(Shortcut* s) { shortcut_ = s; }
  Expr* parseLoneExpression();
  // The whole input as template text; call before anything else is read.
  Expr* parseLoneTemplate();
  // The scanner's findings first, then the parser's.
  Diagnostics takeDiagnostics();
  // What the tree and the parser's scratch lists hold, as the budget counts.
  size_t treeHeld() const;

 private:
  // One piece of a template before its directives are matched up.
  struct TPart {
    enum Kind : uint8_t { Literal, Interp, If, Else, EndIf, For, EndFor } kind;
    Span span;
    Expr* expr = nullptr;                 // Interp: the expression; If: condition; For: collection
    uint32_t textStart = 0, textLen = 0;  // Literal: its value in litBuf_
    Span keyVar, valVar;                  // For: the names (keyVar empty when absent)
    bool hasKey = false;
  };
  // Counts one level of nesting while it lives.
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& p) : p_(p) { ++p_.depth_; }
    ~DepthGuard() { --p_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& p_;
  };

  // Tokens.
  // The next token, skipping line breaks where they do not count.
  const Token& peek() {
    if (haveCur_ && (cur_.type != Tok::Newline || newlines_.back())) return cur_;
    return fetch();
  }
  Token read() {
    Token t = peek();
    haveCur_ = false;
    prev_ = t.span();
    return t;
  }
  const Token& fetch();
  void pushNewlines(bool include) { newlines_.push_back(include); }
  void popNewlines() { newlines_.pop_back(); }
  std::string_view text(Span s) const { return src_.substr(s.start, s.end - s.start); }
  std::string_view text(const Token& t) const { return text(t.span()); }
  bool isKeyword(const Token& t, std::string_view word) const { return t.type == Tok::Ident && text(t) == word; }
  Token recover(Tok end);
  void recoverAfterBodyItem();
  void skipToEnd();
  void checkToken(const Token& t);

  // Diagnostics.
  void error(Span subject, std::string summary, std::string detail);
  std::string rangeText(Span s) const { return file_.source->range(s).text(); }
  bool tooDeep();
  bool giveUpTooDeep(Span at);
  // Gives up on the rest of the input once the tree held grows past its
  // budget; looked at every few nodes.
  void checkTreeBudget() {
    if (++madeSinceCheck_ >= kBudgetCheckEvery) treeBudgetCheck();
  }
  // Whether the next checkTreeBudget() looks at the budget.
  bool budgetLookNext() const { return madeSinceCheck_ + 1 >= kBudgetCheckEvery; }
  void treeBudgetCheck();

  // Structure.
  void parseBody(Body& body, Tok end);
  void readBody(Body& body, Tok end, size_t attrBase);
  void addItem(Attribute* attr, Block* block);
  void parseBodyItem();
  void parseStreamedItem();
  Attribute* finishAttribute(Token ident, bool singleLine);
  Block* finishBlock(Token ident);
  void parseSingleAttrBody();
  void parseQuotedLabel(std::string& value, Span& span);

  // The tree's structure, built alike by the general way and the shortcut
  // (so both charge the budget alike).
  Block* newBlock(const Token& type);
  // One label of the header being read: `value` is kept as a view of the
  // source when it reads as `written` there.
  void addLabel(std::string_view value, std::string_view written, Span span);
  // The header's labels, from the label stack down to `base`.
  void finishLabels(Block& block, size_t base);
  Attribute* newAttribute(Span name, Span equals, Expr* expr);
  // The body's attributes and blocks, from the stacks down to the bases.
  void finishBody(Body& body, size_t attrBase, size_t blockBase);
  // Counts the room the index of names takes once a body holds `attrs`:
  // a body of more than kIndexNamesFrom attributes indexes their names.
  void chargeNameIndex(size_t attrs);
  static constexpr size_t kIndexNamesFrom = 16;

  // The plain-block shortcut: the block whose type word is the token at
  // hand, read straight from the bytes when it has the plain shape, or null
  // (nothing read) when the general way must read it.
  Block* plainBlock();
  Block* buildPlainBlock(const Token& type);
  Expr* plainValue(const PlainPiece*& p);
  Expr* plainText(const PlainPiece& p);

  // Expressions.
  // A node over `span` whose payload is a P as its initialisers leave it;
  // built in place, so the recursive descent keeps no payloads on its stack.
  template <typename P>
  Expr* make(Span span) {
    Expr* e = file_.arena->make<Expr>(std::in_place_type<P>, span);
    checkTreeBudget();
    return e;
  }
  Expr* placeholder(Span span);
  Expr* parseExpression();
  Expr* parseTernary();
  Expr* parseBinary(int minLevel);
  Expr* parseOperand();
  Expr* parseTraversals(Expr* from);
  Expr* parseTerm();
  Expr* finishCall(Token name);
  Expr* parseTuple();
  Expr* parseObject();
  Expr* finishFor(Token open);
  Expr* numberLiteral(const Token& t);
  void appendStep(Expr*& ret, Traverser step);

  // Templates.
  Expr* parseTemplate(Token open);
  Span parseTemplateParts(Tok end);
  void flushHeredoc(size_t base);
  void trimLeft(TPart& p);
  void trimRight(TPart& p);
  Expr* buildPart(size_t& i, size_t end, Span endSpan);
  Expr* buildIf(size_t& i, size_t end, Span endSpan);
  Expr* buildFor(size_t& i, size_t end, Span endSpan);
  Expr* templateOf(const std::vector<Expr*>& parts, Span emptyAt);

  File& file_;
  const BlockSink* sink_ = nullptr;  // takes top-level blocks while set
  Shortcut* shortcut_ = nullptr;     // null: the shortcut is taken where it fits
  std::vector<PlainPiece> plain_;    // the pieces of the plain block being read
  size_t plainTried_ = 0, plainTaken_ = 0;
  static constexpr size_t kPlainTrial = 16;  // blocks tried before the shortcut may give up
  std::string_view src_;
  Scanner scanner_;
  Token cur_;
  bool haveCur_ = false;
  Span prev_;
  std::vector<bool> newlines_;
  bool recovery_ = false;
  size_t errors_ = 0;  // every error found, kept or not
  int depth_ = 0;
  bool tooDeepReported_ = false;  // or given up on for any reason
  bool tooLarge_ = false;         // given up on for the tree's budget
  static constexpr unsigned kBudgetCheckEvery = 64;
  unsigned madeSinceCheck_ = 0;
  size_t treeBudget_ = 0;
  // Characters reported so far that are reported only some of the times
  // they occur: a pair of backticks or single quotes is one mistake, a file
  // that is not UTF-8 or uses `**` or `;` says so once, and bitwise
  // operators are told of four times at most.
  int toldBacktick_ = 0, toldApostrophe_ = 0, toldBadUtf8_ = 0;
  int toldBitwise_ = 0, toldExponent_ = 0, toldSemicolon_ = 0;
  Diagnostics scanDiags_, diags_;
  // Scratch space of templates being read; nested templates stack on top.
  std::vector<TPart> tparts_;
  std::string litBuf_;
  // Items of lists being read (tuple items, call arguments, template parts),
  // stacked so that each list is allocated once at its final size.
  std::vector<Expr*> items_;
  // Attributes and blocks of the bodies being read, nested bodies on top,
  // and the labels of the block header being read.
  std::vector<Attribute*> attrs_;
  std::vector<Block*> blocks_;
  std::vector<std::string_view> labelValues_;
  std::vector<Span> labelSpans_;
  // The most each scratch stack held at a look at the budget. The budget
  // counts three times that at fixed sizes (a stack that grows holds its
  // old room and its new, twice as large, while it moves), a figure that
  // does not depend on how the standard library grows vectors.
  struct ScratchPeaks {
    size_t tparts = 0, litBytes = 0, items = 0, attrs = 0, blocks = 0, labels = 0;
  };
  ScratchPeaks peaks_;
  ScratchPeaks scratchNow() const;
  static size_t chargeOf(const ScratchPeaks& p);
  // After a refusal for size, a list being read is left empty: the tree is
  // a failed parse's, and whoever looks at it (a block's reader, an
  // evaluation) is spared what the budget refused.
  void takeItems(List<Expr*>& into, size_t base) {
    if (tooLarge_) items_.resize(base);
    into = file_.arena->list(items_.data() + base, items_.size() - base);
    items_.resize(base);
  }
};

}  // namespace hcl::syntax
