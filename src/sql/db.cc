#include "sql/db.h"

#include <charconv>
#include <map>
#include <mutex>

#include "sql/driver.h"

namespace sql {

namespace {

struct Registry {
  std::mutex mu;
  std::map<std::string, std::unique_ptr<Driver>, std::less<>> drivers;
};

Registry& registry() {
  static Registry* r = [] {
    auto* reg = new Registry;
    reg->drivers.emplace("sqlserver", newSQLServerDriver());
    return reg;
  }();
  return *r;
}

std::string columnLabel(size_t i, const Column& c) {
  std::string s = "column " + std::to_string(i);
  if (!c.name.empty()) s += " (\"" + c.name + "\")";
  return s;
}

base::Status store(size_t i, const Column& c, const Dest& dest) {
  if (std::holds_alternative<std::monostate>(c.value)) {
    const char* kind = std::holds_alternative<std::string*>(dest) ? "text" : "a 64-bit integer";
    return base::Fail(base::Error(columnLabel(i, c) + " is NULL and cannot be read into " + kind));
  }
  if (auto* text = std::get_if<std::string*>(&dest)) {
    if (auto* n = std::get_if<int64_t>(&c.value)) {
      **text = std::to_string(*n);
    } else {
      **text = std::get<std::string>(c.value);
    }
    return base::Status::Ok();
  }
  int64_t* out = std::get<int64_t*>(dest);
  if (auto* n = std::get_if<int64_t>(&c.value)) {
    *out = *n;
    return base::Status::Ok();
  }
  const std::string& s = std::get<std::string>(c.value);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
    return base::Fail(base::Error(columnLabel(i, c) + " holds \"" + s + "\", which is not a 64-bit integer"));
  }
  *out = v;
  return base::Status::Ok();
}

}  // namespace

Driver* findDriver(std::string_view name) {
  Registry& r = registry();
  std::lock_guard lock(r.mu);
  auto it = r.drivers.find(name);
  return it == r.drivers.end() ? nullptr : it->second.get();
}

void Register(std::string_view name, std::unique_ptr<Driver> driver) {
  Registry& r = registry();
  std::lock_guard lock(r.mu);
  r.drivers.insert_or_assign(std::string(name), std::move(driver));
}

base::Status Row::scan(std::initializer_list<Dest> dests) const {
  if (!result_.ok()) return base::Fail(result_.error());
  const std::vector<Column>& cols = result_.value();
  if (dests.size() != cols.size()) {
    return base::Fail(base::Error("the row has " + std::to_string(cols.size()) + " column(s) but " +
                                  std::to_string(dests.size()) + " destination(s) were given"));
  }
  size_t i = 0;
  for (const Dest& d : dests) {
    if (auto st = store(i, cols[i], d); !st.ok()) return st;
    ++i;
  }
  return base::Status::Ok();
}

DB::DB(std::unique_ptr<Connector> connector) : connector_(std::move(connector)) {}

DB::~DB() = default;

Row DB::queryRow(std::string_view query) {
  if (!conn_) {
    auto c = connector_->connect();
    if (!c.ok()) return Row(std::move(c).error());
    conn_ = std::move(c).value();
  }
  auto cols = conn_->queryRow(query);
  if (!cols.ok()) return Row(std::move(cols).error());
  return Row(std::move(cols).value());
}

void DB::close() { conn_.reset(); }

base::Result<std::unique_ptr<DB>> Open(std::string_view driverName, std::string_view dataSource) {
  Driver* d = findDriver(driverName);
  if (d == nullptr) {
    return base::Fail(base::Error("unknown driver \"" + std::string(driverName) + "\""));
  }
  auto connector = d->open(dataSource);
  if (!connector.ok()) return base::Fail(std::move(connector).error());
  return std::make_unique<DB>(std::move(connector).value());
}

}  // namespace sql
