#pragma once

// Binding configuration to the caller's own structs: describe a struct once
// (which member holds which attribute, block type or label), then decode a
// body into it and write it back.
//
//   struct Listen { std::string address = "0.0.0.0"; uint16_t port = 0; };
//   struct Server { std::string name; Listen listen; std::vector<std::string> tags; };
//   template <> struct hcl::bind::Fields<Listen> {
//     static constexpr auto list =
//         fields(field("address", &Listen::address).optional(), field("port", &Listen::port));
//   };
//   template <> struct hcl::bind::Fields<Server> {
//     static constexpr auto list = fields(label("name", &Server::name), block("listen", &Server::listen),
//                                         field("tags", &Server::tags).optional());
//   };
//
//   hcl::Diagnosed<Server> s = hcl::bind::decode<Server>(*parsed.file, &ctx);
//   hcl::write::Document doc;
//   hcl::Status written = hcl::bind::write(s.value, doc.body());
//
// The member's type says what fits: bool, any integer type (range-checked),
// float, double, std::string, hcl::Value (as it is), std::vector (a list)
// and std::map<std::string, ...> (an object) of those; std::optional for
// what may be absent. For blocks: a described struct (exactly one block),
// std::optional (at most one), std::vector (any number; min() and max()
// limit it) or std::map<std::string, ...> (keyed by a first label).
// Anything else does not compile. Decoded members own their values: nothing
// points into the parsed file.

#include "hcl/bind/decode_body.h"
#include "hcl/bind/fields.h"
#include "hcl/bind/write_body.h"
#include "hcl/diagnostic.h"
#include "hcl/write/document.h"
