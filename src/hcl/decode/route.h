#pragma once

// The two ways of decoding behind hcl/decode.h, side by side so that tests
// can require them to agree. Shortcut reads plain literals and bodies that
// surely pass their schema straight from the tree and evaluates the rest;
// Evaluate always evaluates and always runs the schema check.

#include "hcl/decode/slots.h"

namespace hcl::decode::route {

enum class Route { Shortcut, Evaluate };

Diagnosed<Content> content(const syntax::Body& body, const Schema& schema, const Source& src, Route route);
Diagnosed<Content> partialContent(const syntax::Body& body, const Schema& schema, const Source& src, Route route);
Diagnosed<AttributeSlots> attributeSlots(const syntax::Body& body, const Schema& schema, const Source& src,
                                         Route route);

Diagnosed<Field<std::string>> text(const syntax::Attribute* attr, const Source& src, Null null, const EvalContext* ctx,
                                   Route route);
Diagnosed<Field<bool>> boolean(const syntax::Attribute* attr, const Source& src, Null null, const EvalContext* ctx,
                               Route route);
Diagnosed<Field<Number>> number(const syntax::Attribute* attr, const Source& src, Null null, const EvalContext* ctx,
                                Route route);
Diagnosed<Field<std::vector<std::string>>> texts(const syntax::Attribute* attr, const Source& src, Null null,
                                                 const EvalContext* ctx, Route route);
Diagnosed<Field<std::string_view>> textView(const syntax::Attribute* attr, const Source& src, Scratch& scratch,
                                            Null null, const EvalContext* ctx, Route route);
Diagnosed<Field<std::span<const std::string_view>>> textsView(const syntax::Attribute* attr, const Source& src,
                                                              Scratch& scratch, Null null, const EvalContext* ctx,
                                                              Route route);

// Whether the shortcut answers without the evaluator or the schema check.
bool plainBody(const syntax::Body& body, const Schema& schema, bool partial);
bool plainExpr(const syntax::Expr* e);

}  // namespace hcl::decode::route
