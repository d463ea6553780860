#pragma once
// The workstation's main window: navigation tree, the paged list and its toolbar, the
// permissions of the operator, and the menus.
#include "ConPool.h"
#include "DataTool.h"
#include "FunctionList.h"
#include "Modules.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TData;
class TStringGrid;
struct TRightInfo;

class TfrmMdi : public QMainWindow {
    Q_OBJECT
public:
    // programFolder: where configure.xml and the pictures are; empty for the executable's
    // own folder (tests give a folder of their own).
    explicit TfrmMdi(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~TfrmMdi() override;

    // False when start-up could not complete (the reason has been shown): the program ends.
    bool Created() const { return FCreated; }
    // The login window, modal; true after a successful login, which also runs the first
    // showing's steps (what the server found, status bar, company data, permissions). False:
    // the program ends.
    bool Login();
    // The steps after a successful login; public for tests that log in by other means.
    void FormShow();

    QTreeWidget* tvMain() const { return FTree; }
    TStringGrid* strgrdMain() const { return FGrid; }
    TDataToolBar* dtbMain() const { return FToolBar; }
    QLabel* lblTip() const { return FTip; }
    TData* CurrentData() const { return FCurrent.get(); }
    QString PageText(int panel) const;   // statPage's panels 0 … 4
    QString MainText(int panel) const;   // statMain's panels 0 … 3
    // The status bar's line about the server's backups; empty when none is shown.
    QString ServerNote() const;

    QAction* mnuTheUnit;
    QAction* mnuClearStock;
    QAction* mnuOpLog;
    QAction* mnuPassWord;
    QAction* mnuRight;
    QAction* mnuExitSys;
    QAction* mnuToolBar;
    QAction* mnuLeftBar;
    QAction* mnuStatusBar;
    QAction* mnuHelp;
    QAction* mnuAbout;
    QAction* mnuBrowse;
    // The grid's pop-up, its items in TPopItem's order; a list shows those its row offers and
    // the operator may use.
    QMenu* pmMain;
    QAction* popPayment;
    QAction* popCollect;
    QAction* popReverse;
    QAction* popPrintSlip;
    QAction* popPrintTicket;
    QAction* popVoidSales;
    QAction* popReturnSales;
    QAction* popVoidStorage;
    QAction* popReopenStorage;

    // Chooses the tree node with this caption, as a click on it would.
    bool ChooseNode(const QString& caption);
    void tvMainChange(QTreeWidgetItem* node);
    void dtbMainClick();
    void strgrdMainClick();
    void strgrdMainDblClick();
    // A right click; true when the pop-up menu would be shown (tests do not run it).
    bool strgrdMainRightClick(const QPoint& globalPos, bool popUp = true);
    void popPaymentClick();
    void popCollectClick();
    void popReverseClick();
    void popPrintSlipClick();
    void popPrintTicketClick();
    // A bill-list item on the selected bill; the list is read again after a change.
    void popBillClick(TPopItem item);

    void NewRecord(const QString& functionName);
    void EditRecord(const QString& functionName);
    void DeleteRecord();
    static void ReadRights(TRightInfo& info, const QString& read, const QString& append, const QString& alter,
                           const QString& del);

    void mnuTheUnitClick();
    void mnuClearStockClick();
    void mnuPassWordClick();
    void mnuRightClick();
    void mnuExitSysClick();
    void mnuHelpClick();
    void mnuAboutClick();
    void mnuBrowseClick();
    void ExportGrid();
    // A click on a column's caption: the list ordered by it on the server, a second click on
    // the same column reversing the order.
    void SortByColumn(int column);
    // True while the shown list's count has not arrived yet (it is read after the rows show).
    bool CountPending() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool FormCreate(const QString& programFolder);
    // What the server found (damage, old backups): a warning and the status bar's line.
    void ShowServerNotes();
    void CreateMenus();
    void BuildTree();
    void ShowPageState();
    // Counts the shown list once the rows are on screen, as the next step of the event loop.
    void CountLater();
    // The shown list read again after a record window or a delete: the record saved (key, or
    // the list's SavedKey) chosen, else the row at the same place; the count read again.
    void ShowChange(qint64 key = 0);
    void ShowSortMark();
    void MakeCurrent(int row);
    void AddEnabled(TOption option);
    QAction* PopAction(int item) const;
    // The selected row made current and the function of a pop-up item opened on it, when the
    // operator holds the item's right.
    void OpenOnRow(TFunction function, TFunction right);
    // The order number of the selected row, when the operator may print it; 0 otherwise.
    qint64 OrderToPrint();

    bool FCreated = false;
    QTreeWidget* FTree = nullptr;
    QSplitter* FSplitter = nullptr;
    TDataToolBar* FToolBar = nullptr;
    QLabel* FTip = nullptr;
    TStringGrid* FGrid = nullptr;
    QStatusBar* FPageBar = nullptr;
    QStatusBar* FMainBar = nullptr;
    QLabel* FPagePanels[5] = {};
    QLabel* FMainPanels[4] = {};
    QLabel* FServerNote = nullptr;
    TDataSetLoan FCurrentSet;   // the shown list's data set, kept while the list is shown
    std::unique_ptr<TData> FCurrent;
    int FCountTicket = 0;   // a count asked for an earlier list is dropped
};
