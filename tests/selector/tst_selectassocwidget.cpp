// The selector's dialog in this process: under a style that activates items on a single click,
// a click toggles a row once and a double click twice; Return, Enter and Space once; a failed
// apply keeps the dialog open behind a critical box.
#include "selector/SelectAssocWidget.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QtTest>

namespace {

class SingleClickStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QListWidgetItem *row(QListWidget *list, const QString &format)
{
    const auto found = list->findItems(format + QLatin1Char('\t'), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestSelectAssocWidget : public QObject
{
    Q_OBJECT

    XdgFixture::Folders folders;
    QString generic;

private slots:
    void initTestCase()
    {
        folders = XdgFixture::setUp();
        QVERIFY(!folders.system.isEmpty());
        QVERIFY(XdgFixture::writeApplications(folders));
        generic = folders.config + QStringLiteral("/mimeapps.list");
        qApp->setStyle(new SingleClickStyle);
    }

    void init()
    {
        QDir(generic).removeRecursively();
        QVERIFY(
            !TestSupport::writeFile(generic, "[Default Applications]\nimage/png=paint.desktop;\n").isEmpty());
    }

    void clicksToggleOnceEach()
    {
        SelectAssocWidget dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        auto *selectAll = dialog.findChild<QCheckBox *>(QStringLiteral("selectAll"));
        QVERIFY(list && selectAll);
        QVERIFY(list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, list));
        QListWidgetItem *png = row(list, QStringLiteral("PNG"));
        QVERIFY(png);
        QCOMPARE(png->checkState(), Qt::Unchecked);
        QCOMPARE(selectAll->checkState(), Qt::Unchecked);

        const QPoint centre = list->visualItemRect(png).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(png->checkState(), Qt::Checked);
        QCOMPARE(selectAll->checkState(), Qt::Checked);
        // Two clicks: checked, unchecked, checked again would be three toggles.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(png->checkState(), Qt::Checked);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(png->checkState(), Qt::Unchecked);
        QCOMPARE(selectAll->checkState(), Qt::Unchecked);
    }

    void keysToggleOnceEach_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void keysToggleOnceEach()
    {
        QFETCH(int, key);
        SelectAssocWidget dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        QListWidgetItem *png = row(list, QStringLiteral("PNG"));
        list->setCurrentItem(png);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(png->checkState(), Qt::Checked);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(png->checkState(), Qt::Unchecked);
    }

    void failedApplyKeepsTheDialog()
    {
        SelectAssocWidget dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        row(list, QStringLiteral("PNG"))->setCheckState(Qt::Checked);
        // A mimeapps.list that is a folder cannot be read or replaced.
        QVERIFY(QFile::remove(generic));
        QVERIFY(QDir().mkpath(generic));

        QString title;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box) {
                title = box->windowTitle();
                box->close();
            }
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read"));
        buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(title, QStringLiteral("File associations"));
        QVERIFY(dialog.isVisible());
    }

    void okApplies()
    {
        SelectAssocWidget dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *selectAll = dialog.findChild<QCheckBox *>(QStringLiteral("selectAll"));
        selectAll->click();
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(TestSupport::readFile(generic),
                 QByteArray("[Default Applications]\nimage/png=lumovira.desktop;paint.desktop;\n"
                            "[Added Associations]\nimage/png=lumovira.desktop;\n"));
    }
};

QTEST_MAIN(TestSelectAssocWidget)
#include "tst_selectassocwidget.moc"
