#pragma once
// Parts sales: the lines panel shared by the counter sale and the repair checkout (search the
// parts in stock, each shown once with what its lots hold and the price of the oldest, or with
// 按批次选择 the lots themselves; choose one, enter count and price, build the list of lines: a
// part's line is taken from its oldest lots when saved, a lot's from that lot; at the checkout
// also the lines an open order already holds, which may be taken back), and the counter sale
// window, which takes the bill's payment and also shows an existing sales bill for reading.
#include "Bills.h"
#include "FindGrid.h"
#include "Money.h"

#include <QDialog>
#include <QFrame>
#include <QVector>

#include <memory>

class TUnsaved;
class QLabel;
class TConPool;
class TData;
class TDataToolBar;
class TLabeledEdit;
class QCheckBox;
class TPartSearch;
class TStringGrid;

class TfraSales : public QFrame {
    Q_OBJECT
public:
    explicit TfraSales(QWidget* parent = nullptr);
    ~TfraSales() override;

    QFrame* pnl1;
    TLabeledEdit* edtFind;
    TLabeledEdit* edtOutCount;
    TLabeledEdit* edtOutPrice;
    TStringGrid* strgrdInfo;   // the chosen lot: one data row
    QFrame* pnl2;
    TDataToolBar* dtbSub;
    TStringGrid* strgrdList;   // the bill's lines
    TFindGrid* dbgrdFind;   // the parts (or lots) found, hidden until a search finds some
    // Off: the search shows each part once and a line takes from its oldest lots at the save;
    // on: the search shows the lots and a line takes from the lot chosen.
    QCheckBox* chkByLot;

    // The columns of strgrdList. colRecord: the line's TB_SALES.ID once it is saved, empty for a
    // line entered now. colStock: the lot, or OldestLots for a line the save takes from the
    // part's oldest lots (one saved row per lot it touches).
    enum { colStock, colCommodity, colName, colCount, colPrice, colUnit, colStandard, colRecord, ListColumns };
    // The columns of strgrdInfo.
    enum { infStock, infCommodity, infName, infUnit, infStandard, infHeld, InfoColumns };

    // The lines already recorded for a bill number. ReadOnly is set when lines were found.
    // Throws TFbError.
    void LoadByBill(const QString& billNo);
    // The lines an open repair order holds, in place of the list: they may be removed (or taken
    // back and entered anew), and new lines are added after them.
    void ShowOrderLines(const QVector<TSalesLineRead>& lines);

    // The lot search of the typed text; StockOpen while it is there.
    void OpenStockSearch();
    void CloseStockSearch();
    bool StockOpen() const { return FSearch != nullptr; }

    // A read-only frame searches nothing and takes no line: its fields and toolbar are off.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool on);
    bool EditingLine() const { return FEditingLine; }

    // The lines entered now, the blank line and the saved lines left out.
    QVector<TSalesLine> Lines() const;
    // The saved lines (TB_SALES.ID) removed or entered anew since ShowOrderLines: their parts
    // go back to their lots when the order is saved.
    QVector<qint64> RemovedLines() const;
    // The amount of every line the list shows, saved or new, in cents.
    qint64 TotalCents() const;
    // The lines as a counter sale, checked before anything is written: false, the user told,
    // when it cannot be saved (no line).
    bool BillReady(TSalesBill* bill) const;
    // Saves the lines as a counter sale (type 0) with its payment, in one piece. True when saved;
    // a bill the writer refuses is explained to the user and false returned, nothing written.
    // Other errors (TFbError) are thrown.
    bool SaveAsBill(const QVector<TPayShare>& shares);
    qint64 SavedBillNo() const { return FSavedBillNo; }

    // How many rows dbgrdFind shows without scrolling: what a search fetches at a time.
    int VisibleRows() const;

    void edtFindChange();
    void dbgrdFindDblClick();
    void dtbSubClick();
    void strgrdListClick();
    // Enter on the search result: chooses the current lot, as a double click does, and goes on
    // to the count. False when there is none to choose.
    bool ChooseByEnter();
    // Enter on the price: the entry becomes a line, as 加入 does. False, the user told, when it
    // cannot.
    bool AddByEnter() { return AddToList(); }

    static const QString NoPartChosen;
    static const QString OldestLots;   // "先进先出"
    // The search's columns in part mode and in lot mode.
    static const QStringList PartFields;
    static const QStringList LotFields;

signals:
    // A line was added, changed or removed, or the list loaded: the totals are shown again.
    void LinesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void WriteHeaders();
    void LoadLines(const QString& key, QVector<TSalesLineRead> (*read)(TConPool&, qint64));
    bool AddToList();
    void TakeLineBack();
    void DeleteLine();
    // False, with the user told and the field focused, when the entry cannot become a line.
    bool EntryValid();
    // Whether the lot holds count besides the other new lines on it (skipRow aside), by what the
    // database says it holds now and what the removed saved lines give back. Throws TFbError.
    bool StockSuffices(qint64 lot, qint64 count, int skipRow);
    // The same for a line taken from the part's oldest lots: what all its lots hold now, with
    // every other new line of the part and the removed saved lines of it. Throws TFbError.
    bool PartSuffices(qint64 part, qint64 count, int skipRow);
    void ByLotToggled();
    int LineCount() const;   // lines holding a lot
    // A saved line leaving the list: what it took goes back to its lot on the save.
    void NoteRemoved(int row);

    struct TRemoved {
        qint64 Id = 0;
        qint64 Lot = 0;
        qint64 Count = 0;
        qint64 Part = 0;
    };
    QVector<TRemoved> FRemoved;

    std::unique_ptr<TPartSearch> FSearch;
    bool FReadOnly = false;
    bool FEditingLine = false;
    int FEditRow = 0;   // the line taken back, written back in place
    qint64 FSavedBillNo = 0;
};

// The counter sale window: a new sale (bill "0"), or an existing bill shown for reading. The
// bill's total shows while lines are entered. 保存 asks for the payment (TfrmSalesPay) unless
// the bill comes to 0, then shows the bill's number and offers to print its 销售单.
class TfrmSales : public QDialog {
    Q_OBJECT
public:
    TUnsaved* Unsaved = nullptr;   // asks before closing loses typed work
    explicit TfrmSales(const QString& billNo = QStringLiteral("0"), QWidget* parent = nullptr);
    ~TfrmSales() override;

    TDataToolBar* dtbSales;
    TfraSales* fraSales;
    QLabel* lblBill;   // "单号：N" of the bill shown or just saved; empty for a new sale
    QLabel* lblTotal;   // "合计：…" of the lines in the list

    void dtbSalesClick();

    static const QString PrintQuestion;   // "打印销售单？"

private:
    void ShowTotal();
    void OfferSlip(qint64 billNo);
};

// The module table's factory: "配件销售" opens a new sale (no list); "销售明细" shows the bill
// of the list's current record.
void OpenSales(int mode, TData* list);
