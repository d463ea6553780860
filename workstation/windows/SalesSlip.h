#pragma once
// The counter sale's slip (销售单): the company, the bill's number and date, one row per line
// (part, 规格, 数量, 单价, 金额), the total and who sold, on A4 sheets.
#include "Bills.h"
#include "mPrint.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

struct TSalesSlip {
    TTheUnit TheUnit;
    qint64 BillNo = 0;
    QDate Date;
    QVector<TSalesLineRead> Lines;
    QString OperatorName;
    QDateTime Moment;   // the moment of printing (a PDF's file name); invalid: now
};

// The slip of a bill just written: the session's company and user, today's date.
TSalesSlip NewSalesSlip(qint64 billNo, const QVector<TSalesLineRead>& lines);

// A line's amount (count × price) and the bill's total, in the database's form; a line whose
// count or price is no number counts nothing and shows no amount.
QString SalesSlipAmount(const TSalesLineRead& line);
QString SalesSlipTotal(const QVector<TSalesLineRead>& lines);

// Starts a document, prints the slip over as many sheets as its lines take (the table's head
// on each) and ends the document, also when something throws on the way.
TPrintOutcome PrintSalesSlip(TPrintBackend& backend, const TSalesSlip& slip);

// Prints the slip where the ticket would go (ChooseTicketTarget) and tells the user how it
// went through the message seam.
bool PrintSalesSlipReported(const TSalesSlip& slip);
