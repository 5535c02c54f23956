// The debug window under Qt's offscreen platform: its controls as the layout draws them, the
// three operations and FormShow, the rows, clicks on the list, resizing, and a picture of it.
#include "TFrmDebug.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using zel::ui::TFrmDebug;

namespace {

// Maroon marks the section captions and the Failed state, green the Good state.
const QColor kMaroon(128, 0, 0);
const QColor kGreen(0, 128, 0);

// Tests refer to these records by row number. Row 0 has a two-line message, row 1 an empty one,
// and rows 2 and 3 are failures, so each action appears once with either result.
std::shared_ptr<const TDebugList> sampleList() {
  auto list = std::make_shared<TDebugList>();
  list->push_back({"Run", "Report", 10001, true, "Temperature: 21\nHumidity: 40"});
  list->push_back({"Set", "Lamp", 65535, true, ""});
  list->push_back({"Run", "nosuch", 0, false, "Script not found."});
  list->push_back({"Set", "Kitchen", 2, false, "Variable type mismatch."});
  return list;
}

template <typename Control>
Control* find(const TFrmDebug& form, const char* name) {
  // Only direct children are searched, so a widget nested inside a control cannot match. The
  // result is null when the name or the type does not fit, and callers use it at once, so the name
  // must be one of the layout's.
  return form.findChild<Control*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// The colour a control was given; a disabled control would otherwise answer its grey.
QColor textColor(const QWidget* widget) { return widget->palette().color(QPalette::Active, QPalette::WindowText); }

// Clicks the list where a person would: on a row's second cell, or below the last row.
void clickList(QTableWidget* list, int row) {
  QPoint at;
  if (row >= 0) {
    at = list->visualRect(list->model()->index(row, 1)).center();
  } else {
    // For row -1 the point lies 6 pixels under the last row, so the list needs at least one row. A
    // failed check leaves this function before the click is sent.
    const int lastRow = list->rowCount() - 1;
    at = QPoint(20, list->visualRect(list->model()->index(lastRow, 0)).bottom() + 6);
    QVERIFY2(at.y() < list->viewport()->height(), "no room below the rows for a click");
  }
  // visualRect answers in viewport coordinates, and the viewport is the widget that receives the
  // list's mouse events, so the click goes there and not to the table itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending then runs once for each row of
// it. Each test builds its own form, so no state passes from one to the next.
class TFrmDebugTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const TFrmDebug form;
    // QFontInfo tells which font is really used, which can differ from the one asked for. Label
    // widths depend on it, so the log names it.
    const QFontInfo font(form.font());
    qInfo("window font: %s, %d px", qPrintable(font.family()), font.pixelSize());
  }

  void windowHasTheLayoutsFrame() {
    TFrmDebug form;
    QCOMPARE(form.objectName(), QStringLiteral("FrmDebug"));
    QCOMPARE(form.windowTitle(), QStringLiteral("ZELCommand - Debug"));
    QCOMPARE(form.size(), QSize(422, 285));
    QCOMPARE(form.pos(), QPoint(546, 125));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    // CustomizeWindowHint switches off the default title bar hints, so the close button and system
    // menu appear because they are named, and the minimize and maximize buttons stay away.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(form.autoFillBackground());
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    QCOMPARE(form.font().pixelSize(), 11);
    const QString family = QFontInfo(form.font()).family();
    // Where Tahoma is not installed another family is used, and the style hint must then ask for a
    // sans serif one.
    if (family != QStringLiteral("Tahoma")) {
      QCOMPARE(form.font().styleHint(), QFont::SansSerif);
    }
  }

  // Values are streamed in the order the columns are added, and their types must match the
  // columns. The rectangles are those of the unstretched 422 x 285 window.
  void controlsAreThoseOfTheLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("color");  // invalid: the window's text colour
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("rightAnchored");

    const QColor plain;
    QTest::newRow("Label1") << "Label1"
                            << "QLabel" << QRect(8, 13, 63, 13) << "Connection" << true << kMaroon << 11 << false;
    QTest::newRow("Panel1") << "Panel1"
                            << "QFrame" << QRect(8, 32, 405, 3) << "" << false << plain << 11 << false;
    QTest::newRow("Label2") << "Label2"
                            << "QLabel" << QRect(24, 41, 26, 13) << "Host:" << false << plain << 11 << false;
    QTest::newRow("LblHost") << "LblHost"
                             << "QLabel" << QRect(56, 41, 53, 13) << "not given" << true << plain << 11 << false;
    QTest::newRow("Label4") << "Label4"
                            << "QLabel" << QRect(26, 60, 24, 13) << "Port:" << false << plain << 11 << false;
    QTest::newRow("LblPort") << "LblPort"
                             << "QLabel" << QRect(56, 60, 53, 13) << "not given" << true << plain << 11 << false;
    QTest::newRow("LblState") << "LblState"
                              << "QLabel" << QRect(350, 41, 58, 16) << "Unknown" << true << plain << 13 << true;
    QTest::newRow("Label3") << "Label3"
                            << "QLabel" << QRect(325, 2, 53, 13) << "ZEL Kernel:" << false << plain << 11 << true;
    QTest::newRow("LblKernel") << "LblKernel"
                               << "QLabel" << QRect(391, 2, 22, 13) << "0.00" << false << plain << 11 << true;
    QTest::newRow("Label5") << "Label5"
                            << "QLabel" << QRect(8, 86, 36, 13) << "Debug" << true << kMaroon << 11 << false;
    QTest::newRow("ListView") << "ListView"
                              << "QTableWidget" << QRect(8, 104, 405, 106) << "" << false << plain << 11 << false;
    QTest::newRow("Memo") << "Memo"
                          << "QPlainTextEdit" << QRect(9, 216, 405, 61) << "" << false << plain << 11 << false;
  }

  void controlsAreThoseOfTheLayout() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(QColor, color);
    QFETCH(int, pixelSize);
    QFETCH(bool, rightAnchored);

    const TFrmDebug form;
    const auto* control = form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control != nullptr);
    // className() names the object's real class, so a subclass with its own Q_OBJECT would fail
    // here even though a cast to QLabel succeeds.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->font().pixelSize(), pixelSize);
    // The theme decides the plain text colour, so it is read from the form instead of being
    // written in the table.
    QCOMPARE(textColor(control), color.isValid() ? color : textColor(&form));

    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      QCOMPARE(label->text(), text);
      QCOMPARE(label->alignment().testFlag(Qt::AlignRight), name == QStringLiteral("LblKernel"));
      // Labels size themselves to their text like the layout's auto-sized labels: the
      // anchored edge and the height are the layout's, the width never less and enough.
      const QRect placed = label->geometry();
      // QRect::right() is left + width - 1. LblState must end at 350 + 58 - 1 = 407, and a wider
      // text moves its left edge instead.
      if (rightAnchored) {
        QCOMPARE(placed.right(), rect.right());
      } else {
        QCOMPARE(placed.left(), rect.left());
      }
      QCOMPARE(placed.top(), rect.top());
      QCOMPARE(placed.height(), rect.height());
      QVERIFY(placed.width() >= rect.width());
      QVERIFY(placed.width() >= label->sizeHint().width());
    } else {
      QCOMPARE(control->geometry(), rect);
    }
  }

  void operationsAndFormShowFillTheLabels_data() {
    QTest::addColumn<QString>("kernelVersion");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<QString>("shownState");
    QTest::addColumn<QColor>("stateColor");
    QTest::addColumn<QString>("shownPort");

    QTest::newRow("failed probe") << "0000" << false << "10.0.0.9" << 3773 << "0.00"
                                  << "Failed" << kMaroon << "3773";
    QTest::newRow("kernel 516") << "0204" << true << "127.0.0.1" << 3773 << "2.04"
                                << "Good" << kGreen << "3773";
    QTest::newRow("kernel 4660") << "1234" << true << "kernel.example.org" << 80 << "12.34"
                                 << "Good" << kGreen << "80";
    QTest::newRow("hex major") << "0A0F" << true << "h" << 1 << "A.0F"
                               << "Good" << kGreen << "1";
    QTest::newRow("negative port") << "0000" << false << "-P" << -5 << "0.00"
                                   << "Failed" << kMaroon << "-5";
    // This value has no positive counterpart in an int, so code that drops the sign first and puts
    // it back would overflow.
    QTest::newRow("lowest port") << "0000" << false << "" << static_cast<int>(INT32_MIN) << "0.00"
                                 << "Failed" << kMaroon << "-2147483648";
  }

  void operationsAndFormShowFillTheLabels() {
    QFETCH(QString, kernelVersion);
    QFETCH(bool, connected);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, shownVersion);
    QFETCH(QString, shownState);
    QFETCH(QColor, stateColor);
    QFETCH(QString, shownPort);

    TFrmDebug form;
    form.setConnectionSettings(host.toStdString(), port);
    form.SetKernelVersion(kernelVersion.toStdString());
    form.SetConnectionState(connected);
    form.SetDebugList(connected ? sampleList() : std::make_shared<const TDebugList>());
    // Host and port appear only when the window is shown.
    QCOMPARE(find<QLabel>(form, "LblHost")->text(), QStringLiteral("not given"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(find<QLabel>(form, "LblHost")->text(), host);
    QCOMPARE(find<QLabel>(form, "LblPort")->text(), shownPort);
    QCOMPARE(find<QLabel>(form, "LblKernel")->text(), shownVersion);
    const auto* state = find<QLabel>(form, "LblState");
    QCOMPARE(state->text(), shownState);
    QCOMPARE(textColor(state), stateColor);
    QVERIFY(state->font().bold());
    QCOMPARE(find<QTableWidget>(form, "ListView")->rowCount(), connected ? 4 : 0);
    // Texts wider than the layout's labels still show whole; the version stays right-aligned.
    for (const char* name : {"LblHost", "LblPort", "LblState", "LblKernel"}) {
      const auto* label = find<QLabel>(form, name);
      QVERIFY2(label->width() >= label->sizeHint().width(), name);
    }
    // 412 is the layout's right edge of LblKernel, 391 + 22 - 1. A text such as 12.34, wider than
    // 0.00, has to grow to the left.
    QCOMPARE(find<QLabel>(form, "LblKernel")->geometry().right(), 412);
    // The caption must then give way, or the grown version text would run over it.
    QVERIFY(find<QLabel>(form, "Label3")->geometry().right() < find<QLabel>(form, "LblKernel")->geometry().left());
  }

  void rowsShowTheRecords() {
    TFrmDebug form;
    form.SetDebugList(sampleList());
    const auto* list = find<QTableWidget>(form, "ListView");
    // The flag in each record becomes the word in the last column, true to Okay and false to Fail.
    // The message has no column; it goes to the memo on a click.
    const QStringList expected[] = {
        {"Run", "Report", "10001", "Okay"},
        {"Set", "Lamp", "65535", "Okay"},
        {"Run", "nosuch", "0", "Fail"},
        {"Set", "Kitchen", "2", "Fail"},
    };
    QCOMPARE(list->rowCount(), 4);
    QCOMPARE(list->columnCount(), 4);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        const QTableWidgetItem* cell = list->item(row, column);
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(), expected[row][column]);
        QVERIFY(!cell->flags().testFlag(Qt::ItemIsEditable));
      }
    }
  }

  void listLooksAndBehavesLikeAReportView() {
    TFrmDebug form;
    form.SetDebugList(sampleList());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = find<QTableWidget>(form, "ListView");
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With sorting off, the rows keep the order of the list that was set, which the row-based
    // checks rely on.
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(!list->verticalHeader()->isVisible());
    QCOMPARE(list->frameShadow(), QFrame::Plain);
    QCOMPARE(list->palette().color(QPalette::Base), list->palette().color(QPalette::ToolTipBase));

    QHeaderView* header = list->horizontalHeader();
    QVERIFY(!header->sectionsClickable());
    const QStringList captions{"Action", "Parameter", "ID", "Found"};
    const int widths[] = {60, 220, 50, 70};
    for (int column = 0; column < 4; ++column) {
      QCOMPARE(list->horizontalHeaderItem(column)->text(), captions[column]);
      QCOMPARE(header->sectionSize(column), widths[column]);
    }

    // Minimum widths hold for every column, the maximum for "Found" only.
    header->resizeSection(0, 10);
    header->resizeSection(1, 100);
    header->resizeSection(2, 5);
    header->resizeSection(3, 30);
    QCOMPARE(header->sectionSize(0), 60);
    QCOMPARE(header->sectionSize(1), 220);
    QCOMPARE(header->sectionSize(2), 50);
    QCOMPARE(header->sectionSize(3), 70);
    // 150 is above the first column's minimum of 60 and is taken as it is, while 200 for Found is
    // cut back to 70, its minimum and maximum at once.
    header->resizeSection(0, 150);
    header->resizeSection(3, 200);
    QCOMPARE(header->sectionSize(0), 150);
    QCOMPARE(header->sectionSize(3), 70);

    // A double click does not open an editor; a click on a column header changes nothing.
    clickList(list, 2);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 1)).center());
    QVERIFY(list->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(list->item(2, 1)->text(), QStringLiteral("nosuch"));
    // Ten pixels in from the left edge keeps clear of the section border, where a press would
    // start a resize.
    const QPoint onFirstHeader(header->sectionPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onFirstHeader);
    // Row 2 was selected by the earlier click and must still be the only one; a header click that
    // selected its column or sorted would change this or the first row's texts below.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 2);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("Run"));
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Report"));
  }

  void memoIsDisabledOnTheTooltipColour() {
    TFrmDebug form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* memo = find<QPlainTextEdit>(form, "Memo");
    QVERIFY(!memo->isEnabled());
    QVERIFY(memo->toPlainText().isEmpty());
    memo->setFocus();
    QVERIFY(!memo->hasFocus());
    const QPalette palette = memo->palette();
    // The memo is drawn with the Disabled colour group, since it is not enabled. Setting the base
    // colour for the Active group alone would not show.
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), palette.color(QPalette::ToolTipBase));
  }

  void clickShowsTheSelectedRecordsMessage_data() {
    QTest::addColumn<int>("row");  // -1: below the last row
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("selectedRow");

    QTest::newRow("Okay Run row shows the output") << 0 << "Temperature: 21\nHumidity: 40" << 0;
    QTest::newRow("Okay Set row shows nothing") << 1 << "" << 1;
    QTest::newRow("Fail Run row") << 2 << "Script not found." << 2;
    QTest::newRow("Fail Set row") << 3 << "Variable type mismatch." << 3;
    QTest::newRow("no row selected empties it") << -1 << "" << -1;
  }

  void clickShowsTheSelectedRecordsMessage() {
    QFETCH(int, row);
    QFETCH(QString, memo);
    QFETCH(int, selectedRow);

    TFrmDebug form;
    form.SetDebugList(sampleList());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = find<QTableWidget>(form, "ListView");
    const auto* text = find<QPlainTextEdit>(form, "Memo");
    // Start from a row with a message, so that an emptied memo is a change.
    clickList(list, 0);
    QCOMPARE(text->toPlainText(), QStringLiteral("Temperature: 21\nHumidity: 40"));

    clickList(list, row);
    QCOMPARE(text->toPlainText(), memo);
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    // An empty selection is mapped to -1, so one comparison covers both the rows and the click
    // below them.
    QCOMPARE(selected.isEmpty() ? -1 : selected.front().row(), selectedRow);
  }

  void clickWithoutAListEmptiesTheMemo() {
    TFrmDebug form;
    // The slot is called directly, with no debug list set and no row selected, and has to cope
    // with both.
    form.ListViewClick();
    QVERIFY(find<QPlainTextEdit>(form, "Memo")->toPlainText().isEmpty());
  }

  void resizingKeepsTheAnchors_data() {
    QTest::addColumn<QSize>("client");
    QTest::newRow("larger") << QSize(622, 485);
    QTest::newRow("wider") << QSize(800, 285);
    QTest::newRow("taller") << QSize(422, 600);
    // The lowest height allowed, 12 less than the layout's. The list takes the whole loss and goes
    // from 106 to 94 pixels.
    QTest::newRow("smallest") << QSize(422, 273);
  }

  void resizingKeepsTheAnchors() {
    QFETCH(QSize, client);
    TFrmDebug form;
    // Version and state are set first because their texts change the label widths, and the margins
    // below are measured on the finished labels.
    form.SetKernelVersion("1234");
    form.SetConnectionState(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto rightMargin = [&form](const char* name) {
      // Since right() is one less than the true edge, a label ending at 412 in a window 422 wide
      // gives 10. The value only has to stay the same.
      return form.width() - form.findChild<QWidget*>(QString::fromLatin1(name))->geometry().right();
    };
    const int stateMargin = rightMargin("LblState");
    const int kernelMargin = rightMargin("LblKernel");
    const int kernelLabelMargin = rightMargin("Label3");
    const QRect host = find<QLabel>(form, "LblHost")->geometry();

    form.resize(client);
    QCOMPARE(form.size(), client);
    // For 622 x 485 both differences are 200: the list grows to 605 x 306, and the memo keeps its
    // height of 61 and moves down to 416 while widening to 605.
    const int dx = client.width() - 422;
    const int dy = client.height() - 285;
    QCOMPARE(find<QTableWidget>(form, "ListView")->geometry(), QRect(8, 104, 405 + dx, 106 + dy));
    QCOMPARE(find<QPlainTextEdit>(form, "Memo")->geometry(), QRect(9, 216 + dy, 405 + dx, 61));
    QCOMPARE(find<QFrame>(form, "Panel1")->geometry(), QRect(8, 32, 405 + dx, 3));
    QCOMPARE(rightMargin("LblState"), stateMargin);
    QCOMPARE(rightMargin("LblKernel"), kernelMargin);
    QCOMPARE(rightMargin("Label3"), kernelLabelMargin);
    QCOMPARE(find<QLabel>(form, "LblState")->y(), 41);
    QCOMPARE(find<QLabel>(form, "LblHost")->geometry(), host);

    // Back at the first size the controls must have their first rectangles again, so resizing may
    // not build up an offset.
    form.resize(422, 285);
    QCOMPARE(find<QTableWidget>(form, "ListView")->geometry(), QRect(8, 104, 405, 106));
    QCOMPARE(find<QPlainTextEdit>(form, "Memo")->geometry(), QRect(9, 216, 405, 61));
  }

  void windowCannotBeMadeSmallerThanTheMinimum() {
    TFrmDebug form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The outer minimum 430 x 300 less the frame the layout was drawn with (8 x 27).
    QCOMPARE(form.minimumSize(), QSize(422, 273));
    QCOMPARE(form.size(), QSize(422, 285));
    // Both sides are below the minimum and are raised to it. In the next request only the width
    // is, from 421 to 422, and the height of 500 stays.
    form.resize(100, 100);
    QCOMPARE(form.size(), QSize(422, 273));
    form.resize(421, 500);
    QCOMPARE(form.size(), QSize(422, 500));
  }

  void pictureOfTheWindowWithRows() {
    TFrmDebug form;
    form.setConnectionSettings("127.0.0.1", 3773);
    form.SetKernelVersion("0204");
    form.SetConnectionState(true);
    form.SetDebugList(sampleList());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    clickList(find<QTableWidget>(form, "ListView"), 0);

    const QImage picture = form.grab().toImage();
    // grab() renders in device pixels, so the size is divided by the ratio to compare it with the
    // window's.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(422, 285));
    QVERIFY(picture.save(QStringLiteral(ZEL_UI_TEST_PNG)));
    qInfo("picture of the window: %s", ZEL_UI_TEST_PNG);
    // The window is drawn on the button face, the list on the tooltip colour.
    QCOMPARE(picture.pixelColor(4, 80), form.palette().color(QPalette::Button));
    const auto* list = find<QTableWidget>(form, "ListView");
    // The viewport's geometry is given in the list's coordinates, so the list does the mapping to
    // the form. Four pixels in from the corner keeps the point off the frame.
    const QPoint belowRows = list->mapTo(&form, list->viewport()->geometry().bottomRight() - QPoint(4, 4));
    QCOMPARE(picture.pixelColor(belowRows), list->palette().color(QPalette::ToolTipBase));
  }
};

QTEST_MAIN(TFrmDebugTest)
#include "TFrmDebugTest.moc"
