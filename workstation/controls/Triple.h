#pragma once
// The lookup field of the entry windows: a caption, a white box with the chosen name and a
// picture button. The button drops a two-column list (ID and name) of the table TB_ + DicName
// under or over the field; a double click picks a row. The field takes the focus: typing opens
// the list narrowed to the names containing what was typed (Backspace widens it again), Down or
// F4 opens it whole, the arrows move in it, Enter picks and Esc closes it. Its text changes
// only by picking or when the window sets it. 新增 shows in the list's menu only when the
// window adds entries (OnNewClick is connected).
#include "ConPool.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QWidget>

class QMenu;
class QAction;
class TStringGrid;

class TTriple : public QWidget {
    Q_OBJECT
public:
    explicit TTriple(QWidget* parent = nullptr);
    ~TTriple() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    QColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(const QColor& color);
    QFont Font() const { return font(); }
    void SetFont(const QFont& f);
    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon& icon);
    QString Text() const { return FText; }
    void SetText(const QString& text);
    QString ID() const { return FID; }
    void SetID(const QString& id);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int spacing);
    bool Flat() const { return FFlat; }
    void SetFlat(bool flat);
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool show) { FShowGrid = show; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int n) { FMaxLength = n; }
    int TextWidth() const { return FTextWidth; }
    void SetTextWidth(int width);
    TDataSet* DataSet() const { return FLoan.get(); }
    // A data set of the pool lent to the list: the field keeps the loan until it is lent
    // another (an empty one hands it back) or the field goes.
    void LendDataSet(TDataSetLoan loan) { FLoan = std::move(loan); }
    QString DicName() const { return FDicName; }
    void SetDicName(const QString& name) { FDicName = name.toUpper(); }

    // The width the caption, the box of TextWidth and the button take (after a font or
    // caption change).
    void AdjustWidth();
    // The picture every window gives its lookup fields (22 × 22).
    static QIcon DefaultIcon();

    // What the mouse on the button does, for the windows' tests as much as for the user:
    // OnBeforeSelect, the list when ShowGrid, OnIconClick.
    void ButtonPressed();
    // The list's actions.
    void OpenList();
    void Pick();
    void Search();
    void RefreshList();
    void CloseList();
    TStringGrid* ListGrid() const;
    QMenu* ListMenu() const;
    // The statement of the full list last opened; empty for a DicName that is no plain word.
    QString ListStatement() const { return FListSQL; }
    // What was typed to narrow the open list; empty when it shows every entry.
    QString Typed() const { return FTyped; }

    enum class TMouse { Normal = 0, Hover = 1, Pressed = 2 };
    TMouse MouseState() const { return FMouse; }

    static const QString SearchCaption;   // "查询"
    static const QString SearchPrompt;   // "请输入查询关键词"
    static const QString ListTip;   // "双击返回选中行,右键可取消"

signals:
    void OnIconClick(TTriple* sender);
    void OnNewClick(TTriple* sender);
    void OnBeforeSelect(TTriple* sender);
    void OnAfterSelect(TTriple* sender);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool OnButton(const QPoint& p) const;
    void SetMouse(TMouse state);
    int CaptionWidth() const;
    // Fills the list with every entry, or with those whose name contains *keyword; a refused
    // read is shown and the list stays open.
    void Fill(const QString* keyword);
    // A key typed while the list is open, or to open it: true when it was taken.
    bool TypeKey(QKeyEvent* e);
    void Narrow(const QString& typed);

    QString FCaption;
    QColor FCaptionColor;
    QIcon FIcon;
    QString FText;
    QString FID = QStringLiteral("1");
    int FSpacing = 5;
    bool FFlat = false;
    bool FShowGrid = true;
    int FMaxLength = 0;
    int FTextWidth = 130;
    TDataSetLoan FLoan;   // what LendDataSet lent: the list's data set
    QString FDicName;

    TMouse FMouse = TMouse::Normal;
    QString FListSQL;
    QPointer<TStringGrid> FGrid;
    QPointer<QMenu> FMenu;
    bool FBusy = false;   // a menu or the search box has the focus: the list stays
    QString FTyped;
};
