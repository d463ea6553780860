#pragma once
// The settlement slip (结算单) of a repair order: the company, the order's head, its parts and
// its labour, the totals with the amount due in capital numerals, the payments, what is still
// owed and the lines to sign, on an A4 sheet or on an 80 mm receipt roll. Also the reprints
// the orders list offers: the slip and the registration ticket of a stored order.
#include "Money.h"
#include "mPrint.h"

#include <QDateTime>
#include <QString>

enum class TSlipLayout { A4, Roll80 };

struct TSettlementSlip {
    TTheUnit TheUnit;   // the company: name, address, phone
    TOrderMoney Order;
    QString SettlerName;   // 结算员
    QDateTime Moment;   // the moment of printing (a PDF's file name); invalid: now
};

// The slip of an order with the session's company. The settler is the one who settled it, or
// the logged-in user while it is still open.
TSettlementSlip NewSettlementSlip(const TOrderMoney& order);

// The setting <sliplayout> in configure.xml: "80mm" is the receipt roll; anything else, or no
// setting, A4.
TSlipLayout SlipLayoutSetting(const QString& settingsPath);

// The roll's paper: 80 mm wide with a printer's 4 mm margin, cut as long as the slip.
constexpr double RollWidthMm = 80.0;
constexpr double RollMarginMm = 4.0;

// Lays the slip out and prints it: on A4 the tables go on over as many sheets as they need,
// each numbered; on the roll everything is one narrow column and the paper is set to the
// length it takes. The document is ended also when something throws on the way.
TPrintOutcome PrintSettlementSlip(TPrintBackend& backend, const TSettlementSlip& slip, TSlipLayout layout);

// Prints the slip in the layout of the settings where the ticket would go (ChooseTicketTarget),
// with PrintTicket's info and error.
bool PrintSlip(const TSettlementSlip& slip, QString* info, QString* error);
// PrintSlip with its info and error shown through the message seam.
bool PrintSlipReported(const TSettlementSlip& slip);

// The registration ticket of a stored order: its own values, its operator and its date.
TRepairTicket TicketOfOrder(const TOrderMoney& order);

// The pop-up items of the orders list 打印结算单 and 打印派工单: the order read afresh and
// printed, the user told how it went. Nothing in the database changes.
void PrintSlipOfOrder(qint64 repairId);
void PrintTicketOfOrder(qint64 repairId);
