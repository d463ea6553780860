// Corrections at scale: voiding a 50-line counter bill and returning part of one among a million
// sales lines, the operation log's first page among five million rows, and what writing the log
// row adds to a save. Prints one line of medians:
//   corrections N=<sales lines> void_ms=… return_ms=… log_page_ms=… log_cost_ms=…
// and, on stderr, what the database holds.
//   bench_corrections --db LOCATION [--runs R]
#include "ConPool.h"
#include "Corrections.h"
#include "FbClient.h"
#include "Money.h"
#include "OpLog.h"
#include "ListSave.h"
#include "clsOpLog.h"
#include "clsSupplier.h"

#include "BenchTiming.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

qint64 Count(TConPool& pool, const QString& sql)
{
    return pool.Execute(sql).At(0, 0).AsInt64();
}

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString location;
    int runs = 0;
    if (!DbAndRuns(app.arguments(), "bench_corrections", &location, &runs))
        return 2;
    try {
        TConPool pool;
        pool.Open(location);
        pool.SetOperator(AdministratorOperator());

        // Fifty lots that hold enough for every run's bill, one piece each.
        const int need = 2 * runs + 2;
        const TFbResult lots = pool.Execute(
            QStringLiteral("SELECT FIRST 50 ID FROM TB_STOCK WHERE STOCK_COUNT >= ? ORDER BY ID DESC"), {TFbValue::FromInt(need)});
        if (lots.RowCount() < 50) {
            std::fprintf(stderr, "bench_corrections: fewer than 50 lots hold %d pieces\n", need);
            return 1;
        }
        TSalesBill bill;
        bill.OperatorId = 1;
        for (int k = 0; k < 50; ++k)
            bill.Lines.push_back({lots.At(k, 0).AsInt64(), QStringLiteral("1"), QStringLiteral("25.50")});
        const qint64 salesLines = Count(pool, QStringLiteral("SELECT COUNT(*) FROM TB_SALES"));

        qint64 billNo = 0;
        const double voidMs = Median(
            runs, [&] { billNo = SaveSalesBill(pool, bill).BillNo; },
            [&] { VoidSalesBill(pool, billNo, QStringLiteral("开错了单")); });

        // A customer brings back five of the fifty parts.
        TSalesSaved saved;
        const double returnMs = Median(
            runs, [&] { saved = SaveSalesBill(pool, bill); },
            [&] {
                TSalesReturn r;
                r.BillNo = saved.BillNo;
                r.Reason = QStringLiteral("客户退回");
                for (int k = 0; k < 5; ++k)
                    r.Lines.push_back({saved.LineIds[k], QStringLiteral("1")});
                ReturnSales(pool, r);
            });

        // The window's first view: the last days, newest first.
        const double pageMs = Median(runs, [] {}, [&] {
            TOpLogList list;
            TDataSetLoan set(&pool);
            OpenOpLog(list, set.get(), TOpLogFilter());
        });

        // The same supplier saved again and again, with and without its log row: the difference
        // is what the log costs a save.
        const qint64 supplier = Count(pool, QStringLiteral("SELECT FIRST 1 ID FROM TB_SUPPLIER ORDER BY ID"));
        int round = 0;
        const auto fill = [&](TSupplier& s) {
            s.SetValue(QStringLiteral("ID"), QString::number(supplier));
            s.SetValue(QStringLiteral("SUPPLIER_NAME"), QStringLiteral("测试供应商"));
            s.SetValue(QStringLiteral("MEMO"), QStringLiteral("第 %1 次").arg(++round));
        };
        const double plainMs = Median(4 * runs, [] {}, [&] {
            TSupplier s;
            fill(s);
            TStoredProcLoan proc(&pool);
            TSPResultInfo result;
            pool.RunInTransaction([&] { s.Execute(proc.get(), TExecMode::Edit, result); });
        });
        const double loggedMs = Median(4 * runs, [] {}, [&] {
            TSupplier s;
            fill(s);
            TSPResultInfo result;
            SaveListRecord(pool, s, TFunction::Supplier, TExecMode::Edit, result);
        });

        std::fprintf(stderr, "bench_corrections: %lld sales lines, %lld log rows, %d runs; save %.2f ms plain, %.2f logged\n",
                     salesLines, Count(pool, QStringLiteral("SELECT COUNT(*) FROM TB_OPLOG")), runs, plainMs, loggedMs);
        std::printf("corrections N=%lld void_ms=%.1f return_ms=%.1f log_page_ms=%.1f log_cost_ms=%.2f\n", salesLines, voidMs,
                    returnMs, pageMs, loggedMs - plainMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_corrections: %s\n", e.what());
        return 1;
    }
    return 0;
}
