/*
 * Reads the default ticket cache and asks the KDC for a service ticket, reporting both as plain
 * facts. Each entry point builds its own Krb and calls loadClient first, because the later steps
 * need the cache's principal. readTickets then walks the cache for the realm's ticket-granting
 * ticket, while askKdc requests a ticket for one service name. Library failures become text in the
 * facts rather than exceptions.
 */
#include <krb5.h>

#include "probe/explain.h"

// The ticket cache and the KDC through MIT Kerberos.
namespace probe {

namespace {

// One krb5 context with the default cache, released on every way out.
class Krb {
 public:
  Krb() {
    // A failed start leaves no context, so the text is built from the bare code; message needs a
    // context and serves the later failures.
    if (krb5_error_code rc = krb5_init_context(&ctx_); rc != 0) {
      ctx_ = nullptr;
      error_ = "cannot start Kerberos (code " + std::to_string(rc) + ")";
      return;
    }
    if (krb5_error_code rc = krb5_cc_default(ctx_, &cc_); rc != 0) {
      cc_ = nullptr;
      error_ = message(rc);
    }
  }
  ~Krb() {
    // The principal and the cache go first, since releasing them takes the context that is freed
    // last.
    if (client_ != nullptr) krb5_free_principal(ctx_, client_);
    if (cc_ != nullptr) krb5_cc_close(ctx_, cc_);
    if (ctx_ != nullptr) krb5_free_context(ctx_);
  }
  Krb(const Krb&) = delete;
  Krb& operator=(const Krb&) = delete;

  std::string message(krb5_error_code rc) const {
    const char* m = krb5_get_error_message(ctx_, rc);
    std::string s = m != nullptr ? m : "Kerberos error " + std::to_string(rc);
    krb5_free_error_message(ctx_, m);
    return s;
  }

  std::string unparse(krb5_const_principal p) const {
    char* s = nullptr;
    // A name that cannot be rendered comes back empty, which matches no ticket name in
    // readTickets.
    if (krb5_unparse_name(ctx_, p, &s) != 0) return "";
    std::string out(s);
    krb5_free_unparsed_name(ctx_, s);
    return out;
  }

  // The cache's client principal, or an error text.
  bool loadClient() {
    // Without a cache the constructor has already set error_, so it is kept for the caller.
    if (cc_ == nullptr) return false;
    if (krb5_error_code rc = krb5_cc_get_principal(ctx_, cc_, &client_); rc != 0) {
      client_ = nullptr;
      error_ = message(rc);
      return false;
    }
    return true;
  }

  krb5_context ctx_ = nullptr;
  krb5_ccache cc_ = nullptr;
  krb5_principal client_ = nullptr;
  std::string error_;
};

}  // namespace

TicketFacts readTickets() {
  TicketFacts t;
  Krb k;
  if (k.cc_ != nullptr) t.cache = std::string(krb5_cc_get_type(k.ctx_, k.cc_)) + ":" + krb5_cc_get_name(k.ctx_, k.cc_);
  if (!k.loadClient()) {
    t.cacheError = k.error_;
    return t;
  }
  t.client = k.unparse(k.client_);
  const krb5_data* realm = krb5_princ_realm(k.ctx_, k.client_);
  const std::string tgtName =
      "krbtgt/" + std::string(realm->data, realm->length) + "@" + std::string(realm->data, realm->length);
  krb5_cc_cursor cursor;
  if (krb5_error_code rc = krb5_cc_start_seq_get(k.ctx_, k.cc_, &cursor); rc != 0) {
    t.cacheError = k.message(rc);
    return t;
  }
  krb5_creds creds;
  // A cache holds a handful of tickets; the bound guards a corrupt one.
  for (int n = 0; n < 100000 && krb5_cc_next_cred(k.ctx_, k.cc_, &cursor, &creds) == 0; ++n) {
    if (k.unparse(creds.server) == tgtName) {
      t.tgt = tgtName;
      t.tgtEnd = creds.times.endtime;
    }
    // Each step fills creds with newly allocated contents, so they are released before the next
    // one.
    krb5_free_cred_contents(k.ctx_, &creds);
  }
  krb5_cc_end_seq_get(k.ctx_, k.cc_, &cursor);
  return t;
}

KdcFacts askKdc(const std::string& spn) {
  KdcFacts f;
  Krb k;
  // Without a client there is nothing to ask with, and asked is not set.
  if (!k.loadClient()) return f;
  krb5_principal server = nullptr;
  if (krb5_error_code rc = krb5_parse_name(k.ctx_, spn.c_str(), &server); rc != 0) {
    f.asked = true;
    f.principal = spn;
    f.error = k.message(rc);
    return f;
  }
  f.asked = true;
  f.principal = k.unparse(server);
  krb5_creds in{};
  in.client = k.client_;
  in.server = server;
  krb5_creds* out = nullptr;
  // Asked without storing, so the user's cache is left as it was.
  if (krb5_error_code rc = krb5_get_credentials(k.ctx_, KRB5_GC_NO_STORE, k.cc_, &in, &out); rc != 0) {
    f.error = k.message(rc);
  } else {
    krb5_free_creds(k.ctx_, out);
  }
  krb5_free_principal(k.ctx_, server);
  return f;
}

}  // namespace probe
