#include "Mdi.h"

#include "Help.h"

#include "About.h"
#include "Application.h"
#include "Clock.h"
#include "ConPool.h"
#include "DataHead.h"
#include "DataTool.h"
#include "FbClient.h"
#include "Filter.h"
#include "Find.h"
#include "ListSave.h"
#include "Functions.h"
#include "GlobalHead.h"
#include "ListGrid.h"
#include "clsContact.h"
#include "Login.h"
#include "Modules.h"
#include "Password.h"
#include "Log.h"
#include "Product.h"
#include "ServerChecks.h"
#include "StringGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

TfrmMdi::TfrmMdi(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("汽修管理系统"));
    setFont(SongFont(14));
    resize(750, 502);
    setMinimumSize(750, 500);

    FSplitter = new QSplitter(this);
    FSplitter->setObjectName(QStringLiteral("spl"));
    FSplitter->setHandleWidth(2);
    FSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: rgb(127, 157, 185); }"));
    FTree = new QTreeWidget(FSplitter);
    FTree->setObjectName(QStringLiteral("tvMain"));
    FTree->setHeaderHidden(true);
    FTree->setIndentation(27);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* pnlClient = new QWidget(FSplitter);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolHost = new QWidget(pnlClient);
    toolHost->setFixedHeight(ButtonSize);
    FToolBar = new TDataToolBar(toolHost);
    FToolBar->setObjectName(QStringLiteral("dtbMain"));
    FToolBar->SetOptions(OptionBit(opFind) | OptionBit(opRefresh) | OptionBit(opNew) | OptionBit(opEdit)
                         | OptionBit(opDelete) | OptionBit(opFirst) | OptionBit(opPrevious) | OptionBit(opNext)
                         | OptionBit(opLast) | OptionBit(opExport));
    FToolBar->SetEnableds(OptionBit(opRefresh) | OptionBit(opNew) | OptionBit(opExport));
    FToolBar->SetPageCount(1);
    FToolBar->SetPageIndex(1);
    FTip = new QLabel(QStringLiteral("业务导航"), FToolBar);
    FTip->setObjectName(QStringLiteral("lblTip"));
    FTip->setGeometry(10 * ButtonSize + 12, 10, 300, 20);
    layout->addWidget(toolHost);

    FGrid = new TStringGrid(pnlClient);
    FGrid->setObjectName(QStringLiteral("strgrdMain"));
    FGrid->SetColCount(5);
    FGrid->SetRowCount(2);
    FGrid->SetDefaultRowHeight(16);
    FGrid->SetRowSelect(true);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FGrid, 1);

    FPageBar = new QStatusBar(pnlClient);
    FPageBar->setSizeGripEnabled(false);
    const int pageWidths[5] = {150, 150, 20, 150, 50};
    const QString pageTexts[5] = {QStringLiteral("共   条记录"), QStringLiteral("当前有   条记录"), QString(),
                                  QStringLiteral("共分   页"), QStringLiteral("当前第   页")};
    for (int i = 0; i < 5; ++i) {
        FPagePanels[i] = new QLabel(pageTexts[i], FPageBar);
        FPagePanels[i]->setMinimumWidth(pageWidths[i]);
        FPageBar->addWidget(FPagePanels[i]);
    }
    layout->addWidget(FPageBar);
    FSplitter->addWidget(FTree);
    FSplitter->addWidget(pnlClient);
    FSplitter->setSizes({180, 570});
    FSplitter->setStretchFactor(1, 1);
    setCentralWidget(FSplitter);

    FMainBar = statusBar();
    const int mainWidths[4] = {20, 150, 200, 50};
    for (int i = 0; i < 4; ++i) {
        FMainPanels[i] = new QLabel(FMainBar);
        FMainPanels[i]->setMinimumWidth(mainWidths[i]);
        FMainBar->addWidget(FMainPanels[i]);
    }
    // What the server says about the backups: long, so it takes the rest of the bar and never
    // widens the window; the whole line is its tool tip.
    FServerNote = new QLabel(FMainBar);
    FServerNote->setObjectName(QStringLiteral("lblServerNote"));
    FServerNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FServerNote->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    FServerNote->hide();
    FMainBar->addWidget(FServerNote, 1);

    pmMain = new QMenu(this);
    // 维修结账 stays the first item: the keyboard reaches it with one Down.
    const auto pop = [this](TPopItem item, void (TfrmMdi::*click)()) {
        return pmMain->addAction(PopItemCaption(item), this, Guarded(this, click));
    };
    popPayment = pop(TPopItem::Checkout, &TfrmMdi::popPaymentClick);
    popCollect = pop(TPopItem::Collect, &TfrmMdi::popCollectClick);
    popReverse = pop(TPopItem::Reverse, &TfrmMdi::popReverseClick);
    pmMain->addSeparator();
    popPrintSlip = pop(TPopItem::PrintSlip, &TfrmMdi::popPrintSlipClick);
    popPrintTicket = pop(TPopItem::PrintTicket, &TfrmMdi::popPrintTicketClick);
    const auto bill = [this](TPopItem item) {
        return pmMain->addAction(PopItemCaption(item), this, Guarded([this, item](bool) { popBillClick(item); }));
    };
    popVoidSales = bill(TPopItem::VoidSales);
    popReturnSales = bill(TPopItem::ReturnSales);
    popVoidStorage = bill(TPopItem::VoidStorage);
    popReopenStorage = bill(TPopItem::ReopenStorage);
    CreateMenus();

    connect(FTree, &QTreeWidget::currentItemChanged, this,
            Guarded([this](QTreeWidgetItem* current, QTreeWidgetItem*) { tvMainChange(current); }));
    connect(FToolBar, &TDataToolBar::OnClick, this, Guarded(this, &TfrmMdi::dtbMainClick));
    connect(FGrid, &TStringGrid::CellClicked, this, Guarded(this, &TfrmMdi::strgrdMainClick));
    connect(FGrid, &TStringGrid::CellDoubleClicked, this, Guarded(this, &TfrmMdi::strgrdMainDblClick));
    FGrid->horizontalHeader()->setSectionsClickable(true);
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, Guarded(this, &TfrmMdi::SortByColumn));
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { strgrdMainRightClick(FGrid->viewport()->mapToGlobal(pos)); }));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FCreated = FormCreate(programFolder);
}

TfrmMdi::~TfrmMdi()
{
    if (FCurrent)
        FCurrent->Close();
    FCurrentSet.reset();
}

void TfrmMdi::CreateMenus()
{
    QMenu* sys = menuBar()->addMenu(QStringLiteral("系统(&F)"));
    mnuTheUnit = sys->addAction(FunctionName(TFunction::TheUnit), this, Guarded(this, &TfrmMdi::mnuTheUnitClick));
    mnuClearStock =
        sys->addAction(FunctionName(TFunction::CarryForward), this, Guarded(this, &TfrmMdi::mnuClearStockClick));
    mnuClearStock->setEnabled(false);   // until an operator who may run it logs in
    // The log is a list of the tree; the menu item only chooses its node (whose right decides).
    mnuOpLog = sys->addAction(FunctionName(TFunction::OpLog), this,
                              Guarded([this](bool) { ChooseNode(FunctionName(TFunction::OpLog)); }));
    mnuPassWord = sys->addAction(QStringLiteral("修改密码(&P)"), this, Guarded(this, &TfrmMdi::mnuPassWordClick));
    mnuRight = sys->addAction(QStringLiteral("权限管理(&R)"), this, Guarded(this, &TfrmMdi::mnuRightClick));
    mnuRight->setEnabled(false);
    sys->addSeparator();
    mnuExitSys = sys->addAction(QStringLiteral("退  出(&E)"), this, Guarded(this, &TfrmMdi::mnuExitSysClick));

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图"));
    mnuToolBar = view->addAction(QStringLiteral("工具栏"));
    mnuLeftBar = view->addAction(QStringLiteral("侧边栏"));
    mnuStatusBar = view->addAction(QStringLiteral("状态栏"));
    for (QAction* a : {mnuToolBar, mnuLeftBar, mnuStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    connect(mnuToolBar, &QAction::toggled, FToolBar->parentWidget(), &QWidget::setVisible);
    connect(mnuLeftBar, &QAction::toggled, FTree, &QWidget::setVisible);
    connect(mnuStatusBar, &QAction::toggled, this, [this](bool on) { FMainBar->setVisible(on); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = help->addAction(QStringLiteral("帮助主题(&C)"), this, Guarded(this, &TfrmMdi::mnuHelpClick));
    mnuAbout = help->addAction(QStringLiteral("关于软件(&A)"), this, Guarded(this, &TfrmMdi::mnuAboutClick));
    help->addSeparator();
    mnuBrowse = help->addAction(QStringLiteral("浏览网站(&B)"), this, Guarded(this, &TfrmMdi::mnuBrowseClick));
}

bool TfrmMdi::FormCreate(const QString& programFolder)
{
    // The program's main() has set up the folder, the pool and the settings before; a window
    // made for another folder (the tests) sets them up itself.
    if ((!programFolder.isEmpty() || AppPath.isEmpty()) && !StartUp(programFolder))
        return false;
    BuildTree();
    return true;
}

void TfrmMdi::BuildTree()
{
    FTree->clear();
    for (const QString& rootName : ModuleRoots()) {
        auto* root = new QTreeWidgetItem(FTree, {rootName});
        for (const QString& child : ModulesUnder(rootName))
            new QTreeWidgetItem(root, {child});
    }
    FTree->expandAll();
    const QStringList& names = FunctionNames();
    for (int i = 0; i < RightCount; ++i)
        Symbol.Rights[i].FunctionName = names[i];
}

bool TfrmMdi::Login()
{
    auto login = std::make_unique<TfrmLogin>(this);
    login->exec();
    bool ok = login->Succeeded();
    const bool mustChange = login->MustChange();
    const bool administratorDefault = ok && login->DefaultPassword() && OperatorIsAdministrator();
    const QString typed = login->TypedPassword();
    login.reset();   // also ends the connection to the server
    if (ok && mustChange) {
        // The default password was given to him: nobody works under it.
        ShowMsg(Texts::ChooseOwnPassword, Texts::CaptionInfo, TMsgIcon::Information);
        TfrmPassword dlg(this);
        dlg.SetForced(typed);
        ok = dlg.exec() == QDialog::Accepted;
        if (!ok)
            RunGuarded([] { LogOut(*Pool); });
    }
    if (ok && administratorDefault)
        ShowMsg(Texts::AdministratorDefaultPassword, Texts::CaptionWarning, TMsgIcon::Warning);
    if (ok)
        RunGuarded([this] { FormShow(); });   // a failed read keeps the session going
    return ok;
}

void TfrmMdi::FormShow()
{
    // First: a damaged database may fail the reads below.
    ShowServerNotes();
    FMainPanels[2]->setText(QStringLiteral("操作员:%1").arg(Symbol.User.UserName));
    FMainPanels[3]->setText(QStringLiteral("服务器IP：%1").arg(Symbol.ServerIP));
    Symbol.TheUnit = ReadTheUnit(*Pool);
    FMainPanels[1]->setText(QStringLiteral("文件版本：%1").arg(Symbol.Version));
    if (OperatorIsAdministrator()) {
        mnuRight->setEnabled(true);
        for (TRightInfo& info : Symbol.Rights)
            info.Grants = AllRights;
    } else {
        ::ReadRights(*Pool, Symbol.User.ID, Symbol.Rights);
    }
    // The data layer checks the same rights again before it writes.
    Pool->SetOperator(MakeOperator(Symbol.User.ID, Symbol.User.UserName, Symbol.Rights));
    mnuClearStock->setEnabled(Granted(TFunction::CarryForward, rtAlter));
}

void TfrmMdi::ShowServerNotes()
{
    const TServerNotes notes = ReadServerNotes(*Pool);
    if (!notes.Error.isEmpty())
        qCWarning(lcSession).noquote() << QStringLiteral("无法读取服务端的检查结果：") + notes.Error;
    // The backups in the status bar only: a box at every login would be clicked away unread.
    const QString note = BackupNote(notes, Clock::Now());
    FServerNote->setText(note);
    FServerNote->setToolTip(note);
    FServerNote->setVisible(!note.isEmpty());
    if (!note.isEmpty())
        qCWarning(lcSession).noquote() << note;
    // Damage is told at once; the login goes on, so that the operator can still look things up.
    const QString damaged = DamagedText(notes);
    if (!damaged.isEmpty()) {
        qCCritical(lcSession).noquote() << damaged;
        ShowMsg(damaged, Texts::CaptionWarning, TMsgIcon::Warning);
    }
}

QString TfrmMdi::ServerNote() const
{
    return FServerNote->isVisibleTo(this) ? FServerNote->text() : QString();
}

void TfrmMdi::ReadRights(TRightInfo& info, const QString& read, const QString& append, const QString& alter,
                         const QString& del)
{
    ApplyRightRow(info, read, append, alter, del);
}

QString TfrmMdi::PageText(int panel) const
{
    return panel >= 0 && panel < 5 ? FPagePanels[panel]->text() : QString();
}

QString TfrmMdi::MainText(int panel) const
{
    return panel >= 0 && panel < 4 ? FMainPanels[panel]->text() : QString();
}

void TfrmMdi::AddEnabled(TOption option)
{
    FToolBar->SetEnableds(FToolBar->Enableds() | OptionBit(option));
}

bool TfrmMdi::ChooseNode(const QString& caption)
{
    const QList<QTreeWidgetItem*> items = FTree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (items.isEmpty())
        return false;
    FTree->setCurrentItem(items.first());
    return true;
}

void TfrmMdi::tvMainChange(QTreeWidgetItem* node)
{
    if (!node || !node->parent())
        return;
    const TModule* module = FindModule(node->text(0));
    if (!module || !CheckRight(module->Function, rtRead))
        return;
    if (!module->MakeList) {
        OpenModule(module->Function, ModeNew, nullptr);
        return;
    }

    std::unique_ptr<TData> source = module->MakeList();
    // The address book is chosen first: a chooser closed without a choice leaves the old
    // list, its page state and the toolbar exactly as they were.
    if (module->AddressBook) {
        QString answer;
        TfrmFilter chooser(this);
        chooser.Prepare(&answer);
        chooser.exec();
        auto* contact = dynamic_cast<TContact*>(source.get());
        if (!contact || !contact->ChooseBook(answer))
            return;
    }
    source->AddBaseCondition(module->BaseFilter);

    // Open the new list before letting go of the old one, so that a database error leaves
    // the grid and the old list as they were.
    TDataSetLoan set(Pool);
    if (!set) {
        ShowMsg(Texts::DbConnectFailed, Texts::CaptionError, TMsgIcon::None);
        return;
    }
    source->SetDataSet(set.get());
    source->OpenRows();   // a failure hands the new set back
    if (FCurrent)
        FCurrent->Close();
    FCurrentSet = std::move(set);   // hands the old list's set back
    FCurrent = std::move(source);

    TOptions e = FToolBar->Enableds() | OptionBit(opNew) | OptionBit(opEdit);
    e &= ~OptionBit(opFind);
    if (module->CanFind)
        e |= OptionBit(opFind);
    if (!module->CanNew)
        e &= ~(OptionBit(opNew) | OptionBit(opEdit));
    FToolBar->SetEnableds(e);

    FillGrid(*FCurrent, FGrid);
    ShowSortMark();
    ShowPageState();
    FTip->setText(QStringLiteral("业务导航：%1->%2").arg(node->parent()->text(0), module->Name));
    Symbol.ModuleName = module->Name;
    CountLater();
}

void TfrmMdi::ShowPageState()
{
    if (!FCurrent)
        return;
    const bool counted = FCurrent->Counted();
    FPagePanels[0]->setText(counted ? QStringLiteral("共有 %1 条记录").arg(FCurrent->TotalCount)
                                    : QStringLiteral("正在统计记录数…"));
    FPagePanels[1]->setText(QStringLiteral("当前页有 %1 条记录").arg(FCurrent->PageRecordCount));
    FPagePanels[3]->setText(counted ? QStringLiteral("共有 %1 页").arg(FCurrent->PageCount) : QStringLiteral("共有 … 页"));
    FPagePanels[4]->setText(QStringLiteral("当前第 %1 页").arg(FCurrent->PageIndex));
    FToolBar->SetPageCount(FCurrent->PageCount);
    FToolBar->SetPageIndex(FCurrent->PageIndex);
}

bool TfrmMdi::CountPending() const
{
    return FCurrent && !FCurrent->Counted();
}

void TfrmMdi::CountLater()
{
    // The count of a large list takes longer than its first page: the rows show first, and
    // the count follows on the same attachment once the grid has been painted (no second
    // thread: the pool is not shared across threads). A list replaced meanwhile, or asked to
    // count again, is counted once.
    const int ticket = ++FCountTicket;
    QTimer::singleShot(0, this, [this, ticket] {
        if (ticket != FCountTicket || !FCurrent)
            return;
        RunGuarded([this] {
            FCurrent->Count();
            ShowPageState();
        });
    });
}

void TfrmMdi::ShowChange(qint64 key)
{
    if (!FCurrent || !FCurrent->DataSet)
        return;
    if (key == 0)
        key = FCurrent->SavedKey;
    FCurrent->SavedKey = 0;
    const int oldRow = FGrid->Row();
    FCurrent->Refresh();
    int row = key > 0 ? FCurrent->RowOfKey(key) : 0;
    if (key > 0 && row == 0 && FCurrent->PageIndex > 1) {
        // Saved where the page does not reach (a new record of a newest-first list): page 1.
        FCurrent->FirstPage();
        row = FCurrent->RowOfKey(key);
    }
    if (row == 0 && FCurrent->PageRecordCount > 0)
        row = qBound(1, oldRow, FCurrent->PageRecordCount);
    FillGrid(*FCurrent, FGrid);
    if (row > 0) {
        FGrid->SetRow(row);
        MakeCurrent(row);
        AddEnabled(opEdit);
        AddEnabled(opDelete);
    }
    ShowPageState();
    CountLater();   // records came or went: counted again
}

void TfrmMdi::ShowSortMark()
{
    QHeaderView* header = FGrid->horizontalHeader();
    if (!FCurrent) {
        header->setSortIndicatorShown(false);
        return;
    }
    const QString sorted = FCurrent->SortField.isEmpty() ? QStringLiteral("ID") : FCurrent->SortField;
    int visible = 0;
    for (const TRecInfo& col : FCurrent->Columns) {
        if (!col.Visible)
            continue;
        if (col.FieldName.compare(sorted, Qt::CaseInsensitive) == 0) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(visible, FCurrent->SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
            return;
        }
        ++visible;
    }
    header->setSortIndicatorShown(false);
}

void TfrmMdi::SortByColumn(int column)
{
    if (!FCurrent || !FCurrent->DataSet || column < 0)
        return;
    int visible = 0;
    for (const TRecInfo& col : FCurrent->Columns) {
        if (!col.Visible)
            continue;
        if (visible++ == column) {
            FCurrent->SortBy(col.FieldName);
            break;
        }
    }
    FillGrid(*FCurrent, FGrid);
    ShowSortMark();
    ShowPageState();
}

void TfrmMdi::MakeCurrent(int row)
{
    if (!FCurrent || !FCurrent->DataSet || row < 1)
        return;
    FCurrent->RecordIndex = row;
    FCurrent->DataSet->SetRecNo(row);
}

void TfrmMdi::dtbMainClick()
{
    switch (FToolBar->Option()) {
    case opFind: {
        QString answer;
        TCondition condition;
        const TModule* module = FindModule(Symbol.ModuleName);
        if (module && module->Find) {
            if (!module->Find(&condition))
                return;
        } else {
            TfrmFind find(this);
            find.Prepare(&answer, &condition, FCurrent ? FCurrent->FindFields() : QVector<TFindField>());
            find.exec();
        }
        if (condition.IsEmpty() || !FCurrent)
            return;
        // A list restricted by its function (the history to settled orders) stays restricted
        // whatever is found in it: the restriction is part of the list's base condition.
        const QString oldFilter = FCurrent->Filter;
        const QVector<TFbValue> oldParams = FCurrent->FilterParams();
        FCurrent->Close();
        FCurrent->SetFilter(condition.Text, condition.Params);
        try {
            FCurrent->OpenRows();
        } catch (...) {
            // The database refused the condition: the list it replaced comes back, so that
            // the grid, 刷新 and the paging buttons go on working on what is shown.
            FCurrent->Close();
            FCurrent->SetFilter(oldFilter, oldParams);
            RunGuarded([this] { FCurrent->OpenRows(); });
            FillGrid(*FCurrent, FGrid);
            ShowPageState();
            CountLater();
            throw;
        }
        FillGrid(*FCurrent, FGrid);
        ShowPageState();
        CountLater();
        break;
    }
    case opRefresh:
        // Read again and counted again: what other desks wrote shows too.
        if (!Symbol.ModuleName.isEmpty() && FCurrent)
            ShowChange();
        break;
    case opNew: {
        NewRecord(Symbol.ModuleName);
        // The toolbar's own rule has just taken 新增 away; a list that takes new records keeps
        // it at hand, so that the next part or supplier needs no second visit to the tree.
        const TModule* module = FindModule(Symbol.ModuleName);
        if (module && module->MakeList && module->CanNew)
            AddEnabled(opNew);
        AddEnabled(opEdit);
        break;
    }
    case opEdit: {
        EditRecord(Symbol.ModuleName);
        // As after 新增: the toolbar's own rule took 新增 away, the list still takes records.
        const TModule* module = FindModule(Symbol.ModuleName);
        if (module && module->MakeList && module->CanNew)
            AddEnabled(opNew);
        break;
    }
    case opDelete: DeleteRecord(); break;
    case opFirst:
    case opPrevious:
    case opNext:
    case opLast:
        if (!FCurrent)
            return;
        switch (FToolBar->Option()) {
        case opFirst: FCurrent->FirstPage(); break;
        case opPrevious: FCurrent->PriorPage(); break;
        case opNext: FCurrent->NextPage(); break;
        default: FCurrent->LastPage(); break;
        }
        FillGrid(*FCurrent, FGrid);
        ShowPageState();
        break;
    case opExport: ExportGrid(); break;
    default: break;
    }
}

void TfrmMdi::NewRecord(const QString& functionName)
{
    // A list without records of its own to add does nothing; an unknown name (nothing chosen
    // yet) meets the permission test and is refused there.
    const TModule* module = FindModule(functionName);
    if (module && module->MakeList && !module->CanNew)
        return;
    if (!CheckRight(functionName, rtAppend))
        return;
    if (FCurrent)
        FCurrent->SavedKey = 0;
    OpenModule(functionName, ModeNew, FCurrent.get());
    if (module && module->MakeList)
        ShowChange();   // the new record chosen in the list read again
}

void TfrmMdi::EditRecord(const QString& functionName)
{
    if (!CheckRight(functionName, rtAlter))
        return;
    const int row = FGrid->Row();
    if (row < 1 || FGrid->Cells(0, row).isEmpty())
        return;
    if (FCurrent) {
        const QString refusal = FCurrent->EditRefusal(*Pool, FGrid->Cells(0, row));
        if (!refusal.isEmpty()) {
            ShowMsg(refusal, Texts::CaptionWarning, TMsgIcon::Warning);
            return;
        }
    }
    MakeCurrent(row);
    if (FCurrent)
        FCurrent->SavedKey = 0;
    const qint64 key = FGrid->Cells(0, row).trimmed().toLongLong();
    OpenModule(functionName, ModeEdit, FCurrent.get());
    ShowChange(key);   // the changed values shown at once, the record still chosen
}

void TfrmMdi::DeleteRecord()
{
    const int row = FGrid->Row();
    if (row < 1 || !FCurrent)
        return;
    const QString id = FGrid->Cells(0, row).trimmed();
    if (id.isEmpty())
        return;
    // A saved bill is never deleted: its list says what 删除 does instead.
    if (const TModule* module = FindModule(Symbol.ModuleName); module && module->DeleteAs != TPopItem::Count) {
        popBillClick(module->DeleteAs);
        return;
    }
    // A delete is not undone: it needs the grant and the operator's yes.
    if (!CheckRight(Symbol.ModuleName, rtDelete))
        return;
    const QString refusal = FCurrent->DeleteRefusal(*Pool, id);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, Texts::CaptionWarning, TMsgIcon::Warning);
        return;
    }
    if (ShowMsg(QStringLiteral("确定要删除编号为 %1 的记录吗？").arg(id), Texts::CaptionQuestion) != TMsgAnswer::Yes)
        return;
    const TModule* module = FindModule(Symbol.ModuleName);
    if (!module)
        return;
    FCurrent->ClearValues();
    FCurrent->SetValue(QStringLiteral("ID"), id);
    TSPResultInfo result;
    SaveListRecord(*Pool, *FCurrent, module->Function, ExecDelete, result);
    if (result.Success) {
        ShowChange();   // the row gone, the count one less
        ShowMsg(Texts::OperationOk, Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    // Deleted or changed at another desk since the list was read: say which, not a bare failure.
    const QString why = ListSaveFailure(*Pool, *FCurrent, ExecDelete, id);
    ShowMsg(why.isEmpty() ? Texts::OperationFailed : why, Texts::CaptionWarning, TMsgIcon::Warning);
}

void TfrmMdi::strgrdMainClick()
{
    if (FGrid->Row() > 0 && !FGrid->Cells(0, 1).isEmpty()) {
        AddEnabled(opEdit);
        AddEnabled(opDelete);
    }
}

void TfrmMdi::strgrdMainDblClick()
{
    if (FGrid->Row() > 0 && !FGrid->Cells(0, 1).isEmpty())
        EditRecord(Symbol.ModuleName);
}

QAction* TfrmMdi::PopAction(int item) const
{
    QAction* const actions[] = {popPayment,   popCollect,     popReverse,     popPrintSlip,    popPrintTicket,
                                popVoidSales, popReturnSales, popVoidStorage, popReopenStorage};
    static_assert(std::size(actions) == size_t(TPopItem::Count), "one action per pop-up item");
    return item >= 0 && item < int(std::size(actions)) ? actions[item] : nullptr;
}

bool TfrmMdi::strgrdMainRightClick(const QPoint& globalPos, bool popUp)
{
    const TModule* module = FindModule(Symbol.ModuleName);
    if (FGrid->Row() == 0 || FGrid->Cells(0, 1).isEmpty() || !module || module->PopUp.isEmpty())
        return false;
    // An operator sees only what he may do; one who may do none of it is told so once.
    bool any = false;
    for (int i = 0; i < int(TPopItem::Count); ++i) {
        const TPopItem item = TPopItem(i);
        const bool shown = module->PopUp.contains(item) && Granted(PopItemRight(item), rtRead);
        PopAction(i)->setVisible(shown);
        any = any || shown;
    }
    if (!any) {
        ShowMsg(FunctionTexts::NoRight, Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    if (popUp)
        pmMain->popup(globalPos);
    return true;
}

void TfrmMdi::OpenOnRow(TFunction function, TFunction right)
{
    if (!CheckRight(right, rtRead))
        return;
    const int row = FGrid->Row();
    MakeCurrent(row);
    const qint64 key = FGrid->Cells(0, row).trimmed().toLongLong();
    OpenModule(function, ModeNew, FCurrent.get());
    ShowChange(key);   // the order's money or state changed: shown at once
}

void TfrmMdi::popPaymentClick()
{
    OpenOnRow(TFunction::Payment, PopItemRight(TPopItem::Checkout));
}

void TfrmMdi::popCollectClick()
{
    OpenOnRow(TFunction::Collect, PopItemRight(TPopItem::Collect));
}

void TfrmMdi::popReverseClick()
{
    OpenOnRow(TFunction::Reverse, PopItemRight(TPopItem::Reverse));
}

qint64 TfrmMdi::OrderToPrint()
{
    if (!CheckRight(PopItemRight(TPopItem::PrintSlip), rtRead))
        return 0;
    const int row = FGrid->Row();
    return row > 0 ? FGrid->Cells(0, row).trimmed().toLongLong() : 0;
}

void TfrmMdi::popPrintSlipClick()
{
    PrintOrderDocument(TPopItem::PrintSlip, OrderToPrint());
}

void TfrmMdi::popPrintTicketClick()
{
    PrintOrderDocument(TPopItem::PrintTicket, OrderToPrint());
}

void TfrmMdi::popBillClick(TPopItem item)
{
    const int row = FGrid->Row();
    if (row < 1 || !FCurrent)
        return;
    const qint64 bill = FGrid->Cells(0, row).trimmed().toLongLong();
    if (RunBillItem(item, bill) && FCurrent)
        ShowChange(bill);
}

void TfrmMdi::ExportGrid()
{
    TFileRequest r;
    r.Mode = TFileRequest::Save;
    // The text file the export always wrote, or a real spreadsheet.
    r.Filter = QStringLiteral("Excel文件(*.xls);;Excel 工作簿(*.xlsx)");
    r.DefaultSuffix = QStringLiteral("xls");
    QString file = AskFileName(r);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xls");
    if (QFileInfo::exists(file)
        && AskYesNo(QStringLiteral("文件“%1”已经存在，是否替换它？").arg(QDir::toNativeSeparators(file)),
                    Texts::CaptionQuestion)
               != TMsgAnswer::Yes)
        return;
    QString error;
    if (!FCurrent) {   // no list chosen yet: the empty grid
        if (!ExportGridToFile(FGrid, file, &error))
            ShowError(error);
        else
            ShowMsg(Texts::OperationOk, Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    // Every page of the list as filtered, not only the one shown.
    QProgressDialog progress(QStringLiteral("正在导出到 %1 ……").arg(QDir::toNativeSeparators(file)),
                             QStringLiteral("取消"), 0, qMax(1, FCurrent->TotalCount), this);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    const TExportResult done = ExportListToFile(
        *FCurrent, file,
        [&](int rows) {
            // A list may have grown since it was counted.
            if (rows >= progress.maximum())
                progress.setMaximum(rows + 1);
            if (rows % 50 == 0 || rows == FCurrent->TotalCount)
                progress.setValue(rows);   // a modal progress dialog handles its events here
            return !progress.wasCanceled();
        },
        &error);
    progress.close();
    switch (done) {
    case TExportResult::Done: ShowMsg(Texts::OperationOk, Texts::CaptionInfo, TMsgIcon::Information); break;
    case TExportResult::Cancelled:
        ShowMsg(QStringLiteral("导出已取消，没有写入文件。"), Texts::CaptionInfo, TMsgIcon::Information);
        break;
    case TExportResult::Failed: ShowError(error); break;
    }
}

void TfrmMdi::mnuClearStockClick()
{
    if (!CheckRight(TFunction::CarryForward, rtAlter))
        return;
    const qint64 empty = CountEmptyStockLots(*Pool);
    if (empty == 0) {
        ShowMsg(QStringLiteral("没有数量为 0 的库存批次，不需要结转。"), Texts::CaptionInfo, TMsgIcon::Information);
        return;
    }
    if (AskYesNo(QStringLiteral("将删除 %1 个数量为 0 的库存批次，是否继续？").arg(empty), Texts::CaptionQuestion)
        != TMsgAnswer::Yes)
        return;
    // Lots sold from or received into since the count stay; the report says what really went.
    const qint64 deleted = CarryForwardStock(*Pool);
    QString text = QStringLiteral("已删除 %1 个数量为 0 的库存批次。").arg(deleted);
    if (deleted < empty)
        text += QStringLiteral("另有 %1 个批次在此期间有了进货或销售，已保留。").arg(empty - deleted);
    ShowMsg(text, Texts::CaptionInfo, TMsgIcon::Information);
}

void TfrmMdi::mnuTheUnitClick()
{
    OpenModule(TFunction::TheUnit, ModeNew, nullptr);
}

void TfrmMdi::mnuPassWordClick()
{
    TfrmPassword dlg(this);
    dlg.exec();
}

void TfrmMdi::mnuRightClick()
{
    OpenModule(TFunction::Right, ModeNew, nullptr);
}

void TfrmMdi::mnuExitSysClick()
{
    close();
}

void TfrmMdi::mnuHelpClick()
{
    QString error;
    if (!OpenHelp(&error))
        ShowMsg(error, Texts::CaptionError, TMsgIcon::Error);
}

void TfrmMdi::mnuAboutClick()
{
    TfrmAbout dlg(this);
    dlg.exec();
}

void TfrmMdi::mnuBrowseClick()
{
    QDesktopServices::openUrl(QUrl(ProductHomePage()));
}

void TfrmMdi::closeEvent(QCloseEvent* e)
{
    e->ignore();
    RunGuarded([&] {
        if (ShowMsg(Texts::ExitQuestion, Texts::CaptionQuestion) == TMsgAnswer::Yes)
            e->accept();
    });
    if (e->isAccepted()) {
        // The session ends with the program; a server already gone changes nothing.
        try {
            LogOut(*Pool);
        } catch (const std::exception&) {
        }
    }
}
