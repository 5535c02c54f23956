// The credentials dialog as the tool reaches it: through the window plugin, from the last
// credential source of its prompt, for a connection that a server answers with 401. Filled
// and accepted, the request goes again with the credentials; cancelled, the call ends with
// the silent cancellation.
#include "CredentialDialog.h"
#include "PluginLoader.h"
#include "TestKernel.h"
#include "client/base/Base64.h"
#include "client/base/Errors.h"
#include "client/http/HttpConnection.h"
#include "front/DialogCredentials.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>

namespace {

using zeltest::Reply;
using zeltest::TestKernel;

// Calls act on the first modal window that appears (within a few seconds).
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  [[nodiscard]] bool seen() const { return seen_; }

 private:
  void poll() {
    if (++polls_ > 500) {
      timer_.stop();
      QApplication::closeAllWindows();
      return;
    }
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || !window->isVisible()) return;
    timer_.stop();
    seen_ = true;
    act_(window);
  }
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  int polls_ = 0;
  bool seen_ = false;
};

std::string versionAnswer() {
  return zeltest::soapResponse("GetKernelVersionResponse", "<return xsi:type=\"xsd:unsignedShort\">3</return>");
}

// One POST to the test kernel with the tool's prompt; the answer's status.
int post(const TestKernel& k) {
  zel::HttpConnection c(zel::parseEndpoint(k.url("IZELSimpleKernel")));
  c.setCredentialPrompt(zel::promptFrom({&zel::front::fromDialog}));
  return c.post("urn:UZELTypes-IZELSimpleKernel#GetKernelVersion", "<x/>").status;
}

}  // namespace

class CredentialDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Credentials given or declined are kept for the process: each case starts with none.
  void init() { zel::forgetCredentials(); }

  void withoutADisplayNothingIsShown() {
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    std::string user, password;
    const ModalWatcher watcher([](QWidget* w) { w->close(); });
    QCOMPARE(zel::ui::askCredentialsInDialog("k:1", "", false, user, password), zel::ui::DialogAnswer::NoGui);
    QVERIFY(!watcher.seen());
  }

  void filledAndAcceptedTheRequestGoesAgainWithThem() {
    qputenv("DISPLAY", ":0");  // a display named; Qt itself runs offscreen
    TestKernel k;
    k.reply(Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\""));
    k.reply(Reply::soap(versionAnswer()));
    QString text;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    const ModalWatcher watcher([&](QWidget* window) {
      auto* dialog = qobject_cast<QDialog*>(window);
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->windowTitle(), QStringLiteral("ZELCommand"));
      for (const QLabel* label : dialog->findChildren<QLabel*>()) text += label->text() + "|";
      auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("User"));
      auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
      QVERIFY(user != nullptr && password != nullptr);
      echo = password->echoMode();
      user->setText(QStringLiteral("admin"));
      password->setText(QStringLiteral("s3cr\u00e9t"));
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(post(k), 200);
    QVERIFY(watcher.seen());
    QCOMPARE(echo, QLineEdit::Password);
    QVERIFY2(text.contains(QStringLiteral("The server 127.0.0.1:%1 (zel) asks for credentials.").arg(k.port())),
             qPrintable(text));
    const auto rs = k.requests();
    QCOMPARE(rs.size(), std::size_t{2});
    QCOMPARE(rs[1].header("Authorization"), "Basic " + zel::base64Encode("admin:s3cr\xc3\xa9t"));
  }

  void cancelledTheCallIsCancelled() {
    qputenv("DISPLAY", ":0");
    TestKernel k;
    k.reply(Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\""));
    const ModalWatcher watcher([](QWidget* window) {
      auto* dialog = qobject_cast<QDialog*>(window);
      QVERIFY(dialog != nullptr);
      dialog->findChild<QLineEdit*>(QStringLiteral("User"))->setText(QStringLiteral("admin"));
      dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("pw"));
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    bool cancelled = false;
    try {
      post(k);
    } catch (const zel::Cancelled&) {
      cancelled = true;
    }
    QVERIFY(watcher.seen());
    QVERIFY(cancelled);
    QCOMPARE(k.requestCount(), std::size_t{1});
  }

  // Three connections to a kernel behind authentication: the dialog comes once, and every
  // connection sends what it was given.
  void askedOnceForSeveralConnections() {
    qputenv("DISPLAY", ":0");
    TestKernel k;
    const std::string good = "Basic " + zel::base64Encode("admin:pw");
    k.setFallback([good](const zeltest::Request& r) {
      if (r.header("Authorization") == good) return Reply::soap(versionAnswer());
      return Reply::http(401, "Unauthorized").header("WWW-Authenticate", "Basic realm=\"zel\"");
    });
    int shown = 0;
    QTimer filler;
    filler.setInterval(10);
    QObject::connect(&filler, &QTimer::timeout, [&shown] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      ++shown;
      dialog->findChild<QLineEdit*>(QStringLiteral("User"))->setText(QStringLiteral("admin"));
      dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("pw"));
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    filler.start();
    for (int i = 0; i < 3; ++i) QCOMPARE(post(k), 200);
    QCOMPARE(shown, 1);
    QCOMPARE(k.connectionsAccepted(), 3);
    QCOMPARE(k.requestCount(), std::size_t{4});  // one refusal, then three answers
  }
};

QTEST_MAIN(CredentialDialogTest)
#include "CredentialDialogTest.moc"
