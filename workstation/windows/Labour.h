#pragma once
// The labour lines of a repair order, on the checkout's 工时 tab: 项目 typed or picked from the
// workshop's usual items (which fill 工时 and 单价), 工时, 单价, 金额 (工时 × 单价 when both
// are given, else typed for a fixed-price item) and the 维修工. The keys are the parts lines':
// 加入 writes the entry as a line, 编辑 takes a line back into the entry, 删除 removes it. The
// lines an open order already holds are shown with their record numbers and may be removed or
// taken back too.
#include "CheckoutLists.h"
#include "Money.h"

#include <QFrame>
#include <QVector>

class QComboBox;
class QLabel;
class TDataToolBar;
class TLabeledEdit;
class TStringGrid;

class TfraLabour : public QFrame {
    Q_OBJECT
public:
    explicit TfraLabour(QWidget* parent = nullptr);
    ~TfraLabour() override;

    QFrame* pnl1;
    QComboBox* cmbItem;   // 项目: editable, the usual items in its list
    QComboBox* cmbWorker;   // 维修工: nobody, or an employee in service
    TLabeledEdit* edtHours;
    TLabeledEdit* edtRate;
    TLabeledEdit* edtAmount;
    QFrame* pnl2;
    TDataToolBar* dtbSub;
    TStringGrid* strgrdList;   // the order's labour lines

    // The columns of strgrdList. colRecord: TB_LABOUR.ID of a saved line; colWorkerId hidden.
    enum { colItem, colHours, colRate, colAmount, colWorker, colRecord, colWorkerId, ListColumns };

    // The usual items and the workers in service, from the program's pool. Throws TFbError.
    void LoadLists();
    void SetItems(const QVector<TLabourItemEntry>& items);
    void SetWorkers(const QVector<TLookupEntry>& workers);

    // The lines an open order holds, in place of the list.
    void ShowOrderLines(const QVector<TLabourLineRead>& lines);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool on);
    bool EditingLine() const { return FEditingLine; }

    // The lines entered now (the saved lines left out), with their amounts worked out.
    QVector<TLabourLine> Lines() const;
    // The saved lines (TB_LABOUR.ID) removed or entered anew since ShowOrderLines.
    QVector<qint64> RemovedLines() const { return FRemoved; }
    // The amount of every line the list shows, in cents.
    qint64 TotalCents() const;

    void dtbSubClick();
    void strgrdListClick();
    // A usual item chosen by its name: its hours and rate are filled in.
    void ItemChosen(const QString& name);

signals:
    // A line was added, changed or removed, or the list loaded: the totals are shown again.
    void LinesChanged();

private:
    void WriteHeaders();
    // 工时 × 单价 into 金额 while both are given; 金额 is typed otherwise.
    void WorkOutAmount();
    // The entry read and checked for the line of that row: false, the user told (naming the
    // row) and the field focused, when it cannot be a line.
    bool EntryValid(int row, QString* hours, QString* rate, QString* amount);
    void AddToList();
    void TakeLineBack();
    void DeleteLine();
    int LineCount() const;
    void ChooseWorker(qint64 id, const QString& name);

    QVector<TLabourItemEntry> FItems;
    QVector<qint64> FRemoved;
    bool FReadOnly = false;
    bool FEditingLine = false;
    int FEditRow = 0;
    bool FAmountWorkedOut = false;   // 金额 holds 工时 × 单价, not what the user typed
    QString FFilledFor;   // the item whose hours and rate were filled in last
};
