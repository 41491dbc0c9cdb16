#pragma once
// The hook through which the account store asks a person for an account.
#include <string>

class HLoginUI {
 public:
  virtual ~HLoginUI() = default;
  // Shows the login dialog; the chosen account, empty when it was cancelled.
  virtual std::string Login() { return {}; }
  // Refills the list of the dialog that is showing.
  virtual void RefreshUsers(bool includeServiceRoles) {}
  virtual bool IsOpen() { return false; }
};
