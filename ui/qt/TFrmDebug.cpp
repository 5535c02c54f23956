#include "TFrmDebug.h"

#include "KernelVersion.h"
#include "LocaleText.h"
#include "WindowFont.h"

#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace zel::ui {
namespace {

const QColor kMaroon(128, 0, 0);
const QColor kGreen(0, 128, 0);
constexpr int kStateFontPixels = 13;

struct Column {
  const char* caption;
  int width;
  int minimumWidth;
  int maximumWidth;  // 0: none
};

constexpr std::array<Column, 4> kColumns{{
    {"Action", 60, 60, 0},
    {"Parameter", 220, 220, 0},
    {"ID", 50, 50, 0},
    {"Found", 70, 70, 70},
}};

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

void makeBold(QWidget* widget, int pixelSize = 0) {
  QFont font = widget->font();
  font.setBold(true);
  if (pixelSize > 0) {
    font.setPixelSize(pixelSize);
  }
  widget->setFont(font);
}

// The list and the memo are drawn on the tooltip colour, in every state (the memo is disabled).
void useTooltipBackground(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  widget->setPalette(palette);
}

QTableWidgetItem* readOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

TFrmDebug::TFrmDebug(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmDebug"));
  setWindowTitle(QStringLiteral("ZELCommand - Debug"));
  setFont(debugWindowFont());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  Label1 = addLabel("Label1", {8, 13, 63, 13}, kAnchorLeft | kAnchorTop, "Connection");
  makeBold(Label1);
  setTextColor(Label1, kMaroon);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  layout_.add(Panel1, {8, 32, 405, 3}, kAnchorLeft | kAnchorTop | kAnchorRight);

  Label2 = addLabel("Label2", {24, 41, 26, 13}, kAnchorLeft | kAnchorTop, "Host:");
  LblHost = addLabel("LblHost", {56, 41, 53, 13}, kAnchorLeft | kAnchorTop, "not given");
  makeBold(LblHost);
  Label4 = addLabel("Label4", {26, 60, 24, 13}, kAnchorLeft | kAnchorTop, "Port:");
  LblPort = addLabel("LblPort", {56, 60, 53, 13}, kAnchorLeft | kAnchorTop, "not given");
  makeBold(LblPort);
  LblState = addLabel("LblState", {350, 41, 58, 16}, kAnchorTop | kAnchorRight, "Unknown");
  makeBold(LblState, kStateFontPixels);
  Label3 = addLabel("Label3", {325, 2, 53, 13}, kAnchorTop | kAnchorRight, "ZEL Kernel:");
  LblKernel = addLabel("LblKernel", {391, 2, 22, 13}, kAnchorTop | kAnchorRight, "0.00");
  LblKernel->setAlignment(Qt::AlignRight | Qt::AlignTop);
  Label5 = addLabel("Label5", {8, 86, 36, 13}, kAnchorLeft | kAnchorTop, "Debug");
  makeBold(Label5);
  setTextColor(Label5, kMaroon);

  ListView = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
  ListView->setObjectName(QStringLiteral("ListView"));
  setupListView();
  layout_.add(ListView, {8, 104, 405, 106}, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setEnabled(false);
  useTooltipBackground(Memo);
  layout_.add(Memo, {9, 216, 405, 61}, kAnchorLeft | kAnchorRight | kAnchorBottom);

  // Bold texts are wider than the layout's labels allow for with a substitute font.
  for (QLabel* label : {Label1, Label2, LblHost, Label4, LblPort, LblState, Label3, LblKernel, Label5}) {
    setLabelText(label, label->text());
  }

  move(kDesignPosition);
  resize(kDesignClientSize);
  setMinimumSize(kMinimumClientSize);
}

QLabel* TFrmDebug::addLabel(const char* name, QRect rect, unsigned anchors, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), this);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  layout_.add(label, rect, anchors);
  return label;
}

// Labels size themselves to their text, which a substitute font may make wider than the
// layout's; the ones at the right edge grow to the left so that they keep their gaps.
void TFrmDebug::setLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  layout_.fitWidth(label, label->sizeHint().width());
}

void TFrmDebug::setupListView() {
  ListView->setShowGrid(true);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setWordWrap(false);
  ListView->setSortingEnabled(false);
  ListView->setFrameStyle(QFrame::Box | QFrame::Plain);
  ListView->setLineWidth(1);
  ListView->verticalHeader()->hide();
  ListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ListView->verticalHeader()->setDefaultSectionSize(ListView->fontMetrics().height() + 4);
  useTooltipBackground(ListView);

  QHeaderView* header = ListView->horizontalHeader();
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setMinimumSectionSize(
      std::min_element(kColumns.begin(), kColumns.end(), [](const Column& a, const Column& b) {
        return a.minimumWidth < b.minimumWidth;
      })->minimumWidth);
  QStringList captions;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    const Column& column = kColumns[i];
    const int index = static_cast<int>(i);
    captions << QString::fromLatin1(column.caption);
    header->resizeSection(index, column.width);
    if (column.maximumWidth == column.minimumWidth) {
      header->setSectionResizeMode(index, QHeaderView::Fixed);
    }
  }
  ListView->setHorizontalHeaderLabels(captions);
  // The header has one minimum for all columns; each column's own bounds are kept here.
  connect(header, &QHeaderView::sectionResized, this, [header](int index, int, int width) {
    if (index < 0 || static_cast<std::size_t>(index) >= kColumns.size()) {
      return;
    }
    const Column& column = kColumns[static_cast<std::size_t>(index)];
    int bounded = std::max(width, column.minimumWidth);
    if (column.maximumWidth > 0) {
      bounded = std::min(bounded, column.maximumWidth);
    }
    if (bounded != width) {
      header->resizeSection(index, bounded);
    }
  });
  ListView->viewport()->installEventFilter(this);
}

void TFrmDebug::setConnectionSettings(const std::string& host, std::int32_t port) {
  host_ = localeText(host);
  port_ = port;
}

void TFrmDebug::SetKernelVersion(const std::string& kernelVersion) {
  setLabelText(LblKernel, localeText(formatKernelVersion(kernelVersion)));
}

void TFrmDebug::SetConnectionState(bool connected) {
  setLabelText(LblState, connected ? QStringLiteral("Good") : QStringLiteral("Failed"));
  setTextColor(LblState, connected ? kGreen : kMaroon);
}

void TFrmDebug::SetDebugList(std::shared_ptr<const TDebugList> debugList) {
  debugList_ = std::move(debugList);
  if (!debugList_) {
    return;
  }
  for (const TDebug& record : *debugList_) {
    const int row = ListView->rowCount();
    ListView->insertRow(row);
    ListView->setItem(row, 0, readOnlyItem(localeText(record.Action)));
    ListView->setItem(row, 1, readOnlyItem(localeText(record.Parameter)));
    ListView->setItem(row, 2, readOnlyItem(QString::number(unsigned{record.ID})));
    ListView->setItem(row, 3, readOnlyItem(record.Success ? QStringLiteral("Okay") : QStringLiteral("Fail")));
  }
}

void TFrmDebug::FormShow() {
  setLabelText(LblHost, host_);
  setLabelText(LblPort, QString::number(port_));
}

void TFrmDebug::ListViewClick() {
  const QModelIndexList selected = ListView->selectionModel()->selectedRows();
  if (!selected.isEmpty() && debugList_ && static_cast<std::size_t>(selected.front().row()) < debugList_->size()) {
    Memo->setPlainText(localeText((*debugList_)[static_cast<std::size_t>(selected.front().row())].Message));
  } else {
    Memo->clear();
  }
}

void TFrmDebug::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TFrmDebug::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_.apply(size());
}

void TFrmDebug::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) {
    emit closed();
  }
}

// A click on the list: a press beside the rows leaves no row selected (as in a native list
// view), and the release reports the click once the selection is settled.
bool TFrmDebug::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (!ListView->indexAt(mouse->position().toPoint()).isValid()) {
        ListView->clearSelection();
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      ListViewClick();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zel::ui
