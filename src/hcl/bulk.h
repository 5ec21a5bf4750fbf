#pragma once

// Reading and writing in bulk, for the programs' large loads and exports:
// a file's cut points between top-level blocks, many bodies of one schema
// decoded into views without heap calls, blocks written straight into a
// file's text, and values as expression text. Not installed: a library user
// parses, decodes and writes through parse.h, decode.h and write.h.

#include "hcl/decode/slots.h"
#include "hcl/syntax/cuts.h"
#include "hcl/write/block_text.h"
#include "hcl/write/expression.h"
