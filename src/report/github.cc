#include "base/quote.h"
#include "report/report.h"

namespace report {

namespace {

// The workflow-command escapes: "%", CR and LF everywhere, and in a
// property's value also ":" and ","; the other controls (ESC, BEL, C1 ...)
// as the linter's console shows them, so an annotation never carries them.
std::string escape(std::string_view s, bool property) {
  std::string out;
  out.reserve(s.size());
  size_t plain = 0;  // start of the run not yet written
  auto flush = [&](size_t end) {
    base::appendControlsEscaped(out, s.substr(plain, end - plain), base::Controls::KeepLines);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char* code = nullptr;
    switch (s[i]) {
      case '%': code = "%25"; break;
      case '\r': code = "%0D"; break;
      case '\n': code = "%0A"; break;
      case ':': code = property ? "%3A" : nullptr; break;
      case ',': code = property ? "%2C" : nullptr; break;
      default: break;
    }
    if (code == nullptr) continue;
    flush(i);
    out += code;
    plain = i + 1;
  }
  flush(s.size());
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
    out += "title=" + escape(ruleId(f.rule), true) + "::";
    std::string message = f.message;
    for (const auto& l : f.related) message += " (" + l.message + ": " + place(l) + ")";
    out += escape(message, false);
    out += '\n';
  }
  out += "::notice title=counts::" + countsLine(r.counts) + "\n";
  return out;
}

}  // namespace report
