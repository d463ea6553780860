// The code lists of the money of a repair (工时项目, 付款方式), the receivables list, and what
// stands in the way of editing or deleting a repair order, against the real procedures: the
// orders and their payments are put in place from a second attachment, as other desks leave
// them, and looked at from there.
#include "clsLabourItem.h"
#include "clsPayMethod.h"
#include "clsReceivable.h"
#include "clsRepair.h"
#include "DbFixture.h"
#include "Values.h"

#include <QtTest>

#include <algorithm>

using TestValues::D;
using TestValues::I;
using TestValues::T;

namespace {

// An order as the tests put it in place: its state and the money on it.
struct TOrderSpec {
    bool Settled = false;
    const char* Due = "0";
    QVector<QPair<int, const char*>> Payments;   // kind (1 定金, 2 收款, 3 退款) and amount, by 现金
    int SettledDaysAgo = -1;   // -1: no settle time
    bool Part = false;   // a part taken out of stock for it
};

}   // namespace

Q_DECLARE_METATYPE(TOrderSpec)

class TestCodes : public QObject {
    Q_OBJECT

    TDbFixture Db;
    TDataSetLoan Set;

    TFbResult Peek(const QString& sql, const QVector<TFbValue>& params = {}) { return Db.Look().Execute(sql, params); }
    QString Text(const QString& sql, const QVector<TFbValue>& params = {})
    {
        const TFbResult r = Peek(sql, params);
        return r.RowCount() ? r.At(0, 0).AsString() : QString();
    }

    TSPResultInfo Run(TData& d, TExecMode mode)
    {
        TStoredProcLoan sp(&Db.Pool());
        TSPResultInfo result;
        d.Execute(sp.get(), mode, result);
        return result;
    }

    template <class T> std::unique_ptr<T> Opened()
    {
        auto list = std::make_unique<T>();
        list->SetDataSet(Set.get());
        list->Open();
        return list;
    }

    // The order written as the checkout and the cashier leave it; its ID.
    qint64 Order(const TOrderSpec& spec)
    {
        const qint64 id =
            Peek(QStringLiteral("INSERT INTO TB_REPAIR (CAR_NO, CAR_OWNER, PHONE, IS_PAY, ACCEPTER_ID, OPERATOR_ID, "
                                "EARNEST, PAID, DISCOUNT, DUE) VALUES ('京C12345', '车主', '139', ?, 1, 1, 0, 0, 0, ?) "
                                "RETURNING ID"),
                 {I(spec.Settled ? 1 : 0), D(spec.Due)})
                .At(0, 0)
                .AsInt64();
        if (spec.SettledDaysAgo >= 0)
            Peek(QStringLiteral("UPDATE TB_REPAIR SET SETTLE_TIME = DATEADD(? DAY TO CURRENT_TIMESTAMP) WHERE ID = ?"),
                 {I(-spec.SettledDaysAgo), I(id)});
        for (const auto& p : spec.Payments)
            Peek(QStringLiteral("INSERT INTO TB_PAYMENT (REPAIR_ID, KIND, METHOD_ID, AMOUNT, OPERATOR_ID) "
                                "VALUES (?, ?, 1, ?, 1)"),
                 {I(id), I(p.first), D(p.second)});
        if (spec.Part) {
            Peek(QStringLiteral("INSERT INTO TB_SALES (BILL_NO, COMMODITY_ID, OUT_COUNT, OUT_PRICE, OPERATOR_ID, "
                                "SALES_TYPE) VALUES (NEXT VALUE FOR GEN_SALES_BILL_NO, "
                                "(SELECT MIN(ID) FROM TB_COMMODITY), 1, 10, 1, ?)"),
                 {I(id)});
        }
        return id;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Db.SetUp(), qPrintable(Db.Error()));
        Set = TDataSetLoan(&Db.Pool());
        Peek(QStringLiteral("INSERT INTO TB_COMMODITY (COMMODITY_NAME) VALUES ('机油滤芯')"));
    }

    void cleanupTestCase()
    {
        Set.reset();
        Db.TearDown();
    }

    // An item saved, corrected and deleted through the procedures; its hours and rate exact.
    void labourItemSavesAndDeletes()
    {
        TLabourItem items;
        items.SetValue(QStringLiteral("ID"), QStringLiteral("0"));
        items.SetValue(QStringLiteral("LABOUR_ITEM_NAME"), QStringLiteral(" 更换机油 "));
        items.SetValue(QStringLiteral("HOURS"), QStringLiteral("0.50"));
        items.SetValue(QStringLiteral("RATE"), QStringLiteral("80.00"));
        items.SetValue(QStringLiteral("MEMO"), QStringLiteral("含工位费"));
        QVERIFY(Run(items, TExecMode::New).Success);
        const QString id = Text(QStringLiteral("SELECT ID FROM TB_LABOUR_ITEM WHERE LABOUR_ITEM_NAME = '更换机油'"));
        QVERIFY(!id.isEmpty());   // stored without the blanks around it
        QCOMPARE(Text(QStringLiteral("SELECT HOURS || '/' || RATE || '/' || MEMO FROM V_LABOUR_ITEM WHERE ID = ?"),
                      {T(id)}),
                 QStringLiteral("0.50/80.00/含工位费"));

        items.SetValue(QStringLiteral("ID"), id);
        items.SetValue(QStringLiteral("HOURS"), QStringLiteral("999.99"));
        items.SetValue(QStringLiteral("RATE"), QStringLiteral("1234567890123.45"));
        QVERIFY(Run(items, TExecMode::Edit).Success);
        QCOMPARE(Text(QStringLiteral("SELECT HOURS || '/' || RATE FROM TB_LABOUR_ITEM WHERE ID = ?"), {T(id)}),
                 QStringLiteral("999.99/1234567890123.45"));

        items.ClearValues();
        items.SetValue(QStringLiteral("ID"), id);
        QVERIFY(Run(items, TExecMode::Delete).Success);
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_LABOUR_ITEM WHERE ID = ?"), {T(id)}), QStringLiteral("0"));
        QVERIFY(!Run(items, TExecMode::Delete).Success);   // gone already
    }

    // A name is the list's once: a second item of that name, or one renamed to it, is refused
    // and the name check says why, blanks around it ignored.
    void duplicateNamesRefused_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("工时项目") << "labour";
        QTest::newRow("付款方式") << "method";
    }

    void duplicateNamesRefused()
    {
        QFETCH(QString, list);
        const bool labour = list == QLatin1String("labour");
        std::unique_ptr<TData> d;
        QString nameField, table;
        std::function<bool(const QString&, qint64)> taken;
        if (labour) {
            d = std::make_unique<TLabourItem>();
            nameField = QStringLiteral("LABOUR_ITEM_NAME");
            table = QStringLiteral("TB_LABOUR_ITEM");
            taken = [this](const QString& n, qint64 except) { return LabourItemNameTaken(Db.Pool(), n, except); };
        } else {
            d = std::make_unique<TPayMethodList>();
            nameField = QStringLiteral("PAY_METHOD_NAME");
            table = QStringLiteral("TB_PAY_METHOD");
            taken = [this](const QString& n, qint64 except) { return PayMethodNameTaken(Db.Pool(), n, except); };
        }
        const auto save = [&](qint64 id, const QString& name) {
            d->ClearValues();
            d->SetValue(QStringLiteral("ID"), QString::number(id));
            d->SetValue(nameField, name);
            return Run(*d, id ? TExecMode::Edit : TExecMode::New).Success;
        };
        const auto count = [&] { return Text(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); };
        QVERIFY(save(0, QStringLiteral("会员卡")));
        QVERIFY(save(0, QStringLiteral("挂账")));
        const int before = count();
        const qint64 first =
            Text(QStringLiteral("SELECT ID FROM %1 WHERE %2 = '会员卡'").arg(table, nameField)).toLongLong();
        const qint64 second =
            Text(QStringLiteral("SELECT ID FROM %1 WHERE %2 = '挂账'").arg(table, nameField)).toLongLong();

        QVERIFY(!save(0, QStringLiteral("会员卡")));
        QVERIFY(!save(0, QStringLiteral(" 会员卡 ")));
        QVERIFY(!save(second, QStringLiteral("会员卡")));
        QCOMPARE(count(), before);
        QCOMPARE(Text(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(nameField, table), {I(second)}),
                 QStringLiteral("挂账"));
        QVERIFY(taken(QStringLiteral(" 会员卡"), second));
        QVERIFY(!taken(QStringLiteral("会员卡"), first));   // its own name is no other's
        QVERIFY(!taken(QStringLiteral("会员"), 0));
        QVERIFY(save(first, QStringLiteral("会员卡")));   // saved unchanged
        QVERIFY(save(first, QStringLiteral("储值卡")));

        for (qint64 id : {first, second}) {
            d->ClearValues();
            d->SetValue(QStringLiteral("ID"), QString::number(id));
            QVERIFY(Run(*d, TExecMode::Delete).Success);
        }
    }

    void payMethodsStartWithTheFour()
    {
        auto methods = Opened<TPayMethodList>();
        QCOMPARE(methods->ListSQL(), QStringLiteral("SELECT * FROM V_PAY_METHOD"));
        QCOMPARE(methods->TotalCount, 4);
        QStringList rows;
        for (const QStringList& row : methods->PageRows())
            rows << row.join(QLatin1Char(' '));
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QStringList{"1 现金", "2 微信", "3 支付宝", "4 银行卡"}));
        QCOMPARE(methods->GridColumns().size(), 2);
        QCOMPARE(methods->GridColumns()[1].Caption, QStringLiteral("名称"));
    }

    // 现金 stays, and so does a method money was taken by; the list says so before the
    // procedure, which refuses the same, is asked.
    void payMethodDelete_data()
    {
        QTest::addColumn<QString>("name");   // an existing method, or a new one made for the case
        QTest::addColumn<int>("payments");   // taken by it first
        QTest::addColumn<QString>("refusal");
        QTest::newRow("现金, never used") << "现金" << 0 << PayMethodTexts::DefaultStays.arg(QStringLiteral("现金"));
        QTest::newRow("微信, used once") << "微信" << 1 << PayMethodTexts::UsedStays.arg(QStringLiteral("微信")).arg(1);
        QTest::newRow("a new one, used twice")
            << "加油卡" << 2 << PayMethodTexts::UsedStays.arg(QStringLiteral("加油卡")).arg(2);
        QTest::newRow("支付宝, never used") << "支付宝" << 0 << "";
        QTest::newRow("a new one, never used") << "代金券" << 0 << "";
    }

    void payMethodDelete()
    {
        QFETCH(QString, name);
        QFETCH(int, payments);
        QFETCH(QString, refusal);
        if (Text(QStringLiteral("SELECT COUNT(*) FROM TB_PAY_METHOD WHERE PAY_METHOD_NAME = ?"), {T(name)}) == "0")
            Peek(QStringLiteral("INSERT INTO TB_PAY_METHOD (PAY_METHOD_NAME) VALUES (?)"), {T(name)});
        const QString id = Text(QStringLiteral("SELECT ID FROM TB_PAY_METHOD WHERE PAY_METHOD_NAME = ?"), {T(name)});
        if (payments > 0) {
            const qint64 order = Order({});
            for (int i = 0; i < payments; ++i)
                Peek(QStringLiteral("INSERT INTO TB_PAYMENT (REPAIR_ID, KIND, METHOD_ID, AMOUNT) VALUES (?, 1, ?, 5)"),
                     {I(order), T(id)});
        }
        TPayMethodList methods;
        QCOMPARE(methods.DeleteRefusal(Db.Pool(), id), refusal);
        methods.SetValue(QStringLiteral("ID"), id);
        QCOMPARE(Run(methods, TExecMode::Delete).Success, refusal.isEmpty());
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_PAY_METHOD WHERE ID = ?"), {T(id)}),
                 refusal.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(methods.DeleteRefusal(Db.Pool(), QStringLiteral("987654")), QString());   // gone: nothing to say
    }

    // The receivables are exactly the settled orders that still owe, with what was due, what
    // came in, the balance, and the days since the checkout.
    void receivablesAreTheOwingSettledOrders()
    {
        Order({});   // open
        Order({false, "0", {{1, "100"}}});   // open, a deposit
        Order({true, "300", {{1, "100"}, {2, "200"}}, 1});   // paid up
        const qint64 halfPaid = Order({true, "500", {{1, "200"}}, 3});
        const qint64 nothingPaid = Order({true, "80.50", {}, -1});
        Order({true, "100", {{2, "150"}}, 0});   // more paid than due
        Order({true, "0", {}, 0});   // nothing due
        const qint64 refunded = Order({true, "60", {{2, "100"}, {3, "-50"}}, 10});

        auto list = Opened<TReceivable>();
        QCOMPARE(list->ListSQL(), QStringLiteral("SELECT * FROM V_RECEIVABLE"));
        QStringList captions;
        for (const TData::TGridColumn& c : list->GridColumns())
            captions << c.Caption;
        QCOMPARE(captions, (QStringList{"单号", "车牌", "车主", "电话", "结账日期", "应收", "已收", "欠款", "欠款天数"}));
        QStringList rows;
        for (const QStringList& row : list->PageRows())
            rows << QStringList{row[0], row[5], row[6], row[7], row[8], row[4].isEmpty() ? "-" : "dated"}.join('/');
        std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
            return a.section('/', 0, 0).toLongLong() < b.section('/', 0, 0).toLongLong();
        });
        QCOMPARE(rows, (QStringList{QStringLiteral("%1/500.00/200.00/300.00/3/dated").arg(halfPaid),
                                    QStringLiteral("%1/80.50/0.00/80.50/0/-").arg(nothingPaid),
                                    QStringLiteral("%1/60.00/50.00/10.00/10/dated").arg(refunded)}));
        QCOMPARE(list->TotalCount, 3);
        // Paid off at last, the order leaves the list.
        Peek(QStringLiteral("INSERT INTO TB_PAYMENT (REPAIR_ID, KIND, METHOD_ID, AMOUNT) VALUES (?, 2, 2, 300)"),
             {I(halfPaid)});
        list->Close();
        list->Open();
        QCOMPARE(list->TotalCount, 2);
        TReceivable receivables;
        QVERIFY(!receivables.DeleteRefusal(Db.Pool(), QString::number(nothingPaid)).isEmpty());
    }

    // A settled order is changed only after 反结账; an order with money or parts is never
    // deleted. The list says so first, in the user's words; the procedures refuse the same.
    void repairEditAndDeleteRefusals_data()
    {
        QTest::addColumn<TOrderSpec>("spec");
        QTest::addColumn<QString>("editRefusal");
        QTest::addColumn<QString>("deleteRefusal");
        QTest::newRow("open, nothing on it") << TOrderSpec{} << "" << "";
        QTest::newRow("open, a deposit") << TOrderSpec{false, "0", {{1, "200"}}} << ""
                                         << RepairTexts::PaidNoDelete.arg(QStringLiteral("200.00"));
        QTest::newRow("open, two deposits") << TOrderSpec{false, "0", {{1, "0.05"}, {1, "12"}}} << ""
                                            << RepairTexts::PaidNoDelete.arg(QStringLiteral("12.05"));
        QTest::newRow("open, the deposit given back")
            << TOrderSpec{false, "0", {{1, "50"}, {3, "-50"}}} << "" << RepairTexts::PaymentsNoDelete;
        QTest::newRow("open, a part fitted") << TOrderSpec{false, "0", {}, -1, true} << ""
                                             << RepairTexts::PartsNoDelete;
        QTest::newRow("settled, paid") << TOrderSpec{true, "300", {{2, "300"}}, 0} << RepairTexts::SettledNoEdit
                                       << RepairTexts::SettledNoDelete;
        QTest::newRow("settled, nothing due") << TOrderSpec{true, "0", {}, 0} << RepairTexts::SettledNoEdit
                                              << RepairTexts::SettledNoDelete;
    }

    void repairEditAndDeleteRefusals()
    {
        QFETCH(TOrderSpec, spec);
        QFETCH(QString, editRefusal);
        QFETCH(QString, deleteRefusal);
        const qint64 id = Order(spec);
        const QString key = QString::number(id);
        TRepair orders;
        QCOMPARE(orders.EditRefusal(Db.Pool(), key), editRefusal);
        QCOMPARE(orders.DeleteRefusal(Db.Pool(), key), deleteRefusal);

        // The procedures behind 保存 and 删除 agree.
        const QString owner = Text(QStringLiteral("SELECT CAR_OWNER FROM TB_REPAIR WHERE ID = ?"), {I(id)});
        orders.SetValue(QStringLiteral("ID"), key);
        orders.SetValue(QStringLiteral("CAR_NO"), QStringLiteral("京C00001"));
        orders.SetValue(QStringLiteral("CAR_OWNER"), QStringLiteral("改过的车主"));
        orders.SetValue(QStringLiteral("EARNEST"),
                        Text(QStringLiteral("SELECT EARNEST FROM TB_REPAIR WHERE ID = ?"), {I(id)}));
        QCOMPARE(Run(orders, TExecMode::Edit).Success, editRefusal.isEmpty());
        QCOMPARE(Text(QStringLiteral("SELECT CAR_OWNER FROM TB_REPAIR WHERE ID = ?"), {I(id)}),
                 editRefusal.isEmpty() ? QStringLiteral("改过的车主") : owner);
        orders.ClearValues();
        orders.SetValue(QStringLiteral("ID"), key);
        QCOMPARE(Run(orders, TExecMode::Delete).Success, deleteRefusal.isEmpty());
        QCOMPARE(Text(QStringLiteral("SELECT COUNT(*) FROM TB_REPAIR WHERE ID = ?"), {I(id)}),
                 deleteRefusal.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // An order that is gone, or a key that is none, stands in nobody's way: the window or the
    // procedure meets it.
    void refusalsOfNoOrder()
    {
        TRepair orders;
        for (const QString& key : {QStringLiteral("987654"), QStringLiteral(""), QStringLiteral("abc")}) {
            QCOMPARE(orders.EditRefusal(Db.Pool(), key), QString());
            QCOMPARE(orders.DeleteRefusal(Db.Pool(), key), QString());
        }
        TLabourItem items;
        QCOMPARE(items.DeleteRefusal(Db.Pool(), QStringLiteral("1")), QString());   // a plain list refuses nothing
    }
};

QTEST_MAIN(TestCodes)
#include "tst_codes.moc"
