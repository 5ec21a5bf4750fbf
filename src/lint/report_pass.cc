#include "lint/report_pass.h"

#include "c2/files.h"
#include "lint/lint_files.h"

namespace lint {

namespace {

void write(const report::Report& r, Format format, std::ostream& out) {
  std::string text;
  switch (format) {
    case Format::Json: text = report::json(r) + "\n"; break;
    case Format::Sarif: text = report::sarif(r) + "\n"; break;
    case Format::Github: text = report::github(r); break;
    case Format::Text: break;
  }
  out << text;
  out.flush();
}

bool found(const report::Report& r) { return !r.findings.empty(); }

}  // namespace

Format formatNamed(const std::string& name) {
  if (name == "json") return Format::Json;
  if (name == "sarif") return Format::Sarif;
  if (name == "github") return Format::Github;
  return Format::Text;
}

bool reportPass(platform::FileSystem& fs, const report::Folder& folder, Format format, std::ostream& out,
                logging::Logger& log) {
  c2::Load load = c2::loadFolder(fs, folder.root, loadOptions(true), traceReads(log));
  report::Report r = report::build(load, folder, fs);
  write(r, format, out);
  return found(r);
}

bool reportServers(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, Format format,
                   std::ostream& out, logging::Logger& log) {
  auto root = c2::Path(exeFolder);
  if (!root) {
    c2::Load load;
    load.error = std::move(root).error().wrap("path").wrap("findhclfiles");
    report::Report r = report::build(load, {}, fs);
    write(r, format, out);
    return true;
  }
  return reportPass(fs, {*root, "servers"}, format, out, log);
}

}  // namespace lint
