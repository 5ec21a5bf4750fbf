#include <nlohmann/json.hpp>

#include "report/report.h"

namespace report {

namespace {

using Json = nlohmann::ordered_json;

// A relative URI reference for a "/"-separated path: every byte other than
// an unreserved character or "/" percent-encoded.
std::string uri(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A path below the working directory is a relative reference; an absolute
// one ("/x/a.hcl", "C:/x/a.hcl") a file URI.
std::string fileUri(std::string_view path) {
  if (!path.empty() && path[0] == '/') return "file://" + uri(path);
  // Only a drive letter, colon and slash make a Windows path absolute; a
  // relative name may hold a colon ("a:b.hcl" on Linux).
  const bool drive =
      path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' && path[2] == '/';
  if (drive) return "file:///" + std::string(path.substr(0, 2)) + uri(path.substr(2));
  return uri(path);
}

Json physical(const Location& l) {
  Json p = Json::object();
  p["artifactLocation"] = {{"uri", fileUri(l.file)}};
  if (l.region) {
    // Columns in code points, as the run's columnKind says.
    p["region"] = {{"startLine", l.region->start.line},
                   {"startColumn", l.region->start.codePointColumn},
                   {"endLine", l.region->end.line},
                   {"endColumn", l.region->end.codePointColumn}};
  }
  return p;
}

}  // namespace

std::string sarif(const Report& r) {
  Json rules = Json::array();
  for (const auto& rule : report::rules()) {
    rules.push_back({{"id", rule.id},
                     {"shortDescription", {{"text", rule.description}}},
                     {"defaultConfiguration", {{"level", "error"}}}});
  }
  Json results = Json::array();
  for (const auto& f : r.findings) {
    Json res = Json::object();
    res["ruleId"] = ruleId(f.rule);
    res["ruleIndex"] = static_cast<size_t>(f.rule);  // rules() is in the order of c2::Rule
    res["level"] = severityName(f.severity);
    res["message"] = {{"text", f.message}};
    if (!f.at.file.empty()) res["locations"] = Json::array({{{"physicalLocation", physical(f.at)}}});
    if (!f.related.empty()) {
      Json related = Json::array();
      for (size_t i = 0; i < f.related.size(); ++i) {
        const Location& l = f.related[i];
        related.push_back({{"id", i}, {"message", {{"text", l.message}}}, {"physicalLocation", physical(l)}});
      }
      res["relatedLocations"] = std::move(related);
    }
    results.push_back(std::move(res));
  }
  Json run = Json::object();
  run["tool"] = {{"driver", {{"name", "linter"}, {"rules", std::move(rules)}}}};
  if (r.stopped) {
    run["invocations"] = Json::array(
        {{{"executionSuccessful", false},
          {"toolExecutionNotifications", Json::array({{{"level", "error"}, {"message", {{"text", *r.stopped}}}}})}}});
  }
  run["columnKind"] = "unicodeCodePoints";
  run["results"] = std::move(results);
  run["properties"] = {{"instances", r.counts.instances}, {"ag", r.counts.ag}, {"files", r.counts.files}};
  Json doc = Json::object();
  doc["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
  doc["version"] = "2.1.0";
  doc["runs"] = Json::array({std::move(run)});
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace report
