#pragma once
// What is paid now, split over the payment methods: one amount field per method, the whole
// balance in 现金 until the user types a share of his own. Cash tendered beyond the balance is
// given back as change (找零) and only the balance is recorded; a non-cash method cannot give
// change, so non-cash shares above the balance are refused. The checkout, the collection of
// what is owed and the counter sale take their payment through it.
#include "Money.h"

#include <QVector>
#include <QWidget>

class QScrollArea;
class TLabeledEdit;

class TPayShareGrid : public QWidget {
    Q_OBJECT
public:
    explicit TPayShareGrid(QWidget* parent = nullptr);
    ~TPayShareGrid() override;

    // One row per method, in the order given (ReadPayMethods: 现金 first); the shares typed are
    // cleared and the whole balance put in 现金.
    void SetMethods(const QVector<TPayMethod>& methods);
    const QVector<TPayMethod>& Methods() const { return FMethods; }
    // What is to be paid now (not negative). While the user has typed no share, the whole of it
    // goes to 现金; shares he typed are left as they are.
    void SetBalance(qint64 cents);
    qint64 Balance() const { return FBalance; }
    // The whole balance in 现金, the other methods empty.
    void PayAllInCash();

    // The amount field of a method; nullptr for a method the grid has no row for.
    TLabeledEdit* AmountEdit(qint64 methodId) const;
    TLabeledEdit* AmountEdit(const QString& methodName) const;
    TLabeledEdit* edtChange;   // 找零, shown only

    // The amounts as the writer takes them: the shares (methods with nothing left out, cash
    // less the change), the change, and what is recorded in all.
    struct TTally {
        QVector<TPayShare> Shares;
        qint64 Tendered = 0;
        qint64 Change = 0;
        qint64 Taken = 0;
    };
    // Empty text when the amounts can be taken; else the refusal, naming the method, and the
    // field it is about in *wrong.
    QString Read(TTally* tally, TLabeledEdit** wrong = nullptr) const;
    // Read, and on a refusal the user told and the field focused. True when taken.
    bool Take(TTally* tally);
    // What would be recorded now; 0 while an amount cannot be read.
    qint64 TakenCents() const;

    void SetReadOnly(bool on);
    bool ReadOnly() const { return FReadOnly; }
    // The fields in tab order, for the window's own tab chain.
    QList<QWidget*> Fields() const;

signals:
    // An amount or the balance changed: change and owed are shown again.
    void Changed();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Place();
    void ShowChange();

    QVector<TPayMethod> FMethods;
    QVector<TLabeledEdit*> FEdits;   // one per method, in its order
    QScrollArea* FScroll;
    QWidget* FRows;
    qint64 FBalance = 0;
    bool FTouched = false;   // the user typed a share: the balance no longer moves the cash
    bool FReadOnly = false;
    bool FFilling = false;
};
