// The credentials dialog: a run of the tool from a desktop shortcut has no terminal to ask on.
// User name, masked password, OK and Cancel.
#pragma once

#include "CredentialDialogTexts.h"

#include <QDialog>
#include <QString>

class QLineEdit;

namespace zel::ui {

class CredentialDialog final : public QDialog {
 public:
  // target: "host:port" of the server (or proxy server) that asks; realm may be empty.
  CredentialDialog(const QString& target, const QString& realm, bool proxy, const QString& user = {});
  ~CredentialDialog() override;

  [[nodiscard]] QLineEdit* userEdit() const { return user_; }
  [[nodiscard]] QLineEdit* passwordEdit() const { return password_; }

 private:
  QLineEdit* user_;
  QLineEdit* password_;
};

// Shows the dialog modally. Accepted: true, with the user name and password written into
// the buffers (UTF-8, NUL-terminated) and the dialog's copy of the password cleared;
// cancelled or closed: false, the buffers empty.
bool runCredentialDialog(CredentialDialog& dialog, char* user, std::size_t userCapacity, char* password,
                         std::size_t passwordCapacity);

}  // namespace zel::ui
