/*
 * Renders a report as one JSON object on a single line: counts, then files, then findings.
 * ordered_json keeps members in the order they are first assigned, so the order of the statements
 * is the order of the output. Each finding is filled, with its related places, and then moved into
 * the array; an absent file or region becomes null, so the set of members does not change.
 */
#include <nlohmann/json.hpp>

#include "report/report.h"

namespace report {

namespace {

using Json = nlohmann::ordered_json;

// Line and column of a position, or nulls for a location without a region.
void putPosition(Json& j, const char* line, const char* column, const std::optional<Position>& p) {
  j[line] = p ? Json(p->line) : Json(nullptr);
  j[column] = p ? Json(p->column) : Json(nullptr);
}

Json file(const Location& l) { return l.file.empty() ? Json(nullptr) : Json(l.file); }

}  // namespace

std::string json(const Report& r) {
  Json doc = Json::object();
  doc["counts"] = {{"instances", r.counts.instances}, {"ag", r.counts.ag}, {"files", r.counts.files}};
  doc["files"] = r.files;
  Json findings = Json::array();
  for (const auto& f : r.findings) {
    Json j = Json::object();
    j["file"] = file(f.at);
    // Both stay empty without a region, and putPosition then writes four nulls.
    std::optional<Position> start, end;
    if (f.at.region) start = f.at.region->start, end = f.at.region->end;
    putPosition(j, "line", "column", start);
    putPosition(j, "endLine", "endColumn", end);
    j["severity"] = severityName(f.severity);
    j["rule"] = ruleId(f.rule);
    j["message"] = f.message;
    Json related = Json::array();
    for (const auto& l : f.related) {
      Json rel = Json::object();
      rel["file"] = file(l);
      putPosition(rel, "line", "column", l.region ? std::optional<Position>(l.region->start) : std::nullopt);
      rel["message"] = l.message;
      related.push_back(std::move(rel));
    }
    j["related"] = std::move(related);
    findings.push_back(std::move(j));
  }
  doc["findings"] = std::move(findings);
  // Every text is valid UTF-8 already; replacing keeps dump from ever throwing.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace report
