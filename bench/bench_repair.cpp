// Registering repair orders on a demo database as the repair window does: the save through
// the procedure, the plate's history when the car number is left, and opening the accepter
// lookup's list of employees. Prints the median of each.
//   bench_repair --db LOCATION --n N [--runs R]
#include "ConPool.h"
#include "FbClient.h"
#include "GlobalHead.h"
#include "StringGrid.h"
#include "Triple.h"
#include "clsRepair.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Reads the flags, then times three things with Median: the procedure save, the plate history and
// opening the lookup's list. It prints two lines and exits 0, exits 2 without --db, and exits 1 on
// any exception thrown along the way.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString location;
    long long n = 0;
    // Twenty-one runs unless --runs gives another count; qMax keeps a zero, negative or unreadable
    // count at one run.
    int runs = 21;
    const QStringList args = app.arguments();
    // The i + 1 bound means every flag is read only with a value after it; a flag that comes last
    // is ignored, and unknown words are stepped over one at a time.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--db"))
            location = args[++i];
        else if (args[i] == QLatin1String("--n"))
            n = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[++i].toInt());
    }
    if (location.isEmpty()) {
        std::fprintf(stderr, "usage: bench_repair --db LOCATION --n N [--runs R]\n");
        return 2;
    }
    try {
        Pool = new TConPool();
        Pool->Open(location);
        // The plate of the highest order ID has its history timed; an empty table falls back to a
        // fixed plate.
        const TFbResult plates = Pool->Execute(QStringLiteral("SELECT FIRST 1 CAR_NO FROM TB_REPAIR ORDER BY ID DESC"));
        const QString plate = plates.RowCount() ? plates.At(0, 0).AsString() : QStringLiteral("京A00001");

        const auto none = [] {};
        TRepair repair;
        // Each run takes the next i, so the cars run 京B90001, 京B90002, and so on, and the phone
        // pads i to eight digits: run 7 gives 13900000007.
        int i = 0;   // each save its own car and customer
        const double saveMs = Median(runs, none, [&] {
            ++i;
            TStoredProcLoan proc(Pool);
            // Clearing first keeps the last run's values out of this save.
            repair.ClearValues();
            repair.SetValue(QStringLiteral("ID"), QStringLiteral("0"));
            repair.SetValue(QStringLiteral("CAR_NO"), QStringLiteral("京B%1").arg(90000 + i));
            repair.SetValue(QStringLiteral("CAR_OWNER"), QStringLiteral("测试%1").arg(i));
            repair.SetValue(QStringLiteral("PHONE"), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
            repair.SetValue(QStringLiteral("FAULT"), QStringLiteral("发动机异响"));
            repair.SetValue(QStringLiteral("QUOTE"), QStringLiteral("1200"));
            repair.SetKey(QStringLiteral("ACCEPTER_NAME"), QStringLiteral("1"));
            repair.SetKey(QStringLiteral("OPERATOR_NAME"), QStringLiteral("1"));
            TSPResultInfo result;
            repair.Execute(proc.get(), TExecMode::New, result);
            // A refused save throws, which ends every timing and exits 1 through the catch below.
            if (!result.Success)
                throw TFbError(QStringLiteral("save refused"));
        });
        int orders = 0;
        // Only the count from the last run is kept for the printed line.
        const double plateMs = Median(runs, none, [&] { orders = ReadPlateHistory(*Pool, plate).Orders; });

        // The lookup needs a parent widget, which is why the program builds a QApplication rather
        // than a console one.
        QWidget form;
        form.resize(640, 440);
        TTriple accepter(&form);
        accepter.SetDicName(QStringLiteral("EMPLOYEE"));
        accepter.move(10, 10);
        int employees = 0;
        const double lookupMs = Median(runs, none, [&] {
            // A dataset is lent for each opening, and an empty loan takes it back once the list is
            // closed.
            accepter.LendDataSet(TDataSetLoan(Pool));
            accepter.OpenList();
            // The count is one less than the grid's row count, and 0 when the list shows no grid.
            employees = accepter.ListGrid() ? accepter.ListGrid()->RowCount() - 1 : 0;
            accepter.CloseList();
            accepter.LendDataSet(TDataSetLoan());
        });
        std::printf("repair N=%lld: plate %s has %d orders; %d employees in the lookup (median of %d runs)\n", n,
                    qPrintable(plate), orders, employees, runs);
        std::printf("repair N=%lld save_ms=%.2f plate_ms=%.2f lookup_ms=%.2f\n", n, saveMs, plateMs, lookupMs);
        Pool->Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_repair: %s\n", e.what());
        return 1;
    }
    return 0;
}
