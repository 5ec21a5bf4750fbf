/*
 * Decodes rendered configuration text again and reports the first label or value that differs from
 * what was meant. checkAGNames and checkServers take the same path: the size limit, a decode of
 * the whole text, the block counts, then a comparison in order. When the whole text does not
 * decode, blameAGName or blameServer writes each value into a small document of its own and reads
 * that back until one fails. The message carries a cause where one is known: a character the
 * format cannot hold, or the decoder's own error.
 */
#include "export/readback.h"

#include <cstdio>
#include <functional>
#include <optional>

#include "base/clip.h"
#include "base/quote.h"
#include "base/unicode.h"
#include "c2/utils.h"
#include "platform/fs.h"
#include "hcl/write.h"

namespace hclexport {

namespace {

using hcl::write::Body;
using hcl::write::Document;
using hcl::write::StringList;

// Whole files and single-value probes both pass through here, so a probe meets the same backslash
// rewrite as the file it stands for.
c2::Decoded readBack(const std::string& path, std::string_view rendered) {
  return c2::decode(path, c2::FixSlashes(rendered));
}

// The reader's first error about a value read back on its own, without its
// range (which points into that probe, not into the file).
std::string refusal(const c2::Decoded& alone) {
  // A probe that decoded has no error to quote: the value came back, only changed.
  if (alone.file) return "";
  for (const hcl::Diagnostic& d : alone.diags) {
    if (d.severity != hcl::Severity::Error) continue;
    hcl::Diagnostic shown = d;
    shown.subject.reset();
    return "the linter refuses it: " + shown.text();
  }
  return "";
}

// Why a value would not come back: the character the format cannot hold,
// else the reader's reason for refusing the value on its own.
std::string why(std::string unwritable, const c2::Decoded& alone) {
  return unwritable.empty() ? refusal(alone) : std::move(unwritable);
}

// A value as an error line shows it: quoted, cut after a few dozen
// characters.
std::string written(const std::string& text) {
  return hcl::write::quotedString(base::clipText(text)) + base::clipMarker(text);
}

// Shows at most eight elements, each clipped like a single text, then the full count: ten elements
// give eight, an ellipsis and "(10 elements)".
std::string written(const StringList& list) {
  constexpr size_t kShownElements = 8;
  std::string out = "[";
  for (size_t i = 0; i < list.size() && i < kShownElements; ++i) {
    if (i > 0) out += ", ";
    out += written(list[i]);
  }
  if (list.size() > kShownElements) out += ", \xE2\x80\xA6 (" + std::to_string(list.size()) + " elements)";
  return out + "]";
}

// The first character of a text that the configuration format cannot hold
// (the linter would read its escape back as other characters), named, with
// its place counted in characters from 1; "" when there is none.
std::string unwritable(std::string_view text) {
  // `i` counts bytes and `at` counts characters. In "é", a tab and "x", the tab starts at byte
  // offset 2, but `at` is 1 there, so the message says character 2.
  size_t at = 0;
  for (size_t i = 0; i < text.size(); ++at) {
    size_t n = 1;
    const int32_t cp = base::decodeRune(text.substr(i), &n);
    // Moves on by at least one byte, so a reported length of 0 cannot stall the loop.
    i += n == 0 ? 1 : n;
    std::string what;
    if (cp == '"') {
      what = "a double quote";
    } else if (cp == '\n' || cp == '\r') {
      what = "a line break";
    } else if (cp == '\t') {
      what = "a tab";
    } else if (cp < 0 || base::isPrintable(static_cast<char32_t>(cp))) {
      // The `cp < 0` test comes first so that the cast sees no negative value. The character still
      // counts, because the loop header steps `at`.
      continue;
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      // U+0007 and U+0085 are named as control characters; whatever else isPrintable rejects is
      // named as invisible.
      const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
      what = std::string(control ? "a control character " : "an invisible character ") + code;
    }
    return what + " at character " + std::to_string(at + 1);
  }
  return "";
}

const char kCannotHold[] = ", which the configuration format cannot hold; remove or replace it";

std::string reason(const std::string& text) {
  const std::string what = unwritable(text);
  return what.empty() ? "" : "it holds " + what + kCannotHold;
}

std::string reason(const StringList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (std::string what = unwritable(list[i]); !what.empty())
      return "element " + std::to_string(i + 1) + " holds " + what + kCannotHold;
  }
  return "";
}

base::Status lost(const std::string& path, const std::string& item, std::string_view attribute,
                  const std::string& writtenValue, const std::string& why) {
  std::string message =
      path + ": " + item + ": " + std::string(attribute) + ": " + writtenValue + " would not read back unchanged";
  if (!why.empty()) message += ": " + why;
  return base::Fail(base::Error(std::move(message)));
}

// One attribute of a server block, as meant and as read back.
struct ServerField {
  const char* name;
  std::function<bool(const c2::Instance&, const c2::Instance&)> same;
  std::function<std::string(const c2::Instance&)> written;
  std::function<std::string(const c2::Instance&)> reason;  // "" when none is known
  std::function<void(Body&, const c2::Instance&)> set;     // nothing when absent
};

// Builds the table entry for one optional member. Values are compared as std::optional does it, so
// an absent value and a present but empty one count as different.
template <typename T>
ServerField field(const char* name, std::optional<T> c2::Instance::*member) {
  return ServerField{name, [member](const c2::Instance& a, const c2::Instance& b) { return a.*member == b.*member; },
                     [member](const c2::Instance& in) {
                       const auto& v = in.*member;
                       if (!v) return std::string("(absent)");
                       // `written` and `reason` have no overload for a flag, so the choice must be
                       // made at compile time for the bool member to build.
                       if constexpr (std::is_same_v<T, bool>) {
                         return std::string(*v ? "true" : "false");
                       } else {
                         return written(*v);
                       }
                     },
                     [member](const c2::Instance& in) {
                       const auto& v = in.*member;
                       if constexpr (std::is_same_v<T, bool>) {
                         return std::string();
                       } else {
                         return v ? reason(*v) : std::string();
                       }
                     },
                     [member, name](Body& body, const c2::Instance& in) {
                       // The names are the fields' own identifiers and the values texts,
                       // lists and flags: none is refused.
                       if (const auto& v = in.*member) static_cast<void>(body.setAttribute(name, *v));
                     }};
}

// compareServer and blameServer both walk this table, so its order decides which of several
// differences is named. An attribute missing here is neither compared nor probed.
const std::vector<ServerField>& serverFields() {
  static const std::vector<ServerField> fields = {
      field("display_name", &c2::Instance::DisplayName),
      field("tags", &c2::Instance::Tags),
      field("credential", &c2::Instance::Credential),
      field("key", &c2::Instance::Key),
      field("ignore_backups_list", &c2::Instance::IgnoreBackupsList),
      field("ignore_backups", &c2::Instance::IgnoreBackups),
  };
  return fields;
}

std::string serverItem(const c2::Instance& in) { return "server " + written(in.ID); }

// Compares one decoded server with the meant one; names the first difference.
base::Status compareServer(const std::string& path, const c2::Instance& want, const c2::Instance& got) {
  if (want.ID != got.ID) return lost(path, serverItem(want), "label", written(want.ID), reason(want.ID));
  for (const auto& f : serverFields()) {
    if (!f.same(want, got)) return lost(path, serverItem(want), f.name, f.written(want), f.reason(want));
  }
  // These two have no entry in the table, so a block that came back with either set would
  // otherwise pass unnoticed.
  if (got.Server || got.Alias) return lost(path, serverItem(want), "server", "(unexpected attribute)", "");
  return base::Status::Ok();
}

// Once the whole file failed to decode: finds the value to blame by reading
// each one back on its own.
base::Status blameServer(const std::string& path, const std::vector<c2::Instance>& want) {
  // A failed status is the finding here, and Ok means that each value survived on its own. One
  // server takes up to seven decodes, for its label and six attributes, so this is kept for files
  // that failed to decode.
  for (const auto& in : want) {
    // The label probe has no attributes and the later ones at most one, so they rely on the
    // decoder accepting such a sparse server block. If an attribute became required, the first
    // label would be blamed for it.
    Document label;
    label.body().appendBlock("server", {in.ID});
    auto back = readBack(path, label.render());
    if (!back.file || back.file->Instances.size() != 1 || back.file->Instances[0].ID != in.ID)
      return lost(path, serverItem(in), "label", written(in.ID), why(reason(in.ID), back));
    for (const auto& f : serverFields()) {
      Document one;
      // An absent attribute writes nothing and has to read back as absent. The fixed label "x"
      // keeps a bad label from spoiling the attribute probes.
      f.set(one.body().appendBlock("server", {"x"}), in);
      auto got = readBack(path, one.render());
      c2::Instance probe = in;
      probe.ID = "x";
      if (!got.file || got.file->Instances.size() != 1 || !f.same(probe, got.file->Instances[0]))
        return lost(path, serverItem(in), f.name, f.written(in), why(f.reason(in), got));
    }
  }
  return base::Status::Ok();
}

std::string agItem(size_t index) { return "row " + std::to_string(index + 1); }

struct AGField {
  const char* name;
  std::string c2::AGName::*member;
};
constexpr AGField kAGFields[] = {
    {"domain", &c2::AGName::Domain},
    {"name", &c2::AGName::Name},
    {"display_name", &c2::AGName::DisplayName},
};

// `alone` is the result of a probe and is passed only by blameAGName. When the whole text did
// decode there is no probe, and the reason can only be a character the format cannot hold.
base::Status lostAGField(const std::string& path, size_t row, const AGField& f, const c2::AGName& want,
                         const c2::Decoded* alone = nullptr) {
  std::string because = reason(want.*f.member);
  if (alone) because = why(std::move(because), *alone);
  return lost(path, agItem(row), f.name, written(want.*f.member), because);
}

// `want` may be one part of the rows: `i` indexes that part and `firstRow + i` the whole file.
// With `firstRow` 1000 and `i` 4, the message says row 1005.
base::Status blameAGName(const std::string& path, const std::vector<c2::AGName>& want, size_t firstRow) {
  for (size_t i = 0; i < want.size(); ++i) {
    for (const auto& f : kAGFields) {
      // The other two attributes are required; an empty text stands in.
      Document one;
      Body& body = one.body().appendBlock("ag_name");
      for (const auto& g : kAGFields)
        static_cast<void>(body.setAttribute(g.name, g.member == f.member ? want[i].*f.member : ""));
      auto got = readBack(path, one.render());
      if (!got.file || got.file->AGNames.size() != 1 || got.file->AGNames[0].*f.member != want[i].*f.member)
        return lostAGField(path, firstRow + i, f, want[i], &got);
    }
  }
  return base::Status::Ok();
}

// `firstRow` > 0: the text checked is the part of the file from that row on,
// and positions in `err` count from the start of that part.
base::Status unexplained(const std::string& path, const base::Error& err, size_t firstRow = 0) {
  std::string where = path + ": would not read back";
  if (firstRow > 0) where += " (in the part from " + agItem(firstRow) + ")";
  return base::Fail(base::Error(where + ": " + err.text()));
}

}  // namespace

// A size equal to the limit passes. The limit is shown in MiB only when it is a whole number of
// them: 2097152 gives "2 MiB", 1500 gives "1500 bytes".
base::Status fitsTheLinter(const std::string& path, uint64_t size, uint64_t maxBytes) {
  if (size <= maxBytes) return base::Status::Ok();
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const std::string limit =
      maxBytes % kMiB == 0 ? std::to_string(maxBytes / kMiB) + " MiB" : std::to_string(maxBytes) + " bytes";
  return base::Fail(base::Error(path + ": the file would be " + std::to_string(size) +
                                " bytes, larger than the linter reads (" + limit + ")"));
}

base::Status checkAGNames(const std::string& path, std::string_view rendered, const std::vector<c2::AGName>& want,
                          size_t firstRow) {
  if (auto st = fitsTheLinter(path, rendered.size()); !st) return st;
  auto back = readBack(path, rendered);
  if (!back.file) {
    if (auto blame = blameAGName(path, want, firstRow); !blame) return blame;
    return unexplained(path, base::Error(back.diags.text()), firstRow);
  }
  const c2::ConnectionFile* got = &*back.file;
  if (got->Defaults || !got->Instances.empty() || got->AGNames.size() != want.size())
    return unexplained(path, base::Error("the blocks read back differ from those written"), firstRow);
  // The loop indexes the decoded blocks by positions in `want`, which is valid only because the
  // counts were found equal above.
  for (size_t i = 0; i < want.size(); ++i) {
    for (const auto& f : kAGFields) {
      if (got->AGNames[i].*f.member != want[i].*f.member) return lostAGField(path, firstRow + i, f, want[i]);
    }
  }
  return base::Status::Ok();
}

base::Status checkServers(const std::string& path, std::string_view rendered, const std::vector<c2::Instance>& want) {
  if (auto st = fitsTheLinter(path, rendered.size()); !st) return st;
  auto back = readBack(path, rendered);
  if (!back.file) {
    if (auto blame = blameServer(path, want); !blame) return blame;
    return unexplained(path, base::Error(back.diags.text()));
  }
  const c2::ConnectionFile* got = &*back.file;
  // The defaults block must be present and empty here, whereas checkAGNames refuses one.
  if (got->Defaults != c2::Defaults{} || !got->AGNames.empty() || got->Instances.size() != want.size())
    return unexplained(path, base::Error("the blocks read back differ from those written"));
  // Servers are matched by position, not by label, so `want` has to be in the order in which the
  // blocks were written.
  for (size_t i = 0; i < want.size(); ++i) {
    if (auto st = compareServer(path, want[i], got->Instances[i]); !st) return st;
  }
  return base::Status::Ok();
}

}  // namespace hclexport
