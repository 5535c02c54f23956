// The window plugin opened as the front end opens it, with its windows driven from a timer
// while its entry points wait for them to be closed.
#include "PluginLoader.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using zel::ui::DebugReport;
using zel::ui::UiPlugin;
namespace plugin = zel::ui::plugin;

namespace {

// Calls inspect on the first window that appears (within a few seconds), then closes it.
class WindowWatcher {
 public:
  // The polls run only while an event loop turns, here the one inside the plugin call that waits
  // for its window. So the watcher must exist before that call, and inspect must end the window or
  // the call goes on waiting.
  explicit WindowWatcher(std::function<QWidget*()> findWindow, std::function<void(QWidget*)> inspect)
      : findWindow_(std::move(findWindow)), inspect_(std::move(inspect)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  bool seen() const { return seen_; }

 private:
  void poll() {
    // 500 polls at 10 ms make about five seconds. Closing all windows then lets the waiting plugin
    // call return, so a window that is never found fails the test instead of hanging it.
    constexpr int kGiveUpAfterPolls = 500;
    if (++polls_ > kGiveUpAfterPolls) {
      timer_.stop();
      QApplication::closeAllWindows();
      return;
    }
    QWidget* window = findWindow_();
    if (window == nullptr || !window->isVisible()) {
      return;
    }
    // Stopped before inspect_ runs, since that call may process events itself and a further poll
    // would inspect the same window twice.
    timer_.stop();
    seen_ = true;
    inspect_(window);
  }

  std::function<QWidget*()> findWindow_;
  std::function<void(QWidget*)> inspect_;
  QTimer timer_;
  int polls_ = 0;
  bool seen_ = false;
};

QWidget* activeModal() { return QApplication::activeModalWidget(); }

// Hidden windows count as top-level widgets too, so null means the window no longer exists, not
// merely that it is closed.
QWidget* debugWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QStringLiteral("FrmDebug")) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace

class PluginEntryTest : public QObject {
  Q_OBJECT

 private slots:
  // One plugin serves every test. A failed check here makes Qt Test skip the test slots, so
  // plugin_ is not used unfilled.
  void initTestCase() {
    auto opened = zel::ui::openPlugin(ZEL_UI_TEST_PLUGIN_PATH);
    QVERIFY2(opened.has_value(), "the built plugin does not open");
    plugin_ = *opened;
  }

  void errorBoxShowsTheMessageWithOneOkButton() {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    const WindowWatcher watcher(activeModal, [&](QWidget* window) {
      auto* box = qobject_cast<QMessageBox*>(window);
      QVERIFY(box != nullptr);
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->buttons().size();
      box->button(QMessageBox::Ok)->click();
    });
    // Returns after the watcher has clicked Ok, so the captured values are filled by the next
    // lines.
    QCOMPARE(plugin_.showErrorBox("The ZEL server does not respond."), plugin::kShown);
    QVERIFY(watcher.seen());
    QCOMPARE(caption, QStringLiteral("ZELCommand"));
    QCOMPARE(text, QStringLiteral("The ZEL server does not respond."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
  }

  void fatalErrorNamesTheKindAndTheText() {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const WindowWatcher watcher(activeModal, [&](QWidget* window) {
      auto* box = qobject_cast<QMessageBox*>(window);
      QVERIFY(box != nullptr);
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    // The %1 must come through as text: passed through a later QString::arg call it would be taken
    // for a place to fill.
    QCOMPARE(plugin_.showFatalError("ConversionError", "'%1 80x' is not a valid integer value"), plugin::kShown);
    QVERIFY(watcher.seen());
    QCOMPARE(caption, QStringLiteral("ZELCommand - Error"));
    QCOMPARE(text, QStringLiteral("ConversionError: '%1 80x' is not a valid integer value"));
    QCOMPARE(icon, QMessageBox::Critical);
  }

  void debugWindowShowsTheReportUntilClosed() {
    auto list = std::make_shared<TDebugList>();
    list->push_back({"Run", "Report", 65535, true, "line 1\nline 2"});
    // Port -3773 checks that the sign survives, 0204 must show as 2.04 and true as Good.
    const DebugReport report{"kernel.local", -3773, "0204", true, list};
    QStringList seen;
    const WindowWatcher watcher(debugWindow, [&](QWidget* window) {
      seen << window->windowTitle();
      for (const char* name : {"LblHost", "LblPort", "LblState", "LblKernel"}) {
        seen << window->findChild<QLabel*>(QString::fromLatin1(name))->text();
      }
      const auto* rows = window->findChild<QTableWidget*>(QStringLiteral("ListView"));
      seen << QString::number(rows->rowCount()) << rows->item(0, 2)->text();
      window->close();
    });
    QCOMPARE(plugin_.showDebugWindow(&report), plugin::kShown);
    QVERIFY(watcher.seen());
    QCOMPARE(seen, QStringList({"ZELCommand - Debug", "kernel.local", "-3773", "Good", "2.04", "1", "65535"}));
    // The call must have destroyed its window by the time it returns.
    QVERIFY(debugWindow() == nullptr);
  }

 private:
  UiPlugin plugin_;
};

QTEST_MAIN(PluginEntryTest)
#include "PluginEntryTest.moc"
