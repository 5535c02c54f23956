// The debug window: where the tool connected, whether the kernel answered and its version,
// and one row per processed action; clicking a row shows that action's message.
#pragma once

#include "AnchorLayout.h"
#include "UDebug.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace zel::ui {

class TFrmDebug : public QWidget {
  Q_OBJECT

 public:
  // The layout is drawn at 96 dpi for this client area, placed at this screen position.
  static constexpr QSize kDesignClientSize{422, 285};
  static constexpr QPoint kDesignPosition{546, 125};
  static constexpr QSize kMinimumOuterSize{430, 300};
  // The minimum is one of the outer size, drawn for the frame of its time (4-pixel borders,
  // 19-pixel caption). Frames differ between window managers, and a thin one would make the
  // minimum larger than the layout itself, so the client size is bounded with that frame.
  static constexpr QSize kClassicFrameExtent{8, 27};
  static constexpr QSize kMinimumClientSize = kMinimumOuterSize - kClassicFrameExtent;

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
  QLabel* addLabel(const char* name, QRect rect, unsigned anchors, const char* text);
  void setLabelText(QLabel* label, const QString& text);
  void setupListView();

  AnchorLayout layout_{kDesignClientSize};
  std::shared_ptr<const TDebugList> debugList_;
  QString host_;
  std::int32_t port_ = 0;

  // The controls, named as in the layout.
  QLabel* Label1;
  QFrame* Panel1;
  QLabel* Label2;
  QLabel* LblHost;
  QLabel* Label4;
  QLabel* LblPort;
  QLabel* LblState;
  QLabel* Label3;
  QLabel* LblKernel;
  QLabel* Label5;
  QTableWidget* ListView;
  QPlainTextEdit* Memo;
};

}  // namespace zel::ui
