#include "report/report.h"

namespace report {

namespace {

// The workflow-command escapes: "%", CR and LF everywhere, and in a
// property's value also ":" and ",".
std::string escape(std::string_view s, bool property) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '%': out += "%25"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      case ':': out += property ? "%3A" : ":"; break;
      case ',': out += property ? "%2C" : ","; break;
      default: out += c;
    }
  }
  return out;
}

std::string place(const Location& l) {
  std::string out = l.file;
  if (l.region) out += ":" + std::to_string(l.region->start.line) + ":" + std::to_string(l.region->start.column);
  return out;
}

}  // namespace

std::string github(const Report& r) {
  std::string out;
  for (const auto& f : r.findings) {
    out += "::";
    out += severityName(f.severity);
    out += ' ';
    if (!f.at.file.empty()) out += "file=" + escape(f.at.file, true) + ",";
    if (const auto& g = f.at.region) {
      out += "line=" + std::to_string(g->start.line) + ",col=" + std::to_string(g->start.column) +
             ",endLine=" + std::to_string(g->end.line) + ",endColumn=" + std::to_string(g->end.column) + ",";
    }
    out += "title=" + escape(f.rule, true) + "::";
    std::string message = f.message;
    for (const auto& l : f.related) message += " (" + l.message + ": " + place(l) + ")";
    out += escape(message, false);
    out += '\n';
  }
  out += "::notice title=counts::instances: " + std::to_string(r.counts.instances) +
         "  ag: " + std::to_string(r.counts.ag) + "  (files: " + std::to_string(r.counts.files) + ")\n";
  return out;
}

}  // namespace report
