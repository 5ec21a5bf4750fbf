/*
 * Runs a pass whose result is one document written to a stream. reportPass loads, builds the
 * report and writes it; reportServers finds the root first and, when that fails, still writes a
 * report holding the error. A failed write is returned beside the found flag, so a caller can tell
 * it from findings.
 */
#include "lint/report_pass.h"

#include <system_error>

#include "c2/files.h"
#include "lint/lint_files.h"
#include "platform/console.h"

namespace lint {

Format formatNamed(const std::string& name) {
  if (name == "json") return Format::Json;
  if (name == "sarif") return Format::Sarif;
  if (name == "github") return Format::Github;
  // Any name not matched above gives Text.
  return Format::Text;
}

std::optional<base::Error> writeReport(const report::Report& r, Format format, std::ostream& out) {
  std::string text;
  switch (format) {
    case Format::Json: text = report::json(r) + "\n"; break;
    case Format::Sarif: text = report::sarif(r) + "\n"; break;
    case Format::Github: text = report::github(r); break;
    case Format::Text: break;
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing now makes a full disk show in the stream state tested next, not in some later write.
  out.flush();
  if (out) return std::nullopt;
  // The system's reason where the stream's buffer kept it.
  std::error_code reason = platform::lastWriteError(out);
  // Without a system reason, the generic stream error keeps the message from lacking one.
  if (!reason) reason = std::make_error_code(std::io_errc::stream);
  // Left set, the error flags would make later writes to this stream fail at once.
  out.clear();
  return base::systemError("write", "standard output", reason).wrap("report");
}

PassResult reportPass(platform::FileSystem& fs, const report::Folder& folder, Format format, std::ostream& out,
                      logging::Logger& log, const HeapHint& readyHeap, bool followRoot, const LoadDone& done) {
  c2::Load load = c2::loadFolder(fs, folder.root, loadOptions(true, readyHeap, followRoot), traceReads(log));
  report::Report r = report::build(load, folder, fs);
  PassResult result{!r.findings.empty(), writeReport(r, format, out)};
  if (done) done(std::move(load));
  return result;
}

PassResult reportServers(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const std::string& cwd,
                         Format format, std::ostream& out, logging::Logger& log, const HeapHint& readyHeap) {
  auto root = c2::Path(exeFolder);
  if (!root) {
    c2::Load load;
    // The last wrap ends up outermost, so the message starts "findhclfiles: path: ".
    load.error = std::move(root).error().wrap("path").wrap("findhclfiles");
    report::Report r = report::build(load, {"", cwd}, fs);
    return {true, writeReport(r, format, out)};
  }
  return reportPass(fs, {*root, cwd}, format, out, log, readyHeap);
}

}  // namespace lint
