// The money of a repair on a demo database: settling an order of 20 parts, 10 labour lines and
// 2 payments, reopening it (反结账), the first page of the receivables list, and its settlement
// slip to PDF. Prints one line of medians:
//   settle N=<orders> checkout_ms=… reverse_ms=… receivables_ms=… slip_pdf_ms=…
// and, on stderr, what the database holds (payments, lots, orders owing).
//   bench_settle --db LOCATION --n N [--runs R] [--pdf FOLDER]
#include "ConPool.h"
#include "FbClient.h"
#include "Money.h"
#include "Slip.h"
#include "WindowHead.h"
#include "clsReceivable.h"
#include "mPrint.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

qint64 Count(TConPool& pool, const QString& sql)
{
    return pool.Execute(sql).At(0, 0).AsInt64();
}

}   // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString location;
    long long n = 0;
    int runs = 11;
    QString pdfFolder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--db"))
            location = args[++i];
        else if (args[i] == QLatin1String("--n"))
            n = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--pdf"))
            pdfFolder = args[++i];
    }
    if (location.isEmpty()) {
        std::fprintf(stderr, "usage: bench_settle --db LOCATION --n N [--runs R] [--pdf FOLDER]\n");
        return 2;
    }
    QTemporaryDir tmp;
    if (pdfFolder.isEmpty())
        pdfFolder = tmp.path();
    try {
        Pool = new TConPool();
        Pool->SetOperator(AdministratorOperator());
        Pool->Open(location);
        // Twenty lots that hold enough for every run, one piece each time.
        const TFbResult lots = Pool->Execute(
            QStringLiteral("SELECT FIRST 20 ID FROM TB_STOCK WHERE STOCK_COUNT >= ? ORDER BY ID DESC"), {TFbValue::FromInt(2 * runs + 2)});
        if (lots.RowCount() < 20) {
            std::fprintf(stderr, "bench_settle: fewer than 20 lots hold %d pieces\n", 2 * runs + 2);
            return 1;
        }
        const qint64 clerk = Pool->Execute(QStringLiteral("SELECT FIRST 1 ID FROM TB_EMPLOYEE WHERE STATUS = 0 ORDER BY ID"))
                                 .At(0, 0)
                                 .AsInt64();
        Symbol.User.ID = QString::number(clerk);

        // One order as the shop would settle it: every line new, half paid in cash, the rest by WeChat.
        const auto newOrder = [&] {
            return Pool->Execute(QStringLiteral("SELECT SUCESS FROM SP_UD_REPAIR(0, '京B99999', '测试', '13900000000', '', 0, "
                                                "'保养', 0, 0, ?, ?, '', 60000, 1)"),
                                 {TFbValue::FromInt(clerk), TFbValue::FromInt(clerk)})
                .At(0, 0)
                .AsInt64();
        };
        TCheckout c;
        c.OperatorId = clerk;
        c.Settle = true;
        for (int k = 0; k < 20; ++k)
            c.NewParts.push_back({lots.At(k, 0).AsInt64(), QStringLiteral("1"), QStringLiteral("25.50")});
        for (int k = 0; k < 10; ++k)
            c.NewLabour.push_back({QStringLiteral("工时项目%1").arg(k + 1), QStringLiteral("1.5"), QStringLiteral("80"), QString(), clerk});
        // 20 x 25.50 + 10 x 120 = 1710
        c.Payments = {{CashMethodId, QStringLiteral("1000")}, {2, QStringLiteral("710")}};

        qint64 order = 0;
        const double checkoutMs = Median(runs, [&] { c.RepairId = order = newOrder(); }, [&] { SaveCheckout(*Pool, c); });
        const double reverseMs = Median(
            runs,
            [&] {
                c.RepairId = order = newOrder();
                SaveCheckout(*Pool, c);
            },
            [&] { ReverseCheckout(*Pool, order, QStringLiteral("改价"), clerk); });

        const double receivablesMs = Median(runs, [] {}, [&] {
            TReceivable list;
            TDataSetLoan set(Pool);
            list.SetDataSet(set.get());
            list.Open();
        });

        int file = 0;
        const double slipMs = Median(runs, [] {}, [&] {
            const std::optional<TOrderMoney> m = ReadOrderMoney(*Pool, order);
            auto backend = TQtPrintBackend::ForPdf(QDir(pdfFolder).filePath(QStringLiteral("slip%1.pdf").arg(++file)));
            PrintSettlementSlip(*backend, NewSettlementSlip(*m), TSlipLayout::A4);
        });

        std::fprintf(stderr, "bench_settle: %lld payments, %lld lots, %lld orders owing, %d runs\n",
                     Count(*Pool, QStringLiteral("SELECT COUNT(*) FROM TB_PAYMENT")),
                     Count(*Pool, QStringLiteral("SELECT COUNT(*) FROM TB_STOCK")),
                     Count(*Pool, QStringLiteral("SELECT COUNT(*) FROM V_RECEIVABLE")), runs);
        std::printf("settle N=%lld checkout_ms=%.1f reverse_ms=%.1f receivables_ms=%.1f slip_pdf_ms=%.1f\n", n, checkoutMs,
                    reverseMs, receivablesMs, slipMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_settle: %s\n", e.what());
        return 1;
    }
    return 0;
}
