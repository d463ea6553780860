#pragma once
// The operation log's filter window: a date range, an employee and a function. It hands the
// main window the list condition, every value bound; the log list itself is the main window's
// list (clsOpLog), paged and exported like every list.
#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
struct TCondition;
struct TOpLogFilter;

class TfrmOpLogFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpLogFilter(QWidget* parent = nullptr);

    // Fills the choosers: the last days up to the database's today, every employee, every
    // function.
    void Prepare();
    // What is chosen now.
    TOpLogFilter Filter() const;

    QDateEdit* dtpFrom;
    QDateEdit* dtpTo;
    QComboBox* cbbEmployee;
    QComboBox* cbbFunction;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick();
};

// Shows the filter window; true with the chosen condition when the user pressed 确定.
bool AskOpLogFilter(TCondition* condition);
