#include "app/Fn.h"

#include <QRect>
#include <QtTest/QtTest>

namespace {

struct Counter
{
    int total = 0;
    void add(int n) { total += n; }
    int get() const { return total; }
};

struct Base
{
    virtual ~Base() = default;
    virtual bool isCanceled() const { return false; }
};

struct Derived : Base
{
    bool isCanceled() const override { return true; }
};

struct Receiver : QObject
{
    Q_OBJECT
public:
    QVariant lastValue;
    Q_INVOKABLE void deliver(QVariant value, FnVariant handler) { handler(value); }
};

struct RectSink
{
    QRect rect = QRect(7, 7, 7, 7);
    int calls = 0;
    void set(const QRect &r) { rect = r, ++calls; }
};

struct DoubleSink
{
    double value = -1;
    int calls = 0;
    void set(double v) { value = v, ++calls; }
};

} // namespace

class TestFn : public QObject
{
    Q_OBJECT
private slots:
    void emptyCallsReturnDefault()
    {
        QVERIFY(Fn<bool()>().isEmpty());
        QCOMPARE(Fn<bool()>()(), false);
        QCOMPARE(Fn<int(int)>()(5), 0);
        Fn<void()>()(); // must do nothing
    }

    void bindsMembersAndVirtuals()
    {
        Counter counter;
        auto add = Fn<void(int)>::bind<&Counter::add>(&counter);
        auto get = Fn<int()>::bind<&Counter::get>(static_cast<const Counter *>(&counter));
        QVERIFY(!add.isEmpty());
        add(3);
        add(4);
        QCOMPARE(get(), 7);

        // Copies are two words and call the same object.
        const auto copy = add;
        copy(1);
        QCOMPARE(counter.total, 8);

        Derived derived;
        const Base *base = &derived;
        QCOMPARE(Fn<bool()>::bind<&Base::isCanceled>(base)(), true);

        Fn<int()> byStub(&counter, &Fn<int()>::stub<&Counter::get>);
        QCOMPARE(byStub(), 8);
    }

    void rectAdapter_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("rect") << QVariant(QRect(1, 2, 3, 4)) << QRect(1, 2, 3, 4);
        QTest::newRow("rectf converts") << QVariant(QRectF(1, 2, 3, 4)) << QRect(1, 2, 3, 4);
        QTest::newRow("string") << QVariant(QStringLiteral("nope")) << QRect();
        QTest::newRow("invalid") << QVariant() << QRect();
    }

    void rectAdapter()
    {
        QFETCH(QVariant, value);
        QFETCH(QRect, expected);
        RectSink sink;
        const auto typed = Fn<void(const QRect &)>::bind<&RectSink::set>(&sink);
        variantAdapter (&typed)(value);
        QCOMPARE(sink.calls, 1);
        QCOMPARE(sink.rect, expected);
        if (expected.isNull())
            QCOMPARE(sink.rect, QRect(QPoint(0, 0), QPoint(-1, -1)));
    }

    void doubleAdapter_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("double") << QVariant(2.75) << 2.75;
        QTest::newRow("int") << QVariant(3) << 3.0;
        QTest::newRow("numeric string") << QVariant(QStringLiteral("1.5")) << 1.5;
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << 0.0;
        QTest::newRow("invalid") << QVariant() << 0.0;
    }

    void doubleAdapter()
    {
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        DoubleSink sink;
        const auto typed = Fn<void(double)>::bind<&DoubleSink::set>(&sink);
        variantAdapter (&typed)(value);
        QCOMPARE(sink.calls, 1);
        QCOMPARE(sink.value, expected);
    }

    void adapterOverEmptyCallbackDoesNothing()
    {
        const Fn<void(double)> typed;
        const FnVariant adapter = variantAdapter(&typed);
        QVERIFY(!adapter.isEmpty());
        adapter(QVariant(1.0));
    }

    void travelsThroughQueuedCalls()
    {
        registerFnVariantType();
        QVERIFY(QMetaType::type("FnVariant") != QMetaType::UnknownType);
        DoubleSink sink;
        const auto typed = Fn<void(double)>::bind<&DoubleSink::set>(&sink);
        Receiver receiver;
        QVERIFY(QMetaObject::invokeMethod(&receiver, "deliver", Qt::QueuedConnection,
                                          Q_ARG(QVariant, QVariant(4.5)),
                                          Q_ARG(FnVariant, variantAdapter(&typed))));
        QCOMPARE(sink.calls, 0);
        QTRY_COMPARE(sink.calls, 1);
        QCOMPARE(sink.value, 4.5);
    }
};

QTEST_GUILESS_MAIN(TestFn)
#include "tst_fn.moc"
