#pragma once

// Checking a body against a schema: the attributes and block types it
// accepts, with a diagnostic for each one missing or not expected.
//
//   hcl::BodySchema schema{{{"name", true}}, {{"server", {"id"}}}};
//   hcl::BodyContent content = hcl::content(parsed.file->body, schema, *parsed.file->source, diags);

#include "hcl/diagnostic.h"
#include "hcl/eval/schema.h"
