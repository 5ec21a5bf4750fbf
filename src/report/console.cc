#include "log/console.h"
#include "report/report.h"

namespace report {

void console(const Report& r, logging::Logger& log) {
  for (const auto& f : r.findings) {
    // Why a file could not be read or decoded may hold line breaks that are
    // meant (a decoding problem's detail).
    const bool keepLines = f.rule == c2::Rule::Read || f.rule == c2::Rule::Decode;
    log.log(f.severity == Severity::Warning ? logging::Level::Warning : logging::Level::Error, f.message,
            keepLines ? base::Controls::KeepLines : base::Controls::EscapeAll);
  }
  log.log(logging::Level::Info, countsLine(r.counts));
}

}  // namespace report
