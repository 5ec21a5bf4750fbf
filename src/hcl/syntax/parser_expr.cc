/*
 * Reads expressions by recursive descent: a conditional is read over binary operators, those over
 * unary ones, and those over a term with its traversal steps, each level returning the node it
 * built. Brackets, arguments and branches lead back to parseExpression, where nesting is checked.
 * A mistake still yields a node, a partial one or a placeholder, so callers can store the result
 * without testing for null. They compare errors_ with its value before a call and look at
 * recovery_ to decide whether to stop, then skip to their own closing bracket. Bracketed forms
 * also set how line breaks are treated, and must undo that on each way out.
 */
#include "hcl/syntax/literal.h"
#include "hcl/syntax/parser.h"
#include "hcl/syntax/parser_impl.h"

namespace hcl::syntax {

namespace {

// Binary operators by precedence level, 1 (loosest) to 6 (tightest).
int levelOf(Tok t, Op* op) {
  // Zero marks a token that is not a binary operator; *op then keeps the value the caller gave it.
  switch (t) {
    case Tok::Or: *op = Op::Or; return 1;
    case Tok::And: *op = Op::And; return 2;
    case Tok::EqualOp: *op = Op::Equal; return 3;
    case Tok::NotEqual: *op = Op::NotEqual; return 3;
    case Tok::GreaterThan: *op = Op::Greater; return 4;
    case Tok::GreaterThanEq: *op = Op::GreaterOrEqual; return 4;
    case Tok::LessThan: *op = Op::Less; return 4;
    case Tok::LessThanEq: *op = Op::LessOrEqual; return 4;
    case Tok::Plus: *op = Op::Add; return 5;
    case Tok::Minus: *op = Op::Subtract; return 5;
    case Tok::Star: *op = Op::Multiply; return 6;
    case Tok::Slash: *op = Op::Divide; return 6;
    case Tok::Percent: *op = Op::Modulo; return 6;
    default: return 0;
  }
}

}  // namespace

// Stands in for an expression that could not be read, so the tree stays whole.
Expr* Parser::placeholder(Span span) { return make<LiteralExpr>(span); }

// Parentheses, index keys, arguments, items, conditional branches and the parts of a "for" all
// come back through here, so this one check bounds their recursion. The guard has to stay alive
// until the inner parse returns, since it stands for this level of nesting.
Expr* Parser::parseExpression() {
  DepthGuard guard(*this);
  if (tooDeep()) return placeholder(prev_);
  return parseTernary();
}

// Both branches are read with parseExpression, so conditionals group to the right: a ? b : c ? d :
// e is a ? b : (c ? d : e). When a branch cannot be read, or the colon is missing, the condition
// alone is returned.
Expr* Parser::parseTernary() {
  size_t errorsBefore = errors_;
  Expr* cond = parseBinary(1);
  // Both tests are needed. A rise in errors_ ties the mistake to the operand just read, while
  // recovery_ tells that the parser has lost its place. numberLiteral, for one, reports a bad
  // number without setting recovery_ itself, and reading then goes on.
  if (recovery_ && errors_ > errorsBefore) return cond;
  Token q = peek();
  if (q.type != Tok::Question) return cond;
  read();
  errorsBefore = errors_;
  Expr* yes = parseExpression();
  if (recovery_ && errors_ > errorsBefore) return cond;
  Token colon = peek();
  if (colon.type != Tok::Colon) {
    error(colon.span(), "Missing false expression in conditional",
          "The conditional operator (...?...:...) requires a false expression, delimited by a colon.");
    return cond;
  }
  read();
  errorsBefore = errors_;
  Expr* no = parseExpression();
  if (recovery_ && errors_ > errorsBefore) return cond;
  Expr* e = make<ConditionalExpr>(between(cond->span, no->span));
  e->openSpan = q.span();
  ConditionalExpr& c = e->as<ConditionalExpr>();
  c.cond = cond;
  c.whenTrue = yes;
  c.whenFalse = no;
  return e;
}

// Operators of one level associate to the left: x / y * z is (x / y) * z.
Expr* Parser::parseBinary(int minLevel) {
  size_t errorsBefore = errors_;
  Expr* lhs = parseOperand();
  if (recovery_ && errors_ > errorsBefore) return lhs;
  for (;;) {
    Op op = Op::None;
    Token t = peek();
    int level = levelOf(t.type, &op);
    // The operator has only been peeked at, so one too loose for this call stays unread for the
    // call further out, which will join it to the finished operand.
    if (level < minLevel || level == 0) return lhs;
    read();
    errorsBefore = errors_;
    // Asking for a tighter level on the right is what makes equal levels group to the left. In a -
    // b * c - d the first minus has level 5, so the right side is read from level 6 and takes b *
    // c; the second minus ends that call, and this loop builds (a - b * c) - d.
    Expr* rhs = parseBinary(level + 1);
    // The operator and its unreadable right side are left out; the tree keeps what stood before
    // them.
    if (recovery_ && errors_ > errorsBefore) return lhs;
    Expr* e = make<BinaryExpr>(between(lhs->span, rhs->span));
    e->openSpan = t.span();
    BinaryExpr& b = e->as<BinaryExpr>();
    b.op = op;
    b.lhs = lhs;
    b.rhs = rhs;
    lhs = e;
  }
}

// A term with its traversals, or a unary operation on one: unary operators
// bind tighter than any binary one, so -46+5 is (-46)+5.
Expr* Parser::parseOperand() {
  // Traversals are read as part of the term, before a sign is applied, so -a.b negates a.b and
  // does not take b from -a.
  Token t = peek();
  if (t.type != Tok::Minus && t.type != Tok::Bang) return parseTraversals(parseTerm());
  read();
  // A run such as !!!!x recurses here without passing through parseExpression, so it needs its own
  // depth check.
  DepthGuard guard(*this);
  if (tooDeep()) return placeholder(t.span());
  Expr* operand = parseOperand();
  Expr* e = make<UnaryExpr>(between(t.span(), operand->span));
  e->openSpan = t.span();
  e->as<UnaryExpr>().op = t.type == Tok::Minus ? Op::Negate : Op::Not;
  e->as<UnaryExpr>().operand = operand;
  return e;
}

// The digits are kept as written and are not converted to a value here. A literal that fails
// validNumber is reported but still returned as a number node.
Expr* Parser::numberLiteral(const Token& t) {
  Expr* e = make<LiteralExpr>(t.span());
  e->as<LiteralExpr>().literal = LiteralKind::Number;
  e->as<LiteralExpr>().digits = text(t);
  if (!validNumber(text(t)))
    error(t.span(), "Invalid number literal", "Failed to recognize the value of this number literal.");
  return e;
}

// Attribute access and literal index steps extend a traversal instead of
// nesting: a.b[0] is one ScopeTraversal with two steps.
void Parser::appendStep(Expr*& ret, Traverser step) {
  // A list grows to twice what it holds at worst.
  file_.arena->noteOutside(2 * sizeof(Traverser));
  // The charge comes before the step is stored, so the budget is checked before the list grows.
  checkTreeBudget();
  // Copied now because step is moved into the list before the span is used to extend the node.
  Span span = step.span;
  if (ret->is<ScopeTraversalExpr>() || ret->is<RelativeTraversalExpr>()) {
    (ret->is<ScopeTraversalExpr>() ? ret->as<ScopeTraversalExpr>().traversal
                                   : ret->as<RelativeTraversalExpr>().traversal)
        .push_back(std::move(step));
    ret->span.end = span.end;
    return;
  }
  // Other sources, such as a call or a splat, have no step list of their own and are wrapped once.
  // In f(x).y.z the first step wraps the call in a relative traversal, and the second extends that
  // same node. This is why ret is a reference: the caller must go on with the wrapper.
  Expr* rel = make<RelativeTraversalExpr>(between(ret->span, span));
  rel->as<RelativeTraversalExpr>().source = ret;
  rel->as<RelativeTraversalExpr>().traversal.push_back(std::move(step));
  ret = rel;
}

// Each turn takes one step and makes ret the node covering all that has been read so far, until
// the next token is neither a dot nor an opening bracket.
Expr* Parser::parseTraversals(Expr* from) {
  Expr* ret = from;
  for (;;) {
    Token next = peek();
    if (next.type == Tok::Dot) {
      Token dot = read();
      Token attr = peek();
      if (attr.type == Tok::Ident) {
        read();
        Traverser step;
        step.kind = Traverser::Kind::Attr;
        step.name = text(attr);
        step.span = between(dot.span(), attr.span());
        appendStep(ret, std::move(step));
      } else if (attr.type == Tok::NumberLit) {
        // The legacy index: foo.0 means foo[0].
        read();
        std::string_view digits = text(attr);
        // A chained index can arrive as one number token: for foo.0.1 the digits are "0.1", the
        // dot is found at 1, and the message suggests [0][1]. The step is kept with a placeholder
        // key, so the steps after it can still be read.
        size_t dotAt = digits.find('.');
        Traverser step;
        step.kind = Traverser::Kind::Index;
        step.span = between(dot.span(), attr.span());
        if (dotAt != std::string_view::npos) {
          error(attr.span(), "Invalid legacy index syntax",
                "When using the legacy index syntax, chaining two indexes together is not permitted. Use the proper "
                "index syntax instead, like [" +
                    std::string(digits.substr(0, dotAt)) + "][" + std::string(digits.substr(dotAt + 1)) + "].");
          step.key = placeholder(attr.span());
        } else {
          step.key = numberLiteral(attr);
        }
        appendStep(ret, std::move(step));
      } else if (attr.type == Tok::Star) {
        // The attribute-only splat: foo.*.a.b takes only attribute steps.
        Token star = read();
        // item stands for one element of the source, and each is what is worked out for that
        // element. With no steps after the star the two are the same node; the first step wraps
        // item in a relative traversal, and later ones extend it.
        Expr* item = make<AnonSymbolExpr>(between(dot.span(), star.span()));
        Expr* each = item;
        Span last = star.span();
        bool first = true;
        // Only dots continue this splat. In foo.*.a[0] the bracket ends the loop, and the outer
        // loop applies [0] to the splat's whole result, whereas in foo[*].a[0] it applies to each
        // element.
        while (peek().type == Tok::Dot) {
          Token d = read();
          Token name = peek();
          Traverser step;
          if (name.type == Tok::NumberLit) {
            read();
            std::string_view digits = text(name);
            size_t dotAt = digits.find('.');
            step.kind = Traverser::Kind::Index;
            step.span = between(d.span(), name.span());
            if (dotAt != std::string_view::npos) {
              error(name.span(), "Invalid legacy index syntax",
                    "When using the legacy index syntax, chaining two indexes together is not permitted. Use the "
                    "proper index syntax with a full splat expression [*] instead, like [" +
                        std::string(digits.substr(0, dotAt)) + "][" + std::string(digits.substr(dotAt + 1)) + "].");
              step.key = placeholder(name.span());
            } else {
              step.key = numberLiteral(name);
            }
          } else if (name.type == Tok::Ident) {
            read();
            step.kind = Traverser::Kind::Attr;
            step.name = text(name);
            step.span = between(d.span(), name.span());
          } else {
            if (!recovery_) {
              if (name.type == Tok::Star)
                error(name.span(), "Nested splat expression not allowed",
                      "A splat expression (*) cannot be used inside another attribute-only splat expression.");
              else
                error(name.span(), "Invalid attribute name", "An attribute name is required after a dot.");
            }
            // The unexpected token stays unread, and the splat is still built from the steps
            // gathered so far.
            recovery_ = true;
            break;
          }
          if (first) {
            each = make<RelativeTraversalExpr>(step.span);
            each->as<RelativeTraversalExpr>().source = item;
            first = false;
          }
          last = step.span;
          // This list is extended without appendStep, so the same charge has to be made here.
          file_.arena->noteOutside(2 * sizeof(Traverser));
          checkTreeBudget();
          each->as<RelativeTraversalExpr>().traversal.push_back(std::move(step));
          each->span.end = last.end;
        }
        Expr* splat = make<SplatExpr>(between(ret->span, last));
        splat->openSpan = item->span;
        splat->as<SplatExpr>() = SplatExpr{ret, each, item};
        ret = splat;
      } else {
        error(attr.span(), "Invalid attribute name", "An attribute name is required after a dot.");
        recovery_ = true;
        return ret;
      }
      continue;
    }
    if (next.type == Tok::OBrack) {
      Token open = read();
      if (peek().type == Tok::Star) {
        // The full splat: every later step applies to each element.
        read();
        Token close = read();
        if (close.type != Tok::CBrack && !recovery_) {
          // The report points where the search for the bracket ended.
          close = recover(Tok::CBrack);
          error(close.span(), "Missing close bracket on splat index",
                "The star for a full splat operator must be immediately followed by a closing bracket (\"]\").");
        }
        Expr* item = make<AnonSymbolExpr>(between(open.span(), close.span()));
        // The steps after [*] are read by a recursive call, so foo[*][*][*] goes one level deeper
        // for each splat without passing through parseExpression.
        DepthGuard guard(*this);
        if (tooDeep()) return ret;
        Expr* each = parseTraversals(item);
        Expr* splat = make<SplatExpr>(between(ret->span, each->span));
        splat->openSpan = item->span;
        splat->as<SplatExpr>() = SplatExpr{ret, each, item};
        // The recursive call has already taken all the steps that follow, so the loop has nothing
        // left to read: foo[*].a[0] is one splat whose each part is item.a[0].
        return splat;
      }
      // Line breaks between the brackets must not end the key. The setting is a stack, so an outer
      // object or body gets its own back at the matching pop.
      pushNewlines(false);
      Expr* key = parseExpression();
      Token close;
      if (!recovery_) {
        close = read();
        if (close.type != Tok::CBrack) {
          // The report points where the search for the bracket ended.
          close = recover(Tok::CBrack);
          error(close.span(), "Missing close bracket on index",
                "The index operator must end with a closing bracket (\"]\").");
        }
      } else {
        close = recover(Tok::CBrack);
      }
      // Popped once the closing bracket is read and before the loop peeks again, so a line break
      // after the bracket is judged by the outer setting.
      popNewlines();
      Span brackets = between(open.span(), close.span());
      // Keys that are plain literals become traversal steps: a[0], and a["x"], whose template has
      // a single literal part. An empty string has no parts and counts too. a[b], a["x${y}"] and
      // a[-1] need evaluating and become an IndexExpr.
      bool literalKey = key->is<LiteralExpr>();
      if (key->is<TemplateExpr>()) {
        const List<Expr*>& parts = key->as<TemplateExpr>().parts;
        literalKey = parts.empty() || (parts.size() == 1 && parts[0]->is<TemplateLiteralExpr>());
      }
      if (literalKey) {
        Traverser step;
        step.kind = Traverser::Kind::Index;
        step.key = key;
        step.span = brackets;
        appendStep(ret, std::move(step));
      } else {
        Expr* index = make<IndexExpr>(between(ret->span, brackets));
        index->openSpan = open.span();
        index->as<IndexExpr>() = IndexExpr{ret, key};
        ret = index;
      }
      continue;
    }
    return ret;
  }
}

Expr* Parser::parseTerm() {
  Token start = peek();
  switch (start.type) {
    case Tok::OParen: {
      read();
      pushNewlines(false);
      size_t errorsBefore = errors_;
      Expr* inner = parseExpression();
      // Stricter than the checks elsewhere: recovery_ is not consulted, so an error such as a bad
      // number inside the parentheses is enough to skip to the closing one and return the inner
      // expression without a ParensExpr.
      if (errors_ > errorsBefore) {
        recover(Tok::CParen);
        popNewlines();
        return inner;
      }
      Token close = peek();
      if (close.type != Tok::CParen) {
        error(close.span(), "Unbalanced parentheses", "Expected a closing parenthesis to terminate the expression.");
        recovery_ = true;
      }
      Token cparen = read();
      popNewlines();
      Expr* e = make<ParensExpr>(between(start.span(), cparen.span()));
      e->as<ParensExpr>().inner = inner;
      return e;
    }
    case Tok::NumberLit: read(); return numberLiteral(start);
    case Tok::Ident: {
      read();
      // Tested before the keywords, so true(x) is read as a call to a function named true.
      if (peek().type == Tok::OParen) return finishCall(start);
      std::string_view name = text(start);
      if (name == "true" || name == "false" || name == "null") {
        Expr* e = make<LiteralExpr>(start.span());
        e->as<LiteralExpr>().literal = name == "null" ? LiteralKind::Null : LiteralKind::Bool;
        e->as<LiteralExpr>().boolValue = name == "true";
        return e;
      }
      // The node starts with no steps; parseOperand hands it to parseTraversals, which adds them
      // in place.
      Expr* e = make<ScopeTraversalExpr>(start.span());
      e->as<ScopeTraversalExpr>().name = name;
      return e;
    }
    case Tok::OQuote:
    case Tok::OHeredoc: read(); return parseTemplate(start);
    case Tok::OBrack: return parseTuple();
    case Tok::OBrace: return parseObject();
    default:
      // While recovering, the token is passed over without a report, so that one mistake does not
      // set off a string of them.
      if (!recovery_) {
        if (start.type == Tok::Eof)
          error(start.span(), "Missing expression",
                "Expected the start of an expression, but found the end of the file.");
        else
          error(start.span(), "Invalid expression",
                "Expected the start of an expression, but found an invalid expression token.");
      }
      recovery_ = true;
      // The offending token is not consumed, which leaves a closing bracket or separator there for
      // the caller to find.
      return placeholder(start.span());
  }
}

Expr* Parser::finishCall(Token name) {
  Token open = read();
  Expr* call = make<CallExpr>(between(name.span(), open.span()));
  call->as<CallExpr>().name = text(name);
  // Copied while the span still covers just the name and "("; the end is moved to the closing
  // parenthesis further down.
  call->openSpan = call->span;
  pushNewlines(false);
  Token close = open;
  // items_ is one stack shared by nested calls and tuples, and the entries from base up belong to
  // this one. In f(a, g(b, c)) the inner call starts at base 1, above a, and takes b and c before
  // its own node is pushed as the second argument of f.
  size_t base = items_.size();
  for (;;) {
    // True here only for an empty argument list; a trailing comma is dealt with at the foot of the
    // loop.
    if (peek().type == Tok::CParen) {
      close = read();
      break;
    }
    size_t errorsBefore = errors_;
    // Stored before the error check, so the call keeps the partial argument as well.
    items_.push_back(parseExpression());
    if (recovery_ && errors_ > errorsBefore) {
      close = recover(Tok::CParen);
      break;
    }
    Token sep = read();
    if (sep.type == Tok::CParen) {
      close = sep;
      break;
    }
    if (sep.type == Tok::Ellipsis) {
      call->as<CallExpr>().expandFinal = true;
      if (peek().type != Tok::CParen) {
        if (!recovery_)
          error(sep.span(), "Missing closing parenthesis",
                "An expanded function argument (with ...) must be immediately followed by closing parentheses.");
        close = recover(Tok::CParen);
      } else {
        close = read();
      }
      break;
    }
    if (sep.type != Tok::Comma) {
      // At the end of the file the report points back at the call's name and opening parenthesis,
      // since the end itself would not show which call was left open.
      if (sep.type == Tok::Eof)
        error(between(name.span(), open.span()), "Unterminated function call",
              "There is no closing parenthesis for this function call before the end of the file. This may be caused "
              "by incorrect parethesis nesting elsewhere in this file.");
      else
        error(sep.span(), "Missing argument separator",
              "A comma is required to separate each function argument from the next.");
      close = recover(Tok::CParen);
      break;
    }
    if (peek().type == Tok::CParen) {
      close = read();
      break;
    }
  }
  popNewlines();
  takeItems(call->as<CallExpr>().args, base);
  call->span.end = close.end;
  return call;
}

Expr* Parser::parseTuple() {
  Token open = read();
  pushNewlines(false);
  if (isKeyword(peek(), "for")) {
    Expr* e = finishFor(open);
    // finishFor balances its own push, so this undoes only the one made above.
    popNewlines();
    return e;
  }
  Expr* tuple = make<TupleExpr>(open.span());
  tuple->openSpan = open.span();
  Token close = open;
  size_t base = items_.size();
  for (;;) {
    if (peek().type == Tok::CBrack) {
      close = read();
      break;
    }
    size_t errorsBefore = errors_;
    items_.push_back(parseExpression());
    if (recovery_ && errors_ > errorsBefore) {
      close = recover(Tok::CBrack);
      break;
    }
    Token next = peek();
    if (next.type == Tok::CBrack) {
      close = read();
      break;
    }
    if (next.type != Tok::Comma) {
      if (!recovery_) {
        if (next.type == Tok::Eof)
          error(open.span(), "Unterminated tuple constructor expression",
                "There is no corresponding closing bracket before the end of the file. This may be caused by "
                "incorrect bracket nesting elsewhere in this file.");
        else
          error(next.span(), "Missing item separator", "Expected a comma to mark the beginning of the next item.");
      }
      close = recover(Tok::CBrack);
      break;
    }
    // After a comma the loop starts again with the test for the closing bracket, which is how [1,
    // 2,] is accepted.
    read();
  }
  popNewlines();
  takeItems(tuple->as<TupleExpr>().items, base);
  tuple->span.end = close.end;
  return tuple;
}

Expr* Parser::parseObject() {
  Token open = read();
  // Line breaks separate items here, so they must arrive as tokens, unlike in a tuple. Brackets
  // inside a value push their own setting and may still span lines.
  pushNewlines(true);
  // Line breaks may stand between the brace and a "for", as between items.
  while (peek().type == Tok::Newline) read();
  if (isKeyword(peek(), "for")) {
    Expr* e = finishFor(open);
    popNewlines();
    return e;
  }
  Expr* object = make<ObjectExpr>(open.span());
  object->openSpan = open.span();
  Token close = open;
  auto unterminated = [&] {
    error(open.span(), "Unterminated object constructor expression",
          "There is no corresponding closing brace before the end of the file. This may be caused by incorrect "
          "brace nesting elsewhere in this file.");
  };
  for (;;) {
    Token next = peek();
    // Covers blank lines and a line break after a comma. Extra commas are not skipped: a second
    // one in a row reaches parseExpression and is reported.
    if (next.type == Tok::Newline) {
      read();
      continue;
    }
    if (next.type == Tok::CBrace) {
      close = read();
      break;
    }
    // A parenthesised key is always an expression, never a bare name.
    bool forceNonLiteral = next.type == Tok::OParen;
    size_t errorsBefore = errors_;
    // Any expression is accepted as a key at this point. In { a : 1 } the colon is left for the
    // separator test below, because it belongs to an expression only after a question mark.
    Expr* keyExpr = parseExpression();
    if (recovery_ && errors_ > errorsBefore) {
      close = recover(Tok::CBrace);
      break;
    }
    Expr* key = make<ObjectKeyExpr>(keyExpr->span);
    key->as<ObjectKeyExpr>() = ObjectKeyExpr{keyExpr, forceNonLiteral};
    next = peek();
    if (next.type != Tok::Equal && next.type != Tok::Colon) {
      if (!recovery_) {
        switch (next.type) {
          case Tok::Newline:
          case Tok::Comma:
            error(next.span(), "Missing attribute value",
                  "Expected an attribute value, introduced by an equals sign (\"=\").");
            break;
          case Tok::Ident:
            error(next.span(), "Missing key/value separator",
                  "Expected an equals sign (\"=\") to mark the beginning of the attribute value. If you intended to "
                  "given an attribute name containing periods or spaces, write the name in quotes to create a string "
                  "literal.");
            break;
          case Tok::Eof: unterminated(); break;
          default:
            error(next.span(), "Missing key/value separator",
                  "Expected an equals sign (\"=\") to mark the beginning of the attribute value.");
            break;
        }
      }
      close = recover(Tok::CBrace);
      break;
    }
    read();
    errorsBefore = errors_;
    Expr* value = parseExpression();
    file_.arena->noteOutside(2 * sizeof(ObjectExpr::Item));
    checkTreeBudget();
    // Stored before the error check, so an item whose value could not be read still appears with
    // its key.
    object->as<ObjectExpr>().items.push_back(ObjectExpr::Item{key, value});
    if (recovery_ && errors_ > errorsBefore) {
      close = recover(Tok::CBrace);
      break;
    }
    next = peek();
    if (next.type == Tok::CBrace) {
      close = read();
      break;
    }
    if (next.type != Tok::Comma && next.type != Tok::Newline) {
      if (!recovery_) {
        if (next.type == Tok::Eof)
          unterminated();
        else
          error(next.span(), "Missing attribute separator",
                "Expected a newline or comma to mark the beginning of the next attribute.");
      }
      close = recover(Tok::CBrace);
      break;
    }
    read();
  }
  popNewlines();
  if (tooLarge_) object->as<ObjectExpr>().items.clear();  // as takeItems does
  object->span.end = close.end;
  return object;
}

// Expects the opening bracket to be read and "for" to be the next token. The bracket's type
// decides whether a tuple or an object is built, and so which closing bracket ends it.
Expr* Parser::finishFor(Token open) {
  // Inside a "for" line breaks have no meaning, even between braces, so the setting pushed by
  // parseObject is covered until the end.
  pushNewlines(false);
  read();  // "for"
  bool makeObject = open.type == Tok::OBrace;
  Tok closeType = makeObject ? Tok::CBrace : Tok::CBrack;
  // The early exits all go through here, so the skip to the closing bracket and the pop are done
  // once on each. They pass false for report when the mistake has been reported already. The
  // half-filled ForExpr is dropped for a placeholder spanning both brackets.
  auto fail = [&](bool report, const char* detail) {
    if (report) error(peek().span(), "Invalid 'for' expression", detail);
    Token close = recover(closeType);
    popNewlines();
    return placeholder(between(open.span(), close.span()));
  };
  Expr* e = make<ForExpr>(open.span());
  e->openSpan = open.span();
  ForExpr& f = e->as<ForExpr>();
  f.object = makeObject;
  if (peek().type != Tok::Ident) return fail(!recovery_, "For expression requires variable name after 'for'.");
  f.valueVar = text(read());
  if (peek().type == Tok::Comma) {
    // The first name is taken for the value until a comma shows otherwise: for k, v in m first
    // sets valueVar to k, then moves it to keyVar and reads v. With a single name keyVar stays
    // empty.
    f.keyVar = f.valueVar;
    f.valueVar = {};
    read();
    if (peek().type != Tok::Ident) return fail(true, "For expression requires value variable name after comma.");
    f.valueVar = text(read());
  }
  if (!isKeyword(peek(), "in"))
    return fail(true, "For expression requires the 'in' keyword after its name declarations.");
  read();
  size_t errorsBefore = errors_;
  f.collection = parseExpression();
  if (recovery_ && errors_ > errorsBefore) return fail(false, "");
  if (peek().type != Tok::Colon)
    return fail(!recovery_, "For expression requires a colon after the collection expression.");
  read();
  errorsBefore = errors_;
  Expr* value = parseExpression();
  Expr* key = nullptr;
  // Only the arrow tells that the expression just read was the key. In {for k, v in m : k => v} k
  // is read as the value and then moved over. errorsBefore was taken before both, so the one check
  // below covers the pair.
  if (peek().type == Tok::FatArrow) {
    read();
    key = value;
    value = parseExpression();
  }
  if (recovery_ && errors_ > errorsBefore) return fail(false, "");
  f.key = key;
  f.value = value;
  // Kept because a misplaced ellipsis is reported only after the whole expression has been read.
  Token ellipsis;
  if (peek().type == Tok::Ellipsis) {
    ellipsis = read();
    f.grouped = true;
  }
  if (isKeyword(peek(), "if")) {
    read();
    errorsBefore = errors_;
    f.cond = parseExpression();
    if (recovery_ && errors_ > errorsBefore) return fail(false, "");
  }
  Token close;
  if (peek().type == closeType) {
    close = read();
  } else {
    if (!recovery_)
      error(peek().span(), "Invalid 'for' expression", "Extra characters after the end of the 'for' expression.");
    close = recover(closeType);
  }
  popNewlines();
  e->span = between(open.span(), close.span());
  // These rules concern meaning, not syntax, so they are checked once the closing bracket is
  // consumed. The node is still returned, recovery_ is not set here, and parsing goes on normally
  // after it.
  if (!makeObject) {
    if (key) error(key->span, "Invalid 'for' expression", "Key expression is not valid when building a tuple.");
    if (f.grouped)
      error(ellipsis.span(), "Invalid 'for' expression",
            "Grouping ellipsis (...) cannot be used when building a tuple.");
  } else if (!key) {
    error(value->span, "Invalid 'for' expression", "Key expression is required when building an object.");
  }
  return e;
}

Expr* Parser::parseLoneExpression() {
  // Changes the current setting where the bracketed forms push one: the expression fills the whole
  // input, so there is nothing to restore afterwards.
  newlines_.back() = false;
  Expr* e = parseExpression();
  Token next = peek();
  if (next.type != Tok::Eof && !recovery_)
    error(next.span(), "Extra characters after expression",
          "An expression was successfully parsed, but extra characters were found after it.");
  return e;
}

Expr* Parser::parseLoneTemplate() {
  // The scanner has to be switched before parseTemplate asks for a token, because the input starts
  // with template text and has no opening quote or heredoc line. The Eof token passed below fills
  // the place of that opening token.
  scanner_.startInTemplate();
  return parseTemplate(Token{Tok::Eof, 0, 0});
}

}  // namespace hcl::syntax
