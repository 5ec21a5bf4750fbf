/*
 * Turns the tokens of a quoted, heredoc or standalone template into an expression tree in two
 * passes. parseTemplateParts first lays literals, interpolations and directive markers flat onto
 * the shared stack tparts_, with decoded text in litBuf_, applying trim markers on the way.
 * parseTemplate then walks that stretch through buildPart, buildIf and buildFor, which share one
 * index by reference, so each takes up where the last stopped. A template inside an interpolation
 * uses the same stacks, so each level works above its own base and cuts them back at the end.
 * flushHeredoc runs between the passes, because joining literals loses the line boundaries it
 * needs.
 */
#include <algorithm>
#include <climits>

#include "base/quote.h"
#include "base/unicode.h"
#include "hcl/suggest.h"
#include "hcl/syntax/literal.h"
#include "hcl/syntax/parser.h"
#include "hcl/syntax/parser_impl.h"

namespace hcl::syntax {

namespace {

// The numbers stand for TPart kinds and have to stay in step with that enum, or a message names
// the wrong directive. buildPart calls this only for closers and else, so whatever is not 3 or 4
// is taken as endfor.
const char* directiveName(int kind) {
  switch (kind) {
    case 3: return "else";
    case 4: return "endif";
    default: return "endfor";
  }
}

}  // namespace

// Reads a quoted template or heredoc whose opening token was just read; with
// an Eof token as opener, a template on its own up to the end of input.
Expr* Parser::parseTemplate(Token open) {
  // Templates nest through their interpolations, so each one counts as a level. The placeholder is
  // returned before a token is read or a stack is touched, so that path has nothing to undo.
  DepthGuard guard(*this);
  if (tooDeep()) return placeholder(open.span());
  bool heredoc = open.type == Tok::OHeredoc;
  // Parts and text below these marks belong to templates still being read further out and must not
  // be changed here.
  size_t base = tparts_.size();
  size_t litBase = litBuf_.size();
  Span endSpan = parseTemplateParts(heredoc ? Tok::CHeredoc : open.type == Tok::OQuote ? Tok::CQuote : Tok::Eof);
  Span whole{open.start, prev_.end};
  // The character after "<<" decides: "<<-EOT" has "-" at index 2 and is unindented, "<<EOT" has
  // "E" there and is left as written.
  if (heredoc && text(open).substr(2, 1) == "-") flushHeredoc(base);

  Expr* result;
  if (tparts_.size() == base + 1 && tparts_[base].kind == TPart::Interp) {
    // A lone interpolation keeps its value's type: "${true}" is a bool.
    result = make<TemplateWrapExpr>(whole);
    result->as<TemplateWrapExpr>().inner = tparts_[base].expr;
  } else {
    result = make<TemplateExpr>(whole);
    result->as<TemplateExpr>().heredoc = heredoc;
    // buildPart moves i forward by at least one part on each call, and past a whole if or for with
    // its body, so this loop ends even when markers are unbalanced.
    size_t i = base;
    size_t itemBase = items_.size();
    while (i < tparts_.size() && !tooLarge_) items_.push_back(buildPart(i, tparts_.size(), endSpan));
    takeItems(result->as<TemplateExpr>().parts, itemBase);
  }
  result->openSpan = open.span();
  // Cutting back comes last, since the building above still reads both stacks. Nodes must not keep
  // views into litBuf_ for the same reason.
  tparts_.resize(base);
  litBuf_.resize(litBase);
  return result;
}

// Collects the literal runs, interpolations and directive markers of a
// template up to its closing token; returns the closing token's span.
Span Parser::parseTemplateParts(Tok end) {
  // The template's first token. An interpolation that is never closed is reported here, not at the
  // distant token where the search gave up.
  Span start = peek().span();
  size_t base = tparts_.size();
  // Both flags describe the token just read and last for one more token only: a literal that
  // follows "~}" is trimmed on its left, and only a literal directly before "${~" or "%{~" can be
  // trimmed on its right.
  bool ltrimNext = false;
  bool nextCanTrimPrev = false;
  int openDirectives = 0;
  for (;;) {
    Token next = read();
    if (next.type == end) return next.span();
    bool ltrim = ltrimNext;
    bool canTrimPrev = nextCanTrimPrev;
    ltrimNext = nextCanTrimPrev = false;
    auto stripsBefore = [&] {
      // An opener is two bytes long, or three with the trim mark "~". The check against base keeps
      // the trim inside this template's own parts.
      if (canTrimPrev && next.end - next.start == 3 && tparts_.size() > base && tparts_.back().kind == TPart::Literal)
        trimRight(tparts_.back());
    };
    // Ends a directive. If something other than the closing brace follows, it is reported unless
    // recovery is already under way, and the rest is skipped up to the brace. Two bytes mean "~}",
    // which trims the next literal. The newline setting pushed at the opener is popped on both
    // paths.
    auto closeSequence = [&](const std::string& summary, const char* detail) {
      Token close = peek();
      if (close.type != Tok::TemplateSeqEnd) {
        if (!recovery_) error(close.span(), summary, detail);
        recover(Tok::TemplateSeqEnd);
      } else {
        read();
        if (close.end - close.start == 2) ltrimNext = true;
      }
      popNewlines();
    };
    switch (next.type) {
      case Tok::QuotedLit:
      case Tok::StringLit: {
        TPart p{TPart::Literal, next.span(), nullptr, 0, 0, {}, {}, false};
        // The text is held as an offset and a length, not as a pointer, because litBuf_ may move
        // when later literals are appended. With 5 bytes in the buffer, the three source bytes a\n
        // decode to two, giving textStart 5 and textLen 2.
        p.textStart = static_cast<uint32_t>(litBuf_.size());
        if (next.type == Tok::QuotedLit) {
          std::vector<LiteralProblem> problems;
          unescapeQuoted(text(next), next.start, litBuf_, problems);
          for (auto& pr : problems) error(pr.span, "Invalid escape sequence", std::move(pr.detail));
        } else {
          unescapeHeredoc(text(next), litBuf_);
        }
        p.textLen = static_cast<uint32_t>(litBuf_.size()) - p.textStart;
        if (ltrim) trimLeft(p);
        tparts_.push_back(p);
        checkTreeBudget();
        nextCanTrimPrev = true;
        break;
      }
      case Tok::TemplateInterp: {
        stripsBefore();
        // Needs exactly one popNewlines on each way out of the sequence, after a failed close too,
        // or the setting leaks into the code around the template.
        pushNewlines(false);
        Expr* expr = parseExpression();
        Token close = peek();
        if (close.type != Tok::TemplateSeqEnd) {
          if (!recovery_) {
            if (close.type == Tok::Eof) {
              error(start, "Unclosed template interpolation sequence",
                    "There is no closing brace for this interpolation sequence before the end of the file. This might "
                    "be caused by incorrect nesting inside the given expression.");
            } else if (close.type == Tok::Colon) {
              error(close.span(), "Extra characters after interpolation expression",
                    "Template interpolation doesn't expect a colon at this location. Did you intend this to be a "
                    "literal sequence to be processed as part of another language? If so, you can escape it by "
                    "starting with \"$${\" instead of just \"${\".");
            } else if ((close.type == Tok::CQuote || close.type == Tok::OQuote) && end == Tok::CQuote) {
              error(start, "Unclosed template interpolation sequence",
                    "There is no closing brace for this interpolation sequence before the end of the quoted template. "
                    "This might be caused by incorrect nesting inside the given expression.");
            } else {
              error(close.span(), "Extra characters after interpolation expression",
                    "Expected a closing brace to end the interpolation expression, but found extra characters.\n\nThis "
                    "can happen when you include interpolation syntax for another language, such as shell scripting, "
                    "but forget to escape the interpolation start token. If this is an embedded sequence for another "
                    "language, escape it by starting with \"$${\" instead of just \"${\".");
            }
          }
          recover(Tok::TemplateSeqEnd);
        } else {
          read();
          if (close.end - close.start == 2) ltrimNext = true;
        }
        popNewlines();
        TPart p{TPart::Interp, between(next.span(), close.span()), nullptr, 0, 0, {}, {}, false};
        // The part is kept even when the closing brace was missing, so the expression already read
        // stays in the tree.
        p.expr = expr;
        tparts_.push_back(p);
        checkTreeBudget();
        break;
      }
      case Tok::TemplateControl: {
        stripsBefore();
        // Each early break below has to call popNewlines itself, since closeSequence, which does
        // it otherwise, is then not reached. Those breaks also leave no part behind for the
        // directive.
        pushNewlines(false);
        Token kw = peek();
        if (kw.type != Tok::Ident) {
          if (!recovery_)
            error(kw.span(), "Invalid template directive",
                  "A template directive keyword (\"if\", \"for\", etc) is expected at the beginning of a %{ sequence.");
          recover(Tok::TemplateSeqEnd);
          popNewlines();
          break;
        }
        read();
        std::string_view word = text(kw);
        TPart p{TPart::If, next.span(), nullptr, 0, 0, {}, {}, false};
        if (word == "if") {
          p.expr = parseExpression();
        } else if (word == "else") {
          p.kind = TPart::Else;
        } else if (word == "endif") {
          p.kind = TPart::EndIf;
        } else if (word == "endfor") {
          p.kind = TPart::EndFor;
        } else if (word == "for") {
          p.kind = TPart::For;
          // Does the skipping and the popNewlines that closeSequence would do, so the caller must
          // break out right after it. Going on would pop a second time.
          auto bad = [&](const char* detail) {
            if (!recovery_) error(peek().span(), "Invalid 'for' directive", detail);
            recover(Tok::TemplateSeqEnd);
            popNewlines();
          };
          if (peek().type != Tok::Ident) {
            bad("For directive requires variable name after 'for'.");
            break;
          }
          p.valVar = read().span();
          if (peek().type == Tok::Comma) {
            // The first name is taken for the value until a comma shows it was the key. In "for k,
            // v in m", valVar starts as k, which moves to keyVar before v replaces it; in "for v
            // in m", hasKey stays false.
            p.keyVar = p.valVar;
            p.hasKey = true;
            read();
            if (peek().type != Tok::Ident) {
              bad("For directive requires value variable name after comma.");
              break;
            }
            p.valVar = read().span();
          }
          if (!isKeyword(peek(), "in")) {
            bad("For directive requires 'in' keyword after names.");
            break;
          }
          read();
          p.expr = parseExpression();
        } else {
          if (!recovery_) {
            error(kw.span(), "Invalid template control keyword",
                  base::quote(word) + " is not a valid template control keyword." +
                      suggestName(word, {"if", "for", "else", "endif", "endfor"}));
          }
          recover(Tok::TemplateSeqEnd);
          popNewlines();
          break;
        }
        p.span = between(next.span(), peek().span());
        tparts_.push_back(p);
        // Nesting of directives is refused as it is read, before a deep
        // template has been collected whole.
        if (p.kind == TPart::If || p.kind == TPart::For) {
          // Counts open directives on top of the parser's own depth, which is the depth buildIf
          // and buildFor will reach when they recurse. The kinds are not matched up here; that is
          // left to the second pass.
          if (depth_ + ++openDirectives > limits::kMaxNesting) giveUpTooDeep(p.span);
        } else if ((p.kind == TPart::EndIf || p.kind == TPart::EndFor) && openDirectives > 0) {
          // The count stays at zero for a stray closer. If it went negative, later openers could
          // nest deeper than the limit.
          --openDirectives;
        }
        checkTreeBudget();
        closeSequence("Extra characters in " + std::string(word) + " marker",
                      "Expected a closing brace to end the sequence, but found extra characters.");
        break;
      }
      default: {
        // Anything else ends the template where it stands, a byte that is
        // not UTF-8 too (beside the character check's report): the rest up
        // to the closing marker is skipped.
        if (!recovery_)
          error(next.span(), "Unterminated template string", "No closing marker was found for the string.");
        if (next.type != Tok::Eof) return recover(end).span();
        // Whatever encloses the string is unclosed too: that is the same
        // mistake, already reported.
        recovery_ = true;
        return next.span();
      }
    }
  }
}

// Drops leading white space by moving the offset, so the bytes stay in litBuf_. With textStart 10
// and the text "  ab", it ends with textStart 12 and textLen 2. The part's span is left alone.
void Parser::trimLeft(TPart& p) {
  std::string_view s(litBuf_.data() + p.textStart, p.textLen);
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 1;
    int32_t cp = base::decodeRune(s.substr(i), &n);
    if (cp < 0 || !base::isSpace(cp)) break;
    i += n;
  }
  p.textStart += static_cast<uint32_t>(i);
  p.textLen -= static_cast<uint32_t>(i);
}

// Drops trailing white space by shortening the length. To find where the last character starts, it
// steps back over at most three UTF-8 continuation bytes, and it stops unless the decoded
// character fills exactly those bytes.
void Parser::trimRight(TPart& p) {
  std::string_view s(litBuf_.data() + p.textStart, p.textLen);
  size_t end = s.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    size_t n = 0;
    int32_t cp = base::decodeRune(s.substr(start, end - start), &n);
    if (cp < 0 || n != end - start || !base::isSpace(cp)) break;
    end = start;
  }
  p.textLen = static_cast<uint32_t>(end);
}

// "<<-": the white space that every non-blank content line starts with is
// removed from each of them.
void Parser::flushHeredoc(size_t base) {
  // SIZE_MAX means that no line has set an indent yet. For the lines "    a", an empty one and "
  // b", the counts are 4, none and 2, so two characters come off the first and the last line.
  size_t minSpaces = SIZE_MAX;
  bool lineStart = true;
  std::vector<size_t> adjust;
  for (size_t i = base; i < tparts_.size(); ++i) {
    const TPart& p = tparts_[i];
    std::string_view val(litBuf_.data() + p.textStart, p.textLen);
    if (lineStart) {
      // A line start is only seen at the first part and after a literal ending in a newline. A
      // line that opens with an interpolation or directive has indent 0, which leaves the whole
      // heredoc as it is.
      lineStart = false;
      size_t spaces = 0;
      if (p.kind == TPart::Literal) {
        size_t k = 0;
        while (k < val.size()) {
          // Indent is counted in characters, not bytes, so a tab weighs the same as a space. The
          // removal below steps the same way.
          size_t n = 1;
          int32_t cp = base::decodeRune(val.substr(k), &n);
          if (cp < 0 || !base::isSpace(cp)) break;
          k += n;
          ++spaces;
        }
        if (k == val.size() && !val.empty() && val.back() == '\n') {
          spaces = SIZE_MAX;  // a blank line does not count
        } else {
          adjust.push_back(i);
        }
      }
      minSpaces = std::min(minSpaces, spaces);
    }
    if (p.kind == TPart::Literal && !val.empty() && val.back() == '\n') lineStart = true;
  }
  if (minSpaces == SIZE_MAX) return;
  for (size_t i : adjust) {
    TPart& p = tparts_[i];
    std::string_view val(litBuf_.data() + p.textStart, p.textLen);
    size_t k = 0;
    for (size_t c = 0; c < minSpaces && k < val.size(); ++c) {
      size_t n = 1;
      base::decodeRune(val.substr(k), &n);
      k += n;
    }
    p.textStart += static_cast<uint32_t>(k);
    p.textLen -= static_cast<uint32_t>(k);
    // The source position moves along with the text, so that buildPart can still find an unescaped
    // literal in the source.
    p.span.start += static_cast<uint32_t>(k);
  }
}

// Wraps the body of a directive in a template node of its own. An empty body has no parts to take
// a span from, so the caller supplies a zero-width one.
Expr* Parser::templateOf(const std::vector<Expr*>& parts, Span emptyAt) {
  Span span = parts.empty() ? emptyAt : Span{parts.front()->span.start, parts.back()->span.end};
  Expr* e = make<TemplateExpr>(span);
  e->as<TemplateExpr>().parts = file_.arena->list(parts.data(), parts.size());
  e->openSpan = Span{span.start, span.start};
  return e;
}

// Builds the expression for the part at `i` (and any directive body that
// follows it), advancing `i` past what it used.
Expr* Parser::buildPart(size_t& i, size_t end, Span endSpan) {
  TPart p = tparts_[i];
  switch (p.kind) {
    case TPart::Literal: {
      // Runs of literal text next to each other become one literal.
      Expr* lit = make<TemplateLiteralExpr>(p.span);
      std::string_view value(litBuf_.data() + p.textStart, p.textLen);
      if (i + 1 < end && tparts_[i + 1].kind == TPart::Literal) {
        std::string joined(value);
        // Leaves i on the first part that is not a literal, and stretches the node's span to the
        // last one joined.
        for (++i; i < end && tparts_[i].kind == TPart::Literal; ++i) {
          joined.append(litBuf_, tparts_[i].textStart, tparts_[i].textLen);
          lit->span.end = tparts_[i].span.end;
        }
        lit->as<TemplateLiteralExpr>().text = file_.arena->keep(joined);
        return lit;
      }
      ++i;
      // Text without escapes is the same as its source: no copy needed.
      std::string_view written = src_.substr(std::min<size_t>(p.span.start, src_.size()), value.size());
      lit->as<TemplateLiteralExpr>().text = written == value ? written : file_.arena->keep(value);
      return lit;
    }
    case TPart::Interp: ++i; return p.expr;
    case TPart::If: return buildIf(i, end, endSpan);
    case TPart::For: return buildFor(i, end, endSpan);
    // Only else, endif and endfor get here, and only outside a directive, because buildIf and
    // buildFor look for them before they call buildPart.
    default:
      ++i;
      error(p.span, std::string("Unexpected ") + directiveName(p.kind) + " directive",
            "The control directives within this template are unbalanced.");
      return placeholder(p.span);
  }
}

// Expects i on the if marker and leaves it after the endif. For "%{if a}x%{else}y%{endif}" the
// parts are if, x, else, y, endif: x goes to yes, the else switches to no, y goes there, and i
// ends at 5. Nested directives are used up by the recursion, so a closer seen here belongs to this
// if.
Expr* Parser::buildIf(size_t& i, size_t end, Span endSpan) {
  TPart open = tparts_[i++];
  DepthGuard guard(*this);
  if (depth_ > limits::kMaxNesting) {
    giveUpTooDeep(open.span);
    // Using up the remaining parts makes the loops of the callers stop as well.
    i = end;
    return placeholder(open.span);
  }
  std::vector<Expr*> yes, no;
  std::vector<Expr*>* current = &yes;
  bool hasElse = false;
  for (;;) {
    if (i >= end) {
      error(endSpan, "Unexpected end of template",
            "The if directive at " + rangeText(open.span) + " is missing its corresponding endif directive.");
      return placeholder(endSpan);
    }
    TPart p = tparts_[i];
    if (p.kind == TPart::Else || p.kind == TPart::EndIf || p.kind == TPart::EndFor) {
      ++i;
      // Only the first else switches branches; a second one falls through to the error below.
      if (p.kind == TPart::Else && !hasElse) {
        hasElse = true;
        current = &no;
        continue;
      }
      if (p.kind == TPart::EndIf) {
        Expr* e = make<TemplateIfExpr>(between(open.span, p.span));
        e->openSpan = open.span;
        TemplateIfExpr& t = e->as<TemplateIfExpr>();
        t.cond = open.expr;
        t.whenTrue = templateOf(std::move(yes), Span{open.span.end, open.span.end});
        // whenFalse is set only if an else was written, which keeps a missing else apart from an
        // empty one.
        if (hasElse) t.whenFalse = templateOf(std::move(no), Span{p.span.start, p.span.start});
        return e;
      }
      if (p.kind == TPart::Else)
        error(p.span, "Unexpected else directive",
              "Already in the else clause for the if started at " + rangeText(open.span) + ".");
      else
        error(p.span, "Unexpected endfor directive",
              "Expecting an endif directive for the if started at " + rangeText(open.span) + ".");
      // The wrong closer is already behind i, so the caller goes on with the part after it.
      return placeholder(p.span);
    }
    current->push_back(buildPart(i, end, endSpan));
  }
}

// Works like buildIf, but with one body and no else. Any closer ends the loop, and only endfor
// yields a node; the others are reported and used up.
Expr* Parser::buildFor(size_t& i, size_t end, Span endSpan) {
  TPart open = tparts_[i++];
  DepthGuard guard(*this);
  if (depth_ > limits::kMaxNesting) {
    giveUpTooDeep(open.span);
    i = end;
    return placeholder(open.span);
  }
  std::vector<Expr*> body;
  for (;;) {
    if (i >= end) {
      error(endSpan, "Unexpected end of template",
            "The for directive at " + rangeText(open.span) + " is missing its corresponding endfor directive.");
      return placeholder(endSpan);
    }
    TPart p = tparts_[i];
    if (p.kind == TPart::Else || p.kind == TPart::EndIf || p.kind == TPart::EndFor) {
      ++i;
      if (p.kind == TPart::EndFor) {
        Expr* e = make<TemplateForExpr>(between(open.span, p.span));
        e->openSpan = open.span;
        TemplateForExpr& t = e->as<TemplateForExpr>();
        // Without a key name in the source, keyVar is left as the node was made.
        if (open.hasKey) t.keyVar = text(open.keyVar);
        t.valueVar = text(open.valVar);
        t.collection = open.expr;
        t.body = templateOf(std::move(body), Span{open.span.end, open.span.end});
        return e;
      }
      if (p.kind == TPart::Else)
        error(p.span, "Unexpected else directive", "An else clause is not expected for a for directive.");
      else
        error(p.span, "Unexpected endif directive",
              "Expecting an endfor directive corresponding to the for directive at " + rangeText(open.span) + ".");
      return placeholder(p.span);
    }
    body.push_back(buildPart(i, end, endSpan));
  }
}

}  // namespace hcl::syntax
