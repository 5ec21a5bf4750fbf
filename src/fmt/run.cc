/*
 * Parses the options into Modes, then sends standard input or each named path through one
 * Formatter. A path is expanded if it is a folder, each file is read, and its text is formatted
 * and then handled as the modes say. The exit status builds up in the Formatter across all inputs,
 * so a failure is reported and the next input still gets its turn.
 */
#include "fmt/run.h"

#include <iterator>

#include "c2/files.h"
#include "c2/utils.h"
#include "flags/flagset.h"
#include "fmt/diff.h"
#include "hcl/format.h"
#include "version/version.h"

namespace hclfmt {

namespace {

// The name standard input goes by in lists and diffs.
constexpr const char* kStdinName = "<stdin>";

struct Modes {
  bool write = false;
  bool check = false;
  bool diff = false;
  bool version = false;
};

// Keeps references to the file system, the streams and readyHeap, so all of them must outlive it.
class Formatter {
 public:
  Formatter(const Modes& modes, platform::FileSystem& fs, std::ostream& out, std::ostream& err,
            const std::function<void(size_t)>& readyHeap)
      : modes_(modes), fs_(fs), out_(out), err_(err), readyHeap_(readyHeap) {}

  void file(const std::string& path) {
    auto bytes = fs_.readFile(path);
    if (!bytes) return fail(std::move(bytes).error().wrap("os.readfile").wrap("readfile").text());
    text(path, *bytes, true);
  }

  // One file's text: checked and formatted as the linter reads it, then
  // printed, listed, shown or written back as the modes say.
  void text(const std::string& path, const std::string& bytes, bool onDisk) {
    // For the text as read, its parse and the formatted text.
    constexpr size_t kLarge = 1 << 20, kHeapPerByte = 3;
    // Called before parsing, while the memory is still to be taken: a 2 MiB text announces 6 MiB.
    if (readyHeap_ && bytes.size() >= kLarge) readyHeap_(bytes.size() * kHeapPerByte);
    hcl::Formatted f = hcl::formatAsRead(bytes, c2::FixSlashes(bytes), path);
    if (f.diags.hasErrors()) return fail(f.diags.text());
    bool printText = !modes_.write && !modes_.check && !modes_.diff;
    // Returning here keeps a canonical file from being listed, diffed or written; only the
    // printing mode has output for it.
    if (!f.changed) {
      if (printText) out_ << f.text;
      return;
    }
    if (modes_.check) {
      out_ << path << "\n";
      // Raised only from 0, so an earlier failure's 2 is kept.
      if (status_ == 0) status_ = 1;
    }
    if (modes_.diff) out_ << unifiedDiff(path, bytes, f.text);
    if (modes_.write && onDisk) {
      if (auto st = fs_.writeFileAtomic(path, f.text, 0644); !st)
        return fail(std::move(st).error().wrap("os.writefile").wrap("writefile").text());
      // Reached only after the write succeeded, so a file that could not be written is not named.
      out_ << path << "\n";
    }
    if (printText) out_ << f.text;
  }

  void fail(const std::string& line) {
    // Flushed first, so that earlier output comes before this error when both streams go to one
    // place.
    out_.flush();
    err_ << line << "\n";
    status_ = 2;
  }

  int status() const { return status_; }

 private:
  Modes modes_;
  platform::FileSystem& fs_;
  std::ostream& out_;
  std::ostream& err_;
  const std::function<void(size_t)>& readyHeap_;
  int status_ = 0;
};

void path(Formatter& f, platform::FileSystem& fs, const std::string& p) {
  auto info = fs.stat(p);
  if (!info) return f.fail(std::move(info).error().wrap("path").text());
  if (!info->isDir) return f.file(p);
  // A folder that cannot be listed is reported and the walk goes on, so one
  // closed folder does not hide the files after it.
  c2::Found found = c2::findAll(fs, p, ".hcl", c2::FindOptions{.followRoot = true, .goOn = true});
  for (const std::string& file : found.paths) f.file(file);
  // Reported after the files that were found, whichever order the walk met them in.
  for (const c2::Unlisted& u : found.unlisted) f.fail(u.error.text());
}

}  // namespace

int run(const std::vector<std::string>& args, platform::FileSystem& fs, std::istream& in, std::ostream& out,
        std::ostream& err, const std::function<void(size_t bytes)>& readyHeap) {
  Modes modes;
  flags::FlagSet set(args.empty() ? "hclfmt" : args[0]);
  set.boolVar(&modes.write, "w", "rewrite the files that change, in place");
  set.boolVar(&modes.check, "check", "write nothing; list the files that would change (status 1 when any would)");
  set.boolVar(&modes.diff, "diff", "show each change as a unified diff");
  set.boolVar(&modes.version, "version", "print the program's name and version and exit");
  // An empty args has no program word to skip, and begin() + 1 would pass its end.
  std::vector<std::string> words(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (auto status = set.parse(words, err)) return *status;
  if (modes.version) {
    out << version::line("hclfmt");
    out.flush();
    return 0;
  }
  if (modes.write && modes.check) {
    err << "-w and -check do not go together\n" << set.usage();
    return 2;
  }
  // Standard input has no file to rewrite, so -w without a path is refused before anything is
  // read.
  if (modes.write && set.rest().empty()) {
    err << "-w needs a path to rewrite\n" << set.usage();
    return 2;
  }
  Formatter f(modes, fs, out, err, readyHeap);
  if (set.rest().empty()) {
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    f.text(kStdinName, bytes, false);
  }
  for (const std::string& p : set.rest()) path(f, fs, p);
  out.flush();
  return f.status();
}

}  // namespace hclfmt
