/*
 * Builds the debug window from the tables in debug_window and fills it with the results of a run.
 * The constructor makes a widget per table entry and registers it with layout_, which is applied
 * again on every resize. Of the data handed in, host and port wait for FormShow, run by the show
 * event, while the rest is written to the widgets at once. A click on the list's viewport passes
 * eventFilter and ends in ListViewClick, which looks up the message in debugList_ by row number.
 */
#include "TFrmDebug.h"

#include "DebugWindowLayout.h"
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

using debug_window::Column;
using debug_window::ControlId;
using debug_window::kColumns;

QColor qColor(debug_window::Rgb rgb) { return {rgb.red, rgb.green, rgb.blue}; }

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

// A pixelSize of 0 keeps the font's present size and changes the weight alone.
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

// The table takes ownership of the item in setItem. Leaving out ItemIsEditable makes the cell
// read-only while its row can still be selected.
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
  setWindowTitle(QString::fromLatin1(debug_window::kCaption));
  setFont(debugWindowFont());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  // The index in kControls is also the numeric value of ControlId, so the table and the enum must
  // keep the same order; label() and the casts below depend on it.
  for (std::size_t i = 0; i < debug_window::kControls.size(); ++i) {
    controls_[i] = addControl(debug_window::kControls[i]);
  }
  LblHost = label(ControlId::LblHost);
  LblPort = label(ControlId::LblPort);
  LblState = label(ControlId::LblState);
  LblKernel = label(ControlId::LblKernel);
  ListView = static_cast<QTableWidget*>(controls_[static_cast<std::size_t>(ControlId::ListView)]);
  Memo = static_cast<QPlainTextEdit*>(controls_[static_cast<std::size_t>(ControlId::Memo)]);

  move(debug_window::kDesignPosition.x, debug_window::kDesignPosition.y);
  resize(debug_window::kDesignClientSize.width, debug_window::kDesignClientSize.height);
  setMinimumSize(debug_window::kMinimumClientSize.width, debug_window::kMinimumClientSize.height);
}

// Makes one widget from its table entry. The steps after the switch depend on their order: the
// font is set before the label is measured, and the widget is in layout_ before setLabelText calls
// fitWidth for it.
QWidget* TFrmDebug::addControl(const debug_window::Control& control) {
  QWidget* widget = nullptr;
  switch (control.kind) {
    case debug_window::Kind::Label: {
      auto* label = new QLabel(QString::fromLatin1(control.text), this);
      label->setAlignment((control.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
    case debug_window::Kind::Separator: {
      auto* panel = new QFrame(this);
      panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      panel->setLineWidth(1);
      widget = panel;
      break;
    }
    case debug_window::Kind::List:
      // The member is set here already because setupListView works on it; the constructor's later
      // lookup gives the same pointer.
      ListView = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
      setupListView();
      widget = ListView;
      break;
    case debug_window::Kind::Memo: {
      auto* memo = new QPlainTextEdit(QString::fromLatin1(control.text), this);
      memo->setReadOnly(true);
      memo->setEnabled(false);
      useTooltipBackground(memo);
      widget = memo;
      break;
    }
  }
  widget->setObjectName(QString::fromLatin1(control.name));
  if (control.bold) {
    makeBold(widget, control.fontPixels);
  }
  if (control.colour == debug_window::TextColour::Maroon) {
    setTextColor(widget, qColor(debug_window::kMaroon));
  }
  layout_.add(widget, control.place, control.anchors);
  // Bold texts are wider than the layout's labels allow for with a substitute font.
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    setLabelText(label, label->text());
  }
  return widget;
}

QLabel* TFrmDebug::label(ControlId id) const { return static_cast<QLabel*>(controls_[static_cast<std::size_t>(id)]); }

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
  // A row is the font's height plus 4, so a font 13 pixels high gives rows of 17.
  ListView->verticalHeader()->setDefaultSectionSize(ListView->fontMetrics().height() + 4);
  useTooltipBackground(ListView);

  QHeaderView* header = ListView->horizontalHeader();
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The smallest of the columns' minimums is used, since a larger one would stop the narrowest
  // column from reaching its own: with minimums of 20 and 50 the header allows 20.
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
    // Equal bounds mean a column of fixed width, which the user cannot drag.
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
    // With bounds of 50 and 200 a drag to 30 gives 50. resizeSection then emits sectionResized
    // again, this time with 50, which needs no change, so the recursion stops. A maximum of 0
    // means no upper limit.
    const Column& column = kColumns[static_cast<std::size_t>(index)];
    int bounded = std::max(width, column.minimumWidth);
    if (column.maximumWidth > 0) {
      bounded = std::min(bounded, column.maximumWidth);
    }
    if (bounded != width) {
      header->resizeSection(index, bounded);
    }
  });
  // Mouse events of a scroll area go to its viewport, so the filter is put there and not on the
  // table itself.
  ListView->viewport()->installEventFilter(this);
}

// Only stores the values; a call while the window is open shows nothing new until the next show
// event.
void TFrmDebug::setConnectionSettings(const std::string& host, std::int32_t port) {
  host_ = localeText(host);
  port_ = port;
}

void TFrmDebug::SetKernelVersion(const std::string& kernelVersion) {
  setLabelText(LblKernel, localeText(formatKernelVersion(kernelVersion)));
}

void TFrmDebug::SetConnectionState(bool connected) {
  setLabelText(LblState, QString::fromLatin1(debug_window::stateText(connected)));
  setTextColor(LblState, qColor(connected ? debug_window::kGreen : debug_window::kMaroon));
}

// Appends one row per record in list order, so in a table that starts empty the row number is the
// record's index, as ListViewClick expects. Holding the shared pointer keeps the messages alive
// for later clicks; a null list adds no rows.
void TFrmDebug::SetDebugList(std::shared_ptr<const TDebugList> debugList) {
  debugList_ = std::move(debugList);
  if (!debugList_) {
    return;
  }
  for (const TDebug& record : *debugList_) {
    const int row = ListView->rowCount();
    ListView->insertRow(row);
    const auto cells = debug_window::rowCells(record);
    for (std::size_t column = 0; column < cells.size(); ++column) {
      ListView->setItem(row, static_cast<int>(column), readOnlyItem(localeText(cells[column])));
    }
  }
}

void TFrmDebug::FormShow() {
  setLabelText(LblHost, host_);
  setLabelText(LblPort, QString::number(port_));
}

// Shows the message of the selected row, or clears the memo when no row is selected or the row has
// no record.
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
  layout_.apply({width(), height()});
}

void TFrmDebug::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // An ignored close event leaves the window open, so closed() is sent only when it really closes;
  // the caller's event loop ends on that signal.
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
  // The base class returns false, so the table still gets the event and does its own selecting.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zel::ui
