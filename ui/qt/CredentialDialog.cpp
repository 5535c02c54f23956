/*
 * Asks for a user name and password in a modal dialog and hands them back through the caller's
 * character buffers. The constructor builds the form and ties the buttons to the dialog's result;
 * runCredentialDialog() runs it, reads both fields and copies them out as UTF-8. The password
 * field is cleared after each run and again on destruction.
 */
#include "CredentialDialog.h"

#include <QByteArray>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstring>

#include <string.h>  // explicit_bzero

namespace zel::ui {
namespace {

// Copies text into a NUL-terminated buffer; false when it does not fit.
bool copyOut(const QString& text, char* into, std::size_t capacity) {
  // A copy of its own, not const, so that its bytes can be overwritten before the memory is
  // released.
  QByteArray bytes = text.toUtf8();
  // The strict comparison leaves room for the NUL: a buffer of 1024 bytes takes at most 1023 bytes
  // of text. Bytes count here, not characters.
  const bool fits = static_cast<std::size_t>(bytes.size()) < capacity;
  if (fits) {
    std::memcpy(into, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    into[bytes.size()] = '\0';
  }
  ::explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return fits;
}

}  // namespace

CredentialDialog::CredentialDialog(const QString& target, const QString& realm, bool proxy, const QString& user)
    : user_(new QLineEdit(user)), password_(new QLineEdit) {
  setWindowTitle(QString::fromLatin1(kCredentialDialogCaption));
  setModal(true);
  auto* text = new QLabel(QString::fromStdString(credentialQuestion(target.toStdString(), realm.toStdString(), proxy)));
  text->setTextFormat(Qt::PlainText);  // a realm is the server's text, not markup

  user_->setObjectName(QStringLiteral("User"));
  password_->setObjectName(QStringLiteral("Password"));
  user_->setMaxLength(kCredentialMaxChars);
  password_->setMaxLength(kCredentialMaxChars);
  password_->setEchoMode(QLineEdit::Password);
  auto* fields = new QFormLayout;
  fields->addRow(QString::fromLatin1(kUserNameLabel), user_);
  fields->addRow(QString::fromLatin1(kPasswordLabel), password_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Installing the layout on the dialog makes the dialog the parent of the widgets, so it deletes
  // them, the two edits included.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(fields);
  layout->addWidget(buttons);
  (user.isEmpty() ? user_ : password_)->setFocus();
}

// The edit still exists here, because child widgets are deleted later, in the base class
// destructor.
CredentialDialog::~CredentialDialog() { password_->clear(); }

bool runCredentialDialog(CredentialDialog& dialog, char* user, std::size_t userCapacity, char* password,
                         std::size_t passwordCapacity) {
  if (userCapacity > 0) user[0] = '\0';
  if (passwordCapacity > 0) password[0] = '\0';
  // OK with an empty user name counts as declined.
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.userEdit()->text().isEmpty();
  bool given = false;
  if (accepted) {
    // The user name is already written when the password turns out not to fit, so a failure wipes
    // both buffers.
    given = copyOut(dialog.userEdit()->text(), user, userCapacity) &&
            copyOut(dialog.passwordEdit()->text(), password, passwordCapacity);
    if (!given) {
      ::explicit_bzero(user, userCapacity);
      ::explicit_bzero(password, passwordCapacity);
    }
  }
  dialog.passwordEdit()->clear();
  return given;
}

}  // namespace zel::ui
