"""Validates SARIF logs against the SARIF 2.1.0 schema, formats included.

usage: validate_sarif.py SCHEMA LOG...
Prints "valid N" and exits 0 when every log validates; otherwise prints the
first problem of each failing log and exits 1.
"""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
# The schema beside this script is the published SARIF 2.1.0 schema with
# its prose (descriptions, titles, $id) left out; every constraint is kept.
# It keeps the log's own shape in definitions/Root and says nothing at its
# top level, which would let any document pass.
if "properties" not in schema and "$ref" not in schema:
    if "Root" not in schema.get("definitions", {}):
        sys.exit("the schema describes no document")
    schema["$ref"] = "#/definitions/Root"
# Formats are checked too, so that an artifact's "uri" must be a URI
# reference; jsonschema checks that format only with rfc3987 at hand, and
# would otherwise pass any text silently.
formats = jsonschema.FormatChecker()
if "uri-reference" not in formats.checkers:
    sys.exit("the uri-reference format cannot be checked: install python3-rfc3987")
validator = jsonschema.Draft7Validator(schema, format_checker=formats)
failed = 0
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        log = json.load(f)
    errors = sorted(validator.iter_errors(log), key=lambda e: list(e.path))
    if errors:
        failed += 1
        print(path + ": " + errors[0].message)
if failed:
    sys.exit(1)
print("valid %d" % (len(sys.argv) - 2))
