#include "sql/odbc_client.h"

#ifdef _WIN32
#include <windows.h>  // the ODBC headers build on its types
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <vector>

#include "sql/utf16.h"

// Every call that carries text is the wide one: the narrow calls of the
// Windows driver manager read the ANSI code page, which cannot hold every
// server name.
namespace sql {

namespace {

static_assert(sizeof(SQLWCHAR) == 2, "the wide ODBC calls take UTF-16 code units");

// A NUL-ended UTF-16 copy of `s` for a wide call. The text may hold a
// password: the intermediate copy is wiped.
std::vector<SQLWCHAR> wideText(std::string_view s) {
  std::u16string u = toUTF16(s);
  std::vector<SQLWCHAR> out(u.begin(), u.end());
  out.push_back(0);
  std::fill(u.begin(), u.end(), u'\0');
  return out;
}

std::string narrowText(const SQLWCHAR* p, size_t n) {
  std::u16string u;
  u.reserve(n);
  for (size_t i = 0; i < n; ++i) u += static_cast<char16_t>(p[i]);
  return fromUTF16(u);
}

// Diagnostic records are few in practice; the bound keeps a misbehaving
// driver from making the message grow without end.
constexpr SQLSMALLINT kMaxDiagRecords = 32;
// The longest text column kept; a longer one is an error, not a huge string.
constexpr size_t kMaxTextBytes = 16 << 20;

std::string oneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Every diagnostic record of the last call on `h`, joined with "; ".
std::string diagnostics(SQLSMALLINT type, SQLHANDLE h) {
  std::string out;
  for (SQLSMALLINT i = 1; h != SQL_NULL_HANDLE && i <= kMaxDiagRecords; ++i) {
    SQLWCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;  // in characters
    std::vector<SQLWCHAR> msg(512);
    SQLRETURN rc = SQLGetDiagRecW(type, h, i, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    if (rc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(msg.size())) {
      msg.resize(static_cast<size_t>(len) + 1);
      rc = SQLGetDiagRecW(type, h, i, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    }
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    std::string text = narrowText(msg.data(), std::min(static_cast<size_t>(len < 0 ? 0 : len), msg.size() - 1));
    if (!out.empty()) out += "; ";
    size_t stateLen = 0;
    while (stateLen < 5 && state[stateLen] != 0) ++stateLen;
    out += narrowText(state, stateLen);
    out += ": ";
    out += oneLine(std::move(text));
    if (native != 0) out += " (" + std::to_string(native) + ")";
  }
  return out;
}

base::Error failure(SQLSMALLINT type, SQLHANDLE h, std::string_view call) {
  std::string text = diagnostics(type, h);
  if (text.empty()) text = std::string(call) + " failed without a diagnostic record";
  return base::Error(std::move(text));
}

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// One ODBC handle, freed on every way out.
class Handle {
 public:
  Handle(SQLSMALLINT type, SQLHANDLE h) : type_(type), h_(h) {}
  ~Handle() {
    if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  SQLHANDLE get() const { return h_; }

 private:
  SQLSMALLINT type_;
  SQLHANDLE h_;
};

base::Result<std::unique_ptr<Handle>> newEnv() {
  SQLHANDLE env = SQL_NULL_HANDLE;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
    return base::Fail(base::Error("the ODBC driver manager cannot allocate an environment"));
  }
  auto h = std::make_unique<Handle>(SQL_HANDLE_ENV, env);
  SQLRETURN rc = SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!succeeded(rc)) return base::Fail(failure(SQL_HANDLE_ENV, env, "SQLSetEnvAttr"));
  return h;
}

bool isIntegerType(SQLSMALLINT t) {
  return t == SQL_TINYINT || t == SQL_SMALLINT || t == SQL_INTEGER || t == SQL_BIGINT || t == SQL_BIT;
}

base::Result<std::string> readText(SQLHSTMT stmt, SQLUSMALLINT col, bool& isNull) {
  // Pieces are joined before decoding: a surrogate pair may span two.
  std::vector<SQLWCHAR> all;
  std::vector<SQLWCHAR> buf(4096);
  const size_t bufBytes = buf.size() * sizeof(SQLWCHAR);
  for (;;) {
    SQLLEN ind = 0;  // in bytes
    SQLRETURN rc = SQLGetData(stmt, col, SQL_C_WCHAR, buf.data(), static_cast<SQLLEN>(bufBytes), &ind);
    if (rc == SQL_NO_DATA) break;
    if (!succeeded(rc)) return base::Fail(failure(SQL_HANDLE_STMT, stmt, "SQLGetData"));
    if (ind == SQL_NULL_DATA) {
      isNull = true;
      return std::string();
    }
    // A full buffer less its terminator, unless the driver says how much was left.
    size_t got = bufBytes - sizeof(SQLWCHAR);
    if (ind != SQL_NO_TOTAL && static_cast<size_t>(ind) < got) got = static_cast<size_t>(ind);
    all.insert(all.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got / sizeof(SQLWCHAR)));
    if (all.size() * sizeof(SQLWCHAR) > kMaxTextBytes) {
      return base::Fail(base::Error("column " + std::to_string(col - 1) + " is longer than " +
                                    std::to_string(kMaxTextBytes) + " bytes"));
    }
    if (rc == SQL_SUCCESS) break;
  }
  return narrowText(all.data(), all.size());
}

class OdbcConn : public Conn {
 public:
  OdbcConn(std::unique_ptr<Handle> env, std::unique_ptr<Handle> dbc) : env_(std::move(env)), dbc_(std::move(dbc)) {}
  ~OdbcConn() override { SQLDisconnect(dbc_->get()); }

  base::Result<std::vector<Column>> queryRow(std::string_view query) override {
    SQLHANDLE raw = SQL_NULL_HANDLE;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_->get(), &raw))) {
      return base::Fail(failure(SQL_HANDLE_DBC, dbc_->get(), "SQLAllocHandle"));
    }
    Handle stmt(SQL_HANDLE_STMT, raw);
    std::vector<SQLWCHAR> text = wideText(query);
    SQLRETURN rc = SQLExecDirectW(raw, text.data(), static_cast<SQLINTEGER>(text.size() - 1));
    if (!succeeded(rc) && rc != SQL_NO_DATA) return base::Fail(failure(SQL_HANDLE_STMT, raw, "SQLExecDirect"));
    // Skip results without columns (row counts of earlier statements).
    SQLSMALLINT ncols = 0;
    for (int i = 0; i < 64 && rc != SQL_NO_DATA; ++i) {
      if (!succeeded(SQLNumResultCols(raw, &ncols))) {
        return base::Fail(failure(SQL_HANDLE_STMT, raw, "SQLNumResultCols"));
      }
      if (ncols > 0) break;
      rc = SQLMoreResults(raw);
      if (!succeeded(rc) && rc != SQL_NO_DATA) return base::Fail(failure(SQL_HANDLE_STMT, raw, "SQLMoreResults"));
    }
    if (ncols <= 0) return base::Fail(base::Error("the query returned no result set"));
    rc = SQLFetch(raw);
    if (rc == SQL_NO_DATA) return base::Fail(base::Error("the query returned no row"));
    if (!succeeded(rc)) return base::Fail(failure(SQL_HANDLE_STMT, raw, "SQLFetch"));

    std::vector<Column> cols;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(ncols); ++c) {
      SQLWCHAR name[256] = {0};
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;  // nameLen in characters
      SQLULEN size = 0;
      if (!succeeded(SQLDescribeColW(raw, c, name, 256, &nameLen, &type, &size, &digits, &nullable))) {
        return base::Fail(failure(SQL_HANDLE_STMT, raw, "SQLDescribeCol"));
      }
      Column col;
      col.name = narrowText(name, std::min<size_t>(nameLen < 0 ? 0 : static_cast<size_t>(nameLen), 255));
      if (isIntegerType(type)) {
        SQLBIGINT v = 0;
        SQLLEN ind = 0;
        if (!succeeded(SQLGetData(raw, c, SQL_C_SBIGINT, &v, sizeof v, &ind))) {
          return base::Fail(failure(SQL_HANDLE_STMT, raw, "SQLGetData"));
        }
        if (ind != SQL_NULL_DATA) col.value = static_cast<int64_t>(v);
      } else {
        bool isNull = false;
        auto t = readText(raw, c, isNull);
        if (!t.ok()) return base::Fail(std::move(t).error());
        if (!isNull) col.value = std::move(t).value();
      }
      cols.push_back(std::move(col));
    }
    SQLCloseCursor(raw);
    return cols;
  }

 private:
  std::unique_ptr<Handle> env_;
  std::unique_ptr<Handle> dbc_;
};

}  // namespace

base::Result<std::string> findODBCDriver(std::string_view libraryPrefix) {
  auto env = newEnv();
  if (!env.ok()) return base::Fail(std::move(env).error());
  SQLUSMALLINT dir = SQL_FETCH_FIRST;
  // The driver list is short; the bound only guards against a driver
  // manager that never says it is done.
  for (int i = 0; i < 1024; ++i, dir = SQL_FETCH_NEXT) {
    SQLCHAR desc[512] = {0};
    SQLCHAR attrs[4096] = {0};
    SQLSMALLINT descLen = 0, attrsLen = 0;
    SQLRETURN rc = SQLDrivers((*env)->get(), dir, desc, sizeof desc, &descLen, attrs, sizeof attrs, &attrsLen);
    if (!succeeded(rc)) break;
    // The attributes are "key=value" texts, each ended by a NUL, the list by a second NUL.
    const char* p = reinterpret_cast<const char*>(attrs);
    const char* end = p + std::min<size_t>(sizeof attrs, attrsLen < 0 ? 0 : static_cast<size_t>(attrsLen));
    while (p < end && *p != '\0') {
      std::string_view kv(p);
      p += kv.size() + 1;
      if (kv.substr(0, 7) != "Driver=") continue;
      std::string_view lib = kv.substr(7);
      if (size_t slash = lib.rfind('/'); slash != std::string_view::npos) lib.remove_prefix(slash + 1);
      if (lib.substr(0, libraryPrefix.size()) == libraryPrefix) {
        return std::string(reinterpret_cast<const char*>(desc));
      }
    }
  }
  return base::Fail(base::Error("no ODBC driver with a library named " + std::string(libraryPrefix) +
                                "* is registered with the ODBC driver manager"));
}

base::Result<std::unique_ptr<Conn>> odbcConnect(const std::string& connectString, int64_t loginTimeout) {
  auto env = newEnv();
  if (!env.ok()) return base::Fail(std::move(env).error());
  SQLHANDLE raw = SQL_NULL_HANDLE;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, (*env)->get(), &raw))) {
    return base::Fail(failure(SQL_HANDLE_ENV, (*env)->get(), "SQLAllocHandle"));
  }
  auto dbc = std::make_unique<Handle>(SQL_HANDLE_DBC, raw);
  if (loginTimeout > 0) {
    SQLULEN t = static_cast<SQLULEN>(std::min<int64_t>(loginTimeout, 0x7fffffff));
    SQLSetConnectAttr(raw, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(t), 0);
  }
  std::vector<SQLWCHAR> cs = wideText(connectString);
  SQLRETURN rc = SQLDriverConnectW(raw, nullptr, cs.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  // The copy holds the password; wipe it before it goes back to the heap.
  std::fill(cs.begin(), cs.end(), SQLWCHAR{0});
  if (!succeeded(rc)) return base::Fail(failure(SQL_HANDLE_DBC, raw, "SQLDriverConnect"));
  return std::unique_ptr<Conn>(std::make_unique<OdbcConn>(std::move(env).value(), std::move(dbc)));
}

}  // namespace sql
