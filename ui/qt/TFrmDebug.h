// The debug window: where the tool connected, whether the kernel answered and its version,
// and one row per processed action; clicking a row shows that action's message.
#pragma once

#include "AnchorLayout.h"
#include "UDebug.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace zel::ui {

class TFrmDebug : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmDebug(QWidget* parent = nullptr);

  // The host and port the kernel facade was built for; FormShow shows them.
  void setConnectionSettings(const std::string& host, std::int32_t port);

  void SetKernelVersion(const std::string& kernelVersion);
  void SetConnectionState(bool connected);
  void SetDebugList(std::shared_ptr<const TDebugList> debugList);

  void FormShow();
  void ListViewClick();

 signals:
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* addControl(const debug_window::Control& control);
  QLabel* label(debug_window::ControlId id) const;
  void setLabelText(QLabel* label, const QString& text);
  void setupListView();

  AnchorLayout layout_{debug_window::kDesignClientSize};
  std::array<QWidget*, debug_window::kControls.size()> controls_{};
  std::shared_ptr<const TDebugList> debugList_;
  QString host_;
  std::int32_t port_ = 0;

  // The controls the operations and events change, named as in the layout.
  QLabel* LblHost;
  QLabel* LblPort;
  QLabel* LblState;
  QLabel* LblKernel;
  QTableWidget* ListView;
  QPlainTextEdit* Memo;
};

}  // namespace zel::ui
