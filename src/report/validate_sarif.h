#pragma once

#include <string>
#include <vector>

#include "testsupport/testsupport.h"

// For tests: runs testdata/validate_sarif.py (the SARIF 2.1.0 schema with
// its formats, through Debian's python3-jsonschema) over `logs`, written
// into `dir`. Exit status 0 and "valid N" when every log passes.
namespace report {

testsupport::Exit validateSarif(const testsupport::TempDir& dir, const std::vector<std::string>& logs);

// Expects every one of `logs` to pass the check.
void expectValidSarif(const std::vector<std::string>& logs);

}  // namespace report
