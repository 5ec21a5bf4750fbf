#pragma once

#include <string>

#include "settings/uuid.h"

namespace settings {

// One stored SQL login. The password is kept only because the store holds
// it; nothing prints or logs it.
struct SQLCredential {
  UUID CredentialKey;
  std::string Name;
  std::string Login;
  std::string Password;
};

}  // namespace settings
